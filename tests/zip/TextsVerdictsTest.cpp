// SPDX-License-Identifier: GPL-3.0-or-later
#include "zip/TextsVerdicts.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "support/PacketBuilder.h"
#include "support/PacketReader.h"
#include "support/TempDir.h"
#include "zip/ArchiveReader.h"
#include "zip/TextsChecks.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Texts that take a few blocks to deflate.
std::string Texts() {
    std::string texts;
    for (int i = 0; texts.size() < 300000; ++i) {
        texts += "Line " + std::to_string(i * 7919 % 10007) + " of the texts.\r";
    }
    return texts;
}

struct Checked {
    fs::path archive;
    std::string member;
    std::uint64_t size = 0;
    std::uint32_t crc = 0;
};

Checked TextsOf(const fs::path& archive) {
    ArchiveReader reader;
    EXPECT_TRUE(reader.open(archive));
    const ArchiveReader::Member* dat = reader.find("kestrove.dat");
    EXPECT_NE(dat, nullptr);
    return dat ? Checked{archive, dat->name, dat->size, dat->crc} : Checked{archive, {}, 0, 0};
}

// What the tests take for a file at rest: changed this long before its check.
constexpr std::chrono::milliseconds kSettled{40};

// One run's set of checks: the check started on the archive's texts, or skipped (false).
bool RunChecks(const fs::path& state, const Checked& texts, bool& sound,
               std::chrono::nanoseconds settled = kSettled) {
    TextsChecks checks{TextsVerdicts(state, settled)};
    checks.start(texts.archive, texts.member, texts.size, texts.crc);
    const bool checked =
        checks.find(texts.archive, texts.member, texts.size, texts.crc) != nullptr;
    sound = static_cast<bool>(checks.settle(texts.archive));
    return checked;
}

// A later run skips the check of the very file an earlier one found sound, and of nothing
// else: another file in its place, the file written since (even with its time set back), a
// member found damaged, a run without a state folder.
TEST(TextsVerdicts, OnlyTheVeryArchiveFoundSoundBeforeIsNotCheckedAgain) {
    const auto later = [] {
        // Past the file system's clock step, so that a write shows in the change time.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    };
    const struct {
        const char* what;
        std::function<void(const fs::path& archive)> between;
        bool checkedAgain;
    } cases[] = {
        {"the very file", [](const fs::path&) {}, false},
        {"the same bytes put in its place",
         [&](const fs::path& archive) {
             later();
             const fs::path copy = archive.string() + ".copy";
             fs::copy_file(archive, copy);
             fs::rename(copy, archive);
         },
         true},
        {"written since, its time set back",
         [&](const fs::path& archive) {
             const auto time = fs::last_write_time(archive);
             later();
             test::WriteBytes(archive, test::ReadBytes(archive));
             fs::last_write_time(archive, time);
         },
         true},
        {"its mode changed", [&](const fs::path& archive) {
             later();
             fs::permissions(archive, fs::perms::owner_exec, fs::perm_options::add);
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        const fs::path archive = dir / "kestrove.999";
        test::WriteZip(archive, {{"kestrove.inf", "inf"}, {"kestrove.dat", Texts()}});
        const Checked texts = TextsOf(archive);
        std::this_thread::sleep_for(2 * kSettled);
        bool sound = false;
        EXPECT_TRUE(RunChecks(dir / "state", texts, sound)) << "never seen before";
        EXPECT_TRUE(sound);
        c.between(archive);
        std::this_thread::sleep_for(2 * kSettled);
        EXPECT_EQ(RunChecks(dir / "state", texts, sound), c.checkedAgain);
        EXPECT_TRUE(sound);
    }

    test::TempDir dir;
    const fs::path archive = dir / "kestrove.999";
    test::WriteZip(archive, {{"kestrove.dat", Texts()}});
    // Just written: a write in the same step of the clock would not show, so it is not recorded.
    for (int run = 0; run < 2; ++run) {
        bool sound = false;
        EXPECT_TRUE(RunChecks(dir / "state", TextsOf(archive), sound, std::chrono::hours(1)))
            << "changed too lately, run " << run;
        EXPECT_TRUE(sound);
    }
    std::this_thread::sleep_for(2 * kSettled);
    Checked wrong = TextsOf(archive);
    wrong.crc ^= 1;  // not what the archive holds: never found sound, never skipped
    for (int run = 0; run < 2; ++run) {
        bool sound = true;
        EXPECT_TRUE(RunChecks(dir / "state", wrong, sound)) << run;
        EXPECT_FALSE(sound) << run;
    }
    const Checked texts = TextsOf(archive);
    for (int run = 0; run < 2; ++run) {
        bool sound = false;
        EXPECT_TRUE(RunChecks({}, texts, sound)) << "no state folder, run " << run;
        EXPECT_TRUE(sound);
    }
    // Another member of the same file is a check of its own.
    bool sound = false;
    EXPECT_TRUE(RunChecks(dir / "state", texts, sound));
    EXPECT_FALSE(RunChecks(dir / "state", texts, sound));
    Checked other = texts;
    other.member = "other.dat";
    EXPECT_FALSE(TextsVerdicts(dir / "state", kSettled)
                     .foundSound(archive, other.member, other.size, other.crc));
}

}  // namespace
}  // namespace velmora
