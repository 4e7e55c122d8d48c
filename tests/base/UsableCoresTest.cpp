// SPDX-License-Identifier: GPL-3.0-or-later
// The cores counted are those the process may run on, as taskset leaves them, not the machine's.

#include <gtest/gtest.h>
#include <sched.h>

#include "base/UsableCores.h"

namespace velmora {
namespace {

TEST(UsableCores, FollowsTheAffinityTheProcessIsHeldTo) {
    cpu_set_t all;
    CPU_ZERO(&all);
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(UsableCores(), static_cast<unsigned>(CPU_COUNT(&all)));

    // Held to the first core it may use.
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &one);
            break;
        }
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    EXPECT_EQ(UsableCores(), 1u);
    ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
}

}  // namespace
}  // namespace velmora
