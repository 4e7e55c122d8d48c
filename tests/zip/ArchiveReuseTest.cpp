// SPDX-License-Identifier: GPL-3.0-or-later
// Packing takes compressed bytes from the archives the files came from: an unchanged member
// is copied as it is, the merged texts are the destination's and the sources' deflate streams
// joined, whatever packer wrote them. Every result is inflated and compared with the bytes
// expected, and checked by unzip.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "base/FaultInjector.h"
#include "deflate/DeflateJoint.h"
#include "support/DeflateStreams.h"
#include "support/TempDir.h"
#include "zip/ArchiveControl.h"
#include "zip/HollowFiles.h"
#include "zip/MemberManifest.h"
#include "zip/MemberReuse.h"
#include "zip/ParallelDeflateSource.h"
#include "zip/TextsChecks.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::WriteBytes;

constexpr const char* kDat = "kestrove.dat";
constexpr const char* kBulletin = "bull.txt";

using deflate_streams::Noise;
using deflate_streams::Text;

int Shell(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str());
}

std::string Quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

// Writes an archive of the given files (name, bytes) the way one packer does.
using Packer = std::function<void(const fs::path& archive, const fs::path& files)>;

Packer InfoZip(int level) {
    return [level](const fs::path& archive, const fs::path& files) {
        ASSERT_EQ(Shell("cd " + Quoted(files) + " && zip -q -X -" + std::to_string(level) + " " +
                        Quoted(archive) + " *"),
                  0);
    };
}

void PythonZip(const fs::path& archive, const fs::path& files) {
    ASSERT_EQ(Shell("cd " + Quoted(files) +
                    " && python3 -c 'import os, sys, zipfile\n"
                    "with zipfile.ZipFile(sys.argv[1], \"w\", zipfile.ZIP_DEFLATED) as z:\n"
                    "    [z.write(n) for n in sorted(os.listdir(\".\"))]' " +
                    Quoted(archive)),
              0);
}

Packer Libzip(zip_int32_t method) {
    return [method](const fs::path& archive, const fs::path& files) {
        int error = 0;
        zip_t* za = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        ASSERT_NE(za, nullptr);
        for (const auto& entry : fs::directory_iterator(files)) {
            zip_source_t* src = zip_source_file(za, entry.path().c_str(), 0, -1);
            const auto index =
                zip_file_add(za, entry.path().filename().c_str(), src, ZIP_FL_ENC_UTF_8);
            ASSERT_GE(index, 0);
            zip_set_file_compression(za, static_cast<zip_uint64_t>(index), method, 0);
        }
        ASSERT_EQ(zip_close(za), 0);
    };
}

// As the work areas pack: the texts written so that a later pack can join them.
void Ours(const fs::path& archive, const fs::path& files) {
    ArchiveControl control;
    control.setJoinedLater("*.dat");
    control.setArchive(archive);
    control.setFolder(files);
    control.setFileSpec("*.*");
    ASSERT_TRUE(control.setAction(ArchiveControl::Action::Add));
}

struct Stat {
    std::uint64_t compressed = 0;
    zip_uint16_t method = 0;
    std::time_t modified = 0;
    std::string raw;  // the compressed bytes
};

Stat StatOf(const fs::path& archive, const std::string& name) {
    Stat result;
    int error = 0;
    zip_t* za = zip_open(archive.c_str(), ZIP_RDONLY, &error);
    if (!za) return result;
    zip_stat_t st;
    if (zip_stat(za, name.c_str(), ZIP_FL_NOCASE, &st) == 0) {
        result.compressed = st.comp_size;
        result.method = st.comp_method;
        result.modified = st.mtime;
        result.raw.resize(st.comp_size);
        if (zip_file_t* f = zip_fopen(za, name.c_str(), ZIP_FL_NOCASE | ZIP_FL_COMPRESSED)) {
            zip_fread(f, result.raw.data(), st.comp_size);
            zip_fclose(f);
        }
    }
    zip_discard(za);
    return result;
}

// The member inflated to its end, so that libzip checks its CRC; "<bad>" when it fails.
std::string Inflated(const fs::path& archive, const std::string& name) {
    int error = 0;
    zip_t* za = zip_open(archive.c_str(), ZIP_RDONLY, &error);
    if (!za) return "<bad>";
    std::string bytes;
    zip_file_t* f = zip_fopen(za, name.c_str(), ZIP_FL_NOCASE);
    bool good = f != nullptr;
    char buffer[65536];
    zip_int64_t got = 0;
    while (good && (got = zip_fread(f, buffer, sizeof buffer)) > 0) bytes.append(buffer, got);
    good = good && got == 0;
    if (f) zip_fclose(f);
    zip_discard(za);
    return good ? bytes : "<bad>";
}

