// SPDX-License-Identifier: GPL-3.0-or-later
// What a path names as it stands: links followed, or taken as themselves.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "base/FileIdentity.h"
#include "zip/MemberManifest.h"
#include "support/TempDir.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Builds a real file, a link to it and a folder in a temporary directory, then checks what StateOf
// reports for each path. The real file's state is the yardstick for both the table and the
// MemberManifest::Identify checks after it.
TEST(FileIdentity, ALinkIsItsTargetOnlyWhenFollowed) {
    TempDir dir;
    test::WriteBytes(dir / "file", "12345");
    fs::create_directory(dir / "folder");
    fs::create_symlink(dir / "file", dir / "link");
    const auto file = StateOf(dir / "file");
    // Must stop the test on failure, since the loop and the Identify checks dereference this
    // state.
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->regular);
    EXPECT_EQ(file->size, 5u);

    struct Case {
        const char* name;
        Links links;
        bool reached;
        bool regular;
        bool sameAsFile;
    };
    // An unfollowed link is still reached, because the link itself exists; it is just not regular
    // and differs from its target. A missing path yields no state in either mode.
    for (const auto& c : {Case{"file", Links::NotFollowed, true, true, true},
                          Case{"link", Links::Followed, true, true, true},
                          Case{"link", Links::NotFollowed, true, false, false},
                          Case{"folder", Links::Followed, true, false, false},
                          Case{"missing", Links::Followed, false, false, false},
                          Case{"missing", Links::NotFollowed, false, false, false}}) {
        SCOPED_TRACE(std::string(c.name) + (c.links == Links::Followed ? " followed" : ""));
        const auto state = StateOf(dir / c.name, c.links);
        ASSERT_EQ(state.has_value(), c.reached);
        // The "missing" rows end here, as their empty optional must not be dereferenced.
        if (!state) continue;
        EXPECT_EQ(state->regular, c.regular);
        EXPECT_EQ(*state == *file, c.sameAsFile);
    }

    // A member's file is never taken through a link.
    const auto origin = MemberManifest::Identify(dir / "file");
    ASSERT_TRUE(origin);
    EXPECT_EQ(origin->size, 5u);
    EXPECT_EQ(origin->inode, static_cast<std::uint64_t>(file->identity.inode));
    EXPECT_EQ(origin->modifiedNs, file->modifiedNs);
    EXPECT_FALSE(MemberManifest::Identify(dir / "link"));
    // StateOf reaches a folder, yet Identify gives nothing for it.
    EXPECT_FALSE(MemberManifest::Identify(dir / "folder"));
}

}  // namespace
}  // namespace velmora
