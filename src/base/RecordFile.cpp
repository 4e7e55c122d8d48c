// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/RecordFile.h"

#include <cerrno>
#include <fstream>
#include <istream>
#include <ostream>
#include <system_error>

#include "base/AreaFiles.h"

namespace velmora {

// Replaces a record through a scratch file and codes its fields with a length in front. The
// scratch file lies in the record's own folder so that the rename stays within one file system.
// The stream is flushed before its state is read, so a write that fails late still prevents the
// rename, and either failure removes the scratch file.
Status WriteRecordFile(const std::filesystem::path& file, std::string_view text) {
    const auto scratch = MakeScratchFile(file.parent_path(), ".new");
    if (!scratch) {
        return Status::IoFail("cannot create a file in " + file.parent_path().string(), errno);
    }
    bool good = false;
    {
        std::ofstream out(*scratch, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.flush();
        good = static_cast<bool>(out);
    }
    // Not through RenameFile: a record is no step of the run that could fail it.
    std::error_code ec;
    if (good) std::filesystem::rename(*scratch, file, ec);
    if (!good || ec) RemoveQuietly(*scratch);
    if (!good) return Status::IoFail("cannot write " + scratch->string());
    if (ec) {
        return Status::IoFail("cannot rename " + scratch->string() + " to " + file.string(),
                              ec.value());
    }
    return Status::Ok();
}

// The text "a b" becomes " 3:a b"; with the length known, the bytes may hold blanks, colons or
// line ends.
void PutRecordField(std::ostream& out, std::string_view text) {
    out << ' ' << text.size() << ':' << text;
}

bool GetRecordField(std::istream& in, std::string& text) {
    constexpr std::size_t kLongestField = 4096;  // PATH_MAX
    std::size_t size = 0;
    char colon = 0;
    // Reading the number skips the blank before it. The length is checked before the string grows,
    // so a damaged record cannot ask for huge memory.
    if (!(in >> size) || !in.get(colon) || colon != ':' || size > kLongestField) return false;
    text.assign(size, '\0');
    // A field cut short fails the read and gives false.
    return static_cast<bool>(in.read(text.data(), static_cast<std::streamsize>(size)));
}

}  // namespace velmora
