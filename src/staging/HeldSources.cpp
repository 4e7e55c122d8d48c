// SPDX-License-Identifier: GPL-3.0-or-later
#include "staging/HeldSources.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <string_view>
#include <system_error>

#include "base/AreaFiles.h"
#include "base/FaultInjector.h"
#include "base/FileCopy.h"
#include "base/FileHolders.h"
#include "base/FileIdentity.h"
#include "base/Fnv1a.h"

namespace fs = std::filesystem;

namespace velmora {
namespace {

// Moves a merged source into a folder kept for its destination, with a small text record beside
// it, and later lists, renews or deletes it. hold() writes the record before it moves the packet,
// and ListFolder() returns only files whose record can be read, so the record is what makes a file
// count as held. The Held values that list() and ListAll() hand out lead release() and renew()
// back to the file and its record.
constexpr std::string_view kRecordSuffix = ".held";
constexpr int kMostHeldNumbers = 100000;  // a number is looked for no further

std::string FolderName(const fs::path& destination) {
    // The packet's name to be read by people, a hash of its whole path to tell two apart.
    return destination.filename().string() + "-" + Hex64(Fnv1a(destination.string()));
}

fs::path RecordOf(const fs::path& file) {
    return file.string() + std::string(kRecordSuffix);
}

// The text goes to a scratch file that is then renamed into place, so a write that fails halfway
// leaves an earlier record as it was. renew() needs this, as it replaces a record in use.
Status WriteRecord(const HeldSources::Held& held) {
    const fs::path record = RecordOf(held.file);
    const fs::path scratch = record.string() + ".new";
    {
        std::ofstream out(scratch, std::ios::binary | std::ios::trunc);
        out << "from=" << held.from.string() << '\n'
            << "destination=" << held.destination.string() << '\n'
            << "held=" << held.heldSince << '\n';
        out.flush();
        if (!out) return Status::IoFail("cannot write " + scratch.string());
    }
    std::error_code ec;
    if (!RenameFile(scratch, record, ec)) {
        RemoveQuietly(scratch);
        return Status::IoFail("cannot rename " + scratch.string() + " to " + record.string(),
                              ec.value());
    }
    return Status::Ok();
}

std::optional<HeldSources::Held> ReadRecord(const fs::path& file) {
    std::ifstream in(RecordOf(file), std::ios::binary);
    if (!in) return std::nullopt;
    HeldSources::Held held;
    held.file = file;
    std::string line;
    while (std::getline(in, line)) {
        // Split at the first equals sign only, so that a path may hold others: from=/a/b=c gives
        // the key from and the value /a/b=c.
        const auto equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string key = line.substr(0, equals);
        const std::string value = line.substr(equals + 1);
        if (key == "from") held.from = value;
        if (key == "destination") held.destination = value;
        if (key == "held") held.heldSince = std::strtoll(value.c_str(), nullptr, 10);
    }
    if (held.from.empty() || held.destination.empty()) return std::nullopt;
    return held;
}

}  // namespace

// folder_ is built from destination_, so destination_ must stay declared first. The path is
// resolved before it is hashed, so that different paths to one packet lead to the same folder.
HeldSources::HeldSources(const fs::path& heldFolder, const fs::path& destination)
    : destination_(ResolvedPacketPath(destination)),
      folder_(heldFolder / FolderName(destination_)) {}

Status HeldSources::hold(const fs::path& source, std::int64_t now) {
    std::error_code ec;
    // To the user this is the source's deletion, and fails as one.
    if (FaultInjector::shouldFail(FaultPoint::Remove)) {
        return Status::IoFail(std::make_error_code(std::errc::permission_denied).message());
    }
    fs::create_directories(folder_, ec);
    if (ec) return Status::IoFail("cannot create " + folder_.string(), ec.value());
    // The number has to be free for this file name only: with 1-a.zip held, another a.zip becomes
    // 2-a.zip, while b.zip still gets 1-b.zip. A record without its file takes the name too.
    for (int n = 1; n < kMostHeldNumbers; ++n) {
        const fs::path file = folder_ / (std::to_string(n) + "-" + source.filename().string());
        if (fs::exists(fs::symlink_status(RecordOf(file), ec)) ||
            fs::exists(fs::symlink_status(file, ec)))
            continue;
        Held held{file, fs::absolute(source, ec).lexically_normal(), destination_, now};
        // The record first: a held file is never without it.
        if (Status written = WriteRecord(held); !written) return written;
        if (RenameIfFree(source, file, ec)) return Status::Ok();
        if (ec.value() == EEXIST) continue;
        if (ec.value() == EXDEV) {
            // Another file system: copied, and the source removed only once the copy is whole.
            if (Status copied = CopyWholeFile(source, file, "cannot copy " + source.string());
                copied) {
                if (RemoveFile(source, ec)) return Status::Ok();
                // The source could not be removed, so the copy goes: the packet stays in one
                // place, where it was.
                RemoveQuietly(file);
            }
        }
        // Worded as a failed deletion: the system's words.
        const Status failed = Status::IoFail(ec.message());
        // Left behind, the record would keep this number from being used again for the name.
        RemoveQuietly(RecordOf(file));
        return failed;
    }
    return Status::IoFail("no free name in " + folder_.string());
}

std::vector<HeldSources::Held> HeldSources::ListFolder(const fs::path& folder) {
    std::vector<Held> held;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path file = it->path();
        if (file.extension() == kRecordSuffix || !it->is_regular_file(ec)) continue;
        // A file without a complete record is passed over, and so is a scratch file left by
        // WriteRecord().
        if (auto record = ReadRecord(file)) held.push_back(std::move(*record));
    }
    std::sort(held.begin(), held.end(), [](const Held& a, const Held& b) {
        // At equal times the path decides, compared as text: 10-a.zip comes before 2-a.zip.
        return a.heldSince != b.heldSince ? a.heldSince < b.heldSince : a.file < b.file;
    });
    return held;
}

std::vector<HeldSources::Held> HeldSources::list() const {
    return ListFolder(folder_);
}

std::vector<HeldSources::Held> HeldSources::ListAll(const fs::path& heldFolder) {
    std::vector<Held> all;
    std::error_code ec;
    for (fs::directory_iterator it(heldFolder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_directory(ec)) continue;
        for (auto& held : ListFolder(it->path())) all.push_back(std::move(held));
    }
    // Stable, so that each destination's sources keep the oldest-first order from ListFolder().
    std::stable_sort(all.begin(), all.end(),
                     [](const Held& a, const Held& b) { return a.destination < b.destination; });
    return all;
}

// The packet goes before its record, so one that cannot be deleted is still listed; one already
// gone counts as deleted. The folder's removal fails while it holds anything, and that error is
// ignored.
Status HeldSources::release(const Held& held) const {
    std::error_code ec;
    if (!RemoveFile(held.file, ec) && fs::exists(fs::symlink_status(held.file))) {
        return Status::IoFail("cannot delete " + held.file.string(), ec.value());
    }
    RemoveQuietly(RecordOf(held.file));
    // The destination's folder goes with its last source.
    fs::remove(folder_, ec);
    return Status::Ok();
}

Status HeldSources::renew(const Held& held, std::int64_t now) const {
    Held renewed = held;
    renewed.heldSince = now;
    return WriteRecord(renewed);
}

}  // namespace velmora
