// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

#include "cli/Commands.h"
#include "cli/PacketArchive.h"
#include "cli/ScratchFolder.h"
#include "packet/PacketCheck.h"
#include "staging/ArchiveControl.h"
#include "staging/PacketNames.h"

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

}  // namespace

int CheckCommand(const std::vector<std::string>& args) {
    std::vector<std::string> operands;
    for (const auto& arg : args) {
        if (arg.rfind("--", 0) == 0 && arg.size() > 2) {
            std::cerr << "velmora-cli: unknown option " << arg << "\n" << kUsage;
            return 2;
        }
        operands.push_back(arg);
    }
    if (operands.size() != 1) {
        std::cerr << "velmora-cli check: needs one PACKET\n" << kUsage;
        return 2;
    }
    const fs::path given = operands[0];
    // Read through one open file: a packet replaced while it is judged (a merge renaming its
    // new archive into place) is judged whole, as the one that was opened.
    const OpenedFile held(given);
    const fs::path archive = held.path();

    // An archive that cannot be opened at all is no packet to judge.
    PacketArchive readable;
    if (Status opened = readable.open(archive); !opened) {
        std::cerr << "velmora-cli check: " << held.named(opened.detail()) << "\n";
        return 1;
    }
    ScratchFolder scratch;
    if (!scratch.ok()) {
        std::cerr << "velmora-cli: cannot create a temporary folder\n";
        return 1;
    }

    // Unpacked as the engines unpack a packet; a member that does not come out is a fault
    // of its own, and then shows as missing too, as it would to them.
    const fs::path folder = scratch.path() / "packet";
    ArchiveControl control;
    control.setArchive(archive);
    control.setFolder(folder);
    control.setFileSpec("*.*");
    const Status unpacked = control.setAction(ArchiveControl::Action::Extract);
    // Our own side failing says nothing of the packet; an archive that would unpack to far
    // more than a packet needs is refused by merge and purge before they look inside.
    if (unpacked.ioFailure()) {
        std::cerr << "velmora-cli check: cannot judge the packet: " << held.named(unpacked.detail())
                  << "\n";
        return 1;
    }
    if (unpacked.cause() == Status::Cause::Bound) {
        std::cerr << "velmora-cli check: refused, as merge and purge refuse it: "
                  << held.named(unpacked.detail()) << "\n";
        return 1;
    }

    std::vector<PacketFault> faults;
    if (!unpacked)
        faults.push_back({PacketFaultKind::UnreadableMember, held.named(unpacked.detail())});
    const auto result = CheckPacket(folder, PacketId(given.filename().string()));
    faults.insert(faults.end(), result.faults.begin(), result.faults.end());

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
