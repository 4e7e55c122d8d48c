// SPDX-License-Identifier: GPL-3.0-or-later
#include <iostream>
#include <memory>
#include <string>

#include "app/Clock.h"
#include "app/Language.h"
#include "app/MailTexts.h"
#include "app/SearchRun.h"
#include "app/Translatable.h"
#include "cli/CliLanguage.h"
#include "cli/Commands.h"
#include "cli/JsonWriter.h"
#include "cli/ScratchFolder.h"
#include "cli/TerminalText.h"

namespace velmora {
namespace {

// Turns the arguments of one search into a SearchRequest, runs it and prints the hits as they
// come, as plain lines or as one JSON document. The names in the option table are the strings
// SearchCommand later looks up, so the two must change together. The request is checked before a
// temporary folder is made, RunSearch then calls back for each hit, and the report it returns
// settles the error messages and the exit status.
const OptionSpec kSearchOptions[] = {
    {"area", 0, "TAG", N_("Only the area of this tag (any case).")},
    {"from", 0, "RE", N_("Only messages whose sender matches RE.")},
    {"to", 0, "RE", N_("Only messages whose addressee matches RE.")},
    {"subject", 0, "RE", N_("Only messages whose subject matches RE.")},
    {"text", 0, "RE",
     N_("Only messages with a line of text that matches RE (the kludge lines left out).")},
    {"since", 0, "YYYY-MM-DD", N_("Only messages dated on that day or later.")},
    {"until", 0, "YYYY-MM-DD", N_("Only messages dated on that day or earlier.")},
    {"unread", 0, "", N_("Only messages the reader has not read.")},
    {"marked", 0, "", N_("Only messages the reader marked (to save, reply, print or delete).")},
    {"case-sensitive", 0, "", N_("Letters match only in the case written.")},
    {"show", 0, "", N_("Prints each message's text after its line, then a blank line.")},
    {"json", 0, "", N_("One JSON document: the messages found (with --show, their texts).")},
};

// Each flag keeps its own place, so the text is three characters long whatever is set: a message
// read and marked but not replied to gives "S-F".
std::string FlagsText(const SearchHit& hit) {
    std::string flags;
    flags += hit.read ? 'S' : '-';
    flags += hit.replied ? 'R' : '-';
    flags += hit.marked ? 'F' : '-';
    return flags;
}

constexpr std::string_view kGap = "  ";

}  // namespace

const CommandSpec kSearchSpec{
    "search",
    "[--area TAG] [--from RE] [--to RE] [--subject RE] [--text RE] [--since YYYY-MM-DD] "
    "[--until YYYY-MM-DD] [--unread] [--marked] [--case-sensitive] [--show] [--json] PACKET...",
    N_("Lists the messages of each PACKET that meet every condition given, read from the archive "
    "one message at a time: one line each, \"AREA  NUMBER  DATE  FLAGS  FROM  SUBJECT\" (the "
    "packet's file name first when there are several), DATE as YYYY-MM-DD HH:MM:SS or as "
    "written when it cannot be read, FLAGS three letters S (read), R (replied), F (marked) or "
    "'-'. RE is a regular expression of std::regex's ECMAScript grammar (as in JavaScript), "
    "matched anywhere in the field or in a line of the text, without regard to case unless "
    "--case-sensitive (letters outside ASCII match only in the case written). Texts are "
    "shown and matched in UTF-8.\n"
    "Exit status 0 when a message was found, 1 when none was or no PACKET could be read, 3 "
    "when some PACKET could not be read (the reason on standard error)."),
    kSearchOptions,
};

// Returns early for help, usage errors and a failed temporary folder; past that point nothing is
// returned until the JSON document is closed and the failures are told.
int SearchCommand(const std::vector<std::string>& args) {
    const ParsedCommandLine line = ParseCommandLine(kSearchSpec, args);
    if (const auto answered = AnswerUsageOrHelp(kSearchSpec, line)) return *answered;
    if (line.operands().empty()) return UsageError(kSearchSpec, line.language(), N_("needs a PACKET"));
    const bool json = line.has("json");
    const bool show = line.has("show");
    const Language language = CliLanguage();

    SearchRequest request;
    for (const auto& packet : line.operands()) request.packets.emplace_back(packet);
    request.area = line.value("area");
    request.from = line.value("from");
    request.to = line.value("to");
    request.subject = line.value("subject");
    request.text = line.value("text");
    request.since = line.value("since");
    request.until = line.value("until");
    request.unread = line.has("unread");
    request.marked = line.has("marked");
    request.caseSensitive = line.has("case-sensitive");
    request.thisYear = static_cast<int>(SystemClock().today().year());
    // Checked before the folder is made, so a request that cannot be run leaves nothing to clean
    // up. An empty string means no error.
    if (const std::string error = SearchRequestError(request); !error.empty()) {
        return UsageError(kSearchSpec, line.language(), error);  // the pattern's own words
    }
    // Lives until the function returns, so the folder outlasts the whole of RunSearch, which works
    // below it.
    ScratchFolder scratch;
    if (!scratch.ok()) {
        std::cerr << "velmora-cli: " << language.text(N_("cannot create a temporary folder")) << "\n";
        return 1;
    }
    request.scratch = scratch.path() / "packet";
    // Counts the packets asked for, not those that open: with two given and one unreadable, the
    // lines of the other still begin with its file name.
    const bool several = request.packets.size() > 1;

    std::unique_ptr<JsonWriter> writer;
    if (json) {
        writer = std::make_unique<JsonWriter>(std::cout);
        // The head is written before the search, so hits can follow one by one without being
        // gathered, and a search that finds nothing still gives a whole document with an empty
        // array.
        writer->beginObject();
        writer->key("format_version");
        writer->number(1);
        writer->key("messages");
        writer->beginArray();
    }
    // Called for each hit; a failed status from reading its text goes back to RunSearch in place
    // of Ok.
    const SearchReport report = RunSearch(request, [&](const SearchHit& hit) -> Status {
        if (writer) {
            JsonWriter& j = *writer;
            j.beginObject(JsonWriter::Layout::Inline);
            j.key("packet");
            j.string(hit.packet.string());
            j.key("packetId");
            j.string(hit.packetId);
            // "area" carries the area's number and "tag" its tag, whereas the plain line shows
            // just one of the two.
            j.key("area");
            j.string(hit.areaNumber);
            j.key("tag");
            j.string(hit.areaTag);
            j.key("number");
            j.number(hit.number);
            j.key("date");
            j.string(hit.date);
            j.key("rawDate");
            j.string(hit.rawDate);
            j.key("from");
            j.string(hit.from);
            j.key("to");
            j.string(hit.to);
            j.key("subject");
            j.string(hit.subject);
            j.key("flags");
            j.beginObject(JsonWriter::Layout::Inline);
            j.key("read");
            j.boolean(hit.read);
            j.key("replied");
            j.boolean(hit.replied);
            j.key("marked");
            j.boolean(hit.marked);
            j.endObject();
            if (show) {
                // The text is gathered first because its value is written by one call; each line
                // gets its newline, so "a" and "b" become "a\nb\n".
                std::string text;
                if (Status read = hit.textLines([&](std::string_view l) {
                        text.append(l);
                        text += '\n';
                    });
                    !read) {
                    return read;
                }
                j.key("text");
                j.string(text);
            }
            j.endObject();
        } else {
            if (several) std::cout << Printable(hit.packet.filename().string()) << kGap;
            std::cout << Printable(hit.areaTag.empty() ? hit.areaNumber : hit.areaTag) << kGap
                      << hit.number << kGap << Printable(hit.date) << kGap << FlagsText(hit) << kGap
                      << Printable(hit.from) << kGap << Printable(hit.subject) << '\n';
            if (show) {
                // Made printable line by line: the newline is added afterwards, since Printable
                // would turn one inside the text into '?'.
                if (Status read = hit.textLines(
                        [](std::string_view l) { std::cout << Printable(std::string(l)) << '\n'; });
                    !read) {
                    return read;
                }
                std::cout << '\n';
            }
        }
        return Status::Ok();
    });
    if (writer) {
        writer->endArray();
        writer->key("found");
        writer->number(report.found);
        writer->endObject();
        writer->finish();
    }
    // Sent out before the messages below, so that where both streams share a terminal the hits
    // come ahead of the errors.
    std::cout << std::flush;
    int failed = 0;
    for (const auto& p : report.packets) {
        if (!p.status) {
            ++failed;
            std::cerr << Tr(MailText::CannotSearch, language) << Printable(p.path.string())
                      << ".\nvelmora-cli search: " << p.status.detail() << "\n";
        }
    }
    // The order of these tests decides the status. A stopped search gives 1 whatever it found; of
    // three packets, one failed gives kExitSomeRefused even when the others held no match, and
    // three failed give 1.
    if (report.stopped) return 1;
    if (failed == static_cast<int>(request.packets.size())) return 1;
    if (failed > 0) return kExitSomeRefused;
    return report.found > 0 ? 0 : 1;
}

}  // namespace velmora
