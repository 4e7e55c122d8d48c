// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Translatable.h"
#include "cli/InfoReport.h"

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

#include "app/IsoDate.h"
#include "app/SearchRun.h"
#include "cli/JsonWriter.h"
#include "cli/TerminalText.h"

namespace velmora {
namespace {

// A moment as the user's clock shows it: YYYY-MM-DD HH:MM.
std::string LocalTime(std::int64_t seconds) {
    const std::time_t when = static_cast<std::time_t>(seconds);
    std::tm local{};
    // Stays as the result when localtime_r cannot break the moment down. Otherwise strftime
    // replaces it with 16 characters for a four-digit year (10 for the date, a blank, 5 for the
    // time), well within the buffer.
    char text[32] = "?";
    if (::localtime_r(&when, &local)) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

// Stands between the columns of the text tables, so that a cell as wide as its column still does
// not touch the next one.
constexpr std::string_view kGap = "  ";

// The packet's id and what its header says of the user, the system and the packet.
void WriteJsonHeader(JsonWriter& json, const PacketInfoReader& packet) {
    const PacketInfo& info = packet.info();
    json.key("packetId");
    json.string(packet.packetId());
    json.key("loginName");
    json.string(info.loginName());
    json.key("systemName");
    json.string(info.systemName());
    json.key("hostAddress");
    json.string(info.hostAddress());
    json.key("host");
    json.beginObject(JsonWriter::Layout::Inline);
    // Only the first pair spells out its type: the list's element type is deduced from it, and the
    // bare braces after it take the same type. An address 1:2/3.4 gives zone 1, net 2, node 3 and
    // point 4, so scripts need not take hostAddress apart.
    for (const auto& [name, value] : {std::pair<const char*, int>{"zone", info.hostZone()},
                                      {"net", info.hostNet()},
                                      {"node", info.hostNode()},
                                      {"point", info.hostPoint()}}) {
        json.key(name);
        json.number(value);
    }
    json.endObject();
    json.key("packetVersion");
    json.number(info.packetVersion());
}

// Each area with its counts, and the packet's totals.
void WriteJsonAreas(JsonWriter& json, const PacketInfo& info) {
    json.key("areas");
    json.beginArray();
    for (const auto& area : info.areas()) {
        json.beginObject(JsonWriter::Layout::Inline);
        json.key("number");
        // Written twice on purpose: as a number for sorting, and below as the packet's own text,
        // which keeps what the number loses. "007" gives 7 and "007"; a text that starts with no
        // digit gives 0, and only numberText tells it from a real 0.
        json.leadingNumber(area.number);
        json.key("numberText");
        json.string(area.number);
        json.key("tag");
        json.string(area.tag);
        json.key("title");
        json.string(area.title);
        json.key("messages");
        json.number(area.messages);
        json.key("personal");
        json.number(area.personal);
        json.key("listed");
        // False for an area found in the .mix but not in the .inf, the case for which the table
        // prints a note in place of the title.
        json.boolean(area.listed);
        json.endObject();
    }
    json.endArray();
    // Taken from PacketInfo as the table does, not summed up here, so both forms show the same
    // totals.
    json.key("total");
    json.beginObject(JsonWriter::Layout::Inline);
    json.key("messages");
    json.number(info.totalMessages());
    json.key("personal");
    json.number(info.totalPersonal());
    json.endObject();
}

void WriteJsonMembers(JsonWriter& json, const PacketInfoReader& packet) {
    json.key("members");
    json.beginArray();
    for (const auto& member : packet.archive().members()) {
        json.beginObject(JsonWriter::Layout::Inline);
        json.key("name");
        json.string(member.name);
        json.key("size");
        // number takes a signed 64-bit value, hence the cast.
        json.number(static_cast<std::int64_t>(member.size));
        json.endObject();
    }
    json.endArray();
}

// The member is written even when nothing is held, as an empty array, so scripts can read it
// without testing for it.
void WriteJsonHeld(JsonWriter& json, const std::vector<HeldSourceEntry>& held) {
    json.key("held");
    json.beginArray();
    for (const auto& source : held) {
        json.beginObject(JsonWriter::Layout::Inline);
        json.key("from");
        json.string(source.from.string());
        json.key("heldAs");
        json.string(source.heldAs.string());
        json.key("heldSince");
        // The same text as in the table: local time to the minute, without a zone or offset.
        json.string(LocalTime(source.heldSince));
        json.endObject();
    }
    json.endArray();
}

// The flags get an object of their own, so their names stay apart from the message's other
// members. It follows a key inside an inline entry and so stays on the entry's line.
void WriteJsonFlags(JsonWriter& json, bool read, bool replied, bool marked) {
    json.key("flags");
    json.beginObject(JsonWriter::Layout::Inline);
    json.key("read");
    json.boolean(read);
    json.key("replied");
    json.boolean(replied);
    json.key("marked");
    json.boolean(marked);
    json.endObject();
}

// What info --json gives of a message, with or without its text.
struct JsonMessageFields {
    std::string_view area;  // the area's number as the packet writes it
    // Both callers fill this struct by position in a braced list. Several neighbours share a type,
    // so a change of order here would still compile and silently swap fields such as from and to.
    std::int64_t number;
    // Views, not copies: they point into the message being walked, and the struct is meant to last
    // for one call of WriteJsonMessageFields.
    std::string_view from, to, subject, date;
    std::int64_t textLength;
    bool read, replied, marked;
};

// Adds members to an object the caller has already opened and closes nothing, so that the caller
// with texts can put "text" after them. As both walks use it, an entry has the same members in the
// same order with or without --text.
void WriteJsonMessageFields(JsonWriter& json, const JsonMessageFields& m,
                            std::chrono::year_month_day today) {
    json.key("area");
    json.leadingNumber(m.area);
    json.key("areaText");
    json.string(m.area);
    json.key("number");
    json.number(m.number);
    json.key("from");
    json.string(m.from);
    json.key("to");
    json.string(m.to);
    json.key("subject");
    json.string(m.subject);
    json.key("date");
    json.string(m.date);
    json.key("isoDate");
    // "date" keeps what the packet says, while this is null when IsoMessageDate returns an empty
    // text, so a script can tell an unreadable date without parsing it.
    json.dateOrNull(IsoMessageDate(m.date, today));
    json.key("textLength");
    json.number(m.textLength);
    WriteJsonFlags(json, m.read, m.replied, m.marked);
}

// One entry per message, read from the .fti as it goes; a failed reading leaves the array
// open and is returned.
Status WriteJsonMessages(JsonWriter& json, const PacketInfoReader& packet,
                         std::chrono::year_month_day today) {
    json.key("messages");
    json.beginArray();
    // Each entry is written while the walk has the message at hand, so memory use does not grow
    // with the number of messages.
    const Status walked = packet.forEachMessage([&json, today](const MessageSummary& m) {
        json.beginObject(JsonWriter::Layout::Inline);
        WriteJsonMessageFields(json, {m.area, m.number, m.from, m.to, m.subject, m.date,
                                      m.textLength, m.read, m.replied, m.marked},
                               today);
        json.endObject();
    });
    if (!walked) return walked;
    json.endArray();
    return Status::Ok();
}

// The same with each message's text, read from the packet unpacked into a scratch folder one
// message at a time.
Status WriteJsonMessagesWithTexts(JsonWriter& json, const InfoTexts& texts,
                                  std::chrono::year_month_day today) {
    json.key("messages");
    json.beginArray();
    // Only the packet and the scratch folder are set and no search term: the search serves here as
    // a walk over the messages that can also give their text.
    SearchRequest request;
    request.packets = {texts.archive};
    request.scratch = texts.scratch;
    const SearchReport report = RunSearch(request, [&json, today](const SearchHit& m) {
        std::string text;
        // The text is read in full before the entry is opened, so a failed reading does not leave
        // half an entry behind.
        if (Status read = m.textLines([&text](std::string_view line) {
                text.append(line);
                // Every line gets a line end, the last one included: lines "a" and "b" give
                // "a\nb\n", and a message without lines gives an empty string.
                text += '\n';
            });
            !read) {
            return read;
        }
        json.beginObject(JsonWriter::Layout::Inline);
        // The search's areaNumber and rawDate fill the same places as area and date in the walk
        // without texts, so the texts as the packet has them go in, not converted ones.
        WriteJsonMessageFields(json, {m.areaNumber, m.number, m.from, m.to, m.subject,
                                      m.rawDate, m.textLength, m.read, m.replied, m.marked},
                               today);
        json.key("text");
        json.string(text);
        json.endObject();
        return Status::Ok();
    });
    // RunSearch reports its outcome per packet, so a failure has to be looked for here. Returning
    // before endArray leaves the document visibly unfinished.
    for (const auto& p : report.packets) {
        if (!p.status) return p.status;
    }
    json.endArray();
    return Status::Ok();
}

}  // namespace

void WriteInfoText(std::ostream& out, const PacketInfoReader& packet,
                   const std::vector<HeldSourceEntry>& held, const Language& language) {
    // Makes a string of its own from the translated text, as the labels and headings are kept and
    // measured before they are printed.
    const auto say = [&language](std::string_view english) {
        return std::string(language.text(english));
    };
    const PacketInfo& info = packet.info();
    const std::pair<std::string, std::string> header[] = {
        {say(N_("Packet id:")), Printable(packet.packetId())},
        {say(N_("Login name:")), Printable(info.loginName())},
        {say(N_("System name:")), Printable(info.systemName())},
        {say(N_("Host address:")), info.hostAddress()},
        {say(N_("Packet version:")), std::to_string(info.packetVersion())},
    };
    std::size_t labelWidth = 0;
    // Measured with Columns and not with size(), because a translated label may take more bytes
    // than places on the screen.
    for (const auto& [label, value] : header) labelWidth = std::max(labelWidth, Columns(label));
    // The values start in one column, two blanks after the widest label at least.
    for (const auto& [label, value] : header) {
        // The widest English label, "Packet version:", has 15 columns: it is padded to 16, one
        // blank follows, and the value starts in column 18. Shorter labels are padded alike, and a
        // translated label of 20 columns moves all values to column 23.
        out << PadRight(label, std::max<std::size_t>(labelWidth + 1, 16)) << ' ' << value << '\n';
    }
    out << '\n';

    const std::string areaHeading = say(N_("Area"));
    const std::string tagHeading = say(N_("Tag"));
    const std::string messagesHeading = say(N_("Messages"));
    const std::string personalHeading = say(N_("Personal"));
    const std::string totalLabel = say(N_("Total"));
    const std::string total = std::to_string(info.totalMessages());
    const std::string personal = std::to_string(info.totalPersonal());
    // This column also holds the word for the total in the last row, so that word counts for its
    // width as well.
    std::size_t numberWidth = std::max(Columns(areaHeading), Columns(totalLabel));
    std::size_t tagWidth = Columns(tagHeading);
    // Sized by the heading and the total alone, which relies on no area's count having more digits
    // than the total. Digits take one byte each, so size() serves as the width here.
    std::size_t messagesWidth = std::max(Columns(messagesHeading), total.size());
    std::size_t personalWidth = std::max(Columns(personalHeading), personal.size());
    for (const auto& area : info.areas()) {
        numberWidth = std::max(numberWidth, Columns(area.number));
        tagWidth = std::max(tagWidth, Columns(area.tag));
    }
    // The heading, the areas and the total all go through this one lambda, which keeps their
    // columns aligned. Texts are padded on the right and counts on the left, so that the digits
    // line up.
    const auto row = [&](const std::string& number, const std::string& tag,
                         const std::string& messages, const std::string& personalCount,
                         const std::string& title) {
        std::string line = PadRight(Printable(number), numberWidth) + std::string(kGap) +
                           PadRight(Printable(tag), tagWidth) + std::string(kGap) +
                           PadLeft(messages, messagesWidth) + std::string(kGap) +
                           PadLeft(personalCount, personalWidth);
        // The title comes last and is not padded, so it needs no width of its own. Without one the
        // gap is dropped too, and the total row ends at its last count.
        if (!title.empty()) line += std::string(kGap) + Printable(title);
        out << line << '\n';
    };
    row(areaHeading, tagHeading, messagesHeading, personalHeading, say(N_("Title")));
    for (const auto& area : info.areas()) {
        row(area.number, area.tag, std::to_string(area.messages), std::to_string(area.personal),
            area.listed ? area.title : say(N_("(only in the .mix, not in the .inf)")));
    }
    // The empty tag is still padded to the full width, which keeps the totals under their columns.
    row(totalLabel, "", total, personal, "");
    out << '\n';

    const std::string memberHeading = say(N_("Member"));
    // Starts from the heading's width, so the table also holds when the archive has no members or
    // only short names.
    std::size_t nameWidth = Columns(memberHeading);
    for (const auto& member : packet.archive().members()) {
        nameWidth = std::max(nameWidth, Columns(member.name));
    }
    out << PadRight(memberHeading, nameWidth) << kGap << say(N_("Size")) << '\n';
    for (const auto& member : packet.archive().members()) {
        out << PadRight(Printable(member.name), nameWidth) << kGap << member.size << '\n';
    }
    // With nothing held even the blank line and the heading are left out, where the JSON form
    // gives an empty array.
    if (held.empty()) return;
    out << '\n'
        << say(N_("Held sources (merged, kept until a run on this packet finds their mail):"))
        << '\n';
    for (const auto& source : held) {
        out << LocalTime(source.heldSince) << kGap << Printable(source.from.string()) << kGap
            << Printable(source.heldAs.string()) << '\n';
    }
}

Status WriteInfoJson(std::ostream& out, const PacketInfoReader& packet,
                     std::chrono::year_month_day today, const InfoTexts* texts,
                     const std::vector<HeldSourceEntry>& held) {
    // The index is read through once before the first byte goes out, since the document is
    // streamed and cannot be taken back. An unreadable index therefore leaves the output empty
    // instead of half written.
    if (Status readable = packet.verifyIndex(); !readable) return readable;
    JsonWriter json(out);
    json.beginObject();
    json.key("format_version");
    json.number(kJsonFormatVersion);
    WriteJsonHeader(json, packet);
    WriteJsonAreas(json, packet.info());
    WriteJsonMembers(json, packet);
    WriteJsonHeld(json, held);
    // A pointer to texts picks the walk through the unpacked packet; null picks the walk over the
    // index alone.
    if (Status walked = texts ? WriteJsonMessagesWithTexts(json, *texts, today)
                              : WriteJsonMessages(json, packet, today);
        !walked) {
        // The open array and object are deliberately not closed: a parser rejects the cut
        // document, where a closed one would pass for a full list of messages.
        return walked;
    }
    json.endObject();
    json.finish();
    return Status::Ok();
}

}  // namespace velmora
