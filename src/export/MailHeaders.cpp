// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/MailHeaders.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

namespace velmora {
namespace {

// Turns names, texts and FidoNet addresses into the pieces of mail headers, and hashes long texts
// for ids. A text first has its controls blanked, then stays as it is, is quoted, or becomes
// encoded words; HeaderLine comes last and can fold between encoded words because blanks part
// them. DotAtom cuts down what must stand in an address or id, and FtnDomain writes the addresses
// that could be read as FidoNet ones. The functions keep no state; TextHash does, so its pieces
// must be added in the order of the text.
constexpr std::size_t kFoldAt = 76;
// An encoded word of at most 75 characters: "=?UTF-8?B?" and "?=" around the base64 of at
// most 45 bytes.
constexpr std::size_t kEncodedBytes = 45;
constexpr std::string_view kBase64 =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

bool IsPlainAscii(std::string_view text) {
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u > 0x7E) return false;
    }
    return true;
}

// Controls to blanks (a header holds none).
std::string WithoutControls(std::string_view utf8) {
    // CR and LF become blanks too, so a text cannot end its field and begin another one. Bytes
    // from 0x80 up pass unchanged.
    std::string out(utf8);
    for (char& c : out) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) c = ' ';
    }
    return out;
}

void AppendBase64(std::string& out, std::string_view bytes) {
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t v = (static_cast<unsigned char>(bytes[i]) << 16) |
                                (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                                static_cast<unsigned char>(bytes[i + 2]);
        out += kBase64[(v >> 18) & 63];
        out += kBase64[(v >> 12) & 63];
        out += kBase64[(v >> 6) & 63];
        out += kBase64[v & 63];
    }
    // One or two bytes may be left over: "A" (0x41) gives "QQ==", "AB" gives "QUI=".
    if (i + 1 == bytes.size()) {
        const std::uint32_t v = static_cast<unsigned char>(bytes[i]) << 16;
        out += kBase64[(v >> 18) & 63];
        out += kBase64[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == bytes.size()) {
        const std::uint32_t v = (static_cast<unsigned char>(bytes[i]) << 16) |
                                (static_cast<unsigned char>(bytes[i + 1]) << 8);
        out += kBase64[(v >> 18) & 63];
        out += kBase64[(v >> 12) & 63];
        out += kBase64[(v >> 6) & 63];
        out += '=';
    }
}

// Encoded words, each whole characters of UTF-8, parted by blanks (which a reader drops
// between encoded words).
std::string EncodedWords(std::string_view utf8) {
    std::string out;
    std::size_t at = 0;
    while (at < utf8.size()) {
        // 45 bytes make 60 base64 characters without padding, 72 with the 12 around them. With 44
        // letters before a two-byte character, the cut at 45 falls inside that character and moves
        // back to 44, so the character opens the next word.
        std::size_t end = std::min(utf8.size(), at + kEncodedBytes);
        // Back to the start of a character.
        while (end < utf8.size() && end > at &&
               (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) {
            --end;
        }
        // A run of continuation bytes has no character start to go back to. It is cut at full
        // length, since an empty word would leave the loop where it was.
        if (end == at) end = std::min(utf8.size(), at + kEncodedBytes);
        if (!out.empty()) out += ' ';
        out += "=?UTF-8?B?";
        AppendBase64(out, utf8.substr(at, end - at));
        out += "?=";
        at = end;
    }
    return out;
}

bool IsAtomSymbol(char c) {
    return std::string_view("!#$%&'*+-/=?^_`{|}~").find(c) != std::string_view::npos;
}
bool IsAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// What a dot-atom may hold, dots collapsed and trimmed; other bytes as '_'.
std::string DotAtom(std::string_view text, bool blanksAsDots) {
    // A dot goes in only after something that is not a dot, so "J. Smith" with blanks as dots
    // gives "J.Smith" and no dot leads. A character of several UTF-8 bytes gives a single '_',
    // from its first byte.
    std::string out;
    for (const char c : text) {
        if (IsAlnum(c) || IsAtomSymbol(c)) {
            out += c;
        } else if (c == '.' || (blanksAsDots && c == ' ')) {
            if (!out.empty() && out.back() != '.') out += '.';
        } else if ((static_cast<unsigned char>(c) & 0xC0) == 0x80) {
            continue;  // the rest of a UTF-8 character already counted
        } else {
            out += '_';
        }
    }
    while (!out.empty() && out.back() == '.') out.pop_back();
    return out;
}

struct FtnAddress {
    int zone = 0, net = 0, node = 0, point = 0;
};

// "2:332/100.5", perhaps "@domain" after it.
std::optional<FtnAddress> ReadFtnAddress(std::string_view text) {
    FtnAddress a;
    char tail[64] = {};
    // Cut to 60 bytes so that whatever %63s stores fits tail with its closing NUL.
    const std::string copy(text.substr(0, 60));
    const int got =
        std::sscanf(copy.c_str(), "%d:%d/%d.%d%63s", &a.zone, &a.net, &a.node, &a.point, tail);
    // Four numbers mean that a point was written. Text after them must start with '@', so
    // "2:332/100.5x" is refused instead of being cut short. "2:332/100" stops at three numbers and
    // is read again below without a point.
    if (got >= 4) return (got == 4 || tail[0] == '@') ? std::optional(a) : std::nullopt;
    a.point = 0;
    tail[0] = 0;
    const int three = std::sscanf(copy.c_str(), "%d:%d/%d%63s", &a.zone, &a.net, &a.node, tail);
    if (three >= 3 && (three == 3 || tail[0] == '@')) return a;
    return std::nullopt;
}

}  // namespace

std::string HeaderLine(std::string_view name, std::string_view value) {
    std::string line(name);
    line += ": ";
    std::size_t column = line.size();
    std::size_t at = 0;
    // Words parted by blanks; a fold goes before a word that would pass the column.
    while (at < value.size()) {
        std::size_t end = value.find(' ', at);
        if (end == std::string_view::npos) end = value.size();
        const std::string_view word = value.substr(at, end - at);
        if (at > 0) {
            // A line may reach 76 columns exactly. The second test keeps the first word beside the
            // field's name, however long it is. A word is never split, so one longer than the
            // limit makes a long line. The blank after the newline is the one that parted the
            // words, so unfolding gives the value back.
            if (column + 1 + word.size() > kFoldAt && column > name.size() + 2) {
                line += "\n ";
                column = 1;
            } else {
                line += ' ';
                ++column;
            }
        }
        line += word;
        column += word.size();
        at = end + 1;
    }
    line += '\n';
    return line;
}

std::string UnstructuredText(std::string_view utf8) {
    const std::string text = WithoutControls(utf8);
    // Tested after the controls are blanked, so a tab alone does not cause a text to be encoded.
    if (IsPlainAscii(text)) {
        // An "=?" would read as the start of an encoded word.
        if (text.find("=?") == std::string::npos) return text;
    }
    return EncodedWords(text);
}

std::string DisplayName(std::string_view utf8) {
    const std::string text = WithoutControls(utf8);
    if (!IsPlainAscii(text) || text.find("=?") != std::string::npos) return EncodedWords(text);
    // Quotes and backslashes are escaped, as either would otherwise change where the quoted string
    // ends. An empty name gives an empty pair of quotes.
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + '"';
}

std::string LocalPart(std::string_view name) {
    std::string local = DotAtom(name, true);
    while (!local.empty() && local.front() == '.') local.erase(local.begin());
    return local.empty() ? "unknown" : local;
}

std::string Address(std::string_view name, std::string_view domain) {
    return DisplayName(name) + " <" + LocalPart(name) + "@" + std::string(domain) + ">";
}

std::string FtnDomain(int zone, int net, int node, int point) {
    // Four 32-bit numbers of up to 11 characters, four letters, three dots and ".fidonet.org" make
    // 63 characters at most, so nothing is cut off.
    char text[80];
    if (point != 0) {
        std::snprintf(text, sizeof text, "p%d.f%d.n%d.z%d.fidonet.org", point, node, net, zone);
    } else {
        std::snprintf(text, sizeof text, "f%d.n%d.z%d.fidonet.org", node, net, zone);
    }
    return text;
}

std::string FieldName(std::string_view text) {
    std::string name;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        // Replaced byte for byte, so the length stays the same and an empty text gives an empty
        // name, which the caller has to replace.
        name += (u > 0x20 && u < 0x7F && c != ':') ? c : '-';
    }
    return name;
}

