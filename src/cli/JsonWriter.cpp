// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/JsonWriter.h"

#include <ostream>

namespace velmora {
namespace {
// Streams JSON and keeps only a stack of the open objects and arrays and a flag telling that a key
// awaits its value. Keys, values and openers pass through beforeValue, which writes the separator
// due before them, so callers never write commas or line breaks. open pushes a level and close
// pops it. Callers must follow each key with one value and end what they begin, as finish does not
// close open levels.
constexpr std::size_t kIndent = 2;
}  // namespace

std::string JsonWriter::Quote(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    out += "\\u00";
                    out += kHex[(c >> 4) & 0xF];
                    out += kHex[c & 0xF];
                } else {
                    out += c;
                }
        }
    }
    out += '"';
    return out;
}

void JsonWriter::newLine(std::size_t depth) {
    out_ << '\n' << std::string(depth * kIndent, ' ');
}

void JsonWriter::beforeValue() {
    // The key has already written the separator for the pair, so its value follows directly.
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (levels_.empty()) return;
    Level& level = levels_.back();
    if (!level.empty) out_ << ',';
    if (level.inlineLayout) {
        if (!level.empty) out_ << ' ';
    } else {
        newLine(levels_.size());
    }
    level.empty = false;
}

void JsonWriter::open(char opener, char closer, Layout layout) {
    beforeValue();
    const bool inside = !levels_.empty() && levels_.back().inlineLayout;
    out_ << opener;
    // Inline is inherited: a Block object within an inline one stays on that line too.
    levels_.push_back(Level{layout == Layout::Inline || inside, true, closer});
}

void JsonWriter::close(char closer) {
    // A closer that does not match the innermost level writes nothing and leaves the stack alone.
    if (levels_.empty() || levels_.back().closer != closer) return;
    const Level level = levels_.back();
    levels_.pop_back();
    // An empty level closes at once, as [] or {}. The level is popped first, so the closer lines
    // up with the line that opened it.
    if (!level.inlineLayout && !level.empty) newLine(levels_.size());
    out_ << closer;
}

void JsonWriter::beginObject(Layout layout) {
    open('{', '}', layout);
}
void JsonWriter::endObject() {
    close('}');
}
void JsonWriter::beginArray(Layout layout) {
    open('[', ']', layout);
}
void JsonWriter::endArray() {
    close(']');
}

void JsonWriter::key(std::string_view name) {
    beforeValue();
    out_ << Quote(name) << ": ";
    afterKey_ = true;
}

void JsonWriter::string(std::string_view utf8) {
    beforeValue();
    out_ << Quote(utf8);
}

void JsonWriter::number(std::int64_t value) {
    beforeValue();
    out_ << value;
}

void JsonWriter::numberText(std::string_view digits) {
    beforeValue();
    out_ << digits;
}

void JsonWriter::boolean(bool value) {
    beforeValue();
    out_ << (value ? "true" : "false");
}

void JsonWriter::null() {
    beforeValue();
    out_ << "null";
}

void JsonWriter::leadingNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    std::int64_t value = 0;
    // An area number is 6 bytes: its digits never overflow.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && value < 100000000; ++i) {
        value = value * 10 + (text[i] - '0');
    }
    // Blanks are skipped and reading stops at the first other character: " 42B" gives 42, and
    // "B42" gives 0.
    number(value);
}

void JsonWriter::dateOrNull(std::string_view isoDate) {
    if (isoDate.empty()) {
        null();
    } else {
        string(isoDate);
    }
}

void JsonWriter::finish() {
    out_ << '\n';
}

}  // namespace velmora
