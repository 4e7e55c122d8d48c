// SPDX-License-Identifier: GPL-3.0-or-later
#include "staging/NewMemberName.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(NewMemberName, CasedLikeTheInf) {
    struct Case {
        const char* inf;
        const char* packetFile;  // for ".xti"
        const char* otherFile;   // for "newfiles.bw"
    };
    const Case cases[] = {
        {"KESTROVE.INF", "KESTROVE.XTI", "NEWFILES.BW"},
        {"kestrove.inf", "kestrove.xti", "newfiles.bw"},
        {"Kestrove.INF", "Kestrove.XTI", "newfiles.bw"},  // the id keeps the .inf's spelling
        {"kestrove.INF", "kestrove.XTI", "newfiles.bw"},  // a mixed name leaves the rest as given
        {"Kestrove.Inf", "Kestrove.xti", "newfiles.bw"},
        {"KESTR0VE.1NF", "KESTR0VE.XTI", "NEWFILES.BW"},  // digits do not count
        {"12345678.123", "12345678.xti", "newfiles.bw"},  // nor does a name without letters
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NewPacketFileName(c.inf, ".xti"), c.packetFile) << c.inf;
        EXPECT_EQ(NewOtherFileName(c.inf, "newfiles.bw"), c.otherFile) << c.inf;
    }
}

}  // namespace
}  // namespace velmora