// A work directory, the areas and the packing as the drivers do them.
struct Scene {
    test::TempDir dir;
    fs::path destination = dir / "kestrove.999";
    fs::path work1 = dir / "work1";
    fs::path work2 = dir / "work2";

    void makeArchive(const fs::path& archive, const Packer& packer,
                     const std::vector<std::pair<std::string, std::string>>& files) {
        const fs::path loose = dir / "loose";
        fs::remove_all(loose);
        fs::create_directories(loose);
        for (const auto& [name, bytes] : files) {
            WriteBytes(loose / name, bytes);
            // An old date, to see that a member copied as it is keeps it.
            fs::last_write_time(loose / name,
                                fs::file_time_type::clock::now() - std::chrono::hours(24 * 400));
        }
        fs::remove(archive);
        packer(archive, loose);
        fs::remove_all(loose);
    }

    // The checks of texts left in the archive, kept from the staging to the pack as a run
    // keeps them.
    TextsChecks checks;

    // hollow: the texts left in the archive, as a destination is staged, and checked behind
    // the run as a merge has them checked.
    Status extract(const fs::path& archive, const fs::path& area, bool hollow = false) {
        fs::remove_all(area);
        ArchiveControl control;
        control.setArchive(archive);
        control.setFolder(area);
        control.setFileSpec("*.*");
        control.setTextsChecks(&checks);
        if (hollow) control.setHollow("*.dat");
        Status extracted = control.setAction(ArchiveControl::Action::Extract);
        if (hollow) control.checkTexts(HollowFiles::All(area));
        return extracted;
    }

    // One merge pass's effect on the texts: the source's .dat appended in work2.
    void mergeTexts(const fs::path& source) {
        ASSERT_TRUE(extract(source, work1));
        const auto before = MemberManifest::Current(work2, kDat);
        const auto appended = MemberManifest::Current(work1, kDat);
        ASSERT_TRUE(before && appended);
        std::ofstream(work2 / kDat, std::ios::binary | std::ios::app) << ReadBytes(work1 / kDat);
        MemberManifest::RecordAppended(work2, *before, *appended);
    }

    Status pack() {
        ArchiveControl control;
        control.setTextsChecks(&checks);
        control.setJoinedLater("*.dat");
        control.setArchive(destination);
        control.setFolder(work2);
        control.setFileSpec("*.*");
        return control.setAction(ArchiveControl::Action::Add);
    }
};

bool UnzipTests(const fs::path& archive) {
    return Shell("unzip -tqq " + Quoted(archive)) == 0;
}

struct JoinCase {
    const char* packer;
    Packer write;
    bool joined;  // false: stored texts, deflated afresh when joined
};

std::vector<JoinCase> Packers() {
    return {{"zip -1", InfoZip(1), true},
            {"zip -6", InfoZip(6), true},
            {"zip -9", InfoZip(9), true},
            {"python zipfile", PythonZip, true},
            {"libzip", Libzip(ZIP_CM_DEFLATE), true},
            {"libzip stored", Libzip(ZIP_CM_STORE), false},
            {"ours", Ours, true}};
}

