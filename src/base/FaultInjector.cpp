// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/FaultInjector.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>

#include "base/Interruption.h"

namespace velmora {
namespace {

// Counted from every thread of a run (a big member is written by a thread of its own while
// it is inflated); armed and disarmed by a test between runs.
struct State {
    std::atomic<bool> armed = false;
    std::atomic<FaultPoint> point = FaultPoint::Read;
    std::atomic<std::uint64_t> nth = 0;
    std::atomic<int> error = 0;
    std::atomic<bool> kill = false;                      // die instead of failing
    std::array<std::atomic<std::uint64_t>, 5> counts{};  // one per FaultPoint

    void set(bool isArmed, FaultPoint at, std::uint64_t n, int withError, bool dies = false) {
        armed = false;
        kill = dies;
        for (auto& count : counts) count = 0;
        point = at;
        nth = n;
        error = withError;
        armed = isArmed;
    }
};

State& state() {
    static State s;
    return s;
}

}  // namespace

void FaultInjector::arm(FaultPoint point, std::uint64_t nth, int error) {
    state().set(true, point, nth, error);
}

void FaultInjector::armKill(FaultPoint point, std::uint64_t nth) {
    state().set(true, point, nth, 0, true);
}

void FaultInjector::disarm() {
    state().set(false, FaultPoint::Read, 0, 0);
}

int FaultInjector::error(int usual) {
    const int armed = state().error;
    return armed != 0 ? armed : usual;
}

bool FaultInjector::shouldFail(FaultPoint point) {
    auto& s = state();
    const auto n = ++s.counts[static_cast<std::size_t>(point)];
    // A run asked to stop fails from here on, as it would on a real fault.
    if (Interruption::requested()) return true;
    const bool hit = s.armed && s.point == point && n == s.nth;
    if (hit && s.kill) ::kill(::getpid(), SIGKILL);
    return hit;
}

std::uint64_t FaultInjector::count(FaultPoint point) {
    return state().counts[static_cast<std::size_t>(point)];
}

}  // namespace velmora
