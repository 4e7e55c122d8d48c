/*
 * Reads a JSON document by recursive descent into a tree of JsonValue and gives checked access to
 * that tree. ParseJson makes a Parser over the text; document() calls value(), which calls itself
 * for array items and member values and leaves strings and numbers to their own readers. These
 * share one offset, at_, and leave it just past what they took. fail() throws from whatever depth
 * it is called at, and ParseJson turns the exception into an error text and an empty result. The
 * tree holds copies, so it does not depend on the text once parsed.
 */
#include "MiniJson.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace velmora::test {
namespace {

class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    // Only blanks may follow the value: "1 2" is read as 1 and then fails at byte 2.
    JsonValue document() {
        JsonValue v = value();
        skipSpace();
        if (at_ != text_.size()) fail("text after the value");
        return v;
    }

    // The offset is where reading stood, not always the offending character: hex4() has already
    // stepped over a bad digit when it calls this.
    [[noreturn]] void fail(const std::string& why) const {
        throw std::runtime_error("at byte " + std::to_string(at_) + ": " + why);
    }

private:
    void skipSpace() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' ||
                                      text_[at_] == '\n' || text_[at_] == '\r')) {
            ++at_;
        }
    }
    // Past the end this gives NUL, which matches no JSON token, so callers can test the next
    // character without a bounds check of their own.
    char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
    void expect(char c) {
        if (peek() != c) fail(std::string("expected '") + c + "'");
        ++at_;
    }
    // at_ moves only on a match. Near the end substr() gives a shorter view, which cannot equal
    // the word, so "tru" is no match and nothing is read past the text.
    bool literal(std::string_view word) {
        if (text_.substr(at_, word.size()) != word) return false;
        at_ += word.size();
        return true;
    }

    JsonValue value() {
        skipSpace();
        JsonValue v;
        const char c = peek();
        if (c == '{') {
            v.kind = JsonValue::Kind::Object;
            ++at_;
            skipSpace();
            // The empty object is taken here because the loop demands a member on each round. That
            // also refuses {"a":1,}: string() meets the brace where it needs a quote.
            if (peek() == '}') {
                ++at_;
                return v;
            }
            for (;;) {
                skipSpace();
                std::string name = string();
                skipSpace();
                expect(':');
                // std::move is only a cast here; name is emptied when the pair is built, after
                // value() has returned.
                v.members.emplace_back(std::move(name), value());
                skipSpace();
                if (peek() == '}') {
                    ++at_;
                    return v;
                }
                expect(',');
            }
        }
        if (c == '[') {
            v.kind = JsonValue::Kind::Array;
            ++at_;
            skipSpace();
            if (peek() == ']') {
                ++at_;
                return v;
            }
            for (;;) {
                // A trailing comma as in [1,] fails here: value() meets the bracket, falls through
                // to number() and finds no digit.
                v.items.push_back(value());
                skipSpace();
                if (peek() == ']') {
                    ++at_;
                    return v;
                }
                expect(',');
            }
        }
        if (c == '"') {
            v.kind = JsonValue::Kind::String;
            v.text = string();
            return v;
        }
        if (literal("true")) {
            v.kind = JsonValue::Kind::Boolean;
            v.boolean = true;
            return v;
        }
        if (literal("false")) {
            v.kind = JsonValue::Kind::Boolean;
            return v;
        }
        // A fresh JsonValue already has the kind Null.
        if (literal("null")) return v;
        // Whatever is left must be a number, so an unknown word or an early end of the text is
        // reported as a missing digit.
        v.kind = JsonValue::Kind::Number;
        v.number = number();
        return v;
    }

    // Walks the JSON grammar before converting, because strtod alone would also take forms JSON
    // lacks, such as hexadecimal, "inf" or a leading plus.
    double number() {
        const std::size_t start = at_;
        const auto digits = [&] {
            const std::size_t from = at_;
            while (peek() >= '0' && peek() <= '9') ++at_;
            if (at_ == from) fail("expected a digit");
        };
        if (peek() == '-') ++at_;
        // A leading zero stands alone: in "012" reading stops after the 0, and the caller then
        // fails on the 1.
        if (peek() == '0') {
            ++at_;
        } else {
            digits();
        }
        if (peek() == '.') {
            ++at_;
            digits();
        }
        if (peek() == 'e' || peek() == 'E') {
            ++at_;
            if (peek() == '+' || peek() == '-') ++at_;
            digits();
        }
        // strtod needs a terminating NUL, which a view into the document does not have, hence the
        // copy.
        return std::strtod(std::string(text_.substr(start, at_ - start)).c_str(), nullptr);
    }

    // Four hex digits as a number, so 00e9 gives 0xE9. The length is checked once up front, which
    // lets the loop index text_ directly.
    unsigned hex4() {
        if (at_ + 4 > text_.size()) fail("short \\u escape");
        unsigned v = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text_[at_++];
            v <<= 4;
            if (c >= '0' && c <= '9') {
                v |= static_cast<unsigned>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                v |= static_cast<unsigned>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                v |= static_cast<unsigned>(c - 'A' + 10);
            } else {
                fail("bad \\u escape");
            }
        }
        return v;
    }

    // c must be a code point and no surrogate half, which string() has ruled out before the call.
    // U+00E9 becomes 0xC3 0xA9.
    static void appendUtf8(std::string& out, char32_t c) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }

    // One UTF-8 character copied through, checked for being well formed.
    void utf8(std::string& out) {
        const auto lead = static_cast<unsigned char>(text_[at_]);
        std::size_t length = 0;
        char32_t c = 0;
        // 0x80 to 0xBF cannot begin a character, 0xC0 and 0xC1 could only begin overlong forms,
        // and leads above 0xF4 would pass 0x10FFFF.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            c = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            c = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            c = lead & 0x07;
        } else {
            fail("malformed UTF-8");
        }
        if (at_ + length > text_.size()) fail("cut UTF-8");
        for (std::size_t i = 1; i < length; ++i) {
            const auto b = static_cast<unsigned char>(text_[at_ + i]);
            if ((b & 0xC0) != 0x80) fail("malformed UTF-8");
            c = (c << 6) | (b & 0x3F);
        }
        // The lead byte alone does not rule out overlong forms: 0xE0 0x80 0x80 decodes to 0, which
        // is below the 0x800 that three bytes must reach.
        const char32_t smallest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
        if (c < smallest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) fail("bad UTF-8");
        out += text_.substr(at_, length);
        at_ += length;
    }

    std::string string() {
        expect('"');
        std::string out;
        for (;;) {
            if (at_ >= text_.size()) fail("unterminated string");
            const char c = text_[at_];
            const auto u = static_cast<unsigned char>(c);
            if (c == '"') {
                ++at_;
                return out;
            }
            if (u < 0x20) fail("raw control character in a string");
            if (u >= 0x80) {
                // utf8() moves at_ past the whole character itself, so the step below must be
                // skipped.
                utf8(out);
                continue;
            }
            ++at_;
            if (c != '\\') {
                out += c;
                continue;
            }
            // A backslash that ends the text gives NUL here and so fails as a bad escape.
            const char e = peek();
            ++at_;
            switch (e) {
                case '"':
                case '\\':
                case '/':
                    out += e;
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    char32_t cp = hex4();
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        if (!literal("\\u")) fail("lone high surrogate");
                        const unsigned low = hex4();
                        if (low < 0xDC00 || low > 0xDFFF) fail("bad low surrogate");
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                        fail("lone low surrogate");
                    }
                    appendUtf8(out, cp);
                    break;
                }
                default:
                    fail("bad escape");
            }
        }
    }

    // Not owned: the text must outlive the Parser.
    std::string_view text_;
    std::size_t at_ = 0;
};

}  // namespace

// A linear search in document order, so of two members with the same name the first is returned.
const JsonValue& JsonValue::operator[](std::string_view name) const {
    if (kind != Kind::Object) throw std::runtime_error("not an object");
    for (const auto& [key, value] : members) {
        if (key == name) return value;
    }
    throw std::runtime_error("no member " + std::string(name));
}

const JsonValue& JsonValue::operator[](std::size_t index) const {
    if (kind != Kind::Array) throw std::runtime_error("not an array");
    return items.at(index);
}

// Judged by value, not spelling: 3.0 and 3e2 pass, 2.5 throws.
std::int64_t JsonValue::integer() const {
    if (kind != Kind::Number || std::floor(number) != number) {
        throw std::runtime_error("not an integer");
    }
    return static_cast<std::int64_t>(number);
}

// error may be null, and is written only on failure.
std::optional<JsonValue> ParseJson(std::string_view document, std::string* error) {
    try {
        return Parser(document).document();
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
}

}  // namespace velmora::test
