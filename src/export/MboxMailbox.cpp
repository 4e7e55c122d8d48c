// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/MboxMailbox.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include "base/FolderFiles.h"
#include "export/MailHeaders.h"

namespace velmora {
namespace {

constexpr std::size_t kReadPiece = std::size_t{1} << 20;
// A head longer than this is not a message's head: its id is not looked for further.
constexpr std::size_t kMaxHead = std::size_t{256} << 10;
constexpr std::string_view kNoDate = "Thu Jan  1 00:00:00 1970";

Status SystemFailure(const std::string& what, const std::filesystem::path& path) {
    const int error = errno;
    return Status::IoFail(what + " " + path.string() + ": " + std::strerror(error), error);
}

bool SyncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

}  // namespace

std::filesystem::path MboxMailbox::EndRecord(const std::filesystem::path& folder,
                                             const std::string& name) {
    return folder / (std::string(kScratchPrefix) + "end." + name);
}

MboxMailbox::~MboxMailbox() {
    if (appending_) abandon();
    if (fd_ >= 0) ::close(fd_);
}

Status MboxMailbox::open(const std::filesystem::path& folder, const std::string& name) {
    folder_ = folder;
    path_ = folder / name;
    record_ = EndRecord(folder, name);
    fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) return SystemFailure("cannot open", path_);
    struct stat st{};
    if (::fstat(fd_, &st) != 0) return SystemFailure("cannot read", path_);
    if (!S_ISREG(st.st_mode)) return Status::Fail(path_.string() + " is no mbox file");
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        return Status::Fail(path_.string() + " is in use by another program");
    }
    struct flock lock{};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(fd_, F_SETLK, &lock) != 0) {
        return Status::Fail(path_.string() + " is in use by another program");
    }
    if (Status repaired = repair(); !repaired) return repaired;
    return scan();
}

// A record left by a killed run: the messages after it are cut off.
Status MboxMailbox::repair() {
    std::error_code ec;
    if (!std::filesystem::exists(record_, ec)) return Status::Ok();
    std::string text;
    {
        const int fd = ::open(record_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return SystemFailure("cannot read", record_);
        char bytes[64] = {};
        const ssize_t got = ::read(fd, bytes, sizeof bytes - 1);
        ::close(fd);
        if (got > 0) text.assign(bytes, static_cast<std::size_t>(got));
    }
    char* stop = nullptr;
    const unsigned long long length = std::strtoull(text.c_str(), &stop, 10);
    if (text.empty() || stop == text.c_str() || *stop != '\n') {
        return Status::Fail(record_.string() + " is damaged: remove it once " + path_.string() +
                            " has been looked at");
    }
    struct stat st{};
    if (::fstat(fd_, &st) != 0) return SystemFailure("cannot read", path_);
    if (static_cast<unsigned long long>(st.st_size) > length) {
        if (::ftruncate(fd_, static_cast<off_t>(length)) != 0 || ::fsync(fd_) != 0) {
            return SystemFailure("cannot cut back", path_);
        }
    }
    if (::unlink(record_.c_str()) != 0) return SystemFailure("cannot remove", record_);
    SyncFolder(folder_);
    repaired_ = true;
    return Status::Ok();
}

// The Message-IDs of the messages there: each message's head, from its "From " line (at the
// file's start or after a blank line) to the blank line that ends it.
Status MboxMailbox::scan() {
    std::vector<char> buffer(kReadPiece);
    std::string line;
    std::string head;
    bool inHead = false;
    bool afterBlank = true;  // the file's start counts as one
    std::uint64_t at = 0;
    const auto take = [&](std::string_view text) {
        if (inHead) {
            if (text.empty()) {
                inHead = false;
                if (const std::string id = MessageIdInHeaders(head); !id.empty()) remember(id);
                head.clear();
            } else if (head.size() < kMaxHead) {
                head.append(text);
                head += '\n';
            }
        } else if (afterBlank && text.substr(0, 5) == "From ") {
            inHead = true;
            head.clear();
        }
        afterBlank = text.empty();
    };
    for (;;) {
        const ssize_t got = ::pread(fd_, buffer.data(), buffer.size(), static_cast<off_t>(at));
        if (got < 0) {
            if (errno == EINTR) continue;
            return SystemFailure("cannot read", path_);
        }
        if (got == 0) break;
        at += static_cast<std::uint64_t>(got);
        std::string_view bytes(buffer.data(), static_cast<std::size_t>(got));
        while (!bytes.empty()) {
            const std::size_t end = bytes.find('\n');
            if (end == std::string_view::npos) {
                if (line.size() < kMaxHead) line.append(bytes);
                break;
            }
            if (line.empty()) {
                take(bytes.substr(0, end));
            } else {
                line.append(bytes.substr(0, end));
                take(line);
                line.clear();
            }
            bytes.remove_prefix(end + 1);
        }
    }
    if (inHead) {
        if (!line.empty()) take(line);
        if (const std::string id = MessageIdInHeaders(head); !id.empty()) remember(id);
    }
    end_ = at;
    tail_.clear();
    if (at > 0) {
        char last[2] = {};
        const std::uint64_t from = at >= 2 ? at - 2 : 0;
        const ssize_t got = ::pread(fd_, last, static_cast<std::size_t>(at - from),
                                    static_cast<off_t>(from));
        if (got > 0) tail_.assign(last, static_cast<std::size_t>(got));
    }
    return Status::Ok();
}

// The length recorded, synced, then the file opened for appending; a message starts after a
// blank line.
Status MboxMailbox::begin() {
    // Closing the file after a commit let go of the fcntl lock: it is taken again.
    struct flock lock{};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(fd_, F_SETLK, &lock) != 0) {
        return Status::Fail(path_.string() + " is in use by another program");
    }
    const std::filesystem::path scratch = record_.string() + ".new";
    {
        OutputFile record(scratch, OutputFile::Mode::Create);
        const std::string text = std::to_string(end_) + "\n";
        if (Status written = record.write(text.data(), text.size()); !written) return written;
        if (Status closed = record.close(true); !closed) return closed;
    }
    if (::rename(scratch.c_str(), record_.c_str()) != 0) {
        return SystemFailure("cannot write", record_);
    }
    SyncFolder(folder_);
    appending_ = true;
    if (Status opened = out_.open(path_, OutputFile::Mode::Append); !opened) return opened;
    std::string separator;
    if (!tail_.empty() && tail_.back() != '\n') {
        separator = "\n\n";
    } else if (tail_.size() == 2 && tail_ != "\n\n") {
        separator = "\n";
    }
    return out_.write(separator.data(), separator.size());
}

