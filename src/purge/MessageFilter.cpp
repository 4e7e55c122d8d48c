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

    Status filterAreas() {
        // The .fti is read strictly in sequence: the groups follow one another in .mix order.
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
            if (auto status = filterArea(mix); !status) return status;
        }
    }

    Status filterArea(const MixRecord& mix) {
        int personalDropped = 0;
        const int total = mix.totalMessages();
        for (int i = 1; i <= total; ++i) {
            if (fti_ == ReadResult::Failed) return Status::Fail("cannot read " + names_[kFti]);
            if (fti_ == ReadResult::EndOfFile) {
                return Status::Fail(names_[kFti] + " holds fewer messages than " + names_[kMix] +
                                    " counts");
            }
            XtiRecord marks;  // two zero bytes unless the .xti holds a pair for this message
            if (hasXti_ && ReadXtiRecord(inputs_[kXti], marks) == ReadResult::Failed) {
                return Status::Fail("cannot read " + names_[kXti]);
            }
            const bool isPersonal = personal(current_);
            const bool keep =
                JudgeMessage(current_.date(), keepDays_, today_, marks, extras_.keep).keep;
            if (extras_.judged) extras_.judged(keep);
            if (keep) {
                if (auto status = copy(kept_, marks, isPersonal); !status) return status;
            } else {
                if (isPersonal) ++personalDropped;
                if (savingDropped()) {
                    if (auto status = copy(dropped_, marks, isPersonal); !status) return status;
                }
            }
            fti_ = ReadFtiRecord(inputs_[kFti], current_);
            if (i % kMessagesPerProgressStep == 0 && everyFifteen_) everyFifteen_();
        }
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

    // Writes the current message's record, marks and text to out.
    Status copy(FilterOutput& out, const XtiRecord& marks, bool isPersonal) {
        if (current_.textOffsetOverflows() || current_.textLengthOverflows()) {
            return damaged("a text offset or length out of range");
        }
        const std::int64_t offset = current_.textOffset();
        const std::int64_t length = current_.textLength();
        TextSource& texts = extras_.texts ? *extras_.texts : datFile_;
        if (static_cast<std::uint64_t>(offset + length) > texts.size()) {
            return damaged("a text beyond the end of " + names_[kDat]);
        }
        return out.add(current_, marks, texts, buffer_, isPersonal);
    }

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
    std::string infName_;                 // the .inf as found; empty when there is none
    PacketUser user_;
    bool hasXti_ = false;                 // a missing .xti reads as an empty one
    std::array<InputFile, kMemberCount> inputs_;
    DatFile datFile_{inputs_[kDat], names_[kDat]};
    FilterOutput kept_;
    FilterOutput dropped_;
    FtiRecord current_;
    ReadResult fti_ = ReadResult::EndOfFile;
};

}  // namespace

std::optional<bool> TextsLieInOrder(const std::filesystem::path& area,
                                    const std::string& packetId) {
    const auto mixName = FindAreaFile(area, packetId + ".mix");
    const auto ftiName = FindAreaFile(area, packetId + ".fti");
    if (!mixName || !ftiName) return false;
    InputFile mix(area / *mixName);
    InputFile fti(area / *ftiName);
    std::uint64_t end = 0;  // of the texts so far
    MixRecord group;
    for (;;) {
        const ReadResult read = ReadMixRecord(mix, group);
        if (read == ReadResult::EndOfFile) return true;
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
            const auto offset = static_cast<std::uint64_t>(record.textOffset());
            if (offset < end) return false;
            end = offset + static_cast<std::uint64_t>(record.textLength());
        }
    }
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
