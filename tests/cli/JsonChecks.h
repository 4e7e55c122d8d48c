// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading what velmora-cli writes as JSON. nlohmann's parser is strict (no trailing commas,
// raw control characters, bad escapes, malformed UTF-8 or text after the value); the
// accessors below throw when a value is of another kind than the test expects, so a test
// never mistakes a string or a fraction for the count it wants.

#include <gtest/gtest.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

namespace velmora::test {

using Json = nlohmann::json;

// The document; on anything but well-formed JSON, a test failure that says where it broke
// and a null value (whose members then throw).
inline Json ParsedOrFail(const std::string& document) {
    try {
        return Json::parse(document);
    } catch (const Json::parse_error& e) {
        ADD_FAILURE() << "not JSON: " << e.what() << "\n" << document;
        return {};
    }
}

// A string's value, in UTF-8.
inline const std::string& String(const Json& value) {
    return value.get_ref<const std::string&>();
}

inline std::int64_t Integer(const Json& value) {
    if (!value.is_number_integer()) throw std::runtime_error("not an integer: " + value.dump());
    return value.get<std::int64_t>();
}

// An array's items; throws when the value is no array.
inline const Json::array_t& Items(const Json& value) {
    return value.get_ref<const Json::array_t&>();
}

}  // namespace velmora::test
