// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/MaildirMailbox.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string_view>
#include <system_error>

#include "base/FaultInjector.h"
#include "base/InputFile.h"
#include "base/OutputFile.h"

namespace velmora {
namespace {

// Keeps messages as one file each in a Maildir folder, moving them in batches from tmp/ to new/ or
// cur/. open() creates the folders, clears our leftovers from tmp/ and learns the ids present;
// add() then writes a file into tmp/ and queues it in pending_. place() syncs the queue and links
// it into place, when the batch is full or on pause() or commit(). Only commit() also syncs new/
// and cur/, and abandon() removes what is still in tmp/.
constexpr std::string_view kOurs = ".velmora";
constexpr std::size_t kHashDigits = 16;
constexpr std::size_t kMaxHead = std::size_t{256} << 10;

// Lower case only, since FileName prints the hash with %016llx; a name with capitals there is
// taken for another program's.
bool IsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

// The hash in one of our names ("123.V0123456789abcdef.velmora:2,S"); nullopt for others.
std::optional<std::uint64_t> HashInName(std::string_view name) {
    // In "123.V0123456789abcdef.velmora:2,S" v is 3, the digits start at 5 and ".velmora" at 21,
    // so a name needs at least 29 characters here. What follows is not looked at, which lets the
    // flags vary.
    const std::size_t v = name.find(".V");
    if (v == std::string_view::npos || name.size() < v + 2 + kHashDigits + kOurs.size()) {
        return std::nullopt;
    }
    const std::string_view digits = name.substr(v + 2, kHashDigits);
    for (const char c : digits) {
        if (!IsHex(c)) return std::nullopt;
    }
    if (name.substr(v + 2 + kHashDigits, kOurs.size()) != kOurs) return std::nullopt;
    // Sixteen checked hex digits always fit 64 bits, so stoull can neither overflow nor throw for
    // a bad digit.
    return std::stoull(std::string(digits), nullptr, 16);
}

// The head of a message file, up to its blank line.
std::string HeadOf(const std::filesystem::path& file) {
    InputFile in(file);
    std::string head;
    char buffer[4096];
    while (head.size() < kMaxHead) {
        const std::size_t got = in.read(buffer, sizeof buffer);
        if (got == 0) break;
        head.append(buffer, got);
        // The search covers all of head and not just the new piece, so a blank line split between
        // two reads is found. Keeping blank + 1 bytes leaves the last header line its LF.
        if (const auto blank = head.find("\n\n"); blank != std::string::npos) {
            head.resize(blank + 1);
            break;
        }
    }
    return head;
}

bool SyncFolder(const std::filesystem::path& folder) {
    // A folder's own fsync is what makes new names in it last; syncing the files alone does not
    // promise that.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

}  // namespace

std::string MaildirMailbox::FileName(std::string_view messageId, long long seconds) {
    // Sixteen digits and the closing NUL; the zero padding keeps the length fixed, which
    // HashInName relies on.
    char hash[kHashDigits + 1];
    std::snprintf(hash, sizeof hash, "%016llx",
                  static_cast<unsigned long long>(Mailbox::IdKey(messageId)));
    return std::to_string(seconds) + ".V" + hash + std::string(kOurs);
}

MaildirMailbox::~MaildirMailbox() {
    // Messages still waiting in tmp/ are dropped unless pause() or commit() has placed them; those
    // already linked stay.
    abandon();
}

Status MaildirMailbox::open(const std::filesystem::path& folder) {
    folder_ = folder;
    std::error_code ec;
    // The empty name stands for the folder itself, which must come before its subfolders because
    // create_directory makes one level only. The parent of folder must therefore exist.
    for (const char* sub : {"", "cur", "new", "tmp"}) {
        const std::filesystem::path path = *sub ? folder / sub : folder;
        std::filesystem::create_directory(path, ec);
        if (ec) return Status::IoFail("cannot create " + path.string() + ": " + ec.message());
        std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace, ec);
        if (!std::filesystem::is_directory(path, ec)) {
            return Status::Fail(path.string() + " is no folder");
        }
    }
    // What a killed run was writing.
    for (const auto& entry : std::filesystem::directory_iterator(folder / "tmp", ec)) {
        const std::string name = entry.path().filename().string();
        // Only names of our own form are removed: another mail program may be delivering through
        // the same tmp/.
        if (HashInName(name)) {
            std::error_code removed;
            std::filesystem::remove(entry.path(), removed);
            repaired_ = true;
        }
    }
    if (Status scanned = scan(folder / "cur"); !scanned) return scanned;
    return scan(folder / "new");
}

Status MaildirMailbox::scan(const std::filesystem::path& sub) {
    std::error_code ec;
    std::filesystem::directory_iterator it(sub, ec);
    if (ec) return Status::IoFail("cannot read " + sub.string() + ": " + ec.message());
    for (const auto& entry : it) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.front() == '.') continue;
        // A name of ours gives the key without opening the file. The hash in it comes from IdKey,
        // so it goes in by rememberKey() and is not hashed again.
        if (const auto hash = HashInName(name)) {
            rememberKey(*hash);
        } else if (const std::string id = MessageIdInHeaders(HeadOf(entry.path())); !id.empty()) {
            remember(id);
        }
    }
    return Status::Ok();
}

