// SPDX-License-Identifier: GPL-3.0-or-later
#include "staging/WorkAreas.h"

#include <algorithm>
#include <array>
#include <system_error>
#include <utility>

#include "base/AreaFiles.h"
#include "base/NameCase.h"
#include "base/Wildcard.h"
#include "staging/AreaTransaction.h"
#include "staging/NewMemberName.h"
#include "zip/HollowFiles.h"
#include "zip/MemberManifest.h"

namespace fs = std::filesystem;

namespace velmora {
namespace {

// The folder names are fixed, so two runs on the same program folder would share these areas.
constexpr std::string_view kSourceFolder = "work1";
constexpr std::string_view kDestinationFolder = "work2";
constexpr std::string_view kOutputFolder = "work3";
constexpr std::string_view kInfExtension = ".inf";
constexpr std::string_view kNewFilesName = "newfiles.bw";
// A packet is complete without .xti and newfiles.bw: packetMemberNames asks for both,
// checkPacketFiles for neither.
constexpr std::array<std::string_view, 4> kRequiredExtensions = {".inf", ".mix", ".fti", ".dat"};
// A Merge leaves work2's .dat in place, a Purge its .inf and newfiles.bw, so neither list names
// all of a packet's files.
constexpr std::array<std::string_view, 4> kMergeResults = {".mix", ".inf", ".fti", ".xti"};
constexpr std::array<std::string_view, 4> kPurgeResults = {".mix", ".fti", ".xti", ".dat"};

// Where a file that is no packet file goes in the area: its present name (case aside), or
// the name cased like the packet's .inf.
fs::path OtherAreaFile(const fs::path& area, const std::string& packetId, std::string_view name) {
    // A name already there wins, so a result replaces that file instead of standing beside it
    // under a name that differs only in case.
    if (auto existing = FindAreaFile(area, name)) return area / *existing;
    if (auto inf = FindAreaFile(area, packetId + std::string(kInfExtension))) {
        return area / NewOtherFileName(*inf, name);
    }
    return area / std::string(name);
}

// Subfolders and what is in them stay. An error in listing the folder ends the loop quietly, with
// the remaining files still there.
void RemoveFilesIn(const fs::path& folder) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code statError;
        // is_directory follows links, so the link test comes first: a link to a folder is removed
        // like a file, while a real folder is kept.
        if (it->is_symlink(statError) || !it->is_directory(statError)) RemoveQuietly(it->path());
    }
}

}  // namespace

// control_ copies the member yield_, as the parameter yield has been moved from by then. This
// relies on yield_ being declared before control_ in the class.
WorkAreas::WorkAreas(fs::path programFolder, Yield yield)
    : programFolder_(std::move(programFolder)), yield_(std::move(yield)), control_(yield_) {
    // The packet's texts: the one member a later merge appends another stream to.
    control_.setJoinedLater("*.dat");
}

fs::path WorkAreas::sourceArea() const {
    return programFolder_ / kSourceFolder;
}
fs::path WorkAreas::destinationArea() const {
    return programFolder_ / kDestinationFolder;
}
fs::path WorkAreas::outputArea() const {
    return programFolder_ / kOutputFolder;
}

void WorkAreas::yieldOnce() const {
    // The default Yield is empty, and calling an empty std::function throws.
    if (yield_) yield_();
}

void WorkAreas::clear() {
    // remove_all takes a link away without following it, so work2 is safe even then.
    for (const auto& area : {sourceArea(), outputArea()}) {
        std::error_code ec;
        fs::remove_all(area, ec);
    }
}

void WorkAreas::prepareEmpty(const fs::path& area) {
    std::error_code ec;
    fs::create_directories(area, ec);
    RemoveFilesIn(area);
}

Status WorkAreas::createOutputArea() {
    prepareEmpty(outputArea());
    std::error_code ec;
    // prepareEmpty reports no errors, so this test is what tells whether the folder exists. Files
    // that could not be deleted do not make it fail.
    if (!fs::is_directory(outputArea(), ec)) {
        return Status::Fail("cannot create " + outputArea().string());
    }
    return Status::Ok();
}

Status WorkAreas::unpack(const fs::path& archive, const fs::path& area, std::string_view spec,
                         std::string_view hollow) {
    control_.setArchive(archive);
    control_.setFolder(area);
    control_.setFileSpec(std::string(spec));
    control_.setHollow(std::string(hollow));
    // Setting the action runs it at once, so every other setting has to be made before this line.
    Status extracted = control_.setAction(ArchiveControl::Action::Extract);
    // The control keeps its settings between uses, and unpackNamed sets no hollow pattern: one
    // left here would make its members hollow too.
    control_.setHollow({});
    yieldOnce();
    return extracted;
}

