// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SearchRun.h"

#include <cstdio>
#include <system_error>

#include "base/Interruption.h"
#include "export/MessageSearch.h"
#include "export/PacketMail.h"
#include "packet/Cp437.h"

namespace velmora {
namespace {

// Compiles a request's options into search criteria, then unpacks the packets one after another
// and hands the messages found to the caller. SearchRequestError and RunSearch share the same
// compilation, so what the first accepts the second can run. The packets use one scratch folder in
// turn, removed before the next is opened. A hit's text is therefore read from inside the found
// callback, while its packet is still open.
std::optional<std::regex> Pattern(const std::optional<std::string>& text, bool caseSensitive,
                                  std::string& error) {
    // An absent option and a bad pattern both give nullopt; the caller tells them apart by error,
    // which is filled in for the bad one.
    if (!text) return std::nullopt;
    auto flags = std::regex::ECMAScript | std::regex::optimize;
    if (!caseSensitive) flags |= std::regex::icase;
    try {
        return std::regex(*text, flags);
    } catch (const std::regex_error& e) {
        error = e.what();
        return std::nullopt;
    }
}

// "YYYY-MM-DD" as that day's first (or last) second.
std::optional<MailDateTime> Day(const std::string& text, bool last) {
    int y = 0, m = 0, d = 0;
    char tail = 0;
    // The %c catches anything after the day: "2024-1-15x" has ten characters too, but converts
    // four items instead of three and is refused.
    if (text.size() != 10 || std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3) {
        return std::nullopt;
    }
    auto date = ReadMessageDate(text, y);
    // A date that ReadMessageDate takes for another day than the one scanned is refused.
    if (!date || date->year != y || date->month != m || date->day != d) return std::nullopt;
    if (last) {
        date->hour = 23;
        date->minute = 59;
        // A minute with a leap second runs to 60, so no time of that day comes later.
        date->second = 60;
    }
    return date;
}

// The criteria are meant for use only while error is empty; otherwise some of them may be unset.
struct Compiled {
    SearchCriteria criteria;
    std::string error;
};

Compiled Compile(const SearchRequest& request) {
    Compiled c;
    c.criteria.area = request.area;
    c.criteria.unread = request.unread;
    c.criteria.marked = request.marked;
    // Runs parallel to names below: both must keep the same order, or an error would blame the
    // wrong option.
    const std::pair<const std::optional<std::string>*, std::optional<std::regex>*> patterns[] = {
        {&request.from, &c.criteria.from},
        {&request.to, &c.criteria.to},
        {&request.subject, &c.criteria.subject},
        {&request.text, &c.criteria.text}};
    const char* const names[] = {"--from", "--to", "--subject", "--text"};
    for (std::size_t i = 0; i < std::size(patterns); ++i) {
        std::string error;
        *patterns[i].second = Pattern(*patterns[i].first, request.caseSensitive, error);
        // The first problem found is the one reported; later ones do not overwrite it.
        if (!error.empty() && c.error.empty()) {
            c.error = std::string(names[i]) + ": not a regular expression: " + error;
        }
    }
    if (request.since) {
        c.criteria.since = Day(*request.since, false);
        if (!c.criteria.since && c.error.empty()) {
            c.error = "--since takes a date YYYY-MM-DD, not " + *request.since;
        }
    }
    if (request.until) {
        c.criteria.until = Day(*request.until, true);
        if (!c.criteria.until && c.error.empty()) {
            c.error = "--until takes a date YYYY-MM-DD, not " + *request.until;
        }
    }
    return c;
}

}  // namespace

std::string SearchRequestError(const SearchRequest& request) {
    return Compile(request).error;
}

SearchReport RunSearch(const SearchRequest& request,
                       const std::function<Status(const SearchHit&)>& found) {
    SearchReport report;
    const Compiled compiled = Compile(request);
    if (!compiled.error.empty()) {
        // A request that cannot run is reported as one entry with an empty path, before any packet
        // is opened.
        report.packets.push_back({{}, Status::Fail(compiled.error)});
        return report;
    }
    for (const auto& path : request.packets) {
        // Packets not reached get no entry in the report.
        if (Interruption::requested()) break;
        // The reference holds for this pass, as nothing is appended to the list until the next
        // one.
        SearchReport::Packet& result = report.packets.emplace_back(SearchReport::Packet{path});
        PacketMail packet;
        result.status = packet.open(path, request.scratch);
        if (result.status) {
            result.status = SearchPacket(
                packet, compiled.criteria, request.thisYear, [&](const FoundMessage& m) {
                    SearchHit hit;
                    hit.packet = path;
                    hit.packetId = packet.packetId();
                    hit.areaNumber = m.area->number;
                    hit.areaTag = m.area->tag;
                    hit.number = m.record->messageNumber();
                    hit.rawDate = ShownText(m.record->date());
                    hit.date = m.date ? IsoDate(*m.date) : hit.rawDate;
                    hit.from = ShownText(m.record->from());
                    hit.to = ShownText(m.record->to());
                    hit.subject = ShownText(m.record->subject());
                    hit.textLength = m.record->textLength();
                    hit.read = m.flags.read;
                    hit.replied = m.flags.replied;
                    hit.marked = m.flags.marked;
                    const FtiRecord& record = *m.record;
                    // Captures the packet and the record by reference, so the function must not be
                    // kept after found returns.
                    hit.textLines = [&packet,
                                     &record](const std::function<void(std::string_view)>& line) {
                        return ForEachTextLine(packet, record, line);
                    };
                    // Counted before the call, so a hit on which found fails is included.
                    ++report.found;
                    return found(hit);
                });
        }
        std::error_code ec;
        // Runs after a failed open too. The folder itself goes with its contents, so it must hold
        // nothing else; a failed removal neither throws nor changes the packet's status.
        std::filesystem::remove_all(request.scratch, ec);
    }
    // Asked again here, so that a stop during the last packet is reported as well.
    report.stopped = Interruption::requested();
    return report;
}

}  // namespace velmora
