// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A request to stop, made by a signal handler (SIGINT, SIGTERM, SIGHUP). Once it is made,
// every read, write, rename and close of the file and archive layers fails, so that a run
// ends at its next file step through the same ways out as after any failure: the packet is
// left as it was and the scratch files are removed.

#include <csignal>

namespace velmora {

class Interruption {
public:
    // Async-signal-safe.
    static void request(int signal) noexcept;
    static bool requested() noexcept;
    // The signal that asked, 0 when none did.
    static int signal() noexcept;
    // For tests.
    static void reset() noexcept;
    // The run is past the point where stopping would leave less done than finishing (its
    // archive is in place): a request made so far is dropped and later ones are not made, so
    // it ends its work and reports, with the status of what it did. AcceptRequests() at the run's end
    // listens again (a request made in between is not carried over).
    static void IgnoreRequests() noexcept;
    static void AcceptRequests() noexcept;

    // Installs a handler that requests the interruption for SIGINT, SIGTERM and SIGHUP.
    // System calls it interrupts are not restarted, so a wait for a lock or for an answer on
    // the terminal ends too.
    static void InstallHandlers();
    // Ends the process by the signal that asked, as if it had not been caught. Call it once
    // everything has been cleaned up; it does nothing when no signal asked.
    static void RaiseAgain();
};

}  // namespace velmora
