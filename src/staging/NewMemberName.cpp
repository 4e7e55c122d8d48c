// SPDX-License-Identifier: GPL-3.0-or-later
#include "staging/NewMemberName.h"

#include <cctype>

namespace velmora {
namespace {

// text in capitals when model's letters are all capitals, in small letters when they are
// all small, else as it is.
std::string CasedLike(std::string_view model, std::string_view text) {
    bool anyLetter = false, allUpper = true, allLower = true;
    for (const char c : model) {
        const auto u = static_cast<unsigned char>(c);
        if (!std::isalpha(u)) continue;
        anyLetter = true;
        allUpper = allUpper && std::isupper(u);
        allLower = allLower && std::islower(u);
    }
    std::string result(text);
    for (auto& c : result) {
        const auto u = static_cast<unsigned char>(c);
        if (anyLetter && allUpper) c = static_cast<char>(std::toupper(u));
        if (anyLetter && allLower) c = static_cast<char>(std::tolower(u));
    }
    return result;
}

}  // namespace

std::string NewPacketFileName(std::string_view model, std::string_view ext) {
    const auto dot = model.rfind('.');
    const auto base = model.substr(0, dot);
    const auto modelExtension = dot == std::string_view::npos ? ext : model.substr(dot);
    return std::string(base) + CasedLike(modelExtension, ext);
}

std::string NewOtherFileName(std::string_view model, std::string_view name) {
    return CasedLike(model, name);
}

}  // namespace velmora
