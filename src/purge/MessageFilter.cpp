// SPDX-License-Identifier: GPL-3.0-or-later
#include "purge/MessageFilter.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "base/AreaFiles.h"
#include "packet/PacketUser.h"
#include "packet/RecordIo.h"
#include "purge/FilterOutput.h"
#include "purge/KeepRule.h"
#include "staging/NewMemberName.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

constexpr int kMessagesPerProgressStep = 15;

constexpr auto kMix = FilterOutput::kMix;
constexpr auto kFti = FilterOutput::kFti;
constexpr auto kDat = FilterOutput::kDat;
constexpr auto kXti = FilterOutput::kXti;
constexpr auto kMemberCount = FilterOutput::kMemberCount;
constexpr std::array<std::string_view, kMemberCount> kExtensions = {".mix", ".fti", ".dat", ".xti"};

// The texts as the .dat file holds them.
class DatFile final : public TextSource {
public:
    DatFile(InputFile& file, const std::string& name) : file_(file), name_(name) {}
    std::uint64_t size() const override { return file_.size(); }
    Status copy(std::uint64_t offset, std::uint64_t length, OutputFile& out,
                TransferBuffer& buffer) override {
        if (!file_.seek(offset)) return Status::Fail("cannot read " + name_);
        if (Status copied = buffer.copy(file_, out, length); !copied) {
            return out.ok() ? Status::Fail("cannot read the packet's texts") : copied;
        }
        return Status::Ok();
    }

private:
    InputFile& file_;
    const std::string& name_;
};

class MessageFilterRun {
public:
    MessageFilterRun(const fs::path& destinationArea, const fs::path& outputArea,
                     const std::string& packetId, double keepDays,
                     std::chrono::year_month_day today, TransferBuffer& buffer,
                     const std::function<void()>& everyFifteen, const FilterExtras& extras)
        : destinationArea_(destinationArea),
          outputArea_(outputArea),
          packetId_(packetId),
          keepDays_(keepDays),
          today_(today),
          buffer_(buffer),
          everyFifteen_(everyFifteen),
          extras_(extras) {}

    FilterResult run() {
        FilterResult result;
        result.status = openFiles();
        if (result.status) result.status = filterAreas();
        if (result.status) result.status = closeOutputs();
        if (result.status) {
            result.keptTotal = static_cast<std::int32_t>(kept_.messages());
            result.droppedTotal = dropped_.messages();
        }
        return result;
    }

private:
    bool savingDropped() const { return extras_.droppedArea.has_value(); }

    Status openFiles() {
        for (std::size_t m = 0; m < kMemberCount; ++m) {
            const auto found =
                FindAreaFile(destinationArea_, packetId_ + std::string(kExtensions[m]));
            if (found) {
                names_[m] = *found;
                if (m == kXti) hasXti_ = true;
            } else if (m != kXti) {
                return Status::Fail("missing " + packetId_ + std::string(kExtensions[m]));
            }
        }
        if (auto status = readUserNames(); !status) return status;
        // A packet without reader marks gets a new .xti, named as every new member is: like the
        // .inf (like the .fti in a packet without one).
        if (names_[kXti].empty()) {
            names_[kXti] =
                NewPacketFileName(infName_.empty() ? names_[kFti] : infName_, kExtensions[kXti]);
        }

        for (std::size_t m = 0; m < kMemberCount; ++m) {
            const bool present = m != kXti || hasXti_;
            if (present && !inputs_[m].open(destinationArea_ / names_[m])) {
                return Status::Fail("cannot open " + names_[m]);
            }
        }
        if (auto status = kept_.open(outputArea_, names_); !status) return status;
        if (extras_.keptTexts) kept_.teeTexts(extras_.keptTexts);
        if (savingDropped()) {
            if (infName_.empty()) return Status::Fail("missing " + packetId_ + ".inf");
            if (auto status = dropped_.open(*extras_.droppedArea, names_); !status) return status;
        }
        return Status::Ok();
    }

