// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one copy of a whole file: through InputFile, OutputFile and a TransferBuffer, so the fault
// injector counts its reads, writes and close like those of every other file we write.

#include <filesystem>
#include <string>

#include "base/Status.h"

namespace velmora {

// Copies from's bytes into to, created or emptied. A failure is an IoFail whose detail is what,
// followed by the system's words for the error (EIO when it named none; a full file system is
// NoSpace); after a failure to may hold part of the bytes.
Status CopyWholeFile(const std::filesystem::path& from, const std::filesystem::path& to,
                     std::string what);

}  // namespace velmora
