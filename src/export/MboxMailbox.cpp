// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/MboxMailbox.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "base/FaultInjector.h"
#include "base/Interruption.h"
#include "export/MailHeaders.h"

namespace velmora {
namespace {

// Appends messages to one locked mbox file and can cut it back to its last committed length.
// open() takes the locks and scan() collects the ids, the length and the last two bytes; add()
// then sends everything through write() into a buffer that flush() puts at position_. end_ stays
// at the committed length until commit() has synced the file, so abandon() can truncate to it at
// any time before. A write error stays in failed_ and stops all later writes until abandon()
// clears it.
constexpr std::size_t kReadPiece = std::size_t{1} << 20;
constexpr std::size_t kWritePiece = std::size_t{64} << 10;
// A head longer than this is not a message's head: its id is not looked for further.
constexpr std::size_t kMaxHead = std::size_t{256} << 10;
// Stands in the "From " line of a message without a date, as mbox readers expect one there.
constexpr std::string_view kNoDate = "Thu Jan  1 00:00:00 1970";

bool LockWhole(int fd) {
    // The zeroed start and length cover the file from its first byte to its end, however far it
    // grows. Such a lock is lost when the process closes any descriptor of the file, so nothing
    // else in it may open and close this mbox meanwhile.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    return ::fcntl(fd, F_SETLK, &lock) == 0;
}

}  // namespace

MboxMailbox::~MboxMailbox() {
    // Must come before the close, as the truncation goes through fd_.
    if (appending_) abandon();
    if (fd_ >= 0) ::close(fd_);
}

Status MboxMailbox::failure(const char* what, int error) const {
    return Status::IoFail(std::string(what) + " " + path_.string(), error);
}

Status MboxMailbox::open(const std::filesystem::path& folder, const std::string& name) {
    path_ = folder / name;
    // O_NOFOLLOW refuses a symbolic link as the file itself, and a new file is readable by its
    // owner only. There is no O_APPEND: flush() gives every write its offset.
    fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) return failure("cannot open", errno);
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return failure("cannot read", errno);
    if (!S_ISREG(st.st_mode)) return Status::Fail(path_.string() + " is no mbox file");
    // Both kinds are taken because mail programs differ in which they honour, and neither waits.
    // The scan comes after them, so that programs which respect the locks cannot change the length
    // it records.
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0 || !LockWhole(fd_)) {
        return Status::Fail(path_.string() + " is in use by another program");
    }
    return scan();
}

