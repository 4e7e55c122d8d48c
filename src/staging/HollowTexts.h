// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace velmora {

// How a work2 that lasts only as long as the run is staged: its texts are left in the archive
// (HollowFiles), a merge never reads them and a purge may read them straight from the archive.
// Checked, they are inflated all the same from the moment they are staged, on a thread of
// their own while the run goes on (a merge: it needs where their stream can be joined, and
// damaged ones are refused before the archive is replaced, told as a packet that cannot be
// unpacked whole); unchecked, the run that reads them checks them (a purge). A lasting work2 is
// always staged whole (None).
enum class HollowTexts { None, Checked, Unchecked };

}  // namespace velmora
