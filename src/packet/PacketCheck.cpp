// SPDX-License-Identifier: GPL-3.0-or-later
#include "packet/PacketCheck.h"

#include <algorithm>
#include <array>
#include <unordered_set>

#include "base/FolderFiles.h"
#include "base/InputFile.h"
#include "packet/RecordIo.h"

namespace velmora {
namespace {

// An area number as a reader would show it: up to the first zero byte, trailing blanks cut.
std::string shownArea(std::string_view number) {
    // Without a zero byte, find() gives npos and substr() takes the whole field. A field of "12",
    // two blanks and two zero bytes becomes '12'.
    std::string s(number.substr(0, number.find('\0')));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return "'" + s + "'";
}

// Finds the numbers that come more than once in a list, holding at most kMaxHeld of them.
class RepeatFinder {
public:
    // Numbers are compared as raw bytes, so two that differ only in their padding count as
    // different although shownArea() prints them alike.
    void add(std::string_view number) {
        if (seen_.contains(std::string(number))) {
            // The second set makes a number that comes three times count as one repeat. first_ can
            // serve as its own "not yet set" mark because shownArea() returns at least the two
            // quotes.
            if (repeated_.insert(std::string(number)).second && first_.empty()) {
                first_ = shownArea(number);
            }
        } else if (seen_.size() < kMaxHeld) {
            // Once the limit is reached, new numbers are no longer remembered, but repeats of
            // those already held are still found.
            seen_.emplace(number);
        }
    }
    std::size_t repeated() const { return repeated_.size(); }
    const std::string& first() const { return first_; }

private:
    static constexpr std::size_t kMaxHeld = 65535;
    std::unordered_set<std::string> seen_;
    std::unordered_set<std::string> repeated_;
    std::string first_;
};

// Runs the checks over one packet and gathers what they find in the caller's result. Faults are
// appended in the order they are met. The member functions also pass data on through that result:
// checkMix() leaves the message count that checkFti() compares with.
class Checker {
public:
    Checker(PacketCheckResult& result, std::string_view packetId)
        : result_(result), packetId_(packetId) {}

    // Expects result.members to be filled in already, since the paths of the files come from
    // there.
    void run();

private:
    void add(PacketFaultKind kind, std::string detail) {
        result_.faults.push_back({kind, std::move(detail)});
    }
    // Records a fault and hands it back as the failure that ends a member's check.
    Status fault(PacketFaultKind kind, std::string detail) {
        // The detail is copied into the list first and moved into the Status afterwards; the other
        // way round, the list would get an emptied string.
        add(kind, detail);
        return Status::Fail(std::move(detail));
    }
    // For checks that return nothing: the fault is recorded and the Status dropped.
    void unreadable(const std::filesystem::path& file) { static_cast<void>(cannotRead(file)); }
    Status cannotRead(const std::filesystem::path& file) {
        return fault(PacketFaultKind::UnreadableMember,
                     file.filename().string() + " could not be read");
    }
    // Opens a member; reports it unreadable when that fails.
    Status open(InputFile& file, const std::filesystem::path& path) {
        if (file.open(path)) return Status::Ok();
        return cannotRead(path);
    }

    // Each a failure when the member could not be read to its end.
    Status checkInf();
    Status checkMix();
    void checkFti();
    void checkXti();
    void checkMixOrder();
    void areaTwice(const RepeatFinder& repeats, const std::filesystem::path& path, const char* one,
                   const char* several);

