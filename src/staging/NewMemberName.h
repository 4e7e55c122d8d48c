// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one rule for the letter case of a file that a packet's work area lacks and that we create
// (a new .xti, newfiles.bw, a packet file written afresh): it is cased like the packet's .inf, so
// KESTROVE.INF gives KESTROVE.XTI and NEWFILES.BW, kestrove.inf gives kestrove.xti. Letters go
// to capitals when the model's letters are all capitals, to small letters when they are all
// small, and stay as given otherwise.

#include <string>
#include <string_view>

namespace velmora {

// A packet file (ext as ".xti"): the model's own spelling of the packet id (its name up to the
// last dot), and ext cased like the model's extension. model is the name of the packet's .inf.
std::string NewPacketFileName(std::string_view model, std::string_view ext);
// Any other file (name as "newfiles.bw"): cased like the model's whole name.
std::string NewOtherFileName(std::string_view model, std::string_view name);

}  // namespace velmora
