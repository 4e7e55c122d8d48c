// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The names under which a packet's user gets personal mail: the .inf header's login name and
// alias. A message is personal when its to-field is one of them, ignoring case and trailing
// blanks; this is what a packet's per-area count of personal mail counts.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/Status.h"
#include "packet/FtiRecord.h"

namespace velmora {

class PacketUser {
public:
    // The names in the header of the .inf at path. An .inf too short for its header gives no
    // names (no message is then personal); one that cannot be read fails.
    [[nodiscard]] Status read(const std::filesystem::path& inf);

    bool addressedTo(const FtiRecord& message) const;

private:
    std::vector<std::string> names_;
};

}  // namespace velmora
