// SPDX-License-Identifier: GPL-3.0-or-later
#include <chrono>
#include <iostream>
#include <string>

#include "app/Clock.h"
#include "app/ExportRun.h"
#include "app/Language.h"
#include "app/MailTexts.h"
#include "app/Translatable.h"
#include "cli/CliLanguage.h"
#include "cli/Commands.h"
#include "cli/JsonWriter.h"
#include "cli/ScratchFolder.h"
#include "cli/TerminalText.h"

namespace velmora {
namespace {

// Exports packets to mbox files or Maildir folders and reports the result. ExportCommand turns the
// command line into an ExportRequest, hands it to RunExport and then reads the returned
// ExportReport several times: for the error lines, for the JSON document or the text lines, and
// for the exit status. Progress and results share standard output, while errors go to standard
// error. The checks on the command line come first, so a usage error ends the command before a
// temporary folder is made.
const OptionSpec kExportOptions[] = {
    {"mbox", 0, "DIR",
     N_("Writes one mbox file (mboxrd) per area into DIR, created when missing: DIR/TAG.")},
    {"maildir", 0, "DIR",
     N_("Writes one Maildir folder per area into DIR, created when missing: DIR/TAG with cur, new "
     "and tmp.")},
    {"json", 0, "",
     N_("The report as one JSON document: per packet whether it was exported, per mailbox the "
     "messages written and those already there.")},
    kQuietOption,
    kLangOption,
};

// Written from the finished report, after the run, so the packets, mailboxes and totals in one
// document agree with each other. The entries are opened inline, which gives one line per packet
// and per mailbox.
void WriteJson(std::ostream& out, const ExportReport& report, const std::string& destination,
               MailFormat format) {
    JsonWriter json(out);
    json.beginObject();
    json.key("format_version");
    json.number(1);
    json.key("destination");
    json.string(destination);
    json.key("format");
    json.string(format == MailFormat::Mbox ? "mbox" : "maildir");
    json.key("packets");
    json.beginArray();
    for (const auto& p : report.packets) {
        json.beginObject(JsonWriter::Layout::Inline);
        json.key("packet");
        json.string(p.path.string());
        json.key("exported");
        // A packet the run did not reach has no result of its own, so its status alone must not
        // count as success. Not reached gives exported false and no "error"; reached and failed
        // gives exported false with "error"; reached and good gives true.
        json.boolean(p.reached && p.status);
        if (p.reached && !p.status) {
            json.key("error");
            json.string(p.status.detail());
        }
        json.endObject();
    }
    json.endArray();
    json.key("mailboxes");
    json.beginArray();
    for (const auto& m : report.mailboxes) {
        json.beginObject(JsonWriter::Layout::Inline);
        json.key("name");
        json.string(m.name);
        json.key("tag");
        json.string(m.tag);
        json.key("written");
        json.number(m.written);
        json.key("alreadyThere");
        json.number(m.alreadyThere);
        json.endObject();
    }
    json.endArray();
    json.key("takenBack");
    json.beginArray(JsonWriter::Layout::Inline);
    // The names go in as plain strings, so an export that took nothing back gives an empty array
    // and the member is still there for scripts.
    for (const auto& name : report.takenBack) json.string(name);
    json.endArray();
    json.key("written");
    json.number(report.written());
    json.key("alreadyThere");
    json.number(report.alreadyThere());
    json.key("stopped");
    json.boolean(report.stopped);
    json.endObject();
    json.finish();
}

// The two clear cases are tested first and what is left is the mixed one: with two of three
// packets exported neither test holds, and the result is kExitSomeRefused, which the help text
// gives as 3.
int ExitStatus(const ExportReport& report) {
    if (report.allExported()) return 0;
    if (report.noneExported()) return 1;
    return kExitSomeRefused;
}

}  // namespace

// The synopsis shows --mbox and --maildir as alternatives, but the option table lists them
// independently; ExportCommand itself enforces the choice. The exit statuses promised at the end
// of the text must stay in step with ExitStatus and the early returns.
const CommandSpec kExportSpec{
    "export",
    "--mbox DIR | --maildir DIR [--json] [--quiet] [--lang NAME] PACKET...",
    N_("Writes every message of each PACKET (a destination, an archive of purged mail, a source) "
    "as Internet mail that mail tools read, one mailbox per area named after its tag (letters, "
    "digits, '.', '-' and '_' kept, anything else as '_'). Each message gets From, To, Subject "
    "and Date (RFC 5322; a date that cannot be read is kept as written in X-Velmora-Date), "
    "Message-ID (from the MSGID kludge, else made from the system, the area, the number, the "
    "date, the sender and the text, the same in every export), In-Reply-To (from the REPLY "
    "kludge or the packet's reply link), X-Velmora-Area, X-Velmora-Area-Title, "
    "X-Velmora-Packet and X-Velmora-Message-Number; the kludge lines (^A) leave the text as "
    "X-FTN- headers. The text goes from code page 437 to UTF-8 (8bit). The reader's marks: read "
    "as Status: RO (mbox) or S (Maildir), replied as X-Status: A or R, marked as F.\n"
    "A message whose Message-ID the mailbox holds already is not written again, so exporting "
    "the same packets (or a merge of them) again adds only what is new. Nothing there is ever "
    "overwritten; an mbox is appended to (the length before recorded beside it until the new "
    "messages are on disk) and a Maildir message is written into tmp and then linked, so that a "
    "stopped or killed export leaves no half message: the next export takes back what a killed "
    "one appended.\n"
    "Exit status 0 when every PACKET was exported, 3 when some could not be (each told on "
    "standard error), 1 when none was or DIR cannot be used."),
    kExportOptions,
};

int ExportCommand(const std::vector<std::string>& args) {
    const ParsedCommandLine line = ParseCommandLine(kExportSpec, args);
    // A value here is the exit status of a command line already dealt with, so nothing after it
    // may run.
    if (const auto answered = AnswerUsageOrHelp(kExportSpec, line)) return *answered;
    const bool json = line.has("json");
    // --json implies quiet because the progress lines go to standard output too and would break up
    // the document.
    const bool quiet = line.has("quiet") || json;
    const Language language =
        CliLanguage(line.value("lang"));
    const auto mbox = line.value("mbox");
    const auto maildir = line.value("maildir");
    // Equal means both given or neither, and both cases are refused. From here on exactly one
    // holds a value, which is what makes the dereference of the other one sound when mbox is
    // empty.
    if (mbox.has_value() == maildir.has_value()) {
        return UsageError(kExportSpec, line.language(), N_("needs one of --mbox DIR and --maildir DIR"));
    }
    if (line.operands().empty()) return UsageError(kExportSpec, line.language(), N_("needs a PACKET"));

    // Lives in the function's own scope so that it outlasts RunExport, whose request names a path
    // inside it.
    ScratchFolder scratch;
    if (!scratch.ok()) {
        std::cerr << "velmora-cli: " << language.text(N_("cannot create a temporary folder")) << "\n";
        return 1;
    }
    ExportRequest request;
    // The order of the operands is kept, as the progress callback finds a packet's name by its
    // position in this list.
    for (const auto& packet : line.operands()) request.packets.emplace_back(packet);
    request.destination = mbox ? *mbox : *maildir;
    request.format = mbox ? MailFormat::Mbox : MailFormat::Maildir;
    request.scratch = scratch.path() / "packet";
    request.thisYear = static_cast<int>(SystemClock().today().year());

    const ExportReport report = RunExport(request, [&](const ExportProgress& p) {
        // Of the progress steps only one with done and total both 0 gives a line, the step that
        // announces a packet; a step such as 5 of 20 messages prints nothing.
        if (quiet || p.done != 0 || p.total != 0) return;
        // p.packet counts from 1 and the vector from 0, so packet 1 is packets[0]. The line ends
        // in endl, not a plain line end, so that it shows while the packet is still being worked
        // on.
        std::cout << Tr(MailText::ExportingPacket, language)
                  << Printable(request.packets[static_cast<std::size_t>(p.packet - 1)].string())
                  << " (" << p.packet << Tr(MailText::Of, language) << p.packets << ")."
                  << std::endl;
    });
    // The member is a Status, true when all went well, so the negated test means that the run as a
    // whole failed. It returns before any report is written: with --json standard output then
    // holds no document.
    if (!report.failure) {
        std::cerr << "velmora-cli export: " << report.failure.detail() << "\n";
        return 1;
    }
    // Told even with --quiet or --json, as standard error is kept apart from the results. Packets
    // that were not reached are passed over here, having no reason to give.
    for (const auto& p : report.packets) {
        if (p.reached && !p.status) {
            std::cerr << Tr(MailText::CannotExport, language) << Printable(p.path.string()) << ".\n"
                      << "velmora-cli export: " << p.status.detail() << "\n";
        }
    }
    if (report.stopped) std::cerr << Tr(MailText::ExportStopped, language) << "\n";
    if (json) {
        WriteJson(std::cout, report, request.destination.string(), request.format);
    } else {
        for (const auto& name : report.takenBack) {
            std::cout << Printable(name) << ": " << Tr(MailText::TakenBack, language) << "\n";
        }
        for (const auto& m : report.mailboxes) {
            std::cout << MailboxCountText(Printable(m.name), m.written, m.alreadyThere, language)
                      << "\n";
        }
        // The counts and this total are printed with --quiet as well, which silences the progress
        // lines only.
        std::cout << Tr(MailText::ExportTotal, language) << ' '
                  << CountsText(report.written(), report.alreadyThere(), language) << "\n";
    }
    std::cout << std::flush;
    return ExitStatus(report);
}

}  // namespace velmora
