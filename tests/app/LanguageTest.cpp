// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Language.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "app/Languages.h"
#include "app/Texts.h"
#include "support/BuildLanguages.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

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

// LANGUAGE's first language there is a catalogue of, then the first of LC_ALL, LC_MESSAGES and
// LANG set and not empty, as POSIX orders them for messages.
TEST(LanguageTest, LanguageThenTheFirstOfLcAllLcMessagesLangDecides) {
    struct Case {
        const char* language;
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        std::string_view code;  // with catalogues of it and de
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, nullptr, "en"},
        {nullptr, nullptr, nullptr, "it_IT.UTF-8", "it"},
        {nullptr, "", "", "it_IT.UTF-8", "it"},
        {nullptr, nullptr, "en_GB.UTF-8", "it_IT.UTF-8", "en"},
        {nullptr, "C", nullptr, "it_IT.UTF-8", "en"},
        {nullptr, "it_CH.UTF-8", "en_US.UTF-8", "en_US.UTF-8", "it"},
        {nullptr, nullptr, "it", "C.UTF-8", "it"},
        // A locale of a language without a catalogue speaks English, not the next variable's.
        {nullptr, "fr_FR.UTF-8", nullptr, "it_IT.UTF-8", "en"},
        // LANGUAGE comes first, under the C locale too; its first language that is had.
        {"it", nullptr, nullptr, "C.UTF-8", "it"},
        {"it", nullptr, nullptr, nullptr, "it"},
        {"fr:it_IT:en", nullptr, nullptr, "en_US.UTF-8", "it"},
        {"fr:en:it", nullptr, nullptr, "it_IT.UTF-8", "en"},
        {"de_AT", nullptr, nullptr, "it_IT.UTF-8", "de"},
        {"fr:pt_BR", nullptr, nullptr, "it_IT.UTF-8", "it"},
        {"", nullptr, nullptr, "it_IT.UTF-8", "it"},
        {":", nullptr, nullptr, "it_IT.UTF-8", "it"},
    };
    const auto have = [](std::string_view code) { return code == "it" || code == "de"; };
    for (const auto& c : cases) {
        const auto shown = [](const char* v) { return v ? v : "-"; };
        EXPECT_EQ(LocaleLanguage(c.language, c.lcAll, c.lcMessages, c.lang, have), c.code)
            << shown(c.language) << " " << shown(c.lcAll) << " " << shown(c.lcMessages) << " "
            << shown(c.lang);
        // The settings' name among the window's two languages.
        if (c.code != "de") {
            EXPECT_EQ(LanguageOfLocale(c.language, c.lcAll, c.lcMessages, c.lang),
                      c.code == "it" ? kItalianName : kEnglishName);
        }
    }
    // Where German is not had, the next variable speaks.
    EXPECT_EQ(LanguageOfLocale("de_AT", nullptr, nullptr, "it_IT.UTF-8"), kItalianName);
    test::ScopedEnv language("LANGUAGE", nullptr);
    test::ScopedEnv all("LC_ALL", nullptr);
    test::ScopedEnv messages("LC_MESSAGES", "");
    test::ScopedEnv lang("LANG", "it_IT.UTF-8");
    EXPECT_EQ(LanguageFromEnvironment(), kItalianName);
    EXPECT_TRUE(IsItalian(LanguageFromEnvironment()));
}

// A Language words a text by its catalogue; without one, or for a text it lacks, in English;
// a text with a context is found by both, and shown without it.
TEST(LanguageTest, ALanguageWordsByItsCatalogue) {
    const Language english;
    EXPECT_EQ(english.text("Exit"), "Exit");
    EXPECT_EQ(english.text("dry run\004 of "), " of ");
    EXPECT_EQ(english.name(), kEnglishName);
    const Language italian = test::BuildLanguage("Italiano");
    EXPECT_EQ(italian.name(), kItalianName);
    EXPECT_EQ(italian.text("Exit"), "Esci");
    EXPECT_EQ(italian.text(" of "), " di ");
    EXPECT_EQ(italian.text("dry run\004 of "), " messaggi su ");
    EXPECT_EQ(italian.text("a text no catalogue has"), "a text no catalogue has");
    // The names the settings and --lang take.
    Languages languages = test::BuildLanguages();
    for (const char* name : {"Italiano", "ITALIANO", "it"}) {
        EXPECT_TRUE(languages.named(name).isItalian()) << name;
    }
    for (const char* name : {"Inglese", "English", "en", "xx", "", "Deutsch", "../it"}) {
        EXPECT_EQ(languages.named(name).text("Exit"), "Exit") << name;
    }
}

// A third language is a catalogue in a locale folder and nothing else: found by its code from
// --lang or the settings, and from LANGUAGE or the locale; a language without one speaks English.
TEST(LanguageTest, AThirdLanguageIsACatalogueAndNothingElse) {
    test::TempDir locale;
    const auto mo = Languages::CatalogueFile(locale.path(), "de");
    std::filesystem::create_directories(mo.parent_path());
    const auto po = locale / "de.po";
    test::WriteBytes(po, "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                         "msgid \"Exit\"\nmsgstr \"Beenden\"\n");
    ASSERT_EQ(std::system(("msgfmt --check -o '" + mo.string() + "' '" + po.string() + "'").c_str()),
              0);
    Languages languages({locale.path()});
    EXPECT_TRUE(languages.has("de"));
    EXPECT_FALSE(languages.has("fr"));
    EXPECT_EQ(Tr(Text::ExitButton, languages.named("de")), "Beenden");
    EXPECT_EQ(languages.named("de").name(), "de");
    EXPECT_EQ(Tr(Text::ExitButton, languages.fromLocale("fr:de", nullptr, nullptr, "C")), "Beenden");
    EXPECT_EQ(Tr(Text::ExitButton, languages.fromLocale(nullptr, nullptr, nullptr, "de_CH.UTF-8")),
              "Beenden");
    // What the catalogue lacks stays English; a language without one is English.
    EXPECT_EQ(Tr(Text::PurgeButton, languages.named("de")), "Purge");
    EXPECT_EQ(Tr(Text::ExitButton, languages.fromLocale(nullptr, nullptr, nullptr, "fr_FR")),
              "Exit");
    // A catalogue that cannot be read is passed over.
    test::WriteBytes(Languages::CatalogueFile(locale.path(), "fr"), "not a catalogue");
    EXPECT_FALSE(Languages({locale.path()}).has("fr"));
}

}  // namespace
}  // namespace velmora