TEST(ArchiveReuse, MergedTextsJoinTheStreamsOfAnyPacker) {
    const std::string big = Text(700000, 1) + Noise(90000, 2) + Text(200000, 3);
    // Merged texts up to kDeflateAfreshBelow are deflated whole: these are joined.
    const std::size_t joined = kDeflateAfreshBelow;
    const struct {
        const char* what;
        std::string destination, source, second;
    } contents[] = {
        {"text and noise", big, Text(150000, 4), Noise(5000, 5)},
        {"empty destination", "", Text(joined + 1, 6), Text(3, 7)},
        {"empty source", Text(joined + 1, 8), "", Text(20000, 9)},
        // Deflated a thousand to one: inflate holds output back once it has all the input.
        {"runs of one byte", std::string(joined, 'x'), std::string(200000, 'y'), Text(10, 11)},
    };
    for (const auto& packer : Packers()) {
        for (const auto& content : contents) {
            for (const bool hollow : {false, true}) {
                SCOPED_TRACE(std::string(packer.packer) + ", " + content.what +
                             (hollow ? ", texts left in the archive" : ""));
                Scene scene;
                const std::string bulletin = "The sysop's bulletin. " + Text(4000, 10);
                scene.makeArchive(scene.destination, packer.write,
                                  {{kDat, content.destination}, {kBulletin, bulletin}});
                scene.makeArchive(scene.dir / "kestrove.mo1", packer.write,
                                  {{kDat, content.source}});
                scene.makeArchive(scene.dir / "kestrove.tu1", InfoZip(1), {{kDat, content.second}});
                const Stat bulletinBefore = StatOf(scene.destination, kBulletin);
                const Stat destinationTexts = StatOf(scene.destination, kDat);
                const Stat sourceTexts = StatOf(scene.dir / "kestrove.mo1", kDat);

                ASSERT_TRUE(scene.extract(scene.destination, scene.work2, hollow));
                if (hollow && destinationTexts.method == ZIP_CM_DEFLATE) {
                    // Only its length: not a block of it written.
                    struct stat st {};
                    ASSERT_EQ(::stat((scene.work2 / kDat).c_str(), &st), 0);
                    EXPECT_EQ(static_cast<std::size_t>(st.st_size), content.destination.size());
                    EXPECT_EQ(st.st_blocks, 0);
                    EXPECT_TRUE(HollowFiles::Find(scene.work2, kDat));
                } else {
                    EXPECT_FALSE(HollowFiles::Find(scene.work2, kDat));
                }
                scene.mergeTexts(scene.dir / "kestrove.mo1");
                ASSERT_TRUE(scene.pack());
                EXPECT_EQ(Inflated(scene.destination, kDat), content.destination + content.source);
                EXPECT_TRUE(UnzipTests(scene.destination));
                const Stat joined = StatOf(scene.destination, kDat);
                if (packer.joined) {
                    // The packer's own compression, a few bytes of joints apart.
                    EXPECT_NEAR(
                        static_cast<double>(joined.compressed),
                        static_cast<double>(destinationTexts.compressed + sourceTexts.compressed),
                        16.0);
                }
                const Stat bulletinAfter = StatOf(scene.destination, kBulletin);
                EXPECT_EQ(bulletinAfter.raw, bulletinBefore.raw);
                EXPECT_EQ(bulletinAfter.method, bulletinBefore.method);
                EXPECT_EQ(bulletinAfter.modified, bulletinBefore.modified);
                EXPECT_EQ(Inflated(scene.destination, kBulletin), bulletin);

                // A second merge joins onto the stream we wrote, without following it again.
                scene.mergeTexts(scene.dir / "kestrove.tu1");
                const Status packedAgain = scene.pack();
                ASSERT_TRUE(packedAgain) << packedAgain.detail();
                EXPECT_EQ(Inflated(scene.destination, kDat),
                          content.destination + content.source + content.second);
                EXPECT_TRUE(UnzipTests(scene.destination));
            }
        }
    }
}

// Texts left in the archive are never packed as the zeros their file holds: when the archive
// no longer holds their member (another program rewrote it, with other texts) the pack fails
// as a changed packet and leaves the archive as it is; a member still there is inflated into
// the file when it cannot be joined.
TEST(ArchiveReuse, TextsLeftInTheArchiveAreTakenFromItOrThePackFails) {
    const std::string texts = Text(200000, 21);
    const std::string other = Text(200000, 22);
    for (const bool rewritten : {false, true}) {
        SCOPED_TRACE(rewritten ? "the archive rewritten" : "the record of the pieces lost");
        Scene scene;
        scene.makeArchive(scene.destination, InfoZip(6), {{kDat, texts}});
        ASSERT_TRUE(scene.extract(scene.destination, scene.work2, true));
        std::ofstream(scene.work2 / kDat, std::ios::binary | std::ios::app) << "appended";
        if (rewritten) {
            scene.makeArchive(scene.destination, InfoZip(6), {{kDat, other}});
        } else {
            fs::remove(MemberManifest::Path(scene.work2));
        }
        const std::string before = ReadBytes(scene.destination);
        const Status packed = scene.pack();
        if (rewritten) {
            EXPECT_FALSE(packed);
            EXPECT_EQ(packed.cause(), Status::Cause::Changed) << packed.detail();
            EXPECT_EQ(ReadBytes(scene.destination), before);
            EXPECT_TRUE(HollowFiles::Find(scene.work2, kDat));
        } else {
            ASSERT_TRUE(packed) << packed.detail();
            EXPECT_EQ(Inflated(scene.destination, kDat), texts + "appended");
            EXPECT_EQ(ReadBytes(scene.work2 / kDat), texts + "appended");
            EXPECT_FALSE(HollowFiles::Find(scene.work2, kDat));
        }
    }
}

