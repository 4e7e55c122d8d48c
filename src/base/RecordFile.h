// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one way our small hidden records (what work2 was staged from, what the files of an area
// were unpacked from) are written: whole or not at all. The text goes into a scratch file of
// the record's folder, which is renamed over the record only once it is all written; a
// record that could not be written is left as it was and no scratch file stays behind.
// Records are not part of a packet: they are not synced to disk, and their loss only makes
// the next run do more work.

#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>

#include "base/Status.h"

namespace velmora {

// A failure (Io) when the record could not be written.
Status WriteRecordFile(const std::filesystem::path& file, std::string_view text);

// A field of any bytes in a record line, written as a blank, its length, a colon and the bytes.
void PutRecordField(std::ostream& out, std::string_view text);
// Reads such a field; false when there is none, or a longer one than a path can be.
bool GetRecordField(std::istream& in, std::string& text);

}  // namespace velmora
