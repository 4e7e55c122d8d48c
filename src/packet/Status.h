#pragma once
// The outcome of an operation that can fail: ok, or a failure with a technical detail
// (the user-facing text is chosen by the caller, in the language in use).

#include <string>
#include <utility>

namespace velmora {

class [[nodiscard]] Status {
public:
    static Status Ok() { return Status(); }
    static Status Fail(std::string detail) { return Status(std::move(detail)); }
    // A failure of this machine (a read, write or rename in our own folders), as opposed to
    // bad input: the caller may not take it for a fault of the packet.
    static Status IoFail(std::string detail) {
        Status s(std::move(detail));
        s.io_ = true;
        return s;
    }

    bool ok() const { return ok_; }
    bool ioFailure() const { return !ok_ && io_; }
    explicit operator bool() const { return ok_; }
    const std::string& detail() const { return detail_; }

private:
    Status() = default;
    explicit Status(std::string detail) : ok_(false), detail_(std::move(detail)) {}

    bool ok_ = true;
    bool io_ = false;
    std::string detail_;
};

}  // namespace velmora