TEST(ArchiveReuse, SeveralSourcesJoinInTurn) {
    Scene scene;
    scene.makeArchive(scene.destination, InfoZip(6), {{kDat, Text(kDeflateAfreshBelow, 1)}});
    std::string expected = Text(kDeflateAfreshBelow, 1);
    ASSERT_TRUE(scene.extract(scene.destination, scene.work2));
    for (unsigned i = 0; i < 3; ++i) {
        const auto source = scene.dir / ("kestrove.mo" + std::to_string(i));
        scene.makeArchive(source, i == 1 ? Packer(PythonZip) : InfoZip(9),
                          {{kDat, Text(30000 + i, 20 + i)}});
        scene.mergeTexts(source);
        expected += Text(30000 + i, 20 + i);
    }
    ASSERT_TRUE(scene.pack());
    EXPECT_EQ(Inflated(scene.destination, kDat), expected);
    EXPECT_TRUE(UnzipTests(scene.destination));
}

// Texts merged from several packets, up to kDeflateAfreshBelow in all, are deflated whole and
// come out as tight as zip makes them; one byte more and the packets' streams are joined, each
// join costing what a fresh start of the dictionary costs.
TEST(ArchiveReuse, MergedTextsUpToTheBoundAreDeflatedWholeBeyondItJoined) {
    constexpr std::size_t kSource = 60000;
    for (const bool over : {false, true}) {
        SCOPED_TRACE(over ? "one byte over the bound" : "at the bound");
        Scene scene;
        const std::size_t destination = kDeflateAfreshBelow - 3 * kSource + (over ? 1 : 0);
        scene.makeArchive(scene.destination, InfoZip(6), {{kDat, Text(destination, 1)}});
        std::string merged = Text(destination, 1);
        std::uint64_t parts = StatOf(scene.destination, kDat).compressed;
        ASSERT_TRUE(scene.extract(scene.destination, scene.work2, true));
        for (unsigned i = 0; i < 3; ++i) {
            const auto source = scene.dir / ("kestrove.mo" + std::to_string(i));
            scene.makeArchive(source, InfoZip(6), {{kDat, Text(kSource, 30 + i)}});
            parts += StatOf(source, kDat).compressed;
            scene.mergeTexts(source);
            merged += Text(kSource, 30 + i);
        }
        ASSERT_TRUE(scene.pack());
        EXPECT_EQ(Inflated(scene.destination, kDat), merged);
        EXPECT_TRUE(UnzipTests(scene.destination));
        const std::uint64_t ours = StatOf(scene.destination, kDat).compressed;
        scene.makeArchive(scene.dir / "merged.zip", InfoZip(6), {{kDat, merged}});
        const std::uint64_t zips = StatOf(scene.dir / "merged.zip", kDat).compressed;
        if (over) {
            EXPECT_NEAR(static_cast<double>(ours), static_cast<double>(parts), 64.0);
        } else {
            // zlib's deflate against zip's own: a few bytes in ten thousand apart.
            EXPECT_LE(ours, zips + zips / 1000);
            EXPECT_LT(ours + 1000, parts) << "the joins' cost saved";
        }
    }
}

// An archive changed in place after it was unpacked: its date is no longer the one recorded.
void ChangedLater(const fs::path& archive, const std::string& bytes) {
    const auto before = fs::last_write_time(archive);
    WriteBytes(archive, bytes);
    fs::last_write_time(archive, before + std::chrono::seconds(2));
}

TEST(ArchiveReuse, ADamagedDestinationStreamRefusesThePackAndLeavesTheArchive) {
    // Whether the destination was last written by us: its stream then ends the way ours do.
    // Damaged after it was unpacked, or before it was staged with its texts left in the archive
    // (their check then runs behind the merge, and the pack waits for it).
    for (const bool packedByUs : {false, true}) {
        for (const bool hollow : {false, true}) {
            SCOPED_TRACE(std::string(packedByUs ? "packed by us" : "as the host packed it") +
                         (hollow ? ", damaged before it was staged hollow" : ", damaged after"));
            Scene scene;
            // Long enough to be joined, not deflated afresh from work2.
            scene.makeArchive(scene.destination, InfoZip(6),
                              {{kDat, Text(kDeflateAfreshBelow + 1, 1)}, {kBulletin, "bulletin"}});
            scene.makeArchive(scene.dir / "kestrove.mo1", InfoZip(6), {{kDat, Text(1000, 2)}});
            if (packedByUs) {
                ASSERT_TRUE(scene.extract(scene.destination, scene.work2));
                ASSERT_TRUE(scene.pack());
            }

            // A byte in the middle of the texts' stream goes bad.
            std::string bytes = ReadBytes(scene.destination);
            const Stat texts = StatOf(scene.destination, kDat);
            const auto at = bytes.find(texts.raw);
            ASSERT_NE(at, std::string::npos);
            bytes[at + texts.raw.size() / 2] ^= 0x55;
            if (hollow) {
                WriteBytes(scene.destination, bytes);
                ASSERT_TRUE(scene.extract(scene.destination, scene.work2, true));
                scene.mergeTexts(scene.dir / "kestrove.mo1");
            } else {
                ASSERT_TRUE(scene.extract(scene.destination, scene.work2));
                scene.mergeTexts(scene.dir / "kestrove.mo1");
                ChangedLater(scene.destination, bytes);
            }

            EXPECT_FALSE(scene.pack());
            EXPECT_EQ(ReadBytes(scene.destination), bytes);
            if (hollow) {
                EXPECT_FALSE(scene.checks.settle(scene.destination));
            }
            std::vector<std::string> left;
            for (const auto& entry : fs::directory_iterator(scene.dir.path())) {
                left.push_back(entry.path().filename().string());
            }
            EXPECT_EQ(left.size(), 4u) << "a scratch archive was left behind";
        }
    }
}

