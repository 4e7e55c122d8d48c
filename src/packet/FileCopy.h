#pragma once
// The one copy of a whole file: through InputFile, OutputFile and a TransferBuffer, so the fault
// injector counts its reads, writes and close like those of every other file we write.

#include <filesystem>

namespace velmora {

// Copies from's bytes into to, created or emptied. The system's error number of a failure (EIO
// when it named none), 0 when copied; after a failure to may hold part of the bytes.
int CopyWholeFile(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace velmora
