// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Test hook: makes the Nth read, write, rename, close or removal of the file and archive
// layers fail, or the process die right before it.
// Inactive unless a test arms it; the cost when inactive is one branch per operation.
// Every operation fails too once an interruption has been requested (Interruption.h).

#include <cstdint>

namespace velmora {

enum class FaultPoint { Read, Write, Rename, Close, Remove };

class FaultInjector {
public:
    // Fail the nth (1-based) operation of the given kind from now on; counting restarts.
    // error is the errno the failure reports; 0 for the kind's usual one.
    static void arm(FaultPoint point, std::uint64_t nth, int error = 0);
    // Kill the process (SIGKILL) right before the nth operation of the kind: a run that dies
    // at that step, for a test that runs it in a child process.
    static void armKill(FaultPoint point, std::uint64_t nth);
    static void disarm();
    // Counts one operation of the kind; true when this one must fail.
    static bool shouldFail(FaultPoint point);
    // The errno a failure of the kind reports: the armed one, else usual.
    static int error(int usual);
    // Operations of the kind counted since the last arm() or disarm().
    static std::uint64_t count(FaultPoint point);
};

}  // namespace velmora