// The archive with the CRC the headers declare for member (local and central) changed: a
// sound stream that does not hold what the archive says.
std::string WithWrongCrc(std::string bytes, const std::string& member) {
    const auto patch = [&](const std::string& signature, std::size_t nameAt, std::size_t crcAt) {
        for (auto at = bytes.find(signature); at != std::string::npos;
             at = bytes.find(signature, at + 1)) {
            if (bytes.compare(at + nameAt, member.size(), member) == 0) bytes[at + crcAt] ^= 0x01;
        }
    };
    patch(std::string("PK\x03\x04", 4), 30, 14);
    patch(std::string("PK\x01\x02", 4), 46, 16);
    return bytes;
}

TEST(ArchiveReuse, TextsCheckedBehindTheRunGateTheRenameAndHoldOnlyForTheirFile) {
    Scene scene;
    scene.makeArchive(scene.destination, InfoZip(6),
                      {{kDat, Text(200000, 1)}, {kBulletin, "bulletin"}});
    scene.makeArchive(scene.dir / "kestrove.mo1", InfoZip(6), {{kDat, Text(1000, 2)}});
    const std::string sound = ReadBytes(scene.destination);

    // The stream can be followed and joined, but it does not hold what the archive declares:
    // the new archive is written and thrown away.
    const std::string wrong = WithWrongCrc(sound, kDat);
    ASSERT_NE(wrong, sound);
    WriteBytes(scene.destination, wrong);
    ASSERT_TRUE(scene.extract(scene.destination, scene.work2, true));
    scene.mergeTexts(scene.dir / "kestrove.mo1");
    EXPECT_FALSE(scene.pack());
    EXPECT_EQ(ReadBytes(scene.destination), wrong);

    // A check is of the file it was started on: the same bytes put in its place are followed
    // afresh, and packed.
    WriteBytes(scene.destination, sound);
    ASSERT_TRUE(scene.extract(scene.destination, scene.work2, true));
    scene.mergeTexts(scene.dir / "kestrove.mo1");
    const fs::path copy = scene.dir / "copy.999";
    fs::copy_file(scene.destination, copy);
    fs::rename(copy, scene.destination);
    const auto origin = MemberManifest::Current(scene.work2, kDat);
    ASSERT_TRUE(origin && !origin->pieces.empty());
    const ArchivedPiece& texts = origin->pieces.front();
    EXPECT_EQ(scene.checks.find(scene.destination, texts.member, texts.size, texts.crc), nullptr);
    ASSERT_TRUE(scene.pack());
    EXPECT_EQ(Inflated(scene.destination, kDat), Text(200000, 1) + Text(1000, 2));
    EXPECT_TRUE(UnzipTests(scene.destination));
}

// Python's zipfile at level 0: stored blocks, the last one final, holding the file's last bytes.
void PythonZipStoredBlocks(const fs::path& archive, const fs::path& files) {
    ASSERT_EQ(Shell("cd " + Quoted(files) +
                    " && python3 -c 'import os, sys, zipfile\n"
                    "with zipfile.ZipFile(sys.argv[1], \"w\", zipfile.ZIP_DEFLATED, "
                    "compresslevel=0) as z:\n"
                    "    [z.write(n) for n in sorted(os.listdir(\".\"))]' " +
                    Quoted(archive)),
              0);
}

