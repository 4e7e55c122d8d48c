// SPDX-License-Identifier: GPL-3.0-or-later
#include "staging/PacketNames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora {
namespace {

// The packet's id and prefix come from the archive's file name, cut at its first dot, with
// the name's own letter case.
TEST(PacketNames, IdAndPrefixCutAtTheFirstDot) {
    struct Case {
        std::string fileName;
        std::string id;
        std::string prefix;
    };
    const std::string longStem(250, 'k');
    const std::vector<Case> cases = {
        {"kestrove.999", "kestrove", "kestrove."},
        {"KESTROVE.999", "KESTROVE", "KESTROVE."},
        {"KeStRoVe.Mo1", "KeStRoVe", "KeStRoVe."},
        {"kestrove.tar.gz", "kestrove", "kestrove."},
        {"kestrove.", "kestrove", "kestrove."},
        {"a.b", "a", "a."},
        {".999", "", "."},
        {".", "", "."},
        {"..", "", "."},
        {"kestrove..999", "kestrove", "kestrove."},
        {"kes trove.999", "kes trove", "kes trove."},
        {longStem + ".999", longStem, longStem + "."},
        {longStem + "." + longStem, longStem, longStem + "."},
        // Without a dot the whole name is the id, and there is no prefix.
        {"kestrove", "kestrove", ""},
        {longStem, longStem, ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PacketId(c.fileName), c.id) << "\"" << c.fileName << "\"";
        EXPECT_EQ(PacketPrefix(c.fileName), c.prefix) << "\"" << c.fileName << "\"";
    }
}

}  // namespace
}  // namespace velmora
