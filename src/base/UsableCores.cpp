// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/UsableCores.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace velmora {

// Counts the calling thread's affinity mask, falling back to hardware_concurrency, which may be 0
// when unknown, hence the floor of 1.
unsigned UsableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        return std::max(1, CPU_COUNT(&set));
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace velmora
