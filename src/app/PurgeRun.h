#pragma once
// One press of the Purge button: ask the number of days, drop every message that old or
// older from the destination packet, rebuild it and report.

#include "app/Session.h"

namespace velmora {

enum class PurgeRunOutcome { Rebuilt, Declined, Stopped };

PurgeRunOutcome RunPurge(Session& session);

}  // namespace velmora