Status MboxMailbox::add(const OutgoingMail& mail) {
    if (!appending_) {
        if (Status begun = begin(); !begun) return begun;
    }
    std::string head = "From " + std::string(mail.envelopeSender) + " " +
                       (mail.date && *mail.date ? MboxLineDate(**mail.date) : std::string(kNoDate)) +
                       "\n";
    head += mail.headers;
    if (mail.flags.read) head += "Status: RO\n";
    std::string xStatus;
    if (mail.flags.replied) xStatus += 'A';
    if (mail.flags.marked) xStatus += 'F';
    if (!xStatus.empty()) head += "X-Status: " + xStatus + "\n";
    head += '\n';
    if (Status written = out_.write(head.data(), head.size()); !written) return written;
    if (Status written = mail.body(true, [this](std::string_view bytes) {
            return out_.write(bytes.data(), bytes.size());
        });
        !written) {
        return written;
    }
    if (Status written = out_.write("\n", 1); !written) return written;
    remember(mail.messageId);
    return Status::Ok();
}

Status MboxMailbox::commit() {
    if (!appending_) return Status::Ok();
    if (Status closed = out_.close(true); !closed) {
        abandon();
        return closed;
    }
    appending_ = false;
    if (::unlink(record_.c_str()) != 0) return SystemFailure("cannot remove", record_);
    SyncFolder(folder_);
    struct stat st{};
    if (::fstat(fd_, &st) == 0) end_ = static_cast<std::uint64_t>(st.st_size);
    tail_ = "\n\n";
    return Status::Ok();
}

void MboxMailbox::abandon() {
    if (!appending_) return;
    static_cast<void>(out_.close());
    appending_ = false;
    if (::ftruncate(fd_, static_cast<off_t>(end_)) == 0 && ::fsync(fd_) == 0) {
        ::unlink(record_.c_str());
        SyncFolder(folder_);
    }
}

}  // namespace velmora
