// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <iterator>
#include <string>
#include <system_error>

#include "app/ArchiveCheck.h"
#include "app/HeldSourcesRun.h"
#include "app/Language.h"
#include "app/ProgramFolder.h"
#include "app/Settings.h"
#include "app/Translatable.h"
#include "cli/CliLanguage.h"
#include "cli/CliFrontEnd.h"
#include "cli/CliSession.h"
#include "cli/Commands.h"
#include "cli/JsonWriter.h"
#include "cli/ScratchFolder.h"

namespace velmora {

namespace fs = std::filesystem;

namespace {

// A file kept open, and a path that reaches that very file however its name changes.
class OpenedFile {
public:
    // Until the open succeeds and the link under /proc is seen to exist, path_ stays the path as
    // given. A file that cannot be opened is thus reported later by its own name, and a system
    // without /proc falls back to the plain path.
    explicit OpenedFile(const fs::path& path) : given_(path), path_(path) {
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) return;
        const fs::path held = fs::path("/proc/self/fd") / std::to_string(fd_);
        std::error_code ec;
        if (fs::exists(held, ec)) path_ = held;
    }
    ~OpenedFile() {
        // Closing the descriptor also ends the path under /proc/self/fd, so path() must not be
        // used after this object is gone.
        if (fd_ >= 0) ::close(fd_);
    }
    // A copy would close the same descriptor a second time, perhaps after the number had gone to
    // another file.
    OpenedFile(const OpenedFile&) = delete;
    OpenedFile& operator=(const OpenedFile&) = delete;

