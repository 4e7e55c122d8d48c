// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The outcome of an operation that can fail: ok, or a failure with a technical detail
// (the user-facing text is chosen by the caller, in the language in use).

#include <string>
#include <utility>

namespace velmora {

class [[nodiscard]] Status {
public:
    // What a failure is owed to, as far as the user must be told.
    enum class Cause {
        Input,    // the packet or archive itself: damaged, foreign, unreadable
        Io,       // a read, write or rename in our own folders
        NoSpace,  // our own folders' file system is full
        Bound,    // the archive would unpack to far more than any packet needs
        Changed,  // the archive in place is no longer the one the run started from
        InUse,    // another program holds the archive open (and may put back what it read)
    };

    static Status Ok() { return Status(); }
    static Status Fail(std::string detail) { return Status(std::move(detail), Cause::Input); }
    // A failure of this machine (a read, write or rename in our own folders), as opposed to
    // bad input: the caller may not take it for a fault of the packet.
    static Status IoFail(std::string detail) { return Status(std::move(detail), Cause::Io); }
    // The same, for a failed system call: the system's words are added to the detail, and
    // a full file system (or quota) is told apart as NoSpace.
    static Status IoFail(std::string detail, int error);
    static Status NoSpace(std::string detail) { return Status(std::move(detail), Cause::NoSpace); }
    static Status Bound(std::string detail) { return Status(std::move(detail), Cause::Bound); }
    static Status Changed(std::string detail) { return Status(std::move(detail), Cause::Changed); }
    static Status InUse(std::string detail) { return Status(std::move(detail), Cause::InUse); }

    bool ok() const { return ok_; }
    // Io or NoSpace: our side failed, not the packet.
    bool ioFailure() const { return !ok_ && (cause_ == Cause::Io || cause_ == Cause::NoSpace); }
    Cause cause() const { return cause_; }
    explicit operator bool() const { return ok_; }
    const std::string& detail() const { return detail_; }

private:
    Status() = default;
    Status(std::string detail, Cause cause)
        : ok_(false), cause_(cause), detail_(std::move(detail)) {}

    bool ok_ = true;
    Cause cause_ = Cause::Input;
    std::string detail_;
};

}  // namespace velmora
