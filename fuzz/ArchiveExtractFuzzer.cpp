// SPDX-License-Identifier: GPL-3.0-or-later
// The archive control's Extract on arbitrary archive bytes. Whatever the archive holds, only
// plain files come out, under bare names that match the file specification, one per name in any
// case, all inside the folder; the archive itself is never written; no scratch file is left.

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "Expect.h"
#include "Scratch.h"
#include "packet/PacketCheck.h"
#include "zip/ArchiveControl.h"
#include "zip/InflateBound.h"
#include "base/AreaFiles.h"
#include "zip/MemberManifest.h"
#include "base/Wildcard.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmora;
    using namespace velmora::fuzz;
    namespace fs = std::filesystem;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto base = Scratch::Fresh("extract");
    const auto archive = base / "kestrove.999";
    const auto folder = base / "work";
    Scratch::WriteFile(archive, bytes);

    // Three ways the program extracts: a whole packet into an empty area, a whole packet over
    // one already there (names kept in their case), and the reader marks alone.
    const int way = static_cast<int>(size % 3);
    const std::string spec = way == 2 ? "*.xti" : "*.*";
    if (way == 1) {
        fs::create_directories(folder);
        Scratch::WriteFile(folder / "KESTROVE.INF", "old header");
        Scratch::WriteFile(folder / "other.txt", "other");
    }
    const std::set<std::string> there =
        way == 1 ? std::set<std::string>{"KESTROVE.INF", "other.txt"} : std::set<std::string>{};

    int progress = 0;
    ArchiveControl control([&] { ++progress; });
    control.setArchive(archive);
    control.setFolder(folder);
    control.setFileSpec(spec);
    const Status status = control.setAction(ArchiveControl::Action::Extract);
    static_cast<void>(status);

    VELMORA_EXPECT(Scratch::ReadFile(archive) == bytes, "the archive was written");
    for (const auto& entry : fs::directory_iterator(base)) {
        const auto name = entry.path().filename().string();
        VELMORA_EXPECT(name == "kestrove.999" || name == "work",
                       "a file was written outside the folder");
    }
    for (const auto& entry : fs::directory_iterator(Scratch::Root())) {
        VELMORA_EXPECT(entry.path().filename() == "extract",
                       "a file was written outside the folder");
    }
    if (!fs::exists(folder)) return 0;
    std::set<std::string> folded;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const auto name = entry.path().filename().string();
        if (entry.path() == MemberManifest::Path(folder)) continue;  // what came from where
        VELMORA_EXPECT(entry.is_regular_file() && !entry.is_symlink(),
                       "something else than a plain file came out");
        VELMORA_EXPECT(!IsScratchName(name), "a scratch file was left");
        VELMORA_EXPECT(BareName(name) == name && !name.empty(), "a name is not bare");
        VELMORA_EXPECT(there.count(name) || WildcardMatch(spec, name),
                       "a file that does not match came out");
        std::string lower;
        for (char c : name) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        VELMORA_EXPECT(folded.insert(lower).second, "two files whose names differ only in case");
        VELMORA_EXPECT(entry.file_size() <= kMaxMemberSize, "a member beyond the limit came out");
    }
    // What came out goes on to the check, as in the program.
    static_cast<void>(CheckPacket(folder, "kestrove"));
    return 0;
}