    // A reference to the caller's object, which must outlive the Checker.
    PacketCheckResult& result_;
    std::string packetId_;
    const PacketMembers& members() const { return result_.members; }
};

void Checker::run() {
    const std::array<std::pair<const std::optional<std::filesystem::path>*, const char*>, 4>
        required{{{&members().inf, ".inf"},
                  {&members().mix, ".mix"},
                  {&members().fti, ".fti"},
                  {&members().dat, ".dat"}}};
    // Each absent member gets a fault of its own. The .xti is not in the list, so a packet without
    // one is not reported.
    for (const auto& [member, ext] : required) {
        if (!*member) add(PacketFaultKind::MissingMember, packetId_ + ext + " is missing");
    }
    // The && skips a check whose member is absent, and the flag is true only when the file was
    // read to its end.
    const bool headerRead = members().inf && checkInf().ok();
    const bool mixRead = members().mix && checkMix().ok();
    // checkFti() needs the full message count, which exists only after the .mix was read without
    // failure.
    if (mixRead && members().fti) checkFti();
    if (members().xti) checkXti();
    // Comparing the order needs both files. Skipping it after a failure also avoids reporting the
    // same unreadable or short file twice.
    if (headerRead && mixRead) checkMixOrder();
}

Status Checker::checkInf() {
    const auto& path = *members().inf;
    InputFile inf;
    if (Status opened = open(inf, path); !opened) return opened;
    InfHeader header;
    // A header that is cut short ends this check with a failure, because area records can only
    // follow a whole header.
    switch (ReadInfHeader(inf, header)) {
        case ReadResult::Failed:
            return cannotRead(path);
        case ReadResult::EndOfFile:
            return fault(PacketFaultKind::ShortInf,
                         path.filename().string() + " holds " + std::to_string(inf.size()) +
                             " bytes, less than its " + std::to_string(kInfHeaderSize) +
                             "-byte header");
        case ReadResult::Record:
            break;
    }
    struct Declared {
        const char* name;
        int value;
        int standard;
    };
    // A declared 0 passes as "not stated". An area record length of 82 would be reported as
    // "expected 0 or 80".
    for (const auto& d :
         {Declared{"headerLength", header.headerLength(), kStandardHeaderLength},
          Declared{"areaRecordLength", header.areaRecordLength(), kStandardAreaRecordLength},
          Declared{"mixRecordLength", header.mixRecordLength(), kStandardMixRecordLength},
          Declared{"ftiRecordLength", header.ftiRecordLength(), kStandardFtiRecordLength}}) {
        if (d.value != 0 && d.value != d.standard) {
            // Added without returning, so that all four lengths are looked at and the area list is
            // still read.
            add(PacketFaultKind::DeclaredLength,
                "the header declares " + std::string(d.name) + " " + std::to_string(d.value) +
                    "; expected 0 or " + std::to_string(d.standard));
        }
    }
    RepeatFinder repeats;
    InfAreaRecord area;
    for (;;) {
        // Reading the header left the file at the first area record, so the loop can simply read
        // on.
        const auto got = ReadAreaRecord(inf, area);
        if (got == ReadResult::Failed) return cannotRead(path);
        if (got == ReadResult::EndOfFile) break;
        repeats.add(area.areaNumber());
    }
    areaTwice(repeats, path, "is listed more than once in", "are listed more than once in");
    return Status::Ok();
}

void Checker::areaTwice(const RepeatFinder& repeats, const std::filesystem::path& path,
                        const char* one, const char* several) {
    // Shared by the .inf and .mix checks, which pass their own wording. However many areas repeat,
    // one file yields at most one such fault, naming the first.
    if (repeats.repeated() == 0) return;
    const auto file = path.filename().string();
    if (repeats.repeated() == 1) {
        add(PacketFaultKind::AreaTwice, "area " + repeats.first() + " " + one + " " + file);
    } else {
        add(PacketFaultKind::AreaTwice, std::to_string(repeats.repeated()) + " areas " + several +
                                            " " + file + "; the first is " + repeats.first());
    }
}

Status Checker::checkMix() {
    const auto& path = *members().mix;
    InputFile mix;
    if (Status opened = open(mix, path); !opened) return opened;
    // A file of 30 bytes has two whole records and 30 % 14 = 2 bytes over. The fault does not end
    // the check, so the whole records still count.
    if (mix.size() % kMixRecordSize != 0) {
        add(PacketFaultKind::PartialMixRecord,
            path.filename().string() + " is " + std::to_string(mix.size()) +
                " bytes long, not a whole number of " + std::to_string(kMixRecordSize) +
                "-byte records; the last " + std::to_string(mix.size() % kMixRecordSize) +
                " bytes are ignored");
    }
    MixRecord record;
    // 64 bits wide, so that adding up the counts of many groups does not overflow an int.
    std::int64_t total = 0;
    RepeatFinder repeats;
    std::int64_t overCounted = 0;
    std::string firstOver;
    for (;;) {
        const auto got = ReadMixRecord(mix, record);
        if (got == ReadResult::Failed) return cannotRead(path);
        if (got == ReadResult::EndOfFile) break;
        total += record.totalMessages();
        repeats.add(record.areaNumber());
        // The counter is raised only when the first condition holds, and comparing its old value
        // with 0 keeps the text of the first such area.
        if (record.personalMessages() > record.totalMessages() && overCounted++ == 0) {
            firstOver = "area " + shownArea(record.areaNumber()) + " counts " +
                        std::to_string(record.personalMessages()) + " personal of " +
                        std::to_string(record.totalMessages()) + " messages";
        }
    }
    // Set only after the whole file was read; a failure above leaves the result's count untouched.
    result_.messageCount = total;
    areaTwice(repeats, path, "has more than one group in", "have more than one group in");
    if (overCounted == 1) {
        add(PacketFaultKind::PersonalOverTotal, path.filename().string() + ": " + firstOver);
    } else if (overCounted > 1) {
        add(PacketFaultKind::PersonalOverTotal,
            path.filename().string() + ": " + std::to_string(overCounted) +
                " areas count more personal than all messages; the first " + firstOver);
    }
    return Status::Ok();
}

void Checker::checkFti() {
    const auto& path = *members().fti;
    InputFile fti;
    if (!open(fti, path)) return;
    const std::int64_t announced = result_.messageCount;
    // The division drops a partial record at the end, so only whole records are held against the
    // announced count.
    const auto held = static_cast<std::int64_t>(fti.size() / kFtiRecordSize);
    // Only too few records are a fault; surplus ones are passed over without a report.
    if (held < announced) {
        add(PacketFaultKind::ShortFti, path.filename().string() + " holds " + std::to_string(held) +
                                           " records; the .mix announces " +
                                           std::to_string(announced) + " messages");
    }
    // run() has already reported a missing .dat, and without its size the text ranges cannot be
    // judged.
    if (!members().dat) return;
    InputFile dat;
    if (!open(dat, *members().dat)) return;
    const std::uint64_t datSize = dat.size();
    // Only the size is needed from here on, so the file need not stay open during the loop.
    dat.close();

    // Only the records the .mix addresses are ever read by the engines.
    std::int64_t outside = 0;
    std::string first;
    FtiRecord record;
    // The smaller count bounds the loop: surplus records are not looked at, and a short .fti is
    // not read past its last whole record.
    for (std::int64_t k = 0; k < std::min(held, announced); ++k) {
        // The file's size promised this record, so running out here is treated as a read failure
        // like any other.
        if (ReadFtiRecord(fti, record) != ReadResult::Record) {
            unreadable(path);
            return;
        }
        std::string why;
        // The overflow tests come first, so the sum below is formed only from values whose top bit
        // is clear.
        if (record.textOffsetOverflows()) {
            why = "textOffset has its top bit set";
        } else if (record.textLengthOverflows()) {
            why = "textLength has its top bit set";
        } else {
            // Added in 64 bits: an offset and a length of 2,000,000,000 each give 4,000,000,000,
            // too much for a signed 32-bit sum.
            const auto end = static_cast<std::uint64_t>(record.textOffset()) +
                             static_cast<std::uint64_t>(record.textLength());
            // A text may end exactly at the end of the file: offset 90 with 10 bytes fits a
            // 100-byte .dat, with 11 it does not.
            if (end > datSize) {
                why = "text at offset " + std::to_string(record.textOffset()) + ", " +
                      std::to_string(record.textLength()) + " bytes, ends past the " +
                      std::to_string(datSize) + "-byte .dat";
            }
        }
        // Messages are numbered from 1 in the report, while k starts at 0. Only the first bad text
        // is described; the others are just counted.
        if (!why.empty() && outside++ == 0) first = "message " + std::to_string(k + 1) + ": " + why;
    }
    if (outside > 0) {
        add(PacketFaultKind::TextOutsideDat, std::to_string(outside) + " text(s) outside " +
                                                 members().dat->filename().string() +
                                                 "; the first is " + first);
    }
}

void Checker::checkXti() {
    const auto& path = *members().xti;
    InputFile xti;
    if (!open(xti, path)) return;
    // The remainder alone decides; no record of the .xti is read.
    if (xti.size() % kXtiRecordSize != 0) {
        add(PacketFaultKind::OddXtiLength, path.filename().string() + " is " +
                                               std::to_string(xti.size()) +
                                               " bytes long, an odd length");
    }
}

// Walks the .inf's area list once: each .mix area must be found further on than the one before.
void Checker::checkMixOrder() {
    // Opened anew, because the earlier checks read their own files through to the end.
    InputFile inf;
    InputFile mix;
    if (!open(inf, *members().inf) || !open(mix, *members().mix)) return;
    InfHeader header;
    // The header's content is not used here, but reading it moves the file on to the first area
    // record.
    if (ReadInfHeader(inf, header) != ReadResult::Record) {
        unreadable(*members().inf);
        return;
    }
    MixRecord group;
    InfAreaRecord area;
    for (;;) {
        const auto got = ReadMixRecord(mix, group);
        if (got == ReadResult::Failed) return unreadable(*members().mix);
        if (got == ReadResult::EndOfFile) return;
        // Goes on where the previous group's search stopped and does not rewind. With areas 1, 2,
        // 3 in the .inf, groups 1, 3 pass and area 2 is skipped; groups 3, 1 fail, since nothing
        // is left after 3.
        for (;;) {
            const auto next = ReadAreaRecord(inf, area);
            if (next == ReadResult::Failed) return unreadable(*members().inf);
            if (next == ReadResult::EndOfFile) {
                add(PacketFaultKind::MixOutOfOrder,
                    "area " + shownArea(group.areaNumber()) + " of " +
                        members().mix->filename().string() +
                        " is out of the .inf's area order or not listed in the .inf");
                // The .inf is used up by now, so later groups would fail as well; one fault stands
                // for them all.
                return;
            }
            // All six raw bytes must match, padding included.
            if (area.areaNumber() == group.areaNumber()) break;
        }
    }
}

}  // namespace

// Sorts the kinds into those that stop the engines and those they can work around. A new kind
// needs a place in this switch and a name in FaultKindName().
bool BlocksEngines(PacketFaultKind kind) {
    switch (kind) {
        case PacketFaultKind::MissingMember:
        case PacketFaultKind::UnreadableMember:
        case PacketFaultKind::ShortInf:
        case PacketFaultKind::DeclaredLength:
        case PacketFaultKind::ShortFti:
        case PacketFaultKind::TextOutsideDat:
        // A cut .mix record hides the messages of its group: rewriting the packet without
        // them would lose them.
        case PacketFaultKind::PartialMixRecord:
            return true;
        case PacketFaultKind::OddXtiLength:      // the half record is dropped
        case PacketFaultKind::MixOutOfOrder:     // joined record by record all the same
        case PacketFaultKind::AreaTwice:         // the merge takes each area once
        case PacketFaultKind::PersonalOverTotal:  // a count the engines only carry or lower
            return false;
    }
    // Reached only by a value outside the list, which is taken to block.
    return true;
}

// The names are string literals, so the returned view stays valid for the whole run.
std::string_view FaultKindName(PacketFaultKind kind) {
    switch (kind) {
        case PacketFaultKind::MissingMember:
            return "missing-member";
        case PacketFaultKind::UnreadableMember:
            return "unreadable-member";
        case PacketFaultKind::ShortInf:
            return "short-inf";
        case PacketFaultKind::DeclaredLength:
            return "declared-length";
        case PacketFaultKind::PartialMixRecord:
            return "partial-mix-record";
        case PacketFaultKind::ShortFti:
            return "short-fti";
        case PacketFaultKind::TextOutsideDat:
            return "text-outside-dat";
        case PacketFaultKind::OddXtiLength:
            return "odd-xti-length";
        case PacketFaultKind::MixOutOfOrder:
            return "mix-out-of-order";
        case PacketFaultKind::AreaTwice:
            return "area-twice";
        case PacketFaultKind::PersonalOverTotal:
            return "personal-over-total";
    }
    return "unknown";
}

PacketMembers LocatePacketMembers(const std::filesystem::path& folder, std::string_view packetId) {
    const std::string id(packetId);
    PacketMembers m;
    // The order of these pointers must match the order of the names asked for below, since the
    // results are paired by index.
    const std::array<std::optional<std::filesystem::path>*, 6> members{&m.inf, &m.mix, &m.fti,
                                                                       &m.dat, &m.xti, &m.newFiles};
    // One reading of the folder for all six, however many other files it holds.
    const auto found = FindAreaFiles(
        folder, {id + ".inf", id + ".mix", id + ".fti", id + ".dat", id + ".xti", "newfiles.bw"});
    for (std::size_t k = 0; k < members.size(); ++k) {
        // A member that was not found keeps its empty optional, which is how the checks tell that
        // it is absent.
        if (found[k]) *members[k] = folder / *found[k];
    }
    return m;
}

bool PacketCheckResult::has(PacketFaultKind kind) const {
    return std::any_of(faults.begin(), faults.end(),
                       [kind](const PacketFault& f) { return f.kind == kind; });
}

bool PacketCheckResult::blocksEngines() const {
    // A packet without faults blocks nothing, as any_of is false for an empty list.
    return std::any_of(faults.begin(), faults.end(),
                       [](const PacketFault& f) { return BlocksEngines(f.kind); });
}

std::string PacketCheckResult::summary() const {
    std::string s;
    for (const auto& f : faults) {
        // The separator goes before every detail but the first, so one fault stands alone and no
        // faults give an empty string.
        if (!s.empty()) s += "; ";
        s += f.detail;
    }
    return s;
}

PacketCheckResult CheckPacket(const std::filesystem::path& folder, std::string_view packetId) {
    PacketCheckResult result;
    // The members have to be located before run(), which reads their paths from the same result.
    result.members = LocatePacketMembers(folder, packetId);
    // The temporary Checker writes into result and is gone before result is returned.
    Checker(result, packetId).run();
    return result;
}

}  // namespace velmora
