// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Interruption.h"

#include <signal.h>

#include <atomic>

namespace velmora {
namespace {

// The signal that asked; kIgnored once the run is past stopping.
std::atomic<int> requestedBy{0};
constexpr int kIgnored = -1;
// A lock inside the atomic could already be held by the very thread the signal interrupts, and the
// handler would then wait forever.
static_assert(std::atomic<int>::is_always_lock_free, "used from a signal handler");

extern "C" void OnStopSignal(int signal) {
    Interruption::request(signal);
}

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

}  // namespace

void Interruption::request(int signal) noexcept {
    int none = 0;
    // Succeeds only while the value is 0, so the first signal stays recorded when a second
    // arrives, and kIgnored keeps out later ones.
    requestedBy.compare_exchange_strong(none, signal);
}

bool Interruption::requested() noexcept {
    return requestedBy.load() > 0;
}

int Interruption::signal() noexcept {
    const int s = requestedBy.load();
    // kIgnored is negative and so reads as no signal.
    return s > 0 ? s : 0;
}

void Interruption::IgnoreRequests() noexcept {
    requestedBy.store(kIgnored);
}

void Interruption::AcceptRequests() noexcept {
    int ignored = kIgnored;
    // Goes from kIgnored to 0 only: a recorded signal, say 15, is left standing.
    requestedBy.compare_exchange_strong(ignored, 0);
}

void Interruption::reset() noexcept {
    requestedBy.store(0);
}

void Interruption::InstallHandlers() {
    struct sigaction action {};
    action.sa_handler = &OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART
    for (const int s : kStopSignals) ::sigaction(s, &action, nullptr);
}

void Interruption::RaiseAgain() {
    const int s = signal();
    if (s == 0) return;
    struct sigaction action {};
    // The default action must be back before the raise, or the signal would only reach
    // OnStopSignal again and the process would go on.
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(s, &action, nullptr);
    ::raise(s);
}

}  // namespace velmora
