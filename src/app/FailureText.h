#pragma once
// The text that tells the user what a failed step is owed to.

#include "packet/Status.h"
#include "app/Texts.h"

namespace velmora {

// A full file system and an archive refused for what it would unpack to have texts of their
// own; any other failure takes the caller's text for the case (for a failure of our own side
// never one that blames the packet).
Text FailureText(const Status& failure, Text otherwise);

}  // namespace velmora