Status MboxMailbox::CutBack(const std::filesystem::path& path, std::uint64_t length) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        // No file means nothing was appended, which is as good as cut back.
        if (errno == ENOENT) return Status::Ok();
        return Status::IoFail("cannot open " + path.string(), errno);
    }
    struct stat st {};
    bool cut = ::fstat(fd, &st) == 0;
    // The file is only ever shortened: with length 3200, one of 5000 bytes is cut to 3200 and one
    // of 3000 is left alone, where ftruncate would have padded it with zeros.
    if (cut && static_cast<std::uint64_t>(st.st_size) > length) {
        cut = ::ftruncate(fd, static_cast<off_t>(length)) == 0 && ::fsync(fd) == 0;
    }
    const int error = errno;
    ::close(fd);
    return cut ? Status::Ok() : Status::IoFail("cannot cut back " + path.string(), error);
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
    // Handles one line without its LF. Outside a head only a "From " line after a blank one
    // matters; inside, lines are gathered until the blank line, when the id is taken. Past
    // kMaxHead lines are dropped, but the end of the head is still watched for.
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
        // Updated for body lines too, since the blank line before the next "From " belongs to the
        // body's side.
        afterBlank = text.empty();
    };
    for (;;) {
        const ssize_t got = ::pread(fd_, buffer.data(), buffer.size(), static_cast<off_t>(at));
        // A signal merely restarts the read, unless an interruption was requested: then the open
        // fails.
        if (got < 0 && errno == EINTR && !Interruption::requested()) continue;
        if (got < 0) return failure("cannot read", errno);
        if (got == 0) break;
        at += static_cast<std::uint64_t>(got);
        std::string_view bytes(buffer.data(), static_cast<std::size_t>(got));
        while (!bytes.empty()) {
            const std::size_t end = bytes.find('\n');
            if (end == std::string_view::npos) {
                // A line cut by the end of a piece waits here for its rest: "Messa" and then
                // "ge-ID: <a@b>" are joined before take() sees them. The limit keeps a file
                // without line ends from filling the memory.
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
    // The file may end inside a head, even without a last LF; its id still counts.
    if (inHead) {
        if (!line.empty()) take(line);
        if (const std::string id = MessageIdInHeaders(head); !id.empty()) remember(id);
    }
    end_ = at;
    position_ = at;
    tail_.clear();
    // add() needs these bytes to tell whether a blank line must come before the first new message.
    // A file of one byte gives a tail of one.
    if (at > 0) {
        char last[2] = {};
        const std::uint64_t from = at >= 2 ? at - 2 : 0;
        const ssize_t got =
            ::pread(fd_, last, static_cast<std::size_t>(at - from), static_cast<off_t>(from));
        if (got > 0) tail_.assign(last, static_cast<std::size_t>(got));
    }
    return Status::Ok();
}

Status MboxMailbox::flush() {
    std::size_t done = 0;
    while (failed_ && done < buffer_.size()) {
        if (FaultInjector::shouldFail(FaultPoint::Write)) {
            failed_ = failure("cannot write", FaultInjector::error(EIO));
            break;
        }
        // pwrite may take only part of the bytes; done and position_ move by what was really
        // written and the loop goes on from there.
        const ssize_t put = ::pwrite(fd_, buffer_.data() + done, buffer_.size() - done,
                                     static_cast<off_t>(position_));
        if (put < 0 && errno == EINTR && !Interruption::requested()) continue;
        if (put <= 0) {
            failed_ = failure("cannot write", put < 0 ? errno : ENOSPC);
            break;
        }
        done += static_cast<std::size_t>(put);
        position_ += static_cast<std::uint64_t>(put);
    }
    // Emptied after a failure too: failed_ blocks further writes, so the lost bytes cannot leave a
    // gap with later text behind it.
    buffer_.clear();
    return failed_;
}

Status MboxMailbox::write(std::string_view bytes) {
    if (!failed_) return failed_;
    if (buffer_.capacity() < kWritePiece) buffer_.reserve(kWritePiece);
    // With 60000 bytes held and 10000 coming, 70000 is over 65536, so the 60000 go out first. A
    // piece larger than the limit is taken whole and flushed just below.
    if (buffer_.size() + bytes.size() > kWritePiece) {
        if (Status flushed = flush(); !flushed) return flushed;
    }
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    if (buffer_.size() >= kWritePiece) return flush();
    return Status::Ok();
}

Status MboxMailbox::add(const OutgoingMail& mail) {
    if (!appending_) {
        // Set before the first write, so that abandon() cuts the file back even if that write
        // fails.
        appending_ = true;
        // A message starts after a blank line.
        if (!tail_.empty() && tail_.back() != '\n') {
            if (Status written = write("\n\n"); !written) return written;
        } else if (tail_.size() == 2 && tail_ != "\n\n") {
            // A tail such as "a\n" lacks just the blank line, while "ab" above needs its line
            // ended as well. An empty file, or one holding a single LF, needs nothing.
            if (Status written = write("\n"); !written) return written;
        }
    }
    // The date may be missing in two ways, a null pointer or an empty optional; both give kNoDate.
    std::string head =
        "From " + std::string(mail.envelopeSender) + " " +
        (mail.date && *mail.date ? MboxLineDate(**mail.date) : std::string(kNoDate)) + "\n";
    head += mail.headers;
    if (mail.flags.read) head += "Status: RO\n";
    std::string xStatus;
    // A message replied to and marked gets "X-Status: AF"; with neither, the line is left out.
    if (mail.flags.replied) xStatus += 'A';
    if (mail.flags.marked) xStatus += 'F';
    if (!xStatus.empty()) head += "X-Status: " + xStatus + "\n";
    head += '\n';
    if (Status written = write(head); !written) return written;
    if (Status written = mail.body(true, [this](std::string_view bytes) { return write(bytes); });
        !written) {
        return written;
    }
    // The blank line that lets the next "From " line be recognised, here and by scan().
    if (Status written = write("\n"); !written) return written;
    remember(mail.messageId);
    return Status::Ok();
}

Status MboxMailbox::pause() {
    Status flushed = flush();
    // flush() has emptied the buffer, so its memory can go; write() reserves it again when needed.
    buffer_.shrink_to_fit();
    // The disk starts on what this area wrote while the others are written: the sync of the
    // commit then waits for less.
    if (flushed && position_ > end_) {
        ::sync_file_range(fd_, static_cast<off_t>(end_), static_cast<off_t>(position_ - end_),
                          SYNC_FILE_RANGE_WRITE);
    }
    return flushed;
}

Status MboxMailbox::commit() {
    if (!appending_) return Status::Ok();
    if (Status flushed = pause(); !flushed) return flushed;
    // Until this sync has worked, end_ and appending_ keep their old values and abandon() can
    // still take back all the messages.
    if (FaultInjector::shouldFail(FaultPoint::Close) || ::fsync(fd_) != 0) {
        return failure("cannot write", errno);
    }
    appending_ = false;
    end_ = position_;
    // Every message ends with its last line's LF and a blank line, so the next add() puts nothing
    // in between.
    tail_ = "\n\n";
    return Status::Ok();
}

void MboxMailbox::abandon() {
    if (!appending_) return;
    appending_ = false;
    buffer_.clear();
    buffer_.shrink_to_fit();
    // Cleared so that the mailbox can be appended to again. tail_ needs no change, as it describes
    // the bytes before end_, where the file is cut.
    failed_ = Status::Ok();
    position_ = end_;
    if (::ftruncate(fd_, static_cast<off_t>(end_)) == 0) ::fsync(fd_);
}

}  // namespace velmora
