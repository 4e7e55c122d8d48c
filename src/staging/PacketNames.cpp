// SPDX-License-Identifier: GPL-3.0-or-later
#include "staging/PacketNames.h"

namespace velmora {

std::string PacketId(std::string_view fileName) {
    return std::string(fileName.substr(0, fileName.find('.')));
}

std::string PacketPrefix(std::string_view fileName) {
    const auto dot = fileName.find('.');
    return dot == std::string_view::npos ? std::string() : std::string(fileName.substr(0, dot + 1));
}

std::string SourcePatternForDestination(std::string_view destination, bool noneAsNonePattern) {
    // The destination's id and any extension: PacketPrefix + "*" for a name with a dot, and
    // for one without, its sister packets rather than every file.
    if (destination != "*") return PacketId(destination) + ".*";
    return noneAsNonePattern ? "NONE.*" : "";
}

}  // namespace velmora
