// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one way our small hidden records (what work2 was staged from, what the files of an area
// were unpacked from) are written: whole or not at all. The text goes into a scratch file of
// the record's folder, which is renamed over the record only once it is all written; a
// record that could not be written is left as it was and no scratch file stays behind.
// Records are not part of a packet: they are not synced to disk, and their loss only makes
// the next run do more work.

#include <filesystem>
#include <string_view>

#include "base/Status.h"

namespace velmora {

// A failure (Io) when the record could not be written.
Status WriteRecordFile(const std::filesystem::path& file, std::string_view text);

}  // namespace velmora