    // The names under which the packet's user gets personal mail: the header's login name and
    // alias. Without an .inf, or one too short for its header, no message counts as personal.
    Status readUserNames() {
        const auto inf = FindAreaFile(destinationArea_, packetId_ + ".inf");
        if (!inf) return Status::Ok();
        infName_ = *inf;
        return user_.read(destinationArea_ / *inf);
    }

    bool personal(const FtiRecord& message) const { return user_.addressedTo(message); }

    // Three walks: the records are judged, the texts to keep are planned in the order they lie
    // in the .dat, the records are written with their new offsets, then the .dat is read once,
    // front to back, whatever the order of the .fti.
    Status filterAreas() {
        if (auto status = walkAreas(Walk::Judge); !status) return status;
        planTexts();
        for (const std::size_t m : {kMix, kFti, kXti}) {
            if ((m != kXti || hasXti_) && !inputs_[m].seek(0)) {
                return Status::Fail("cannot read " + names_[m]);
            }
        }
        if (auto status = walkAreas(Walk::Write); !status) return status;
        return copyTexts();
    }

    enum class Walk { Judge, Write };

    Status walkAreas(Walk walk) {
        // The .fti is read strictly in sequence: the groups follow one another in .mix order.
        seq_ = 0;
        fti_ = ReadFtiRecord(inputs_[kFti], current_);
        MixRecord mix;
        for (;;) {
            const auto read = ReadMixRecord(inputs_[kMix], mix);
            if (read == ReadResult::Failed) return Status::Fail("cannot read " + names_[kMix]);
            if (read == ReadResult::EndOfFile) {
                // The look-ahead past the last message must have met the end, not an error.
                return fti_ == ReadResult::Failed ? Status::Fail("cannot read " + names_[kFti])
                                                  : Status::Ok();
            }
            if (auto status = walkArea(walk, mix); !status) return status;
        }
    }

    Status walkArea(Walk walk, const MixRecord& mix) {
        int personalDropped = 0;
        const int total = mix.totalMessages();
        for (int i = 1; i <= total; ++i, ++seq_) {
            if (fti_ == ReadResult::Failed) return Status::Fail("cannot read " + names_[kFti]);
            if (fti_ == ReadResult::EndOfFile) {
                return Status::Fail(names_[kFti] + " holds fewer messages than " + names_[kMix] +
                                    " counts");
            }
            XtiRecord marks;  // two zero bytes unless the .xti holds a pair for this message
            if (hasXti_ && ReadXtiRecord(inputs_[kXti], marks) == ReadResult::Failed) {
                return Status::Fail("cannot read " + names_[kXti]);
            }
            if (walk == Walk::Judge) {
                if (auto status = judge(marks); !status) return status;
            } else {
                const bool isPersonal = personal(current_);
                const Goes goes = goes_[seq_];
                if (goes != Goes::Kept && isPersonal) ++personalDropped;
                if (goes != Goes::Nowhere) {
                    FilterOutput& out = goes == Goes::Kept ? kept_ : dropped_;
                    if (auto status = out.add(current_, newOffsets_[seq_], marks, isPersonal);
                        !status) {
                        return status;
                    }
                }
            }
            fti_ = ReadFtiRecord(inputs_[kFti], current_);
        }
        if (walk == Walk::Judge) return Status::Ok();
        const int areaKept = static_cast<int>(kept_.areaMessages());
        int personalKept = mix.personalMessages();
        if (areaKept < total) {
            // The dropped personal mail leaves the count, which never exceeds what is kept; an
            // area left whole keeps the count its packer wrote.
            personalKept = std::min(std::max(personalKept - personalDropped, 0), areaKept);
        }
        if (savingDropped()) {
            // The saved mail's count is its own: the personal messages among it.
            if (auto status =
                    dropped_.endArea(mix, false, static_cast<int>(dropped_.areaPersonal()));
                !status) {
                return status;
            }
        }
        return kept_.endArea(mix, true, personalKept);
    }

