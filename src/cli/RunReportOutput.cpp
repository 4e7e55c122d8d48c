// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/RunReportOutput.h"

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>

#include "app/Translatable.h"
#include "app/Notice.h"
#include "app/Texts.h"
#include "cli/JsonWriter.h"

namespace velmora {
namespace {

// Turns the finished report of a merge or a purge into output: JSON for scripts, or a table of a
// merge for people. The small functions at the top put outcomes into words and add up counts, and
// the writers walk the report once, source by source and area by area, without changing it. Merge
// JSON and table take their outcome words, sums and refusal sentences from the same helpers, so
// the two agree; the table alone translates the outcome word.
std::string_view RunWord(MergeRunOutcome outcome) {
    switch (outcome) {
        case MergeRunOutcome::Rebuilt:
            return "rebuilt";
        case MergeRunOutcome::RebuiltWithRefusals:
            return "rebuilt with refusals";
        case MergeRunOutcome::NothingMerged:
            return "nothing merged";
        case MergeRunOutcome::Stopped:
            // The last outcome leaves the switch for the return below it, which also gives the
            // function a result for a value outside the enumeration. With no default label, a
            // compiler can warn when a new outcome is not handled.
            break;
    }
    return "stopped";
}

// Fixed English tokens for the JSON, not marked for translation. Two of them tell why a source was
// kept: for what it holds, or because it changed since it was merged.
std::string_view DeletionWord(MergeSourceReport::Deletion deletion) {
    switch (deletion) {
        case MergeSourceReport::Deletion::Kept:
            return "kept";
        case MergeSourceReport::Deletion::Deleted:
            return "deleted";
        case MergeSourceReport::Deletion::Failed:
            return "not deleted";
        case MergeSourceReport::Deletion::HoldsUncarried:
            return "kept for what it holds";
        case MergeSourceReport::Deletion::ChangedSinceMerged:
            break;
    }
    return "changed since merged";
}

// The purge's counterpart of RunWord, again with "stopped" as the word for whatever the cases do
// not return.
std::string_view PurgeWord(PurgeRunOutcome outcome) {
    switch (outcome) {
        case PurgeRunOutcome::Rebuilt:
            return "rebuilt";
        case PurgeRunOutcome::Declined:
            return "declined";
        case PurgeRunOutcome::Stopped:
            break;
    }
    return "stopped";
}

// A source's own count is the sum over its areas: areas with 3, 0 and 5 added give 8, and a source
// without areas gives 0.
std::int64_t Added(const MergeSourceReport& source) {
    std::int64_t added = 0;
    for (const auto& area : source.areas) added += area.added;
    return added;
}

// The refusal's sentence as the run told it.
std::string RefusalText(const MergeSourceReport& source, const Language& language) {
    // An empty text means there was no refusal; the table relies on that to leave out the colon
    // and the reason.
    if (!source.refusal) return {};
    return NoticeText(Notice{*source.refusal, source.entry}, language);
}

}  // namespace

// The JSON token; marked, as the table shows it translated.
std::string_view OutcomeWord(MergeSourceReport::Outcome outcome) {
    // Each word is both the value scripts see and the text handed to the translation, so rewording
    // one changes the JSON and needs the translations to follow.
    switch (outcome) {
        case MergeSourceReport::Outcome::NotReached:
            return N_("not reached");
        case MergeSourceReport::Outcome::Merged:
            return N_("merged");
        case MergeSourceReport::Outcome::AlreadyMerged:
            return N_("passed over");
        case MergeSourceReport::Outcome::Refused:
            return N_("refused");
        case MergeSourceReport::Outcome::GivenTwice:
            break;
    }
    return N_("given twice");
}

// Every key is followed at once by its value, and each begin has its end, in the same nesting as
// the report: sources, then their areas. The keys "why", "detail" and "deletion_failure" appear
// only when there is something to tell, so a reader must allow for their absence.
void WriteMergeJson(std::ostream& out, const MergeReport& report,
                    const std::filesystem::path& destination, bool dryRun,
                    const Language& language) {
    JsonWriter json(out);
    json.beginObject();
    json.key("format_version");
    json.number(kRunReportFormat);
    json.key("command");
    json.string("merge");
    json.key("dry_run");
    json.boolean(dryRun);
    json.key("destination");
    json.string(destination.string());
    json.key("outcome");
    json.string(RunWord(report.outcome));
    json.key("messages");
    json.number(report.messageCount);
    json.key("sources_deleted");
    json.boolean(report.sourcesDeleted);
    json.key("sources");
    json.beginArray();
    for (const auto& source : report.sources) {
        json.beginObject();
        json.key("source");
        json.string(source.entry);
        json.key("outcome");
        json.string(OutcomeWord(source.outcome));
        json.key("added");
        json.number(Added(source));
        json.key("left_out");
        json.number(source.leftOut);
        if (source.refusal) {
            json.key("why");
            // This sentence is in the run's language, unlike the outcome, which stays the same in
            // every language and is the one to test in a script.
            json.string(RefusalText(source, language));
            if (!source.why.detail().empty()) {
                json.key("detail");
                json.string(source.why.detail());
            }
        }
        json.key("deletion");
        json.string(DeletionWord(source.deletion));
        // Depends on the detail alone, not on the deletion word written above.
        if (!source.deletionFailure.detail().empty()) {
            json.key("deletion_failure");
            json.string(source.deletionFailure.detail());
        }
        json.key("areas");
        json.beginArray();
        for (const auto& area : source.areas) {
            json.beginObject(JsonWriter::Layout::Inline);
            json.key("area");
            json.string(area.number);
            json.key("added");
            json.number(area.added);
            json.key("left_out");
            json.number(area.leftOut);
            json.endObject();
        }
        json.endArray();
        json.endObject();
    }
    json.endArray();
    json.endObject();
    json.finish();
}

void WriteMergeTable(std::ostream& out, const MergeReport& report, const Language& language) {
    const auto text = [language](Text t) { return std::string(Tr(t, language)); };
    // The first column is as wide as its heading or the longest source name, whichever is longer.
    // Area rows are not measured.
    std::size_t width = text(Text::MergeTableSource).size();
    for (const auto& source : report.sources) width = std::max(width, source.entry.size());
    const auto row = [&out, width](const std::string& first, const std::string& second,
                                   const std::string& added, const std::string& leftOut) {
        char line[64];
        // The widths are minimums and fill 34 characters in all, which leaves 29 to spare before
        // the closing null. Longer text is cut by snprintf instead of running past the buffer.
        std::snprintf(line, sizeof line, "  %-12s %9s %9s", second.c_str(), added.c_str(),
                      leftOut.c_str());
        // The min keeps the unsigned subtraction from wrapping: with a width of 10 and a text of
        // 12 the padding is 10 - 10 = 0, not a huge number.
        out << first << std::string(width - std::min(width, first.size()), ' ') << line << '\n';
    };
    row(text(Text::MergeTableSource), text(Text::MergeTableOutcome), text(Text::MergeTableAdded),
        text(Text::MergeTableLeftOut));
    for (const auto& source : report.sources) {
        const std::string word(language.text(OutcomeWord(source.outcome)));
        // A source that was refused, given twice or not reached has no counts to show. Its line
        // gives the reason instead and is written directly, as a sentence of any length would not
        // fit the buffer in row.
        if (source.outcome != MergeSourceReport::Outcome::Merged &&
            source.outcome != MergeSourceReport::Outcome::AlreadyMerged) {
            const std::string why = RefusalText(source, language);
            out << source.entry << std::string(width - std::min(width, source.entry.size()), ' ')
                << "  " << word << (why.empty() ? "" : ": " + why) << '\n';
            continue;
        }
        row(source.entry, word, std::to_string(Added(source)), std::to_string(source.leftOut));
        for (const auto& area : source.areas) {
            row("  " + text(Text::MergeTableArea) + area.number, "", std::to_string(area.added),
                std::to_string(area.leftOut));
        }
    }
    // The total is the report's own message count, not a sum of the rows above.
    out << text(Text::MergeTableTotal) << report.messageCount << '\n' << std::flush;
}

// Can be called for any outcome, and writes the same keys each time. The layout number is shared
// with the merge document, so raising it touches both.
void WritePurgeJson(std::ostream& out, const PurgeReport& report,
                    const std::filesystem::path& destination) {
    JsonWriter json(out);
    json.beginObject();
    json.key("format_version");
    json.number(kRunReportFormat);
    json.key("command");
    json.string("purge");
    json.key("destination");
    json.string(destination.string());
    json.key("outcome");
    json.string(PurgeWord(report.outcome));
    json.key("kept");
    json.number(report.kept);
    json.key("dropped");
    json.number(report.dropped);
    json.key("saved");
    json.number(report.saved);
    json.key("saved_before");
    json.number(report.savedBefore);
    json.key("saved_in");
    // The key is written either way, so a script need not test whether it is there.
    if (report.savedIn.empty()) {
        json.string("");
    } else {
        json.string(report.savedIn.string());
    }
    json.endObject();
    json.finish();
}

}  // namespace velmora
