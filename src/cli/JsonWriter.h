// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writes one JSON document to a stream as it goes, so that a long list never has to be held.
// Objects and arrays are laid out one member a line, or on one line when opened inline.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// The version of the JSON documents velmora-cli writes, their first member "format_version":
// raised when a member changes its meaning or goes, not when one is added.
inline constexpr std::int64_t kJsonFormatVersion = 1;

class JsonWriter {
public:
    enum class Layout { Block, Inline };

    explicit JsonWriter(std::ostream& out) : out_(out) {}

    void beginObject(Layout layout = Layout::Block);
    void endObject();
    void beginArray(Layout layout = Layout::Block);
    void endArray();
    // The name of the next member of the open object.
    void key(std::string_view name);
    void string(std::string_view utf8);
    void number(std::int64_t value);
    // A number already written in JSON's form ("7.5", "-3").
    void numberText(std::string_view digits);
    void boolean(bool value);
    void null();
    // A text of digits (leading blanks skipped) as the number it starts with, as areas are
    // ordered by it; 0 when it starts with no digit.
    void leadingNumber(std::string_view text);
    // An ISO 8601 date, or null when there is none (empty).
    void dateOrNull(std::string_view isoDate);
    // Ends the document with a line end.
    void finish();

    // A JSON string literal: quotes, and escapes for '"', '\' and control characters. The
    // text must be UTF-8 already (packet texts are converted from code page 437, and the
    // archive hands over member names in UTF-8).
    static std::string Quote(std::string_view utf8);

private:
    struct Level {
        bool inlineLayout;
        bool empty;
        char closer;
    };

    void beforeValue();
    void open(char opener, char closer, Layout layout);
    void close(char closer);
    void newLine(std::size_t depth);

    std::ostream& out_;
    std::vector<Level> levels_;
    bool afterKey_ = false;
};

}  // namespace velmora