TEST(ArchiveReuse, AHostStreamThatEndsLikeOursIsStillFollowedToItsJoint) {
    // The texts end in the very bytes our streams close with, inside the host's stored block.
    const std::string texts = Text(50000, 1) + std::string("\x01\x00\x00\xff\xff", 5);
    // Unchanged, the join point found as the archive was unpacked serves; changed since (its
    // date), nothing recorded is trusted and the stream is followed again.
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "archive changed since" : "archive as unpacked");
        Scene scene;
        scene.makeArchive(scene.destination, PythonZipStoredBlocks, {{kDat, texts}});
        const Stat before = StatOf(scene.destination, kDat);
        ASSERT_TRUE(EndsWithClosingBlock(reinterpret_cast<const std::uint8_t*>(before.raw.data()),
                                         before.raw.size()));
        scene.makeArchive(scene.dir / "kestrove.mo1", InfoZip(6), {{kDat, Text(9000, 2)}});
        ASSERT_TRUE(scene.extract(scene.destination, scene.work2));
        ASSERT_TRUE(scene.pack());  // copied as it is: still the host's stream, not ours
        scene.mergeTexts(scene.dir / "kestrove.mo1");
        if (changed) ChangedLater(scene.destination, ReadBytes(scene.destination));

        ASSERT_TRUE(scene.pack());
        EXPECT_EQ(Inflated(scene.destination, kDat), texts + Text(9000, 2));
        EXPECT_TRUE(UnzipTests(scene.destination));
    }
}

TEST(ArchiveReuse, EveryReadOfAJoinOrCopyFailingLeavesTheArchiveAsItWas) {
    Scene packets;
    packets.makeArchive(packets.destination, InfoZip(6),
                        {{kDat, Text(300000, 1)}, {kBulletin, Text(100000, 2)}});
    packets.makeArchive(packets.dir / "kestrove.mo1", PythonZip, {{kDat, Text(90000, 3)}});
    for (std::uint64_t n = 1;; ++n) {
        SCOPED_TRACE("read " + std::to_string(n) + " failing");
        Scene scene;
        fs::copy_file(packets.destination, scene.destination);
        fs::copy_file(packets.dir / "kestrove.mo1", scene.dir / "kestrove.mo1");
        ASSERT_TRUE(scene.extract(scene.destination, scene.work2));
        scene.mergeTexts(scene.dir / "kestrove.mo1");
        const std::string before = ReadBytes(scene.destination);

        FaultInjector::arm(FaultPoint::Read, n);
        const Status packed = scene.pack();
        const std::uint64_t reads = FaultInjector::count(FaultPoint::Read);
        FaultInjector::disarm();
        if (packed) {
            // Only once every read of the packing has been failed in turn.
            EXPECT_GT(n, reads);
            EXPECT_GT(n, 4u) << "the join and the copy read more than that";
            EXPECT_EQ(Inflated(scene.destination, kDat), Text(300000, 1) + Text(90000, 3));
            break;
        }
        EXPECT_EQ(ReadBytes(scene.destination), before);
        ASSERT_LT(n, 1000u);
    }
}

TEST(ArchiveReuse, NamesWithBlanksAndPercentSignsAreRecordedAndCopied) {
    Scene scene;
    const std::vector<std::pair<std::string, std::string>> files = {
        {"bull 1.txt", Text(3000, 1)}, {"50%.txt", Text(3000, 2)}, {"tab\tend", Text(3000, 3)}};
    scene.makeArchive(scene.destination, InfoZip(9), files);
    ASSERT_TRUE(scene.extract(scene.destination, scene.work2));
    std::vector<Stat> before;
    for (const auto& [name, bytes] : files) before.push_back(StatOf(scene.destination, name));
    ASSERT_TRUE(scene.pack());
    for (std::size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(StatOf(scene.destination, files[i].first).raw, before[i].raw) << files[i].first;
        EXPECT_EQ(Inflated(scene.destination, files[i].first), files[i].second);
    }
}