    // Judges the current message and notes where its text goes.
    Status judge(const XtiRecord& marks) {
        const bool keep =
            JudgeMessage(current_.date(), keepDays_, today_, marks, extras_.keep).keep;
        if (extras_.judged) extras_.judged(keep);
        const Goes goes = keep ? Goes::Kept : savingDropped() ? Goes::Dropped : Goes::Nowhere;
        if (seq_ > kMaxMessages) return damaged("more messages than a packet holds");
        // One that goes nowhere still counts for the progress where its text lies.
        Placed placed{static_cast<std::uint32_t>(current_.textOffset()), 0,
                      static_cast<std::uint32_t>(seq_)};
        if (goes != Goes::Nowhere) {
            if (current_.textOffsetOverflows() || current_.textLengthOverflows()) {
                return damaged("a text offset or length out of range");
            }
            const auto offset = static_cast<std::uint64_t>(current_.textOffset());
            const auto length = static_cast<std::uint64_t>(current_.textLength());
            if (offset + length > texts().size()) {
                return damaged("a text beyond the end of " + names_[kDat]);
            }
            placed.offset = static_cast<std::uint32_t>(offset);
            placed.length = static_cast<std::uint32_t>(length);
        }
        goes_.push_back(goes);
        placed_.push_back(placed);
        return Status::Ok();
    }

    // Lays the texts of each output back to back in the order they lie in the .dat: each
    // message's new offset. Texts that share bytes share them in the output too: a stretch of
    // the .dat runs on while the next text starts inside it.
    void planTexts() {
        std::sort(placed_.begin(), placed_.end(), [](const Placed& a, const Placed& b) {
            return a.offset != b.offset ? a.offset < b.offset : a.seq < b.seq;
        });
        newOffsets_.assign(goes_.size(), 0);
        struct Open {
            std::uint64_t start = 0, end = 0, to = 0;
            bool any = false;
        };
        std::array<Open, 2> open;                       // each output's last stretch
        std::array<std::uint64_t, 2> written = {0, 0};  // each output's texts so far
        for (const Placed& p : placed_) {
            const Goes goes = goes_[p.seq];
            if (goes == Goes::Nowhere) continue;
            const auto side = static_cast<std::size_t>(goes);
            Open& s = open[side];
            if (!s.any || p.offset >= s.end) s = {p.offset, p.offset, written[side], true};
            const std::uint64_t end = std::uint64_t{p.offset} + p.length;
            if (end > s.end) {
                written[side] += end - s.end;
                s.end = end;
            }
            newOffsets_[p.seq] = static_cast<std::uint32_t>(s.to + (p.offset - s.start));
        }
    }

    // The .dat read once, front to back: each stretch the plan made into its output, the
    // progress counted in messages as their texts lie.
    Status copyTexts() {
        std::array<std::uint64_t, 2> copied = {0, 0};  // where each output's last stretch ended
        std::array<bool, 2> any = {false, false};
        for (std::size_t i = 0; i < placed_.size(); ++i) {
            const Placed& p = placed_[i];
            const Goes goes = goes_[p.seq];
            const auto side = static_cast<std::size_t>(goes);
            if (goes != Goes::Nowhere && (!any[side] || p.offset >= copied[side])) {
                // A new stretch: it ends where no later text of this output starts inside it.
                std::uint64_t end = std::uint64_t{p.offset} + p.length;
                for (std::size_t j = i + 1; j < placed_.size() && placed_[j].offset < end; ++j) {
                    if (goes_[placed_[j].seq] == goes) {
                        end = std::max(end, std::uint64_t{placed_[j].offset} + placed_[j].length);
                    }
                }
                FilterOutput& out = goes == Goes::Kept ? kept_ : dropped_;
                if (auto status = out.addTexts(texts(), p.offset, end - p.offset, buffer_);
                    !status) {
                    return status;
                }
                copied[side] = end;
                any[side] = true;
            }
            if ((i + 1) % kMessagesPerProgressStep == 0 && everyFifteen_) everyFifteen_();
        }
        return Status::Ok();
    }

    TextSource& texts() { return extras_.texts ? *extras_.texts : datFile_; }

