// SPDX-License-Identifier: GPL-3.0-or-later
#include "merge/CarryOtherMembers.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <system_error>
#include <unordered_set>

#include "base/AreaFiles.h"
#include "base/AreaIndex.h"
#include "base/FileCopy.h"
#include "base/FolderFiles.h"
#include "base/InputFile.h"
#include "merge/CopyReaderFiles.h"
#include "staging/WorkAreas.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// DOS names: eight characters before the dot.
constexpr std::size_t kStemLength = 8;
// More tries than any packet's files could take.
constexpr int kMaxTakenNames = 9999;
// SameBytes holds two buffers of this size on the stack at once, 128 KiB together, so raising it
// raises the stack that PlanCarry's callers need.
constexpr std::size_t kComparePiece = 64 * 1024;

// Whether the two files hold the same bytes; nullopt when one cannot be read.
std::optional<bool> SameBytes(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    const auto sizeA = fs::file_size(a, ec);
    if (ec) return std::nullopt;
    const auto sizeB = fs::file_size(b, ec);
    if (ec) return std::nullopt;
    // Files of different sizes are told apart here without either being read.
    if (sizeA != sizeB) return false;
    InputFile inA(a);
    InputFile inB(b);
    std::array<char, kComparePiece> pieceA{};
    std::array<char, kComparePiece> pieceB{};
    for (;;) {
        const auto gotA = inA.read(pieceA.data(), pieceA.size());
        const auto gotB = inB.read(pieceB.data(), pieceB.size());
        // Looked at before the counts: a read that failed on one side could come back short and
        // pass for different content, and PlanCarry would then carry a second copy instead of
        // failing.
        if (inA.failed() || inB.failed()) return std::nullopt;
        if (gotA != gotB || std::memcmp(pieceA.data(), pieceB.data(), gotA) != 0) return false;
        // The counts are equal at this point, so zero means that both files ended together; two
        // empty files are the same on the first pass.
        if (gotA == 0) return true;
    }
}

}  // namespace

// The last dot parts stem from extension, and a name with no dot, or with its only dot in front,
// is all stem. READERS.LST with n 12 has the suffix ~12, which leaves room for five characters:
// READE~12.LST. The extension is kept at whatever length it has.
std::string TakenName(std::string_view name, int n) {
    const auto dot = name.rfind('.');
    const std::string_view stem =
        dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot);
    const std::string_view extension =
        stem.size() == name.size() ? std::string_view() : name.substr(stem.size());
    const std::string suffix = "~" + std::to_string(n);
    // A suffix of eight characters or more still leaves one character of the stem. PlanCarry stops
    // at 9999, whose suffix of five leaves three.
    const std::size_t room = kStemLength > suffix.size() ? kStemLength - suffix.size() : 1;
    return std::string(stem.substr(0, room)) + suffix + std::string(extension);
}

// Names are compared folded throughout, while plan keeps the spellings as they are. Entries are
// added to plan, which is not cleared first, and a failure leaves those added before it.
Status PlanCarry(const InfHeader& sourceHeader, const fs::path& sourceArea,
                 const fs::path& destinationArea, std::string_view packetId,
                 std::vector<CarriedMember>& plan) {
    std::unordered_set<std::string> notCarried;
    for (const auto& own : WorkAreas::packetMemberNames(std::string(packetId))) {
        notCarried.insert(AreaIndex::Folded(own));
    }
    // A bulletin's name is kept out whether or not the source holds such a file, because the set
    // also bars names that TakenName makes up below.
    for (std::size_t i = 0; i < kReaderFileCount; ++i) {
        if (auto name = ReaderFileName(sourceHeader.readerFileEntry(i), packetId)) {
            notCarried.insert(AreaIndex::Folded(*name));
        }
    }
    // The destination read once, however many files the source holds; names planned for
    // earlier files of this source are taken too.
    const AreaIndex destination(destinationArea);
    std::unordered_set<std::string> planned;
    for (const auto& name : ListAreaFiles(sourceArea)) {
        if (notCarried.count(AreaIndex::Folded(name)) != 0) continue;
        const fs::path from = sourceArea / name;
        std::string as = name;
        bool carried = false;
        int n = 0;
        for (;;) {
            const auto held = destination.find(as);
            // A name is free only when neither the destination nor an earlier file of this plan
            // has it. Two source files whose names differ only in case are thus both carried, the
            // second under a TakenName name.
            if (!held && planned.count(AreaIndex::Folded(as)) == 0) break;
            if (held) {
                const auto same = SameBytes(from, destinationArea / *held);
                if (!same) return Status::IoFail("cannot compare " + name + " with " + *held);
                // The same bytes under the plain name or a numbered one mean that nothing needs
                // copying, so carrying the same source twice adds no second copy.
                if (*same) {
                    carried = true;
                    break;
                }
            }
            // The count n runs on from the names already tried. Names of the packet's own files
            // and of the header's bulletins are stepped over, since other steps write those and
            // the two files would collide.
            do {
                if (++n > kMaxTakenNames) return Status::Fail("no free name to carry " + name);
                as = TakenName(name, n);
            } while (notCarried.count(AreaIndex::Folded(as)) != 0);
        }
        if (carried) continue;
        planned.insert(AreaIndex::Folded(as));
        plan.push_back({name, as});
    }
    return Status::Ok();
}

Status CarryOtherMembers(const InfHeader& sourceHeader, const fs::path& sourceArea,
                         const fs::path& destinationArea, std::string_view packetId,
                         std::vector<CarriedMember>* carried) {
    // The whole plan is made before the first copy, so a file that cannot be compared fails the
    // step with the destination area untouched.
    std::vector<CarriedMember> plan;
    if (Status planned = PlanCarry(sourceHeader, sourceArea, destinationArea, packetId, plan);
        !planned) {
        return planned;
    }
    for (auto& member : plan) {
        if (Status copied = CopyFileInto(sourceArea / member.name, destinationArea, member.as); !copied) {
            return copied;
        }
        // Handed over only after its copy is in place, so after a failure carried still tells
        // exactly which files went in.
        if (carried) carried->push_back(std::move(member));
    }
    return Status::Ok();
}

}  // namespace velmora
