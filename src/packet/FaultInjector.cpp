#include "packet/FaultInjector.h"

#include <array>

#include "packet/Interruption.h"

namespace velmora {
namespace {

struct State {
    bool armed = false;
    FaultPoint point = FaultPoint::Read;
    std::uint64_t nth = 0;
    std::array<std::uint64_t, 4> counts{};
};

State& state() {
    static State s;
    return s;
}

}  // namespace

void FaultInjector::arm(FaultPoint point, std::uint64_t nth) {
    state() = State{true, point, nth, {}};
}

void FaultInjector::disarm() { state() = State{}; }

bool FaultInjector::shouldFail(FaultPoint point) {
    auto& s = state();
    const auto n = ++s.counts[static_cast<std::size_t>(point)];
    // A run asked to stop fails from here on, as it would on a real fault.
    if (Interruption::requested()) return true;
    return s.armed && s.point == point && n == s.nth;
}

std::uint64_t FaultInjector::count(FaultPoint point) {
    return state().counts[static_cast<std::size_t>(point)];
}

}  // namespace velmora
