// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace velmora {

// The cores this process may run on (its affinity, as taskset or a container sets it, and as
// nproc counts them), at least 1. std::thread::hardware_concurrency counts every core of the
// machine, which overcommits a process held to a few.
unsigned UsableCores();

}  // namespace velmora
