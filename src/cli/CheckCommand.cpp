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
#include "cli/CliFrontEnd.h"
#include "cli/CliSession.h"
#include "cli/Commands.h"
#include "cli/ScratchFolder.h"

namespace velmora {

namespace fs = std::filesystem;

namespace {

// A file kept open, and a path that reaches that very file however its name changes.
class OpenedFile {
public:
    explicit OpenedFile(const fs::path& path) : given_(path), path_(path) {
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) return;
        const fs::path held = fs::path("/proc/self/fd") / std::to_string(fd_);
        std::error_code ec;
        if (fs::exists(held, ec)) path_ = held;
    }
    ~OpenedFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    OpenedFile(const OpenedFile&) = delete;
    OpenedFile& operator=(const OpenedFile&) = delete;

    const fs::path& path() const { return path_; }
    // A detail as the user knows the file: by the name given.
    std::string named(std::string detail) const {
        const std::string held = path_.string();
        if (held == given_.string()) return detail;
        for (auto at = detail.find(held); at != std::string::npos; at = detail.find(held, at)) {
            detail.replace(at, held.size(), given_.string());
            at += given_.string().size();
        }
        return detail;
    }

private:
    fs::path given_;
    fs::path path_;
    int fd_ = -1;
};

// The kinds named as the check prints them, from the one list of kinds.
std::string CheckDescription() {
    std::string kinds;
    const std::size_t count = std::size(kPacketFaultKinds);
    for (std::size_t i = 0; i < count; ++i) {
        kinds += FaultKindName(kPacketFaultKinds[i]);
        kinds += i + 2 < count ? ", " : i + 1 < count ? " or " : "";
    }
    return "Judges PACKET as merge and purge judge a packet before they write: its .inf, .mix, "
           ".fti and .dat under the archive's own name (the part before the first dot, any "
           "case), the record lengths its header declares, the .fti against the counts of the "
           ".mix, every text inside the .dat, the length of the .xti, the areas of the .mix in "
           "the order of the .inf, each area listed once, no more personal messages than "
           "messages. Prints one line per fault, \"KIND: detail\", KIND one of " +
           kinds +
           "; a fault that merge and purge get past ends in \"(merge and purge go on)\". "
           "Prints \"ok\" when the packet is sound. Sources merged into PACKET with "
           "--delete-sources and still held are looked at first, as merge and purge do.\n"
           "Exit status 0 when sound, 1 when not, when PACKET is no readable archive, when it "
           "would unpack to far more than any packet needs, or when it cannot be unpacked here "
           "(no space, say: the reason on standard error).";
}

const std::string kCheckDescription = CheckDescription();

// A packet that sources were merged into with --delete-sources is looked at first, as every
// run on it does: a held source whose mail went missing is merged again (told on standard
// error), one whose mail is there released.
void SettleHeldSourcesOf(const fs::path& given) {
    std::string unresolved;
    const auto packet = ResolveUserPath(given.string(), unresolved);
    if (!packet) return;
    const ProgramPlaces places = ProgramFolder::Resolve();
    const fs::path heldFolder = ProgramFolder::HeldFolder(places.state);
    if (HeldSourcesFor(heldFolder, *packet).empty()) return;
    CliFrontEnd ui(std::cerr, CliFrontEnd::Answer::No);
    ui.setQuiet(true);
    const std::string language(LanguageFromEnvironment());
    ui.setLanguage(language);
    // Staged as merge stages its destination; a packet that cannot be is judged below.
    CliSession cli(packet->string(), language, ui, HollowTexts::Checked);
    if (!cli.stage()) return;
    [[maybe_unused]] const HeldSettled settled =
        SettleHeldSources({cli.session().programFolder, language, *packet, HollowTexts::Checked,
                           heldFolder, Settings::ReadHeldDays(places.settings)},
                          ui);
}

}  // namespace

const CommandSpec kCheckSpec{"check", "PACKET", kCheckDescription, {}};

int CheckCommand(const std::vector<std::string>& args) {
    const ParsedCommandLine line = ParseCommandLine(kCheckSpec, args);
    if (const auto answered = AnswerUsageOrHelp(kCheckSpec, line)) return *answered;
    const std::vector<std::string>& operands = line.operands();
    if (operands.size() != 1) return UsageError(kCheckSpec, "needs one PACKET");
    const fs::path given = operands[0];
    SettleHeldSourcesOf(given);
    // Read through one open file: a packet replaced while it is judged (a merge renaming its
    // new archive into place) is judged whole, as the one that was opened.
    const OpenedFile held(given);
    const fs::path archive = held.path();

    // An archive that cannot be opened at all is no packet to judge.
    if (Status opened = OpenableArchive(archive); !opened) {
        std::cerr << "velmora-cli check: " << held.named(opened.detail()) << "\n";
        return 1;
    }
    ScratchFolder scratch;
    if (!scratch.ok()) {
        std::cerr << "velmora-cli: cannot create a temporary folder\n";
        return 1;
    }

    const ArchiveCheck check =
        CheckArchive(archive, given.filename().string(), scratch.path() / "packet");
    switch (check.outcome) {
        case ArchiveCheck::Outcome::CannotJudge:
            std::cerr << "velmora-cli check: cannot judge the packet: " << held.named(check.detail)
                      << "\n";
            return 1;
        case ArchiveCheck::Outcome::Refused:
            std::cerr << "velmora-cli check: refused, as merge and purge refuse it: "
                      << held.named(check.detail) << "\n";
            return 1;
        case ArchiveCheck::Outcome::Judged:
            break;
    }
    std::vector<PacketFault> faults = check.faults;
    for (auto& fault : faults) fault.detail = held.named(fault.detail);
    for (const auto& fault : faults) {
        std::cout << FaultKindName(fault.kind) << ": " << fault.detail;
        if (!BlocksEngines(fault.kind)) std::cout << " (merge and purge go on)";
        std::cout << '\n';
    }
    if (faults.empty()) std::cout << "ok\n";
    std::cout << std::flush;
    return faults.empty() ? 0 : 1;
}

}  // namespace velmora