    const fs::path& path() const { return path_; }
    // A detail as the user knows the file: by the name given.
    std::string named(std::string detail) const {
        // With held "/proc/self/fd/5" and given "a.zip", the detail "cannot open /proc/self/fd/5:
        // why" becomes "cannot open a.zip: why".
        const std::string held = path_.string();
        if (held == given_.string()) return detail;
        for (auto at = detail.find(held); at != std::string::npos; at = detail.find(held, at)) {
            detail.replace(at, held.size(), given_.string());
            // The search goes on after the inserted name, so a given name that itself contains the
            // held path is not replaced again without end.
            at += given_.string().size();
        }
        return detail;
    }

private:
    fs::path given_;
    fs::path path_;
    int fd_ = -1;
};

// The kinds named as the check prints them, from the one list of kinds: the help's "KIND one
// of" list.
std::string FaultKindList() {
    std::string kinds;
    const std::size_t count = std::size(kPacketFaultKinds);
    for (std::size_t i = 0; i < count; ++i) {
        kinds += FaultKindName(kPacketFaultKinds[i]);
        // The separator follows every kind but the last: three kinds A, B and C give "A, B, C".
        kinds += i + 1 < count ? ", " : "";
    }
    return kinds;
}

// Stands before kCheckSpec, which takes it in: within one source file such objects are initialised
// from top to bottom.
const std::string kFaultKindList = FaultKindList();

// The kinds stay out of the translated text. A "%s" holds their place, and kCheckSpec carries the
// list beside the description.
constexpr const char* kCheckDescription = N_(
    "Judges each PACKET as merge and purge judge a packet before they write: its .inf, "
    ".mix, .fti and .dat under the archive's own name (the part before the first dot, "
    "any case), the record lengths its header declares, the .fti against the counts of "
    "the .mix, every text inside the .dat, the length of the .xti, the areas of the .mix "
    "in the order of the .inf, each area listed once, no more personal messages than "
    "messages. Prints one line per fault, \"KIND: detail\", KIND one of %s; a fault that "
    "merge and purge get past ends in \"(merge and purge go on)\". "
    "Prints \"ok\" when the packet is sound. With several packets each line starts with "
    "the packet's name and \": \". Sources merged into a PACKET with --delete-sources "
    "and still held are looked at first, as merge and purge do.\n"
    "Exit status 0 when every PACKET is sound, 1 when one is not, is no readable archive, "
    "would unpack to far more than any packet needs, or cannot be unpacked here (no "
    "space, say: the reason on standard error).");

// A packet that sources were merged into with --delete-sources is looked at first, as every
// run on it does: a held source whose mail went missing is merged again (told on standard
// error), one whose mail is there released.
void SettleHeldSourcesOf(const fs::path& given) {
    std::string unresolved;
    const auto packet = ResolveUserPath(given.string(), unresolved);
    // Nothing is said here about a path that does not resolve: Judge comes next for the same
    // operand and tells why it cannot open it.
    if (!packet) return;
    const ProgramPlaces places = ProgramFolder::Resolve();
    const fs::path heldFolder = ProgramFolder::HeldFolder(places.state);
    // A packet with no held sources leaves here, before any lock is taken or anything is staged.
    if (HeldSourcesFor(heldFolder, *packet).empty()) return;
    // The front end's output goes to standard error too, because standard output belongs to the
    // check's own report, which may be a JSON document. Answer::No keeps it from asking on the
    // terminal.
    CliFrontEnd ui(std::cerr, CliFrontEnd::Answer::No);
    ui.setQuiet(true);
    const Language language = CliLanguage();
    ui.setLanguage(language);
    // Staged as merge stages its destination; a packet that cannot be is judged below.
    CliSession cli(packet->string(), language, ui);
    if (!cli.stage()) return;
    // The outcome is not needed, as the packet is judged afterwards in whatever state this leaves
    // it. The session and its lock end with this function, before Judge opens the archive.
    [[maybe_unused]] const HeldSettled settled =
        SettleHeldSources({cli.session().programFolder, language, *packet, heldFolder,
                           Settings::ReadHeldDays(places.settings)},
                          ui);
}

const OptionSpec kCheckOptions[] = {
    {"json", 0, "",
     N_("Prints one JSON document: \"format_version\", then per packet its name, \"sound\", the "
     "faults (kind, detail, whether merge and purge go on) and, when it could not be judged, "
     "why.")},
    {"quiet", 'q', "",
     N_("Prints nothing on standard output: the exit status tells. Why a packet could not be "
     "judged still goes to standard error.")},
};

// What the check found of one packet.
struct Verdict {
    bool judged = false;  // false: not judged, reason says why
    std::string reason;
    std::vector<PacketFault> faults;
    // A packet that was not judged has no faults either, so the empty list alone would pass it as
    // sound.
    bool sound() const { return judged && faults.empty(); }
};

// Opens the packet, has it checked in folder, and turns the outcome into a Verdict. Each detail
// taken over goes through held.named() first, so the user reads the name given and not a path
// under /proc.
Verdict Judge(const fs::path& given, const fs::path& folder, const Language& language) {
    // Read through one open file: a packet replaced while it is judged (a merge renaming its
    // new archive into place) is judged whole, as the one that was opened.
    const OpenedFile held(given);
    const fs::path archive = held.path();
    Verdict verdict;
    // An archive that cannot be opened at all is no packet to judge.
    if (Status opened = OpenableArchive(archive); !opened) {
        verdict.reason = held.named(opened.detail());
        return verdict;
    }
    // The name is passed apart from the path because the held path ends in a descriptor number,
    // while the files inside are looked for under the archive's own name. For "mail/ABC.zip" the
    // name is "ABC.zip" and the path may be "/proc/self/fd/5".
    const ArchiveCheck check = CheckArchive(archive, given.filename().string(), folder);
    std::error_code ec;
    // Done before the outcome is looked at, so the folder goes for refused packets as well. A
    // failure to remove it does not change the verdict.
    fs::remove_all(folder, ec);  // one packet's files at a time
    switch (check.outcome) {
        case ArchiveCheck::Outcome::CannotJudge:
            // The name is put back first, then SayDetail words the start of the detail in the
            // user's language, and Say sets the result into the sentence.
            verdict.reason = Say(language, N_("cannot judge the packet: %s"), {SayDetail(language, held.named(check.detail))});
            return verdict;
        case ArchiveCheck::Outcome::Refused:
            verdict.reason = Say(language, N_("refused, as merge and purge refuse it: %s"),
                                 {SayDetail(language, held.named(check.detail))});
            return verdict;
        case ArchiveCheck::Outcome::Judged:
            break;
    }
    verdict.judged = true;
    verdict.faults = check.faults;
    for (auto& fault : verdict.faults) fault.detail = held.named(fault.detail);
    return verdict;
}

void WriteText(const std::string& given, const Verdict& verdict, bool named,
               const Language& language) {
    const std::string lead = named ? given + ": " : "";
    // The reason goes to standard error and standard output gets no line for this packet, so a
    // script reading the report never takes a reason for a fault.
    if (!verdict.judged) {
        std::cerr << "velmora-cli check: " << lead << verdict.reason << "\n";
        return;
    }
    for (const auto& fault : verdict.faults) {
        std::cout << lead << FaultKindName(fault.kind) << ": " << fault.detail;
        // Such a fault still makes the packet unsound and the exit status 1. The remark only says
        // that merge and purge would not stop at it.
        if (!BlocksEngines(fault.kind)) std::cout << language.text(N_(" (merge and purge go on)"));
        std::cout << '\n';
    }
    if (verdict.faults.empty()) std::cout << lead << "ok\n";
}

// "sound" is false both for a faulty packet and for one not judged. "judged" tells them apart, and
// "reason" is present only in the second case, where "faults" is an empty array.
void WriteJson(JsonWriter& json, const std::string& given, const Verdict& verdict) {
    json.beginObject();
    json.key("packet");
    json.string(given);
    json.key("sound");
    json.boolean(verdict.sound());
    json.key("judged");
    json.boolean(verdict.judged);
    if (!verdict.judged) {
        json.key("reason");
        json.string(verdict.reason);
    }
    json.key("faults");
    json.beginArray();
    for (const auto& fault : verdict.faults) {
        json.beginObject(JsonWriter::Layout::Inline);
        json.key("kind");
        json.string(FaultKindName(fault.kind));
        json.key("detail");
        json.string(fault.detail);
        json.key("mergeAndPurgeGoOn");
        json.boolean(!BlocksEngines(fault.kind));
        json.endObject();
    }
    json.endArray();
    json.endObject();
}

}  // namespace

