// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A value, or why there is none: what a function gives back in place of an out-parameter.
// The error is a Status unless the caller needs a finer answer (e.g. a lock's Busy or Failed).

#include <cassert>
#include <utility>
#include <variant>

#include "base/Status.h"

namespace velmora {

template <typename T, typename E = Status>
class [[nodiscard]] Result {
public:
    Result(T value) : held_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit
    Result(E error) : held_(std::in_place_index<1>, std::move(error)) {}  // NOLINT: implicit

    bool ok() const { return held_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & {
        assert(ok());
        return std::get<0>(held_);
    }
    const T& value() const& {
        assert(ok());
        return std::get<0>(held_);
    }
    T&& value() && {
        assert(ok());
        return std::get<0>(std::move(held_));
    }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }

    const E& error() const {
        assert(!ok());
        return std::get<1>(held_);
    }

private:
    std::variant<T, E> held_;
};

}  // namespace velmora
