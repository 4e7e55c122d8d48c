// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/BuildLanguages.h"

#include <gtest/gtest.h>

namespace velmora::test {

// Looks a language up in a fresh Languages over the build's locale folder; a missing Italian
// catalogue is a non-fatal failure, so the language is still returned.
Languages BuildLanguages() {
    return Languages({VELMORA_BUILD_LOCALE});
}

Language BuildLanguage(std::string_view name) {
    Languages languages = BuildLanguages();
    const Language language = languages.named(name);
    if (IsItalian(name)) {
        EXPECT_TRUE(language.isItalian()) << "no Italian catalogue in " << VELMORA_BUILD_LOCALE;
    }
    return language;
}

}  // namespace velmora::test