const CommandSpec kCheckSpec{"check", "[--json | --quiet] PACKET...", kCheckDescription,
                             kCheckOptions, kFaultKindList};

int CheckCommand(const std::vector<std::string>& args) {
    const ParsedCommandLine line = ParseCommandLine(kCheckSpec, args);
    // Comes before the operands are counted, so that a request for help needs no PACKET.
    if (const auto answered = AnswerUsageOrHelp(kCheckSpec, line)) return *answered;
    const std::vector<std::string>& operands = line.operands();
    const bool json = line.has("json");
    const bool quiet = line.has("quiet");
    const Language language = line.language();
    if (operands.empty()) return UsageError(kCheckSpec, line.language(), N_("needs at least one PACKET"));
    if (json && quiet) return UsageError(kCheckSpec, line.language(), N_("--json and --quiet do not go together"));
    ScratchFolder scratch;
    // Checked before the JSON document is begun: on this failure standard output stays empty
    // instead of holding half a document.
    if (!scratch.ok()) {
        std::cerr << "velmora-cli: " << language.text(N_("cannot create a temporary folder")) << "\n";
        return 1;
    }

    JsonWriter writer(std::cout);
    if (json) {
        writer.beginObject();
        writer.key("format_version");
        writer.number(kJsonFormatVersion);
        writer.key("packets");
        writer.beginArray();
    }
    bool allSound = true;
    for (std::size_t i = 0; i < operands.size(); ++i) {
        // Settling comes before judging because it may merge a held source into the packet again,
        // and the verdict must be on the packet as it is afterwards.
        SettleHeldSourcesOf(operands[i]);
        // The index gives each operand a folder of its own, "packet0", "packet1" and so on, even
        // when the same packet is given twice or an earlier folder could not be removed.
        const Verdict verdict =
            Judge(operands[i], scratch.path() / ("packet" + std::to_string(i)), language);
        // The verdict is already made when this is worked out, so one unsound packet does not keep
        // the later ones from being judged and reported.
        allSound = allSound && verdict.sound();
        if (json) {
            WriteJson(writer, operands[i], verdict);
        } else if (!quiet) {
            WriteText(operands[i], verdict, operands.size() > 1, language);
        } else if (!verdict.judged) {
            // Under --quiet the packet is named even when it is the only one, unlike in WriteText.
            std::cerr << "velmora-cli check: " << operands[i] << ": " << verdict.reason << "\n";
        }
    }
    if (json) {
        writer.endArray();
        // The overall "sound" follows the array because it is known only after the last packet. It
        // agrees with the exit status: true with 0, false with 1.
        writer.key("sound");
        writer.boolean(allSound);
        writer.endObject();
        writer.finish();
    }
    std::cout << std::flush;
    return allSound ? 0 : 1;
}

}  // namespace velmora
