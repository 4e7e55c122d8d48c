// SPDX-License-Identifier: GPL-3.0-or-later
// The Purge's message filter on a fuzzed packet, a fuzzed number of days and a fuzzed today.
// The inputs are never written. On a packet the check would pass, the filter keeps exactly the
// messages younger than the days asked (by differenza) or of a date it cannot read, in order and unchanged but for their
// text offset, lays their texts back to back in the order they lay and counts them right in every .mix record; the
// dry run's preview drops exactly the messages the filter drops.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <string>

#include "Expect.h"
#include "FuzzInput.h"
#include "MemoryPacket.h"
#include "PacketFiles.h"
#include "Scratch.h"
#include "purge/MessageAge.h"
#include "purge/MessageFilter.h"
#include "purge/PurgePreview.h"

namespace velmora::fuzz {
namespace {

namespace fs = std::filesystem;

}  // namespace
}  // namespace velmora::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmora;
    using namespace velmora::fuzz;
    using namespace std::chrono;
    const FuzzInput input(data, size);
    // Days in quarters, negative ones too; today anywhere from 1900 on, for 200 years.
    const auto quarters = static_cast<std::int16_t>(input.option(0) | input.option(1) << 8);
    const double keepDays = quarters / 4.0;
    const int dayNumber = (input.option(2) | input.option(3) << 8 | input.option(4) << 16) % 73000;
    const year_month_day today{sys_days{1900y / January / 1} + days{dayNumber}};
    PacketBytes packet = PacketFiles::FromInput(input, 0, (input.option(5) & 1) == 0);
    packet.inf = std::string(1230, '\0');  // the filter never reads it; MemoryPacket wants one
    const auto work2 = Scratch::Fresh("work2");
    const auto work3 = Scratch::Fresh("work3");
    PacketFiles::Write(packet, work2, (input.option(5) & 2) != 0);
    const auto before = Scratch::Snapshot(work2);

    TransferBuffer buffer;
    int progress = 0;
    const FilterResult result = FilterOldMessages(work2, work3, kFuzzPacketId, keepDays, today,
                                                  buffer, [&] { ++progress; });
    VELMORA_EXPECT(Scratch::Snapshot(work2) == before, "the filter wrote into its input");

    const MemoryPacket in(packet);
    if (!in.takeable()) return 0;  // refused before the filter runs; here only no crash counts
    VELMORA_EXPECT(result.status.ok(), "the filter failed on a sound packet");

    std::vector<MemoryPacket::Message> kept;
    std::vector<int> keptPerGroup(in.groups().size(), 0);
    std::vector<bool> young;  // of every message, in .fti order
    std::size_t k = 0;
    for (std::size_t g = 0; g < in.groups().size(); ++g) {
        for (int i = 0; i < in.groups()[g].second; ++i, ++k) {
            const auto& m = in.messages()[k];
            const auto age = differenza(m.date(), today);
            young.push_back(!age || *age < keepDays);  // a date not read always keeps
            if (young.back()) {
                kept.push_back(m);
                ++keptPerGroup[g];
            }
        }
    }
    VELMORA_EXPECT(result.keptTotal == static_cast<std::int32_t>(kept.size()),
                   "kept count is wrong");

    // The preview walks the same input and judges every message the same way.
    std::vector<bool> previewKeeps;
    PurgePreview preview;
    VELMORA_EXPECT(preview.open(work2, kFuzzPacketId).ok(), "the preview cannot read the .mix");
    const auto judged = [&](const PurgePreview::Message& m) {
        previewKeeps.push_back(m.verdict.keep);
    };
    VELMORA_EXPECT(preview.walk(keepDays, today, judged).ok(),
                   "the preview failed on a sound packet");
    VELMORA_EXPECT(previewKeeps == young, "the preview judges a message otherwise");

    PacketBytes out = PacketFiles::Read(work3);
    out.inf = packet.inf;
    const MemoryPacket filtered(out);
    VELMORA_EXPECT(filtered.takeable(), "the filtered packet is damaged");
    VELMORA_EXPECT(filtered.messages() == kept, "the kept messages differ from the young ones");
    VELMORA_EXPECT(out.xti && out.xti->size() == 2 * kept.size(), "not one .xti pair per message");
    VELMORA_EXPECT(filtered.groups().size() == in.groups().size(), "a .mix record was dropped");
    std::uint32_t records = 0;
    for (std::size_t g = 0; g < in.groups().size(); ++g) {
        VELMORA_EXPECT(filtered.groups()[g].first == in.groups()[g].first, "an area changed");
        VELMORA_EXPECT(filtered.groups()[g].second == keptPerGroup[g], "an area's count is wrong");
        VELMORA_EXPECT(MemoryPacket::Long(*out.mix, g * 14 + 10) == 186 * records,
                       "an ftiOffset is wrong");
        records += static_cast<std::uint32_t>(keptPerGroup[g]);
    }
    // Texts back to back from offset 0 in the order they lay in the input, whatever the .fti's
    // order: no gap between them, nothing beyond them, and a text that lay before another
    // still lies before it (texts that shared bytes share them still).
    std::vector<std::pair<std::uint32_t, std::uint32_t>> places;  // old offset, new offset
    std::uint64_t longest = 0;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> spans;  // new offset, length
    for (std::size_t i = 0, k = 0; k < young.size(); ++k) {
        if (!young[k]) continue;
        const std::uint32_t at = MemoryPacket::Long(*out.fti, i * 186 + 170);
        places.emplace_back(MemoryPacket::Long(*packet.fti, k * 186 + 170), at);
        spans.emplace_back(at, static_cast<std::uint32_t>(kept[i].text.size()));
        ++i;
    }
    std::sort(places.begin(), places.end());
    for (std::size_t i = 1; i < places.size(); ++i) {
        VELMORA_EXPECT(places[i - 1].second <= places[i].second,
                       "the texts are not in the order they lay");
    }
    std::sort(spans.begin(), spans.end());
    for (const auto& [at, length] : spans) {
        VELMORA_EXPECT(at <= longest, "a gap between the kept texts");
        longest = std::max<std::uint64_t>(longest, std::uint64_t{at} + length);
    }
    VELMORA_EXPECT(out.dat && out.dat->size() == longest,
                   "the .dat holds more than the kept texts");
    // The progress counts the messages as their texts lie, every 15th of the whole packet.
    std::size_t messages = 0;
    for (const auto& group : in.groups()) messages += static_cast<std::size_t>(group.second);
    VELMORA_EXPECT(progress == static_cast<int>(messages / 15),
                   "progress not told after every 15th message");
    return 0;
}