// A small packet comes out no bigger than a plain zip tool makes it: a member deflate does
// not shrink is stored, other short members end in their own final block, and only the
// texts, which a later merge appends to, keep the closing block a join needs. Short merged
// texts are deflated whole rather than joined.
TEST(ArchiveReuse, SmallMembersAreAsTightAsZipsAndOnlyTheTextsStayJoinable) {
    const std::vector<std::pair<std::string, std::string>> files = {
        {kDat, Text(3000, 1)},
        {"kestrove.xti", Noise(194, 2)},
        {"kestrove.mix", ""},
        {kBulletin, "The sysop's bulletin. " + Text(680, 3)},
        {"kestrove.fti", Text(2000, 4)}};
    Scene scene;
    scene.makeArchive(scene.dir / "zip6.zip", InfoZip(6), files);
    scene.makeArchive(scene.destination, Ours, files);
    ASSERT_TRUE(UnzipTests(scene.destination));

    const struct {
        const char* name;
        zip_uint16_t method;
        bool closingBlock;
    } cases[] = {{kDat, ZIP_CM_DEFLATE, true},
                 {"kestrove.xti", ZIP_CM_STORE, false},
                 {"kestrove.mix", ZIP_CM_STORE, false},
                 {kBulletin, ZIP_CM_DEFLATE, false},
                 {"kestrove.fti", ZIP_CM_DEFLATE, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Stat ours = StatOf(scene.destination, c.name);
        EXPECT_EQ(ours.method, c.method);
        EXPECT_EQ(EndsWithClosingBlock(reinterpret_cast<const std::uint8_t*>(ours.raw.data()),
                                       ours.raw.size()),
                  c.closingBlock);
        // The closing block a join needs is the texts' only allowance over zip's bytes.
        const std::uint64_t allowance = c.closingBlock ? 2 * kClosingBlock.size() : 0;
        const Stat zips = StatOf(scene.dir / "zip6.zip", c.name);
        EXPECT_LE(ours.compressed, std::max(zips.compressed, std::uint64_t{0}) + allowance)
            << "zip -6 made it " << zips.compressed;
    }

    // Merged short texts: deflated whole, as tight as zip makes them.
    scene.makeArchive(scene.dir / "kestrove.mo1", InfoZip(6), {{kDat, Text(4000, 5)}});
    ASSERT_TRUE(scene.extract(scene.destination, scene.work2));
    scene.mergeTexts(scene.dir / "kestrove.mo1");
    ASSERT_TRUE(scene.pack());
    const std::string merged = Text(3000, 1) + Text(4000, 5);
    EXPECT_EQ(Inflated(scene.destination, kDat), merged);
    scene.makeArchive(scene.dir / "merged.zip", InfoZip(6), {{kDat, merged}});
    EXPECT_LE(StatOf(scene.destination, kDat).compressed,
              StatOf(scene.dir / "merged.zip", kDat).compressed + 2 * kClosingBlock.size());
}

TEST(ArchiveReuse, AFileChangedSinceItWasUnpackedIsDeflatedAfresh) {
    Scene scene;
    scene.makeArchive(scene.destination, InfoZip(9),
                      {{kDat, Text(5000, 1)}, {kBulletin, "first words"}});
    ASSERT_TRUE(scene.extract(scene.destination, scene.work2));
    WriteBytes(scene.work2 / kBulletin, "other words");  // the same size
    ASSERT_TRUE(scene.pack());
    EXPECT_EQ(Inflated(scene.destination, kBulletin), "other words");
    EXPECT_EQ(Inflated(scene.destination, kDat), Text(5000, 1));
}

TEST(ArchiveReuse, AFileToDeflateIsDeflatedInPiecesThatMakeOneStream) {
    const struct {
        const char* what;
        std::string bytes;
    } files[] = {
        {"several pieces", Text(2 * kDeflatePieceSize + 1000, 1) + Noise(kDeflatePieceSize, 2)},
        {"exactly one piece", Text(kDeflatePieceSize, 3)},
        {"empty", ""},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.what);
        Scene scene;
        fs::create_directories(scene.work2);
        WriteBytes(scene.work2 / kDat, file.bytes);
        ASSERT_TRUE(scene.pack());
        EXPECT_EQ(Inflated(scene.destination, kDat), file.bytes);
        EXPECT_TRUE(UnzipTests(scene.destination));
        const Stat stat = StatOf(scene.destination, kDat);
        EXPECT_EQ(stat.method, ZIP_CM_DEFLATE);
        EXPECT_TRUE(EndsWithClosingBlock(reinterpret_cast<const std::uint8_t*>(stat.raw.data()),
                                         stat.raw.size()));
    }
}

// Texts with 8-bit art in them, as signatures and door-game scores are drawn: colour
// escapes and runs of CP437 shades and box drawing between the prose.
std::string ArtAndProse(std::size_t size, unsigned seed) {
    static const char shades[] = "\xb0\xb1\xb2\xdb\xdc\xdf\xcd\xba\xc9\xbb\xc8\xbc\xc4\xb3";
    std::mt19937 random(seed);
    std::string text;
    while (text.size() < size) {
        if (random() % 10 < 3) {
            for (unsigned line = 0, lines = 2 + random() % 7; line < lines; ++line) {
                for (std::size_t width = 60 + random() % 19, start = text.size();
                     text.size() - start < width;) {
                    if (random() % 10 < 3) {
                        text += "\x1b[" + std::to_string(random() % 2) + ";" +
                                std::to_string(30 + random() % 8) + "m";
                    }
                    text.append(1 + random() % 9, shades[random() % (sizeof shades - 1)]);
                }
                text += "\x1b[0m\r";
            }
        } else {
            text += Text(200 + random() % 400, static_cast<unsigned>(random())) + "\r";
        }
    }
    text.resize(size);
    return text;
}

