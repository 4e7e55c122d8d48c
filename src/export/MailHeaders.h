// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pieces of RFC 5322 headers made from packet texts (UTF-8 already): words encoded by RFC
// 2047 where a text is not plain ASCII, display names quoted, addresses and message ids made
// of what an address may hold, long fields folded.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/Fnv1a.h"

namespace velmora {

// "Name: value\n", value folded at blanks to keep lines near 78 columns.
std::string HeaderLine(std::string_view name, std::string_view value);
// An unstructured field's text (Subject, a title, a kludge's value): as it is when plain
// printable ASCII, else RFC 2047 encoded words in UTF-8. Control characters become blanks.
std::string UnstructuredText(std::string_view utf8);
// A display name: a quoted string, or encoded words.
std::string DisplayName(std::string_view utf8);
// The local part of an address made from a name ("Renè Müller" -> "Ren_.M_ller"): letters,
// digits and the symbols an atom may hold, blanks as dots; "unknown" when nothing is left.
std::string LocalPart(std::string_view name);
// "\"Name\" <local@domain>".
std::string Address(std::string_view name, std::string_view domain);
// A FidoNet address as an Internet domain, as gateways write it: "p5.f100.n332.z2.fidonet.org"
// (no "p" part for point 0).
std::string FtnDomain(int zone, int net, int node, int point);
// A header field's name made of what a field name may hold (printable ASCII but ':').
std::string FieldName(std::string_view text);


// A hash of a long text, eight bytes at a time (read as little-endian on every machine), for
// the text's part in a derived Message-ID: stable across runs and machines, and several times
// faster than FNV-1a's byte at a time. Fed in pieces, it gives what the whole would give.
class TextHash {
public:
    void add(std::string_view bytes);
    std::uint64_t value() const;

private:
    std::uint64_t state_ = 0x9E3779B97F4A7C15ull;
    std::uint64_t length_ = 0;
    unsigned char pending_[8] = {};
    std::size_t pendingLength_ = 0;
};

// A Message-ID made from a FidoNet MSGID or REPLY value ("2:332/100.5 1a2b3c4d"): the serial
// at the address, as "<1a2b3c4d@p5.f100.n332.z2.fidonet.org>"; the same value always gives
// the same id, so that a REPLY finds the message whose MSGID it names.
std::string MessageIdFromMsgid(std::string_view value);

}  // namespace velmora
