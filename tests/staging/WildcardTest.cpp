// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Wildcard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/NameCase.h"

namespace velmora {
namespace {

// Pins down how WildcardMatch treats letter case, stars, question marks, dots, the empty pattern
// and long names. Each test hands a table of patterns, names and expected answers to one helper,
// which asks WildcardMatch and, where the pattern holds no wildcard, EqualsIgnoreCase as well, so
// the two functions are held to the same answer. The rows share no state and can be added or
// reordered freely.
struct MatchCase {
    std::string pattern;
    std::string name;
    bool matches;
};

// A failed EXPECT lets the remaining rows run. All rows fail at the same source line, so the
// streamed pattern and name are what tells them apart.
void ExpectMatches(const std::vector<MatchCase>& cases) {
    for (const auto& c : cases) {
        EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.matches)
            << "pattern \"" << c.pattern << "\", name \"" << c.name << "\"";
        // Without * or ? a pattern is a name, compared as EqualsIgnoreCase compares (the
        // empty pattern aside, which matches nothing).
        if (!c.pattern.empty() && c.pattern.find_first_of("*?") == std::string::npos) {
            // The row with a trailing space after "kestrove.inf" gets here expecting false, so the
            // space has to count in both functions; a row such as "*.inf" skips this check.
            EXPECT_EQ(EqualsIgnoreCase(c.pattern, c.name), c.matches)
                << "\"" << c.pattern << "\" and \"" << c.name << "\"";
        }
    }
}

TEST(Wildcard, LetterCaseIsIgnoredAndNothingElse) {
    ExpectMatches({
        {"*.inf", "KESTROVE.INF", true},
        {"*.INF", "kestrove.inf", true},
        {"KeStRoVe.*", "kESTROVe.999", true},
        {"kestrove.?TI", "KESTROVE.fti", true},
        {"KESTROVE.INF", "kestrove.inf", true},
        {"kestrove.inf", "kestrove.inx", false},
        {"kestrove.inf", "kestrove.inf ", false},
        // Pairs 32 apart that are not letters must stay apart.
        {"a@b", "a`b", false},
        {"[x]", "{x}", false},
        {"a^b", "a~b", false},
        {"*.1", "kestrove.\x11", false},
    });
}

TEST(Wildcard, StarTakesAnyRunAndQuestionMarkOneCharacter) {
    ExpectMatches({
        {"*", "anything.at.all", true},
        {"*", "", true},
        {"**", "x", true},
        {"k**.inf", "kestrove.inf", true},
        {"k*e", "kestrove", true},
        {"k*e", "kestroven", false},
        {"*e*e*", "kestrove", true},
        {"*ee*", "kestrove", false},
        {"a*b*c", "aXbYbZc", true},
        {"a*a*b", "aaaaaaaaab", true},
        {"a*a*b", "aaaaaaaaa", false},
        {"*.xti", "kestrove.fti.xti", true},  // the star gives back what it took
        {"*.xti", "kestrove.xti.bak", false},
        {"?", "a", true},
        {"?", "", false},
        {"?", "ab", false},
        {"?*", "a", true},
        {"*?", "", false},
        {"kestrove.??9", "kestrove.999", true},
        {"kestrove.??9", "kestrove.99", false},
        {"?estrove", ".estrove", true},  // ? takes a dot like any other character
    });
}

TEST(Wildcard, DotsAreLiteralExceptInStarDotStar) {
    ExpectMatches({
        {"*.*", "kestrove.999", true},
        {"*.*", "README", true},  // every name, with or without a dot
        {"*.*", "", true},
        {"*.inf", ".inf", true},
        {"*.inf", "inf", false},
        {"*.inf", "kestroveinf", false},
        {"kestrove.*", "kestrove.999", true},
        {"kestrove.*", "kestrove.", true},
        {"kestrove.*", "kestrove", false},  // the source list's pattern wants the dot
        {"kestrove.*", "kestrovex999", false},
        {"kestrove.*", "kestrove2.999", false},
        {"*.", "name.", true},
        {"*.", "name", false},
        {"NONE.*", "none.1", true},
        {"NONE.*", "nonesuch.999", false},
        {"kestrove.999", "kestrove.999", true},
        {"kestrove", "kestrove.999", false},
    });
}

TEST(Wildcard, EmptyPatternMatchesNothing) {
    ExpectMatches({
        {"", "", false},
        {"", "kestrove.999", false},
        {"x", "", false},
    });
    // The one place where the two functions differ: the helper leaves the empty pattern out of its
    // cross-check, so this line holds the other half.
    EXPECT_TRUE(EqualsIgnoreCase("", ""));
}

TEST(Wildcard, LongNames) {
    // With ".inf" the name has 304 characters, so 304 question marks fit exactly, while 303 and
    // 305 miss by one on either side.
    const std::string stem(300, 'k');
    const std::string name = stem + ".inf";
    // No b occurs in the 2000 letters, so a matcher that retried every split between the stars
    // would need a number of steps that explodes with each star added.
    const std::string as(2000, 'a');
    ExpectMatches({
        {"*.inf", name, true},
        {"*.INF", stem + ".fti", false},
        {std::string(304, '?'), name, true},
        {std::string(303, '?'), name, false},
        {std::string(305, '?'), name, false},
        {stem + ".*", name, true},
        {stem + "k.*", name, false},
        {name, std::string(300, 'K') + ".INF", true},
        {name, stem + ".in", false},
        // Many stars against a long run that almost fits: must end, and say no.
        {"*a*a*a*a*a*a*b", as, false},
        {"*a*a*a*a*a*a*a", as, true},
    });
}

}  // namespace
}  // namespace velmora
