// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Status.h"

#include <cerrno>
#include <cstring>

namespace velmora {

Status Status::IoFail(std::string detail, int error) {
    if (error == 0) error = EIO;  // a failure the system did not name (or an injected one)
    detail += ": ";
    detail += std::strerror(error);
    const bool full = error == ENOSPC || error == EDQUOT;
    return Status(std::move(detail), full ? Cause::NoSpace : Cause::Io);
}

}  // namespace velmora
