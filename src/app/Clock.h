// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Today's date, injected so that message ages can be tested.

#include <chrono>

namespace velmora {

class Clock {
public:
    virtual ~Clock() = default;
    virtual std::chrono::year_month_day today() const = 0;
};

// The local date of the system clock.
class SystemClock final : public Clock {
public:
    std::chrono::year_month_day today() const override;
};

// A fixed date.
class FixedClock final : public Clock {
public:
    explicit FixedClock(std::chrono::year_month_day date) : date_(date) {}
    std::chrono::year_month_day today() const override { return date_; }

private:
    std::chrono::year_month_day date_;
};

}  // namespace velmora