Status MaildirMailbox::add(const OutgoingMail& mail) {
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    const std::string name = FileName(mail.messageId, static_cast<long long>(now));
    std::string flags;
    // Maildir wants the flags in ASCII order, so these three tests must stay in the order F, R, S.
    // A marked and read message gets ":2,FS" and goes to cur/; one without flags goes to new/.
    if (mail.flags.marked) flags += 'F';
    if (mail.flags.replied) flags += 'R';
    if (mail.flags.read) flags += 'S';
    const std::filesystem::path target =
        flags.empty() ? folder_ / "new" / name : folder_ / "cur" / (name + ":2," + flags);

    // Set before the file is created, so that after any early return below abandon() knows which
    // unfinished file to remove.
    writing_ = folder_ / "tmp" / name;
    {
        OutputFile out(writing_, OutputFile::Mode::Create);
        if (Status written = out.write(mail.headers.data(), mail.headers.size()); !written) {
            return written;
        }
        if (Status written = out.write("\n", 1); !written) return written;
        if (Status written = mail.body(
                false,
                [&out](std::string_view bytes) { return out.write(bytes.data(), bytes.size()); });
            !written) {
            return written;
        }
        if (Status closed = out.close(); !closed) return closed;
    }
    // Only a file written and closed without error is queued; from here pending_ and no longer
    // writing_ answers for its removal.
    pending_.push_back({writing_, target});
    writing_.clear();
    // Remembered before it is linked, so that has() already finds a second copy within the same
    // batch.
    remember(mail.messageId);
    added_ = true;
    return pending_.size() >= kBatch ? place() : Status::Ok();
}

Status MaildirMailbox::place() {
    if (pending_.empty()) return Status::Ok();
    // Any descriptor on the file system serves syncfs. It must come before the links: a name in
    // new/ or cur/ then never stands for contents that have not reached the disk.
    const int fd = ::open((folder_ / "tmp").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::syncfs(fd) == 0;
    // Saved at once, because close() may change errno.
    const int error = errno;
    if (fd >= 0) ::close(fd);
    if (!synced) return Status::IoFail("cannot sync " + folder_.string(), error);
    // EEXIST counts as placed, since the name there carries the same second and the same id hash.
    // Any other error stops the loop with pending_ kept, so that abandon() can still remove the
    // files in tmp/.
    for (const auto& p : pending_) {
        // link() fails where a file of that name is: nothing is replaced.
        if (FaultInjector::shouldFail(FaultPoint::Rename) ||
            (::link(p.written.c_str(), p.target.c_str()) != 0 && errno != EEXIST)) {
            return Status::IoFail("cannot write " + p.target.string(), FaultInjector::error(errno));
        }
        ::unlink(p.written.c_str());
    }
    pending_.clear();
    return Status::Ok();
}

Status MaildirMailbox::pause() {
    return place();
}

Status MaildirMailbox::commit() {
    if (Status placed = place(); !placed) return placed;
    // added_ is needed beside pending_: full batches and pause() empty the queue, yet their links
    // still await the folder syncs below.
    if (!added_) return Status::Ok();
    added_ = false;
    if (!SyncFolder(folder_ / "new") || !SyncFolder(folder_ / "cur")) {
        return Status::IoFail("cannot sync " + folder_.string());
    }
    return Status::Ok();
}

void MaildirMailbox::abandon() {
    // Files that place() had already unlinked are merely missing here, and that error is ignored.
    for (const auto& p : pending_) ::unlink(p.written.c_str());
    pending_.clear();
    if (writing_.empty()) return;
    ::unlink(writing_.c_str());
    writing_.clear();
}

}  // namespace velmora
