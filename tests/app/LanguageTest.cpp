// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Language.h"

#include <gtest/gtest.h>

#include <string_view>

#include "support/ScopedEnv.h"

namespace velmora {
namespace {

// Checks how the program's language is chosen from the locale: first whether one locale name means
// Italian, then which of three variables decides, and last the same choice from the real
// environment. Names other than Italian ones lead to English, as does having no variable set.
TEST(LanguageTest, ItalianLocales) {
    for (const char* locale : {"it", "it_IT", "it_IT.UTF-8", "it_CH", "it_CH.utf8", "it@euro",
                               "it_IT.ISO-8859-15@euro"}) {
        EXPECT_TRUE(IsItalianLocale(locale)) << locale;
    }
    // The language part must be exactly "it": "ita" and "i" fail, and so does fr_IT, where only
    // the country is Italy.
    for (const char* locale : {"", "C", "C.UTF-8", "POSIX", "en_US.UTF-8", "de_CH", "ita", "i",
                               "fr_IT.UTF-8", "sq_IT"}) {
        EXPECT_FALSE(IsItalianLocale(locale)) << locale;
    }
}

// The first variable set and not empty decides, as POSIX orders them for messages.
TEST(LanguageTest, TheFirstOfLcAllLcMessagesLangDecides) {
    struct Case {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        std::string_view language;
    };
    // An empty value counts as unset, but "C" is a choice: it gives English even when LANG is
    // Italian.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, kEnglishName},
        {nullptr, nullptr, "it_IT.UTF-8", kItalianName},
        {"", "", "it_IT.UTF-8", kItalianName},
        {nullptr, "en_GB.UTF-8", "it_IT.UTF-8", kEnglishName},
        {"C", nullptr, "it_IT.UTF-8", kEnglishName},
        {"it_CH.UTF-8", "en_US.UTF-8", "en_US.UTF-8", kItalianName},
        {nullptr, "it", "C.UTF-8", kItalianName},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LanguageOfLocale(c.lcAll, c.lcMessages, c.lang), c.language)
            << (c.lcAll ? c.lcAll : "-") << " " << (c.lcMessages ? c.lcMessages : "-") << " "
            << (c.lang ? c.lang : "-");
    }
    // An empty LC_MESSAGES must be passed over here too, leaving LANG to decide.
    test::ScopedEnv all("LC_ALL", nullptr);
    test::ScopedEnv messages("LC_MESSAGES", "");
    test::ScopedEnv lang("LANG", "it_IT.UTF-8");
    EXPECT_EQ(LanguageFromEnvironment(), kItalianName);
    EXPECT_TRUE(IsItalian(LanguageFromEnvironment()));
}

}  // namespace
}  // namespace velmora
