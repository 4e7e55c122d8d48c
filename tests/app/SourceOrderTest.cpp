// SPDX-License-Identifier: GPL-3.0-or-later
// The window's source list shows the destination's packets in the order they were made, each
// with its newest date and count, and the rest by name after them.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/PacketsInOrder.h"
#include "support/PacketBuilder.h"
#include "support/TempDir.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

TEST(SourceOrder, TheListShowsPacketsInTheOrderMadeThenTheRestByName) {
    test::TempDir dir;
    test::WritePacketArchive(test::PacketOf({test::Area("1", 1)}), dir / "kestrove.999");
    // Named by weekday, made Thursday to Saturday, so that their names sort otherwise.
    const std::vector<std::pair<std::string, std::string>> made = {
        {"kestrove.th1", "08 Aug 96  09:00:00"},
        {"kestrove.fr1", "09 Aug 96  09:00:00"},
        {"kestrove.sa1", "10 Aug 96  09:00:00"}};
    for (const auto& [name, date] : made) {
        auto p = test::PacketOf({test::Area("1", 2, name)});
        p.areas[0].messages[1].date = date;
        p.areas[0].messages[0].date = "01 Aug 96  09:00:00";
        test::WritePacketArchive(p, dir / name);
    }
    // Dates that cannot be read: the file's time orders it, and it has no label.
    auto undated = test::PacketOf({test::Area("1", 1, "u")});
    undated.areas[0].messages[0].date = "";
    test::WritePacketArchive(undated, dir / "kestrove.mo1");
    test::WriteBytes(dir / "kestrove.txt", "no packet");
    const auto today = year_month_day{year{1996}, August, day{15}};

    const auto listed = SourceListInOrderMade(dir.path(), "kestrove.*", "kestrove.999", {}, today);
    std::vector<std::string> names, labels;
    for (const auto& entry : listed) {
        names.push_back(entry.name);
        labels.push_back(entry.label);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"kestrove.th1", "kestrove.fr1", "kestrove.sa1",
                                               "kestrove.999", "kestrove.mo1", "kestrove.txt"}));
    EXPECT_EQ(labels, (std::vector<std::string>{"08 Aug 96  09:00:00 (2)", "09 Aug 96  09:00:00 (2)",
                                                "10 Aug 96  09:00:00 (2)", "", "", ""}));

    // Without a destination the list is by name, as it always was.
    names.clear();
    for (const auto& entry : SourceListInOrderMade(dir.path(), "kestrove.*", "", {}, today)) {
        names.push_back(entry.name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"kestrove.999", "kestrove.fr1", "kestrove.mo1",
                                               "kestrove.sa1", "kestrove.th1", "kestrove.txt"}));
}

}  // namespace
}  // namespace velmora