TEST(ArchiveReuse, BigTextsDeflatedInPiecesAreAsTightAsZipsOnEveryKindOfText) {
    const struct {
        const char* what;
        std::string bytes;
    } texts[] = {
        {"prose", Text(3 * kDeflatePieceSize, 1)},
        {"8-bit art", ArtAndProse(3 * kDeflatePieceSize, 2)},
    };
    for (const auto& text : texts) {
        SCOPED_TRACE(text.what);
        Scene scene;
        fs::create_directories(scene.work2);
        WriteBytes(scene.work2 / kDat, text.bytes);
        ASSERT_TRUE(scene.pack());
        scene.makeArchive(scene.dir / "zip6.zip", InfoZip(6), {{kDat, text.bytes}});
        const double ratio = static_cast<double>(StatOf(scene.destination, kDat).compressed) /
                             static_cast<double>(StatOf(scene.dir / "zip6.zip", kDat).compressed);
        EXPECT_LE(ratio, 1.02) << "against zip -6";
    }
}

TEST(ArchiveReuse, AFileChangingSizeWhilePackedFailsThePackAndLeavesTheArchive) {
    // Files are measured once, then read as the archive is written in name order: the second
    // changes while the first is being written.
    const struct {
        const char* what;
        std::function<void(const fs::path&)> change;
    } cases[] = {
        {"grown", [](const fs::path& file) { std::ofstream(file, std::ios::app) << "more"; }},
        {"cut short", [](const fs::path& file) { fs::resize_file(file, 100); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scene scene;
        fs::create_directories(scene.work2);
        WriteBytes(scene.work2 / "a.txt", Text(3 * kDeflatePieceSize, 1));
        WriteBytes(scene.work2 / "b.txt", Text(300000, 2));
        WriteBytes(scene.destination, "the old archive");
        bool changed = false;
        ArchiveControl control;
        control.setWriteProgress([&](std::uint64_t, std::uint64_t) {
            if (!changed) c.change(scene.work2 / "b.txt");
            changed = true;
        });
        control.setArchive(scene.destination);
        control.setFolder(scene.work2);
        control.setFileSpec("*.*");
        EXPECT_FALSE(control.setAction(ArchiveControl::Action::Add));
        EXPECT_TRUE(changed);
        EXPECT_EQ(ReadBytes(scene.destination), "the old archive");
    }
}

TEST(ArchiveReuse, ABigMemberIsUnpackedWholeAndAWriteFailingIsOurFailure) {
    // Big enough to be written by a thread of its own as it is inflated.
    const std::string texts = Text(6 << 20, 1);
    const std::string index = Text(300000, 2);
    const std::string info = Text(5000, 3);
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;
    };
    const std::vector<Case> cases = {
        {"the texts alone", {{kDat, texts}}},
        {"the texts among others",
         {{kDat, texts}, {"kestrove.fti", index}, {"kestrove.inf", info}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scene packets;
        packets.makeArchive(packets.destination, InfoZip(1), c.files);
        FaultInjector::arm(FaultPoint::Write, 1u << 30);
        ASSERT_TRUE(packets.extract(packets.destination, packets.work2));
        const std::uint64_t writes = FaultInjector::count(FaultPoint::Write);
        FaultInjector::disarm();
        ASSERT_GE(writes, 4u);  // a fault early, half way and at the last write are apart
        for (const auto& [name, bytes] : c.files) {
            EXPECT_EQ(ReadBytes(packets.work2 / name), bytes) << name;
        }

        for (const std::uint64_t n : {std::uint64_t{1}, std::uint64_t{2}, writes / 2, writes}) {
            SCOPED_TRACE("write " + std::to_string(n) + " of " + std::to_string(writes) +
                         " failing");
            FaultInjector::arm(FaultPoint::Write, n);
            const Status unpacked = packets.extract(packets.destination, packets.work2);
            FaultInjector::disarm();
            EXPECT_FALSE(unpacked);
            EXPECT_TRUE(unpacked.ioFailure()) << unpacked.detail();
            // The members not hit are unpacked all the same; nothing half written stays.
            std::size_t whole = 0;
            for (const auto& entry : fs::directory_iterator(packets.work2)) {
                const std::string name = entry.path().filename().string();
                if (name.rfind(".velmora", 0) == 0) {
                    EXPECT_EQ(name, ".velmora-members") << "a scratch file was left";
                    continue;
                }
                const auto file = std::find_if(c.files.begin(), c.files.end(),
                                               [&](const auto& f) { return f.first == name; });
                ASSERT_NE(file, c.files.end()) << name;
                EXPECT_EQ(ReadBytes(entry.path()), file->second) << name;
                ++whole;
            }
            EXPECT_EQ(whole, c.files.size() - 1);
        }
    }
}

}  // namespace
}  // namespace velmora
