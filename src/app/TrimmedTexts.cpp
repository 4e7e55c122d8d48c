// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TrimmedTexts.h"

#include <system_error>

#include "zip/ArchiveWriter.h"
#include "merge/AppendMessageTexts.h"

namespace velmora {

namespace fs = std::filesystem;

// Writes a source's message texts, less the overlap's cuts, to a scratch file and zips that file,
// one folder and one archive for each pass; the destructor removes them all, so the archives last
// only as long as the object.
TrimmedTexts::~TrimmedTexts() {
    std::error_code ec;
    fs::remove_all(folder_, ec);
}

std::optional<FileOrigin> TrimmedTexts::pack(const fs::path& sourceDat, const std::string& name,
                                             const SourceOverlap& overlap, TransferBuffer& buffer,
                                             const std::function<void()>& stillWorking) {
    // Each pass its own folder and archive: the pack reads them all at the end of the run.
    const std::string pass = std::to_string(++packed_);
    const fs::path folder = folder_ / pass;
    std::error_code ec;
    // Whatever lies under this number would be packed along with the texts. An error here is
    // overwritten by the next call, which decides.
    fs::remove_all(folder, ec);
    fs::create_directories(folder, ec);
    if (ec) return std::nullopt;
    const fs::path texts = folder / name;
    {
        OutputFile created(texts, OutputFile::Mode::Create);
        if (!created.close()) return std::nullopt;
    }
    if (!AppendMessageTexts(sourceDat, texts, buffer, overlap.cuts())) return std::nullopt;
    ArchiveWriter writer(stillWorking);
    // The archive lies beside the pass's folder, so it cannot take itself in: pass 1 packs
    // folder_/1 into folder_/1.zip.
    if (!writer.run(folder_ / (pass + ".zip"), folder, "*.*")) return std::nullopt;
    return MemberManifest::Current(folder, name);
}

}  // namespace velmora
