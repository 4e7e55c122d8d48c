// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Catalogue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace velmora {
namespace {

// Builds .mo files in memory and checks which ones Catalogue::Parse reads and which it refuses.
// MoFile lays out a well-formed file in either byte order; the refusal test then spoils one thing
// in a fresh copy, with SetWord or a resize, and compares the reason given. The offsets it
// overwrites follow from MoFile's layout and from the order of kEntries, so a change to either
// moves them. The last test goes through Catalogue::Load instead, with a path.
constexpr std::string_view kHeader = "Content-Type: text/plain; charset=UTF-8\n";

// A .mo file as msgfmt lays it out: header, the two tables, then the strings, each with its NUL.
std::string MoFile(const std::vector<std::pair<std::string, std::string>>& entries,
                   bool bigEndian = false) {
    std::string out;
    const auto word = [&out, bigEndian](std::uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            // A count of 4 comes out as 04 00 00 00, or as 00 00 00 04 when bigEndian is set.
            const int shift = bigEndian ? 8 * (3 - i) : 8 * i;
            out.push_back(static_cast<char>((value >> shift) & 0xff));
        }
    };
    const auto count = static_cast<std::uint32_t>(entries.size());
    // These offsets fit what is written below only while kHeaderSize is its seven words, 28 bytes,
    // and kEntrySize two words, 8 bytes. Four entries then put the tables at 28 and 60 and the
    // first string at 92.
    const std::uint32_t originals = Catalogue::kHeaderSize;
    const std::uint32_t translations = originals + count * Catalogue::kEntrySize;
    std::uint32_t at = translations + count * Catalogue::kEntrySize;
    word(Catalogue::kMagic);
    word(0);
    word(count);
    word(originals);
    word(translations);
    // No hash table: its size is 0, and its offset is where the strings begin.
    word(0);
    word(at);
    std::string strings;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> table[2];
    for (int side = 0; side < 2; ++side) {
        for (const auto& entry : entries) {
            const std::string& text = side == 0 ? entry.first : entry.second;
            // The length leaves out the NUL, while at moves past it.
            table[side].emplace_back(static_cast<std::uint32_t>(text.size()), at);
            strings += text;
            strings.push_back('\0');
            at += static_cast<std::uint32_t>(text.size() + 1);
        }
    }
    for (const auto& side : table) {
        for (const auto& [length, offset] : side) {
            word(length);
            word(offset);
        }
    }
    return out + strings;
}

// The empty original carries the header, and \004 parts gettext's context from the text.
const std::vector<std::pair<std::string, std::string>> kEntries = {
    {"", std::string(kHeader)},
    {"Exit", "Esci"},
    {"dry run\004 of ", " messaggi su "},
    {"Untranslated", ""},
};

// Little-endian only, so it suits files MoFile made without bigEndian.
void SetWord(std::string& bytes, std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xff);
}

TEST(CatalogueTest, ReadsWhatMsgfmtWritesInEitherByteOrder) {
    for (const bool bigEndian : {false, true}) {
        auto read = Catalogue::Parse(MoFile(kEntries, bigEndian), "it.mo");
        ASSERT_TRUE(read.ok()) << read.error().detail();
        const Catalogue& catalogue = *read.value();
        EXPECT_EQ(catalogue.find("Exit"), "Esci");
        EXPECT_EQ(catalogue.find("dry run\004 of "), " messaggi su ");
        // An empty translation is none: the English text stands.
        EXPECT_EQ(catalogue.find("Untranslated"), std::nullopt);
        EXPECT_EQ(catalogue.find("Missing"), std::nullopt);
        // Four entries went in; the header and the untranslated one are not counted.
        EXPECT_EQ(catalogue.size(), 2u);
    }
}

// A file that lies about its sizes is refused, never read past its end (ASan watches).
TEST(CatalogueTest, ATruncatedOrLyingFileIsRefused) {
    const std::string good = MoFile(kEntries);
    const std::size_t firstOriginal = Catalogue::kHeaderSize;
    // Each table entry is a length, then an offset: firstOriginal + 8 is the length of "Exit" and
    // firstTranslation + 12 the offset of "Esci".
    const std::size_t firstTranslation = firstOriginal + kEntries.size() * Catalogue::kEntrySize;
    struct Case {
        const char* what;
        std::function<void(std::string&)> spoil;
        const char* why;
    };
    // In the header, byte 4 starts the revision, 8 the count and 16 the offset of the
    // translations. Two of the values would wrap in 32 bits and seem to fit: 28 + 0xffffffff * 8
    // gives 20, and 0xfffffff0 + 4 * 8 gives 16.
    const Case cases[] = {
        {"empty", [](std::string& b) { b.clear(); }, "shorter than its header"},
        {"cut in its header", [](std::string& b) { b.resize(20); }, "shorter than its header"},
        {"cut in its tables", [&](std::string& b) { b.resize(firstTranslation + 4); },
         "its tables run past its end"},
        {"cut in its strings", [](std::string& b) { b.resize(b.size() - 3); },
         "a string runs past its end"},
        {"a count of four thousand million", [](std::string& b) { SetWord(b, 8, 0xffffffff); },
         "its tables run past its end"},
        {"a table past the end", [](std::string& b) { SetWord(b, 16, 0xfffffff0); },
         "its tables run past its end"},
        {"a string's length past the end",
         [&](std::string& b) { SetWord(b, firstOriginal + 8, 0xffffff00); },
         "a string runs past its end"},
        {"a string's offset past the end",
         [&](std::string& b) { SetWord(b, firstTranslation + 12, 0xffffff00); },
         "a string runs past its end"},
        {"a string without its NUL",
         [&](std::string& b) { SetWord(b, firstOriginal + 8, 3); },  // "Exi", then 't'
         "a string runs past its end"},
        {"no magic", [](std::string& b) { b[0] = 'x'; }, "no .mo magic"},
        {"a revision to come", [](std::string& b) { SetWord(b, 4, 2u << 16); }, "unknown revision"},
    };
    for (const auto& c : cases) {
        std::string bytes = good;
        c.spoil(bytes);
        const auto read = Catalogue::Parse(bytes, "it.mo");
        ASSERT_FALSE(read.ok()) << c.what;
        // The whole text is compared, so a file refused by the wrong check fails too.
        EXPECT_EQ(read.error().detail(), std::string("it.mo: not a usable catalogue: ") + c.why)
            << c.what;
    }
}

TEST(CatalogueTest, ACatalogueNotInUtf8IsRefused) {
    auto entries = kEntries;
    entries[0].second = "Content-Type: text/plain; charset=ISO-8859-1\n";
    EXPECT_FALSE(Catalogue::Parse(MoFile(entries), "it.mo").ok());
    entries.erase(entries.begin());  // no header at all: no character set said
    EXPECT_TRUE(Catalogue::Parse(MoFile(entries), "it.mo").ok());
}

TEST(CatalogueTest, AFileThatCannotBeOpenedIsNamed) {
    const auto read = Catalogue::Load("/nonexistent/it.mo");
    ASSERT_FALSE(read.ok());
    EXPECT_NE(read.error().detail().find("/nonexistent/it.mo"), std::string::npos);
}

}  // namespace
}  // namespace velmora
