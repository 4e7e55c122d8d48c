// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The languages of the build tree's catalogues (po/ compiled into the build's locale folder),
// for a test that words texts itself.

#include <string_view>

#include "app/Language.h"
#include "app/Languages.h"

namespace velmora::test {

// Fails the test when the build has no catalogue of the language.
Language BuildLanguage(std::string_view name);
Languages BuildLanguages();

}  // namespace velmora::test
