#pragma once
// One press of the Merge button: every selected source packet, in list order, merged into
// the destination packet, which is then rebuilt.

#include "shell/Session.h"

namespace velmora {

enum class MergeRunOutcome { Rebuilt, NothingMerged, Stopped };

MergeRunOutcome RunMerge(Session& session);

}  // namespace velmora
