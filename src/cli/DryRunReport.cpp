// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/DryRunReport.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/Translatable.h"
#include "app/IsoDate.h"
#include "app/Texts.h"
#include "cli/JsonWriter.h"
#include "cli/TerminalText.h"

namespace velmora {
namespace {

// Reports what a purge would drop, as text tables or as JSON, with the totals per area and the
// messages concerned. Both writers first let Count walk the forecast to fill a Tally, because
// column widths and totals are needed before the messages can be written; they then walk it again
// for each list that is not empty. The walks must be given the same days, date and keep options,
// or the lists would not agree with the counts. A failed walk ends the report with its Status,
// possibly after part of it has been written.
constexpr std::string_view kGap = "  ";

std::string DateText(std::chrono::year_month_day date) {
    return IsoDate(date);
}

// The age as the purge counts it; "?" for a date that could not be read.
std::string AgeText(const KeepVerdict& verdict) {
    return verdict.age ? std::to_string(*verdict.age) : std::string("?");
}

// Listed: the messages dropped, and apart from them those kept because their date cannot be
// read, so that the user sees which dates the purge does not know.
bool KeptUnread(const KeepVerdict& verdict) {
    // What is unread here is the date, not the message; KeepReason::Unread is a separate matter.
    return verdict.keep && !verdict.age;
}

// The first walk: what is dropped in each area, and how wide the list's columns are.
struct Tally {
    std::vector<std::int64_t> dropped;  // by index into the areas
    // Kept counts are not stored: the writers get them by subtracting the dropped from an area's
    // messages or from the packet's total.
    std::int64_t droppedTotal = 0;
    // Kept by an option, not for their age; by index into the areas, and in all.
    std::vector<std::int64_t> marked, unread;
    std::int64_t markedTotal = 0, unreadTotal = 0;
    std::int64_t keptUnreadDate = 0;  // kept whatever their age, for a date that cannot be read
    // The widths start from the English headings and only grow, so a shorter translated heading
    // does not narrow its column. Only the text report uses them.
    std::size_t areaWidth = std::string_view("Area").size();
    std::size_t numberWidth = std::string_view("Number").size();
    std::size_t dateWidth = std::string_view("Date").size();
    std::size_t ageWidth = std::string_view("Age").size();
    std::size_t fromWidth = std::string_view("From").size();
};

// What the purge would drop, area by area; nothing when DAYS makes it change nothing.
Status Count(const PurgeForecast& preview, const DryRunRequest& request, Tally& tally) {
    const PacketInfo& info = preview.info();
    // The vectors are sized before the early return below, since the writers index them by area
    // even when nothing is dropped.
    tally.dropped.assign(info.areas().size(), 0);
    tally.marked.assign(info.areas().size(), 0);
    tally.unread.assign(info.areas().size(), 0);
    // With all counts left at 0, the writers show each area as wholly kept and make no further
    // walk.
    if (PurgeForecast::ChangesNothing(request.keepDays)) return Status::Ok();
    return preview.walk(
        request.keepDays, request.today,
        [&](const PurgeForecast::Message& m) {
            const std::size_t area = m.area();
            // The reasons are counted ahead of the tests below, which leave early for most kept
            // messages. A marked message whose date cannot be read is counted here and again in
            // keptUnreadDate: one is a reason, the other picks a list.
            if (m.verdict().reason == KeepReason::Marked) {
                ++tally.marked[area];
                ++tally.markedTotal;
            } else if (m.verdict().reason == KeepReason::Unread) {
                ++tally.unread[area];
                ++tally.unreadTotal;
            }
            if (KeptUnread(m.verdict())) {
                ++tally.keptUnreadDate;
            } else if (m.verdict().keep) {
                // A message kept with a readable date appears in neither list, so it must not
                // widen their columns.
                return;
            } else {
                ++tally.dropped[area];
                ++tally.droppedTotal;
            }
            const MessageSummary shown = m.shown();
            tally.areaWidth = std::max(tally.areaWidth, Columns(shown.area));
            tally.numberWidth = std::max(tally.numberWidth, std::to_string(shown.number).size());
            tally.dateWidth = std::max(tally.dateWidth, Columns(shown.date));
            tally.ageWidth = std::max(tally.ageWidth, AgeText(m.verdict()).size());
            tally.fromWidth = std::max(tally.fromWidth, Columns(shown.from));
        },
        request.keep);
}

// The kept counts an option adds, in the order of their columns: for age, for a mark, unread.
struct KeptSplit {
    std::vector<std::string> headings;   // of the table's columns
    std::vector<std::string_view> keys;  // of the JSON fields
    std::vector<std::int64_t> counts;
};

KeptSplit SplitKept(const DryRunRequest& request, std::int64_t kept, std::int64_t marked,
                    std::int64_t unread) {
    KeptSplit split;
    // Without a keep option the split is empty, and tables and JSON have no extra columns or
    // fields.
    if (!request.keep.any()) return split;
    // Fills the three vectors together, so one index fits heading, key and count. The keys are
    // views and must point to literals, as they do here.
    const auto add = [&](const char* heading, std::string_view key, std::int64_t count) {
        split.headings.emplace_back(request.language.text(heading));
        split.keys.push_back(key);
        split.counts.push_back(count);
    };
    // What no option accounts for is put down to age, including messages kept because their date
    // cannot be read. With 6 kept, 3 of them marked and 1 unread, 2 remain.
    add(N_("Age"), "keptForAge", kept - marked - unread);
    if (request.keep.marked) add(N_("Marked"), "keptForMark", marked);
    if (request.keep.unread) add(N_("Unread"), "keptForUnread", unread);
    return split;
}

}  // namespace

Status WriteDryRunText(std::ostream& out, const PurgePreview& purgePreview,
                       const DryRunRequest& request) {
    const PurgeForecast preview(purgePreview);
    const PacketInfo& info = preview.info();
    Tally tally;
    // Counting comes before any output, so a failure here leaves the stream untouched.
    if (Status counted = Count(preview, request, tally); !counted) return counted;
    const auto heading = [&request](const char* english) {
        return std::string(request.language.text(english));
    };
    const std::string areaHeading = heading(N_("Area")), numberHeading = heading(N_("Number")),
                      dateHeading = heading(N_("Date")), ageHeading = heading(N_("Age")),
                      fromHeading = heading(N_("From")), subjectHeading = heading(N_("Subject"));
    // Count knows only the English headings, so the translated ones are measured here. Subject
    // needs no width, being the last column.
    tally.areaWidth = std::max(tally.areaWidth, Columns(areaHeading));
    tally.numberWidth = std::max(tally.numberWidth, Columns(numberHeading));
    tally.dateWidth = std::max(tally.dateWidth, Columns(dateHeading));
    tally.ageWidth = std::max(tally.ageWidth, Columns(ageHeading));
    tally.fromWidth = std::max(tally.fromWidth, Columns(fromHeading));

    // Quiet leaves out the sentences, not the tables.
    if (!request.quiet) {
        const auto say = [&](Text id) { return Tr(id, request.language); };
        out << say(Text::DryRunBefore) << PurgeForecast::DaysText(request.keepDays) << say(Text::DryRunCountedTo)
            << DateText(request.today) << say(Text::DryRunWouldDrop) << tally.droppedTotal
            << say(Text::DryRunOf) << info.totalMessages() << say(Text::DryRunAfter) << "\n\n";
    }

    const auto messageRow = [&](const std::string& area, const std::string& number,
                                const std::string& date, const std::string& age,
                                const std::string& from, const std::string& subject) {
        // Texts go through Printable before they are padded, so that the padding is worked out on
        // what is really shown. Numbers and ages are aligned to the right.
        out << PadRight(Printable(area), tally.areaWidth) << kGap
            << PadLeft(number, tally.numberWidth) << kGap
            << PadRight(Printable(date), tally.dateWidth) << kGap
            << PadLeft(age, tally.ageWidth) << kGap << PadRight(Printable(from), tally.fromWidth)
            << kGap << Printable(subject) << '\n';
    };
    // The messages the test picks, one table; the dropped, then those kept for their date.
    const auto list = [&](bool (*picked)(const KeepVerdict&)) {
        messageRow(areaHeading, numberHeading, dateHeading, ageHeading, fromHeading,
                   subjectHeading);
        // Walks the whole forecast again and prints only the picked messages. The test must match
        // the one Count used for the same list, or the columns could be too narrow.
        const Status listed = preview.walk(
            request.keepDays, request.today,
            [&](const PurgeForecast::Message& m) {
                if (!picked(m.verdict())) return;
                const MessageSummary shown = m.shown();
                messageRow(shown.area, std::to_string(shown.number), shown.date,
                           AgeText(m.verdict()), shown.from, shown.subject);
            },
            request.keep);
        // The blank line parts this table from the next one, and is written only when the walk
        // succeeded.
        if (listed) out << '\n';
        return listed;
    };
    // Without this test an empty list would still print its row of headings.
    if (tally.droppedTotal > 0) {
        if (Status listed = list(+[](const KeepVerdict& v) { return !v.keep; }); !listed) {
            return listed;
        }
    }
    if (tally.keptUnreadDate > 0) {
        if (!request.quiet) out << Tr(Text::DryRunKeptUnreadDates, request.language) << '\n';
        if (Status listed = list(&KeptUnread); !listed) return listed;
    }

    const std::string total = std::to_string(info.totalMessages());
    const std::string totalLabel = heading(N_("Total")), tagHeading = heading(N_("Tag")),
                      messagesHeading = heading(N_("Messages")),
                      droppedHeading = heading(N_("Dropped")), keptHeading = heading(N_("Kept"));
    // The first column holds the area numbers, but also the "Area" heading and the "Total" label,
    // so it must fit all three.
    std::size_t numberWidth = std::max(Columns(totalLabel), Columns(areaHeading));
    std::size_t tagWidth = Columns(tagHeading);
    // All count columns share one width. The grand total's digits stand for those of the other
    // numbers: with 1250 messages that is 4, which the English heading "Messages" then raises to
    // 8.
    std::size_t countWidth = total.size();
    for (const std::string* h : {&messagesHeading, &droppedHeading, &keptHeading}) {
        countWidth = std::max(countWidth, Columns(*h));
    }
    // The counts are zeros because only the headings are wanted. Which columns exist depends on
    // the keep options alone, so the heading row and the number rows get equally many.
    for (const auto& h : SplitKept(request, 0, 0, 0).headings) {
        countWidth = std::max(countWidth, Columns(h));
    }
    for (const auto& area : info.areas()) {
        numberWidth = std::max(numberWidth, Columns(area.number));
        tagWidth = std::max(tagWidth, Columns(area.tag));
    }
    const auto row = [&](const std::string& number, const std::string& tag,
                         const std::string& messages, const std::string& dropped,
                         const std::string& kept, const std::vector<std::string>& split) {
        out << PadRight(Printable(number), numberWidth) << kGap
            << PadRight(Printable(tag), tagWidth) << kGap << PadLeft(messages, countWidth) << kGap
            << PadLeft(dropped, countWidth) << kGap << PadLeft(kept, countWidth);
        // Adds nothing when no keep option is set.
        for (const auto& count : split) out << kGap << PadLeft(count, countWidth);
        out << '\n';
    };
    const auto texts = [](const std::vector<std::int64_t>& counts) {
        std::vector<std::string> out;
        for (const auto count : counts) out.push_back(std::to_string(count));
        return out;
    };
    row(areaHeading, tagHeading, messagesHeading, droppedHeading, keptHeading,
        SplitKept(request, 0, 0, 0).headings);
    for (std::size_t a = 0; a < info.areas().size(); ++a) {
        const auto& area = info.areas()[a];
        // An area of 120 messages with 45 dropped keeps 75, which SplitKept then divides among the
        // reasons.
        const std::int64_t kept = area.messages - tally.dropped[a];
        row(area.number, area.tag, std::to_string(area.messages), std::to_string(tally.dropped[a]),
            std::to_string(kept),
            texts(SplitKept(request, kept, tally.marked[a], tally.unread[a]).counts));
    }
    const std::int64_t keptTotal = info.totalMessages() - tally.droppedTotal;
    // The last row is computed from the totals in the same way as the areas, with an empty tag.
    row(totalLabel, "", total, std::to_string(tally.droppedTotal), std::to_string(keptTotal),
        texts(SplitKept(request, keptTotal, tally.markedTotal, tally.unreadTotal).counts));
    return Status::Ok();
}

Status WriteDryRunJson(std::ostream& out, const PurgePreview& purgePreview,
                       const DryRunRequest& request) {
    const PurgeForecast preview(purgePreview);
    const PacketInfo& info = preview.info();
    Tally tally;
    if (Status counted = Count(preview, request, tally); !counted) return counted;

    JsonWriter json(out);
    // Writes the same split as the text table, under fixed keys that are not translated. The
    // fields are absent when their option is not set, so a reader of the JSON must not count on
    // them.
    const auto writeSplit = [&](std::int64_t kept, std::int64_t marked, std::int64_t unread) {
        const KeptSplit split = SplitKept(request, kept, marked, unread);
        for (std::size_t i = 0; i < split.counts.size(); ++i) {
            json.key(split.keys[i]);
            json.number(split.counts[i]);
        }
    };
    json.beginObject();
    json.key("format_version");
    json.number(kJsonFormatVersion);
    json.key("days");
    // The days come as text from DaysText but are written as a JSON number.
    json.numberText(PurgeForecast::DaysText(request.keepDays));
    json.key("today");
    json.string(DateText(request.today));
    json.key("areas");
    json.beginArray();
    for (std::size_t a = 0; a < info.areas().size(); ++a) {
        const auto& area = info.areas()[a];
        json.beginObject(JsonWriter::Layout::Inline);
        json.key("number");
        // The area's number is text in the packet, so it is given twice: as a number here and
        // unaltered in numberText.
        json.leadingNumber(area.number);
        json.key("numberText");
        json.string(area.number);
        json.key("tag");
        json.string(area.tag);
        json.key("messages");
        json.number(area.messages);
        json.key("dropped");
        json.number(tally.dropped[a]);
        json.key("kept");
        json.number(area.messages - tally.dropped[a]);
        writeSplit(area.messages - tally.dropped[a], tally.marked[a], tally.unread[a]);
        json.endObject();
    }
    json.endArray();
    json.key("total");
    json.beginObject(JsonWriter::Layout::Inline);
    json.key("messages");
    json.number(info.totalMessages());
    json.key("dropped");
    json.number(tally.droppedTotal);
    json.key("kept");
    json.number(info.totalMessages() - tally.droppedTotal);
    // As in the areas, the split follows "kept" and adds up to it.
    writeSplit(info.totalMessages() - tally.droppedTotal, tally.markedTotal, tally.unreadTotal);
    json.endObject();

    // The dropped messages, then those kept for a date that cannot be read.
    const auto list = [&](std::string_view key, std::int64_t count,
                          bool (*picked)(const KeepVerdict&)) {
        json.key(key);
        json.beginArray();
        // The key is written even for an empty list, so a reader finds an array in either case.
        // Skipping the walk also covers a DAYS value that changes nothing, where both counts are
        // 0.
        if (count == 0) {
            json.endArray();
            return Status::Ok();
        }
        const Status listed = preview.walk(
            request.keepDays, request.today,
            [&](const PurgeForecast::Message& m) {
                if (!picked(m.verdict())) return;
                const MessageSummary shown = m.shown();
                json.beginObject(JsonWriter::Layout::Inline);
                json.key("area");
                json.leadingNumber(shown.area);
                json.key("areaText");
                json.string(shown.area);
                json.key("number");
                json.number(shown.number);
                json.key("date");
                json.string(shown.date);
                json.key("isoDate");
                // The date is given as the packet shows it and again in ISO form, or as null when
                // there is none.
                json.dateOrNull(IsoMessageDate(shown.date, request.today));
                json.key("age");
                // countedAge is written even when the date could not be read, where the text
                // report shows "?". A reader must look at dateRead before relying on this age.
                json.number(m.verdict().countedAge);
                json.key("dateRead");
                json.boolean(m.verdict().age.has_value());
                json.key("from");
                json.string(shown.from);
                json.key("subject");
                json.string(shown.subject);
                json.endObject();
            },
            request.keep);
        // The array is closed whether or not the walk succeeded, but after a failure the writer
        // returns before closing the outer object. Only an Ok status means that the JSON is
        // complete.
        json.endArray();
        return listed;
    };
    // The count and the test passed here must belong together: a count of 0 suppresses the list
    // whatever the test would pick.
    if (Status listed = list("dropped", tally.droppedTotal,
                             +[](const KeepVerdict& v) { return !v.keep; });
        !listed) {
        return listed;
    }
    if (Status listed = list("keptDateNotRead", tally.keptUnreadDate, &KeptUnread); !listed) {
        return listed;
    }
    json.endObject();
    // Comes last, once the outer object is closed.
    json.finish();
    return Status::Ok();
}

}  // namespace velmora
