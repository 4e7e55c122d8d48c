#pragma once
// A small, strict JSON reader for checking what velmora-cli writes: anything RFC 8259 does
// not allow (trailing commas, raw control characters, bad escapes, text after the value,
// malformed UTF-8) is refused.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora::test {

struct JsonValue {
    enum class Kind { Null, Boolean, Number, String, Array, Object };

    Kind kind = Kind::Null;
    bool boolean = false;
    double number = 0;
    std::string text;  // a string's value, in UTF-8
    std::vector<JsonValue> items;
    std::vector<std::pair<std::string, JsonValue>> members;  // in document order

    // The member of an object; throws when absent or when this is no object.
    const JsonValue& operator[](std::string_view name) const;
    // An array's item; throws when out of range or when this is no array.
    const JsonValue& operator[](std::size_t index) const;
    std::int64_t integer() const;
};

// The document's value, or nothing with error set to where and why it failed.
std::optional<JsonValue> ParseJson(std::string_view document, std::string* error = nullptr);

}  // namespace velmora::test