    Status closeOutputs() {
        if (auto status = kept_.close(); !status) return status;
        if (!savingDropped()) return Status::Ok();
        if (auto status = dropped_.close(); !status) return status;
        // The saved mail's .inf: the destination's header and the areas that received mail.
        const fs::path target = *extras_.droppedArea / infName_;
        for (const auto& old : OtherSpellings(*extras_.droppedArea, infName_)) {
            RemoveQuietly(*extras_.droppedArea / old);
        }
        return WriteAreaSubset(destinationArea_ / infName_, target, dropped_.areasWritten());
    }

    Status damaged(const std::string& what) const {
        return Status::Fail(names_[kFti] + " is damaged: " + what);
    }

    const fs::path& destinationArea_;
    const fs::path& outputArea_;
    const std::string& packetId_;
    const double keepDays_;
    const std::chrono::year_month_day today_;
    TransferBuffer& buffer_;
    const std::function<void()>& everyFifteen_;
    const FilterExtras& extras_;

    FilterOutput::Names names_;
    std::string infName_;  // the .inf as found; empty when there is none
    PacketUser user_;
    bool hasXti_ = false;  // a missing .xti reads as an empty one
    std::array<InputFile, kMemberCount> inputs_;
    DatFile datFile_{inputs_[kDat], names_[kDat]};
    FilterOutput kept_;
    FilterOutput dropped_;
    FtiRecord current_;
    ReadResult fti_ = ReadResult::EndOfFile;
    std::size_t seq_ = 0;  // the current message's place in the .fti

    // Where a message goes; Kept and Dropped index the outputs.
    enum class Goes : std::uint8_t { Kept = 0, Dropped = 1, Nowhere = 2 };
    static constexpr std::size_t kMaxMessages = std::numeric_limits<std::uint32_t>::max();
    // A message's text in the .dat (nothing for one that goes nowhere).
    struct Placed {
        std::uint32_t offset;
        std::uint32_t length;
        std::uint32_t seq;
    };
    static_assert(sizeof(Placed) == 12);
    // Per message, in the .fti's order: where it goes and its text's offset there.
    std::vector<Goes> goes_;
    std::vector<std::uint32_t> newOffsets_;
    std::vector<Placed> placed_;  // in the order the texts lie, once planned
};

}  // namespace

std::optional<bool> TextsApart(const std::filesystem::path& area, const std::string& packetId) {
    const auto mixName = FindAreaFile(area, packetId + ".mix");
    const auto ftiName = FindAreaFile(area, packetId + ".fti");
    if (!mixName || !ftiName) return false;
    InputFile mix(area / *mixName);
    InputFile fti(area / *ftiName);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> texts;  // offset and length
    MixRecord group;
    for (;;) {
        const ReadResult read = ReadMixRecord(mix, group);
        if (read == ReadResult::EndOfFile) break;
        if (read == ReadResult::Failed) return std::nullopt;
        for (int i = 0; i < group.totalMessages(); ++i) {
            FtiRecord record;
            const ReadResult got = ReadFtiRecord(fti, record);
            if (got == ReadResult::Failed) return std::nullopt;
            // Whatever is odd is left to the filter reading the file, which tells it.
            if (got != ReadResult::Record || record.textOffsetOverflows() ||
                record.textLengthOverflows()) {
                return false;
            }
            if (record.textLength() == 0) continue;
            texts.emplace_back(static_cast<std::uint32_t>(record.textOffset()),
                               static_cast<std::uint32_t>(record.textLength()));
        }
    }
    std::sort(texts.begin(), texts.end());
    std::uint64_t end = 0;  // of the texts so far
    for (const auto& [offset, length] : texts) {
        if (offset < end) return false;
        end = std::uint64_t{offset} + length;
    }
    return true;
}

FilterResult FilterOldMessages(const std::filesystem::path& destinationArea,
                               const std::filesystem::path& outputArea, const std::string& packetId,
                               double keepDays, std::chrono::year_month_day today,
                               TransferBuffer& buffer, const std::function<void()>& everyFifteen,
                               const FilterExtras& extras) {
    return MessageFilterRun(destinationArea, outputArea, packetId, keepDays, today, buffer,
                            everyFifteen, extras)
        .run();
}

}  // namespace velmora