namespace {

// Each step depends on the state before it, so the order of the words counts. Changing a constant
// or the rotation changes the Message-IDs derived from TextHash, and messages exported earlier
// would no longer be recognised.
std::uint64_t Mix(std::uint64_t state, std::uint64_t word) {
    state ^= word * 0xBF58476D1CE4E5B9ull;
    state = (state << 27) | (state >> 37);
    return state * 0x94D049BB133111EBull + 0x632BE59BD9B4E019ull;
}

std::uint64_t LittleEndianWord(const unsigned char* bytes) {
    std::uint64_t word = 0;
    for (int i = 7; i >= 0; --i) word = (word << 8) | bytes[i];
    return word;
}

}  // namespace

void TextHash::add(std::string_view bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t n = bytes.size();
    length_ += n;
    // Bytes left from earlier calls are filled up to a word first, so words are cut at the same
    // places however the text arrives. Pieces of 5 and 6 bytes mix one word and leave 3 bytes
    // pending, just as 11 bytes at once do.
    if (pendingLength_ > 0) {
        const std::size_t take = std::min(n, sizeof pending_ - pendingLength_);
        std::memcpy(pending_ + pendingLength_, data, take);
        pendingLength_ += take;
        data += take;
        n -= take;
        if (pendingLength_ < sizeof pending_) return;
        state_ = Mix(state_, LittleEndianWord(pending_));
        pendingLength_ = 0;
    }
    for (; n >= 8; data += 8, n -= 8) state_ = Mix(state_, LittleEndianWord(data));
    std::memcpy(pending_, data, n);
    pendingLength_ = n;
}

