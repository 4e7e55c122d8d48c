// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Session.h"

#include "zip/TextsChecks.h"

namespace velmora {

// Builds the checks on the verdicts tied to the state folder, for callers to share.
std::shared_ptr<TextsChecks> MakeTextsChecks(const std::filesystem::path& stateFolder) {
    return std::make_shared<TextsChecks>(TextsVerdicts(stateFolder));
}

}  // namespace velmora
