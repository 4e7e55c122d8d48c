// SPDX-License-Identifier: GPL-3.0-or-later
// The names of the state folder's records and the ids derived from messages are FNV-1a values:
// a change of the hash would orphan every record a user has and change every exported id.

#include "base/Fnv1a.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(Fnv1a, GivesTheStandardValuesAndTheSameInPieces) {
    struct Case {
        std::string_view bytes;
        std::string hex;
    };
    // The published FNV-1a 64-bit test values.
    const Case cases[] = {{"", "cbf29ce484222325"},
                          {"a", "af63dc4c8601ec8c"},
                          {"foobar", "85944171f73967e8"}};
    for (const Case& c : cases) EXPECT_EQ(Hex64(Fnv1a(c.bytes)), c.hex) << c.bytes;
    EXPECT_EQ(Fnv1a("bar", Fnv1a("foo")), Fnv1a("foobar"));
    EXPECT_EQ(Hex64(0x1), "0000000000000001");
}

}  // namespace
}  // namespace velmora