std::uint64_t TextHash::value() const {
    // The rest is padded with zeros, and the length mixed in after it tells "a" from "a" followed
    // by a zero byte. The state is not touched, so more may be added afterwards.
    unsigned char last[8] = {};
    for (std::size_t i = 0; i < pendingLength_; ++i) last[i] = pending_[i];
    std::uint64_t h = Mix(state_, LittleEndianWord(last));
    h = Mix(h, length_);
    return h ^ (h >> 31);
}

std::string MessageIdFromMsgid(std::string_view value) {
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
    // The serial is what follows the last blank, so an address may itself hold blanks. A value
    // without a blank is all serial; its address is empty and leads to the "msgid.invalid" domain.
    const std::size_t blank = value.rfind(' ');
    const std::string_view address =
        blank == std::string_view::npos ? std::string_view() : value.substr(0, blank);
    const std::string_view serial =
        blank == std::string_view::npos ? value : value.substr(blank + 1);

    std::string left = DotAtom(serial, false);
    while (!left.empty() && left.front() == '.') left.erase(left.begin());
    std::string right;
    if (const auto ftn = ReadFtnAddress(address)) {
        right = FtnDomain(ftn->zone, ftn->net, ftn->node, ftn->point);
    } else {
        right = DotAtom(address, true);
        while (!right.empty() && right.front() == '.') right.erase(right.begin());
        right = right.empty() ? std::string("msgid.invalid") : right + ".msgid.invalid";
    }
    // What was changed to fit is told apart by a hash of the value as written.
    if (left.empty() || left != serial || right.find("msgid.invalid") != std::string::npos) {
        // The serials "1a:2b" and "1a;2b" both become "1a_2b", and only the hash keeps their ids
        // apart. It is taken over the value without its outer blanks, so these do not change the
        // id.
        left =
            (left.empty() ? std::string("msgid") : left) + "." + Hex64(Fnv1a(value)).substr(0, 8);
    }
    return "<" + left + "@" + right + ">";
}

}  // namespace velmora
