// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Progress.h"

namespace velmora {

// Turns a step into the id of its status text, and a packet's position into a finished sentence;
// Done shares the final return with values outside the enum.
Text StepText(Step step) {
    switch (step) {
        case Step::Validating:
            return Text::ValidatingDestination;
        case Step::Unpacking:
            return Text::UnpackingAndChecking;
        case Step::Merging:
            return Text::Merging;
        case Step::Purging:
            return Text::Purging;
        case Step::Writing:
            return Text::WritingDestination;
        case Step::Done:
            break;
    }
    return Text::Ready;
}

std::string PacketOrdinalText(int packet, int packets, const Language& language) {
    // The language supplies the pieces around both numbers, including any spaces, since none are
    // added here.
    return std::string(Tr(Text::PacketOrdinalBefore, language)) + std::to_string(packet) +
           std::string(Tr(Text::PacketOrdinalMiddle, language)) + std::to_string(packets) +
           std::string(Tr(Text::PacketOrdinalAfter, language));
}

}  // namespace velmora
