// SPDX-License-Identifier: GPL-3.0-or-later
#include "purge/MessageFilter.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "packet/RecordIo.h"
#include "purge/KeepRule.h"
#include "staging/AreaFiles.h"
#include "staging/NewMemberName.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kLongMax = std::numeric_limits<std::int32_t>::max();
constexpr int kMessagesPerProgressStep = 15;

enum Member : std::size_t { kMix, kFti, kDat, kXti, kMemberCount };
constexpr std::array<std::string_view, kMemberCount> kExtensions = {".mix", ".fti", ".dat", ".xti"};

// A name as compared for personal mail: trailing blanks cut, letters in capitals.
std::string NameKey(std::string name) {
    while (!name.empty() && name.back() == ' ') name.pop_back();
    for (auto& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

class MessageFilterRun {
public:
    MessageFilterRun(const fs::path& destinationArea, const fs::path& outputArea,
                     const std::string& packetId, double keepDays,
                     std::chrono::year_month_day today, TransferBuffer& buffer,
                     const std::function<void()>& everyFifteen)
        : destinationArea_(destinationArea),
          outputArea_(outputArea),
          packetId_(packetId),
          keepDays_(keepDays),
          today_(today),
          buffer_(buffer),
          everyFifteen_(everyFifteen) {}

    FilterResult run() {
        FilterResult result;
        result.status = openFiles();
        if (result.status) result.status = filterAreas();
        if (result.status) result.status = closeOutputs();
        result.keptTotal = result.status ? static_cast<std::int32_t>(keptTotal_) : 0;
        return result;
    }

private:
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
            const auto inf = FindAreaFile(destinationArea_, packetId_ + ".inf");
            names_[kXti] = NewPacketFileName(inf ? *inf : names_[kFti], kExtensions[kXti]);
        }

        for (std::size_t m = 0; m < kMemberCount; ++m) {
            const bool present = m != kXti || hasXti_;
            if (present && !inputs_[m].open(destinationArea_ / names_[m])) {
                return Status::Fail("cannot open " + names_[m]);
            }
        }
        for (std::size_t m = 0; m < kMemberCount; ++m) {
            // Replace any file of the same name, whatever its case.
            for (const auto& old : OtherSpellings(outputArea_, names_[m])) {
                RemoveQuietly(outputArea_ / old);
            }
            if (!outputs_[m].open(outputArea_ / names_[m], OutputFile::Mode::Create)) {
                return Status::IoFail("cannot create " + names_[m] + " in the output area",
                                      outputs_[m].error());
            }
        }
        return Status::Ok();
    }

    // The names under which the packet's user gets personal mail: the header's login name and
    // alias. Without an .inf, or one too short for its header, no message counts as personal.
    Status readUserNames() {
        const auto inf = FindAreaFile(destinationArea_, packetId_ + ".inf");
        if (!inf) return Status::Ok();
        InputFile file;
        if (!file.open(destinationArea_ / *inf)) return Status::Fail("cannot open " + *inf);
        InfHeader header;
        switch (ReadInfHeader(file, header)) {
            case ReadResult::Failed:
                return Status::Fail("cannot read " + *inf);
            case ReadResult::EndOfFile:
                return Status::Ok();
            case ReadResult::Record:
                break;
        }
        for (const auto& name : {header.loginName(), header.aliasName()}) {
            auto key = NameKey(name);
            if (!key.empty()) userNames_.push_back(std::move(key));
        }
        return Status::Ok();
    }

    bool personal(const FtiRecord& message) const {
        const auto to = NameKey(message.to());
        return std::find(userNames_.begin(), userNames_.end(), to) != userNames_.end();
    }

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

    Status filterArea(MixRecord& mix) {
        const std::int64_t areaStart = ftiOutOffset_;
        std::int64_t areaKept = 0;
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
            if (JudgeMessage(current_.date(), keepDays_, today_).keep) {
                if (auto status = keep(marks); !status) return status;
                ++areaKept;
            } else if (personal(current_)) {
                ++personalDropped;
            }
            fti_ = ReadFtiRecord(inputs_[kFti], current_);
            if (i % kMessagesPerProgressStep == 0 && everyFifteen_) everyFifteen_();
        }
        mix.setFtiOffset(static_cast<std::int32_t>(areaStart));
        mix.setTotalMessages(static_cast<int>(areaKept));
        if (areaKept < total) {
            // The dropped personal mail leaves the count, which never exceeds what is kept; an
            // area left whole keeps the count its packer wrote.
            const int left = std::max(mix.personalMessages() - personalDropped, 0);
            mix.setPersonalMessages(std::min(left, static_cast<int>(areaKept)));
        }
        if (!WriteMixRecord(outputs_[kMix], mix)) return writeFailed(kMix);
        ftiOutOffset_ += static_cast<std::int64_t>(kFtiRecordSize) * areaKept;
        keptTotal_ += areaKept;
        return Status::Ok();
    }

    // Writes the current message's record, marks and text to the outputs.
    Status keep(const XtiRecord& marks) {
        if (current_.textOffsetOverflows() || current_.textLengthOverflows()) {
            return damaged("a text offset or length out of range");
        }
        const std::int64_t offset = current_.textOffset();
        const std::int64_t length = current_.textLength();
        if (static_cast<std::uint64_t>(offset + length) > inputs_[kDat].size()) {
            return damaged("a text beyond the end of " + names_[kDat]);
        }
        if (datOutOffset_ + length > kLongMax ||
            outputs_[kFti].position() + kFtiRecordSize > static_cast<std::uint64_t>(kLongMax)) {
            return Status::Fail("the filtered packet would be too large");
        }
        if (!inputs_[kDat].seek(static_cast<std::uint64_t>(offset))) {
            return Status::Fail("cannot read " + names_[kDat]);
        }
        FtiRecord record = current_;
        record.setTextOffset(static_cast<std::int32_t>(datOutOffset_));
        if (!WriteFtiRecord(outputs_[kFti], record)) return writeFailed(kFti);
        if (!WriteXtiRecord(outputs_[kXti], marks)) return writeFailed(kXti);
        if (!buffer_.copy(inputs_[kDat], outputs_[kDat], static_cast<std::uint64_t>(length))) {
            return outputs_[kDat].ok() ? Status::Fail("cannot read " + names_[kDat])
                                       : writeFailed(kDat);
        }
        datOutOffset_ += length;
        return Status::Ok();
    }

    Status closeOutputs() {
        for (std::size_t m = 0; m < kMemberCount; ++m) {
            if (!outputs_[m].close()) return writeFailed(m);
        }
        return Status::Ok();
    }

    Status writeFailed(std::size_t member) const {
        return Status::IoFail("cannot write " + names_[member] + " in the output area",
                              outputs_[member].error());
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

    std::array<std::string, kMemberCount> names_;
    std::vector<std::string> userNames_;  // as NameKey gives them; never empty
    bool hasXti_ = false;  // a missing .xti reads as an empty one
    std::array<InputFile, kMemberCount> inputs_;
    std::array<OutputFile, kMemberCount> outputs_;
    FtiRecord current_;
    ReadResult fti_ = ReadResult::EndOfFile;
    std::int64_t ftiOutOffset_ = 0;  // where the current area's records begin in the new .fti
    std::int64_t datOutOffset_ = 0;  // length of the new .dat so far
    std::int64_t keptTotal_ = 0;
};

}  // namespace

FilterResult FilterOldMessages(const std::filesystem::path& destinationArea,
                               const std::filesystem::path& outputArea, const std::string& packetId,
                               double keepDays, std::chrono::year_month_day today,
                               TransferBuffer& buffer, const std::function<void()>& everyFifteen) {
    return MessageFilterRun(destinationArea, outputArea, packetId, keepDays, today, buffer,
                            everyFifteen)
        .run();
}

}  // namespace velmora
