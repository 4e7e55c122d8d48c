// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The fuzz targets' assertion: a broken promise is reported and ends the process, which
// libFuzzer records as a crash with the input that caused it.

#include <cstdio>
#include <cstdlib>

#define VELMORA_EXPECT(condition, what)                                                       \
    do {                                                                                      \
        if (!(condition)) {                                                                   \
            std::fprintf(stderr, "broken promise at %s:%d: %s\n  (%s)\n", __FILE__, __LINE__, \
                         what, #condition);                                                   \
            std::abort();                                                                     \
        }                                                                                     \
    } while (false)