Status WorkAreas::fillHollow() {
    for (const auto& file : HollowFiles::All(destinationArea())) {
        // The record is read before Fill changes the file, since it is afterwards needed to carry
        // the member's pieces over to the new identity.
        const auto before = MemberManifest::Current(destinationArea(), file.file);
        // A failure ends the loop at once: files filled before it stay whole, the later ones stay
        // hollow.
        if (Status filled = HollowFiles::Fill(destinationArea(), file); !filled) return filled;
        // It holds what it stood for: its record is kept under the file's new identity, and
        // the pack still joins its stream rather than deflating it again.
        auto now =
            before ? MemberManifest::Identify(destinationArea() / before->file) : std::nullopt;
        // Without an earlier record, or with a different size, nothing is recorded, because the
        // old pieces would not describe this content.
        if (now && now->size == before->size) {
            now->file = before->file;
            now->pieces = before->pieces;
            MemberManifest::Record(destinationArea(), {*now});
        }
        yieldOnce();
    }
    return Status::Ok();
}

Status WorkAreas::unpackNamed(const fs::path& archive, const fs::path& area,
                              const std::vector<std::string>& names) {
    control_.setArchive(archive);
    control_.setFolder(area);
    // Members must match both this pattern and names. A "*.xti" left by an earlier unpack would
    // silently drop the others.
    control_.setFileSpec("*.*");
    Status extracted = control_.extractNamed(names);
    yieldOnce();
    return extracted;
}

std::vector<std::string> WorkAreas::packetMemberNames(const std::string& packetId) {
    std::vector<std::string> names;
    for (const auto extension : kRequiredExtensions) {
        names.push_back(packetId + std::string(extension));
    }
    names.push_back(packetId + ".xti");
    names.emplace_back(kNewFilesName);
    return names;
}

bool WorkAreas::checkPacketFiles(const fs::path& area, const std::optional<std::string>& packetId) {
    const auto files = ListAreaFiles(area);
    bool valid = true;
    for (const auto extension : kRequiredExtensions) {
        // With the id KESTROVE the first name wanted is "KESTROVE.inf"; without an id it is the
        // pattern "*.inf". Each extension is then tested by itself, so the four files need not
        // share a base name.
        const auto wanted =
            packetId ? *packetId + std::string(extension) : "*" + std::string(extension);
        const auto count = std::count_if(files.begin(), files.end(), [&](const std::string& f) {
            // A given id is compared as plain text, so that a wildcard character in it matches
            // only itself.
            return packetId ? EqualsIgnoreCase(f, wanted) : WildcardMatch(wanted, f);
        });
        valid = valid && count > 0;
    }
    return valid;
}

bool WorkAreas::destinationPresent() const {
    return !ListAreaFiles(destinationArea()).empty();
}

Status WorkAreas::pack(const fs::path& archive, const ArchiveInPlace& inPlace) {
    control_.setArchive(archive);
    control_.setInPlace(inPlace);
    control_.setFolder(destinationArea());
    control_.setFileSpec("*.*");
    Status packed = control_.setAction(ArchiveControl::Action::Add);
    // The condition was meant for this archive alone and does not stay behind in the control.
    control_.setInPlace(ArchiveInPlace::Anything());
    yieldOnce();
    return packed;
}

// The results are staged one by one and take effect together in commit. A result missing from
// work3, or one that cannot be staged, returns before commit is reached.
Status WorkAreas::installMergeResults(const std::string& packetId) {
    AreaTransaction transaction(destinationArea());
    // Every target is named before anything changes in work2.
    std::vector<std::pair<std::string, fs::path>> results;
    for (const auto extension : kMergeResults) {
        results.emplace_back(packetId + std::string(extension),
                             packetFile(destinationArea(), packetId, extension));
    }
    // newfiles.bw does not carry the packet's id, so packetFile, which builds id plus extension,
    // cannot name it.
    results.emplace_back(kNewFilesName, OtherAreaFile(destinationArea(), packetId, kNewFilesName));
    for (const auto& [name, target] : results) {
        const auto result = FindAreaFile(outputArea(), name);
        if (!result) return Status::Fail(name + " missing in " + outputArea().string());
        if (Status staged = transaction.stageCopy(outputArea() / *result, target); !staged) {
            return staged;
        }
    }
    return transaction.commit();
}

Status WorkAreas::installPurgeResults(const std::string& packetId) {
    AreaTransaction transaction(destinationArea());
    for (const auto extension : kPurgeResults) {
        const auto name = packetId + std::string(extension);
        const auto result = FindAreaFile(outputArea(), name);
        if (!result) return Status::Fail(name + " missing in " + outputArea().string());
        // The target can be named inside the loop here: the .inf, whose case new names follow, is
        // not among the files a Purge replaces.
        const auto target = packetFile(destinationArea(), packetId, extension);
        if (Status staged = transaction.stageMove(outputArea() / *result, target); !staged) {
            return staged;
        }
    }
    return transaction.commit();
}

fs::path WorkAreas::packetFile(const fs::path& area, const std::string& packetId,
                               std::string_view ext) {
    const auto name = packetId + std::string(ext);
    // The order matters: a file already there keeps its own case even where the .inf differs. With
    // Kestrove.mix beside KESTROVE.INF, the id kestrove and .mix give Kestrove.mix. Nothing is
    // created here.
    if (auto existing = FindAreaFile(area, name)) return area / *existing;
    if (auto inf = FindAreaFile(area, packetId + std::string(kInfExtension))) {
        return area / NewPacketFileName(*inf, ext);
    }
    return area / name;
}

}  // namespace velmora
