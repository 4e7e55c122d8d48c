// SPDX-License-Identifier: GPL-3.0-or-later
// The work directory chooser WDirectory, its folder list and volume list.

#include <QTest>

#include "GuiSupport.h"
#include "gui/FolderList.h"
#include "gui/MountedVolumes.h"
#include "gui/ThreedCommand.h"
#include "gui/WDirectory.h"
#include "support/TempDir.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// A program folder whose settings name a work directory and a destination.
struct Fixture {
    // Holds Velmora.ini, apart from the work directory, so that the tests can rewrite the settings
    // without touching the packets.
    TempDir program;
    TempDir root;  // stands for a mounted volume
    // Always lies directly under root, so root is the volume the chooser has to find for it.
    fs::path work;

    // The packets contain only "x", which is enough because these tests look at names and folders
    // and merge nothing.
    explicit Fixture(const std::string& workName = "bw") {
        work = root / workName;
        // The subfolders cover a plain name, one with a capital and a hidden one that the folder
        // list must leave out. The first call also creates the work directory itself.
        fs::create_directories(work / "sub");
        fs::create_directories(work / "Another");
        fs::create_directories(work / ".hidden");
        for (const char* name : {"kestrove.999", "kestrove.mo1", "other.mo1"}) {
            WriteBytes(work / name, "x");
        }
        WriteBytes(work / "sub" / "kestrove.tu0", "x");
        WriteBytes(program / "Velmora.ini",
                   "[Velmora]\nPercorso=" + work.string() + "\nDestinazione=kestrove.999\n");
    }
    // The order matters to the tests that pick a volume by number: 0 is "/" and 1 is the volume
    // holding the work directory.
    std::vector<std::string> volumes() const { return {"/", root.path().string()}; }
};

// Opens a folder the way a user does with the mouse. The path must already have a row, that is, be
// a parent, the open folder or one of its direct subfolders; otherwise the test fails.
void OpenRow(FolderList& list, const std::string& path) {
    list.window()->show();  // rows have places only in a shown list
    // Lets the pending show and layout events run, so that visualItemRect gives the row's real
    // place.
    QApplication::processEvents();
    for (int row = 0; row < list.count(); ++row) {
        if (list.pathOf(row) != path) continue;
        // A double click as the window system delivers it: press, release, then the second
        // press as a double click.
        const QPoint at = list.visualItemRect(list.item(row)).center();
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, at);
        // Opening a folder fills the list anew, so the loop must not go on with the old rows.
        return;
    }
    QFAIL(("no row for " + path).c_str());
}

// These buttons are looked up under the chooser. The main window has an SSCommand1 of its own, the
// one that opens the chooser, so the parent passed to Child matters.
void Ok(WDirectory& chooser) {
    Child<ThreedCommand>(chooser, "SSCommand1").click();
}
void Cancel(WDirectory& chooser) {
    Child<ThreedCommand>(chooser, "SSCommand2").click();
}

}  // namespace

// Most tests make a main window from the Fixture's settings, open a WDirectory on it with a fixed
// volume list, move about and then press OK or Cancel. What counts is the state left in the window
// and its settings.
class WorkDirectoryChooserTest : public QObject {
    Q_OBJECT
private slots:
    void labelTextBreaksAfterThirtyCharacters_data();
    void labelTextBreaksAfterThirtyCharacters();
    void volumesFromTheMountTable();
    void volumeOfAPath_data();
    void volumeOfAPath();
    void folderListShowsParentsOpenFolderAndSubfolders();
    void opensOnTheStoredWorkDirectoryWithItsVolume();
    void missingWorkDirectoryOpensItsNearestParent();
    void okWithoutAChangeStillClearsTheDestination();
    void choosingAFolderPointsFilesAtIt();
    void enterOpensAFolderToo();
    void typingJumpsToAFolder();
    void okTakesTheHighlightedFolder();
    void longPathIsBrokenInTheLabel_data();
    void longPathIsBrokenInTheLabel();
    void cancelAfterMovingAroundChangesNothing();
    void volumeListOpensTheVolumesLastFolder();
    void promptFollowsTheLanguage();
    void theButtonOpensTheChooserModal();
};

void WorkDirectoryChooserTest::labelTextBreaksAfterThirtyCharacters_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("label");
    // Exactly 30 characters: 5 for /home, 5 for /user, 8 for /packets, 9 for /bluewave and 3 for
    // /ab.
    const QString thirty = QStringLiteral("/home/user/packets/bluewave/ab");
    QTest::newRow("short") << "/"
                           << "/";
    QTest::newRow("thirty") << thirty << thirty;
    // One character past the limit is enough for a break, and the 31st moves to the second line.
    QTest::newRow("thirty-one") << thirty + "c" << thirty + "\nc";
    // There is a single break only, so 61 characters become a line of 30 and a line of 31.
    QTest::newRow("sixty-one") << thirty + thirty + "c" << thirty + "\n" + thirty + "c";
    // The path has 31 characters but 32 bytes in UTF-8, because é takes two. Counting bytes would
    // break one character too early, after "/a" instead of "/ab".
    QTest::newRow("characters, not bytes")
        << QStringLiteral("/home/user/pacchetti/perché/abc") << "/home/user/pacchetti/perché/ab\nc";
}

void WorkDirectoryChooserTest::labelTextBreaksAfterThirtyCharacters() {
    QFETCH(QString, path);
    QFETCH(QString, label);
    QCOMPARE(WDirectory::LabelText(path.toStdString()), label);
}

void WorkDirectoryChooserTest::volumesFromTheMountTable() {
    // Of these 13 lines, five must be left out: /proc, /run, /boot/efi, /home and the malformed
    // one. The USB stick appears twice and counts once, which leaves 7 mounts.
    const std::string table =
        "/dev/sda1 / ext4 rw 0 0\n"
        "proc /proc proc rw 0 0\n"
        "tmpfs /run tmpfs rw 0 0\n"
        "/dev/sda2 /boot/efi vfat rw 0 0\n"
        "/dev/sda3 /home ext4 rw 0 0\n"
        "/dev/sdb1 /media/anna/USB\\040STICK vfat rw 0 0\n"
        "/dev/sdc1 /run/media/anna/CARD exfat rw 0 0\n"
        "server:/export /srv/mail nfs4 rw 0 0\n"
        "//nas/share /net/nas cifs rw 0 0\n"
        "anna@host: /home/anna/remote fuse.sshfs rw 0 0\n"
        "/dev/sdd1 /mnt ext4 rw 0 0\n"
        "/dev/sdb1 /media/anna/USB\\040STICK vfat rw 0 0\n"
        "malformed\n";
    // The home folder is passed separately and listed although no line mounts it, so the 7 mounts
    // become 8 entries. They come sorted, with "/" in front.
    QCOMPARE(
        MountedVolumes::FromMountTable(table, "/home/anna"),
        (std::vector<std::string>{"/", "/home/anna", "/home/anna/remote", "/media/anna/USB STICK",
                                  "/mnt", "/net/nas", "/run/media/anna/CARD", "/srv/mail"}));
    // Even an empty table gives "/", so the volume list is never empty. An empty home adds
    // nothing.
    QCOMPARE(MountedVolumes::FromMountTable("", ""), std::vector<std::string>{"/"});
    // The kernel's escapes decoded: a blank, a backslash; anything else as it stands.
    QCOMPARE(MountedVolumes::FromMountTable("/dev/sdb1 /media/a\\040b\\134c\\9 vfat rw 0 0\n", ""),
             (std::vector<std::string>{"/", "/media/a b\\c\\9"}));
    // This reads the mounts of the machine running the test, so only what holds everywhere is
    // checked.
    const auto current = MountedVolumes::Current();
    QVERIFY(!current.empty());
    QCOMPARE(current.front(), std::string("/"));
}

void WorkDirectoryChooserTest::volumeOfAPath_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("volume");
    QTest::newRow("inside home") << "/home/anna/bw"
                                 << "/home/anna";
    QTest::newRow("home itself") << "/home/anna"
                                 << "/home/anna";
    // Both /home/anna and /home/anna/remote contain this path, and the longer one must win.
    QTest::newRow("deeper volume wins") << "/home/anna/remote/x"
                                        << "/home/anna/remote";
    // The text begins with /home/anna, but the next character is "b" and not "/", so the folder
    // lies outside that volume.
    QTest::newRow("prefix is not a parent") << "/home/annabel"
                                            << "/";
    QTest::newRow("elsewhere") << "/srv"
                               << "/";
}

void WorkDirectoryChooserTest::volumeOfAPath() {
    QFETCH(QString, path);
    QFETCH(QString, volume);
    // With "/" among the volumes, every absolute path has an answer even when no other volume
    // fits.
    const std::vector<std::string> volumes{"/", "/home/anna", "/home/anna/remote"};
    QCOMPARE(QString::fromStdString(MountedVolumes::VolumeOf(path.toStdString(), volumes)), volume);
}

void WorkDirectoryChooserTest::folderListShowsParentsOpenFolderAndSubfolders() {
    Fixture f;
    FolderList list(QStringLiteral("Dir1"), nullptr);
    // The slash at the end is deliberate: path() must give the folder back without it.
    list.setPath(f.work.string() + "/");
    QCOMPARE(list.path(), f.work.string());
    std::vector<std::string> paths;
    for (int row = 0; row < list.count(); ++row) paths.push_back(list.pathOf(row));
    // "/", each folder down to the work directory, then its subfolders sorted, hidden aside.
    std::vector<std::string> expected{"/"};
    fs::path walked = "/";
    // relative_path drops the root, already in the list, and each step adds one folder. For
    // /tmp/x/bw this gives /tmp, /tmp/x and /tmp/x/bw.
    for (const auto& part : f.work.relative_path()) expected.push_back((walked /= part).string());
    expected.push_back((f.work / "Another").string());
    expected.push_back((f.work / "sub").string());
    QCOMPARE(paths, expected);
    // The open folder is the highlighted one, which is why OK without any move takes it.
    QCOMPARE(list.pathOf(list.currentRow()), f.work.string());
    // The blanks before the name are the indentation of the row, so tests compare paths through
    // pathOf or trim the text.
    QVERIFY(list.item(list.count() - 1)->text().endsWith(QStringLiteral("  sub")));

    // Here the slash is the whole path, so dropping a slash at the end must not leave it empty.
    list.setPath("/");
    QCOMPARE(list.path(), std::string("/"));
    QCOMPARE(list.pathOf(0), std::string("/"));
}

void WorkDirectoryChooserTest::opensOnTheStoredWorkDirectoryWithItsVolume() {
    Fixture f;
    auto w = MakeWindow(f.program.path());
    WDirectory chooser(*w, f.volumes());
    QCOMPARE(chooser.windowTitle(), QStringLiteral("Velmora"));
    // Without a close button in the title bar, OK and Cancel are the visible ways out.
    QVERIFY(!(chooser.windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(chooser.isModal());
    QCOMPARE(chooser.folders().path(), f.work.string());
    // Both volumes contain the work directory, and the deeper one is shown.
    QCOMPARE(chooser.drives().currentText(), QString::fromStdString(f.root.path().string()));
    QCOMPARE(Child<ThreedCommand>(chooser, "SSCommand1").caption(), QStringLiteral("&OK"));
    QCOMPARE(Child<ThreedCommand>(chooser, "SSCommand2").caption(), QStringLiteral("&Cancel"));
}

void WorkDirectoryChooserTest::missingWorkDirectoryOpensItsNearestParent() {
    Fixture f;
    // Two levels are missing, so the chooser has to climb twice: from deeper to gone, then to the
    // work directory, which exists.
    WriteBytes(f.program / "Velmora.ini",
               "[Velmora]\nPercorso=" + (f.work / "gone" / "deeper").string() + "\n");
    auto w = MakeWindow(f.program.path());
    WDirectory chooser(*w, f.volumes());
    QCOMPARE(chooser.folders().path(), f.work.string());

    // With no work directory stored there is nothing to climb from, and the chooser opens on the
    // program folder.
    WriteBytes(f.program / "Velmora.ini", "[Velmora]\nPercorso=\n");
    // A new window is made after the file is rewritten, because the first one already holds the
    // old settings.
    auto w2 = MakeWindow(f.program.path());
    WDirectory chooser2(*w2, f.volumes());
    QCOMPARE(chooser2.folders().path(), f.program.path().string());
}

void WorkDirectoryChooserTest::okWithoutAChangeStillClearsTheDestination() {
    Fixture f;
    auto w = MakeWindow(f.program.path());
    // Makes sure a destination is set at the start; otherwise the "*" below would prove nothing.
    QCOMPARE(Child<QLabel>(*w, "DestPacket").text(), QStringLiteral("kestrove.999"));
    WDirectory chooser(*w, f.volumes());
    Ok(chooser);
    QCOMPARE(chooser.result(), int(QDialog::Accepted));
    // Pressing OK counts as choosing a folder even when it is the same one, so the destination is
    // reset to "*" and the selection count to 0.
    QCOMPARE(Child<QLabel>(*w, "DestPacket").text(), QStringLiteral("*"));
    QCOMPARE(Child<QLabel>(*w, "Label4").text(), QStringLiteral("( 0 Sel.)"));
    QCOMPARE(w->settings().destinationPacket, std::string("*"));
    // The settings keep each value twice, plain and as a field padded to 80 characters, and OK has
    // to change both.
    QCOMPARE(w->settings().destinationField, Settings::padded("*", 80));
    QCOMPARE(w->settings().workDirectory, f.work.string());
    QCOMPARE(w->settings().workDirectoryField, Settings::padded(f.work.string(), 80));
    // The change handler's pattern for no destination stays: the empty one.
    QCOMPARE(w->files().pattern(), std::string());
    QCOMPARE(w->sourceCount(), 0);

    // This button writes the settings file, so the file is read only after the click.
    Child<ThreedCommand>(*w, "SSCommand5").click();
    const auto ini = ReadBytes(f.program / "Velmora.ini");
    // The line break at the end of the search text shows that the field is written at its full
    // width.
    QVERIFY(ini.find("Destinazione=" + Settings::padded("*", 80) + "\n") != std::string::npos);
}

void WorkDirectoryChooserTest::choosingAFolderPointsFilesAtIt() {
    Fixture f;
    auto w = MakeWindow(f.program.path());
    WDirectory chooser(*w, f.volumes());
    // The double click opens the folder in the chooser. The main window is checked only after OK.
    OpenRow(chooser.folders(), (f.work / "sub").string());
    QCOMPARE(chooser.folders().path(), (f.work / "sub").string());
    Ok(chooser);
    QCOMPARE(w->files().folder(), (f.work / "sub").string());
    QCOMPARE(w->settings().workDirectory, (f.work / "sub").string());
    // The expected text goes through LabelText too, since the temporary path may be longer than 30
    // characters.
    QCOMPARE(w->workDirectoryText(), WDirectory::LabelText((f.work / "sub").string()));
    QCOMPARE(Child<QLabel>(*w, "Label4").text(), QStringLiteral("( 0 Sel.)"));

    // The next chosen destination shows the new folder's packets.
    w->settings().setDestinationPacket("kestrove.tu0");
    w->setDestPacketText("kestrove.tu0");
    // The old folder's packets are gone, and sub holds this one file. The packet named as the
    // destination is itself listed.
    QCOMPARE(Entries(w->files()), QStringList{"kestrove.tu0"});
}

void WorkDirectoryChooserTest::enterOpensAFolderToo() {
    Fixture f;
    auto w = MakeWindow(f.program.path());
    WDirectory chooser(*w, f.volumes());
    auto& list = chooser.folders();
    // The last two rows are the subfolders in sorted order, "Another" and then "sub", hence the 2.
    list.setCurrentRow(list.count() - 2);  // "Another"
    QTest::keyClick(&list, Qt::Key_Return);
    QCOMPARE(list.path(), (f.work / "Another").string());
    // Row 0 is "/" whatever folder is open.
    list.setCurrentRow(0);
    // Qt has separate codes for the main Return key and the keypad's Enter, so each is tried once.
    QTest::keyClick(&list, Qt::Key_Enter);
    QCOMPARE(list.path(), std::string("/"));
    // The highlighted folder is the chosen one: OK takes it, open or not.
    list.setCurrentRow(0);
    Ok(chooser);
    QCOMPARE(w->settings().workDirectory, std::string("/"));
    QCOMPARE(w->workDirectoryText(), QStringLiteral("/"));
}

// A single click on a folder, then OK: that folder, not the one above it.
void WorkDirectoryChooserTest::okTakesTheHighlightedFolder() {
    Fixture f;
    auto w = MakeWindow(f.program.path());
    WDirectory chooser(*w, f.volumes());
    // The click below needs the row's place on the screen, which exists only once the chooser is
    // shown.
    chooser.show();
    QApplication::processEvents();
    auto& list = chooser.folders();
    // Opens the folder above the work directory, so that the work directory is a subfolder row and
    // not the open folder.
    list.setPath(f.root.path().string());
    int row = -1;
    for (int r = 0; r < list.count(); ++r) {
        if (list.pathOf(r) == f.work.string()) row = r;
    }
    // Without this check a missing row would give a null item below.
    QVERIFY(row >= 0);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                      list.visualItemRect(list.item(row)).center());
    QCOMPARE(list.path(), f.root.path().string());  // highlighted, not opened
    Ok(chooser);
    // The folder open in the list was root, yet the highlighted row decides what is stored.
    QCOMPARE(w->settings().workDirectory, f.work.string());
    QCOMPARE(w->files().folder(), f.work.string());
}

void WorkDirectoryChooserTest::typingJumpsToAFolder() {
    Fixture f;
    // Created before the chooser reads the folder, so that two subfolders start with "an" and only
    // the third letter tells them apart.
    fs::create_directories(f.work / "anchor");
    auto w = MakeWindow(f.program.path());
    WDirectory chooser(*w, f.volumes());
    auto& list = chooser.folders();
    // Trimmed because the row's text begins with its indentation.
    const auto current = [&] { return list.currentItem()->text().trimmed(); };
    QTest::keyClicks(&list, QStringLiteral("s"));
    QCOMPARE(current(), QStringLiteral("sub"));
    // Keys typed within this interval are joined into one search, so without the wait "s" and
    // "ano" would be looked up as "sano". The extra 100 ms gives a margin.
    QTest::qWait(QApplication::keyboardInputInterval() + 100);
    QTest::keyClicks(&list, QStringLiteral("ano"));  // past "anchor", case ignored
    QCOMPARE(current(), QStringLiteral("Another"));
    QTest::qWait(QApplication::keyboardInputInterval() + 100);
    // The highlight stands on "Another", which also begins with "a". A new search must move on
    // from there and not stay.
    QTest::keyClicks(&list, QStringLiteral("a"));  // the next one starting so, round the end
    QCOMPARE(current(), QStringLiteral("anchor"));
    QCOMPARE(list.path(), f.work.string());  // typing only moves the highlight
}

void WorkDirectoryChooserTest::longPathIsBrokenInTheLabel_data() {
    QTest::addColumn<int>("length");
    QTest::newRow("30") << 30;
    QTest::newRow("31") << 31;
}

void WorkDirectoryChooserTest::longPathIsBrokenInTheLabel() {
    QFETCH(int, length);
    Fixture f;
    const std::string base = f.root.path().string() + "/";
    // At least one character must be left for the new folder's name. The temporary folder's place
    // depends on the machine, so a long one skips the row and does not fail it.
    if (static_cast<int>(base.size()) >= length) QSKIP("temporary folder path too long");
    // Pads the path to the exact length: a base of 20 characters gets 10 times "d" for 30 and 11
    // times for 31.
    const std::string path = base + std::string(length - base.size(), 'd');
    fs::create_directories(path);
    auto w = MakeWindow(f.program.path());
    WDirectory chooser(*w, f.volumes());
    chooser.folders().setPath(path);
    Ok(chooser);
    const QString shown = w->workDirectoryText();
    if (length == 30) {
        QCOMPARE(shown, QString::fromStdString(path));
    } else {
        // At 31 characters the second line holds just the last one.
        QCOMPARE(shown, QString::fromStdString(path.substr(0, 30) + "\n" + path.substr(30)));
    }
    // The break belongs to the label only, and the stored path must not contain it.
    QCOMPARE(w->settings().workDirectory, path);
}

void WorkDirectoryChooserTest::cancelAfterMovingAroundChangesNothing() {
    Fixture f;
    auto w = MakeWindow(f.program.path());
    // A selected source gives Cancel something to lose, since OK would set the count back to 0.
    w->files().item(0)->setSelected(true);
    w->recountSelection();
    // A copy, not a reference; otherwise a change made by the chooser would show up on both sides
    // of the comparison.
    const Settings before = w->settings();
    const QString label = w->workDirectoryText();
    const QStringList entries = Entries(w->files());

    WDirectory chooser(*w, f.volumes());
    chooser.drives().setCurrentIndex(0);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user, so the
    // test emits it itself.
    emit chooser.drives().activated(0);
    QCOMPARE(chooser.folders().path(), std::string("/"));
    // Row 0 is "/", so row 1 is the first folder below it on this machine. Which one it is does
    // not matter, only that the chooser moves.
    OpenRow(chooser.folders(), chooser.folders().pathOf(1));
    Cancel(chooser);
    QCOMPARE(chooser.result(), int(QDialog::Rejected));

    QCOMPARE(w->settings().workDirectory, before.workDirectory);
    QCOMPARE(w->settings().workDirectoryField, before.workDirectoryField);
    QCOMPARE(w->settings().destinationPacket, before.destinationPacket);
    QCOMPARE(w->settings().destinationField, before.destinationField);
    QCOMPARE(w->workDirectoryText(), label);
    QCOMPARE(Child<QLabel>(*w, "DestPacket").text(), QStringLiteral("kestrove.999"));
    QCOMPARE(Child<QLabel>(*w, "Label4").text(), QStringLiteral("( 1 Sel.)"));
    QCOMPARE(Entries(w->files()), entries);
    QCOMPARE(w->files().folder(), f.work.string());
    // The same source is still selected, not merely the same number of them.
    QVERIFY(w->isSourceSelected(0));
    // Cancel must not leave a temporary settings file behind either.
    QVERIFY(!fs::exists(f.program / "Velmora.ini.tmp"));
}

void WorkDirectoryChooserTest::volumeListOpensTheVolumesLastFolder() {
    Fixture f;
    auto w = MakeWindow(f.program.path());
    WDirectory chooser(*w, f.volumes());
    auto& drives = chooser.drives();
    // Index 0 is "/" and index 1 the volume of the work directory, as Fixture::volumes lists them.
    drives.setCurrentIndex(0);
    emit drives.activated(0);
    QCOMPARE(chooser.folders().path(), std::string("/"));
    // Back on the volume of the work directory: where it was left.
    drives.setCurrentIndex(1);
    emit drives.activated(1);
    QCOMPARE(chooser.folders().path(), f.work.string());
    // Moving into another volume's folder shows that volume.
    chooser.folders().setPath("/");
    // The link works both ways: opening a folder also moves the volume list, with no signal from
    // the test.
    QCOMPARE(drives.currentText(), QStringLiteral("/"));
}

void WorkDirectoryChooserTest::promptFollowsTheLanguage() {
    Fixture f;
    auto w = MakeWindow(f.program.path());
    {
        // The block closes the English chooser before the language changes, so the second prompt
        // comes from a new one.
        WDirectory chooser(*w, f.volumes());
        QCOMPARE(Child<QLabel>(chooser, "Label1").text(), QStringLiteral("Choose work directory:"));
    }
    w->chooseItalian();
    WDirectory chooser(*w, f.volumes());
    QCOMPARE(Child<QLabel>(chooser, "Label1").text(),
             QStringLiteral("Scegli la directory di Lavoro:"));
}

void WorkDirectoryChooserTest::theButtonOpensTheChooserModal() {
    Fixture f;
    auto w = MakeWindow(f.program.path());
    ModalAnswerer answerer;
    QString opened;
    // The answer must be queued before the click below, which returns only once the chooser is
    // closed.
    answerer.then([&](QWidget& window) {
        opened = window.objectName();
        // In the window that opened, this is Cancel.
        Child<ThreedCommand>(window, "SSCommand2").click();
    });
    Child<ThreedCommand>(*w, "SSCommand1").click();
    QCOMPARE(opened, QStringLiteral("WDirectory"));
    // Opening the chooser and leaving it by Cancel keeps the destination, whereas OK would have
    // set it to "*".
    QCOMPARE(Child<QLabel>(*w, "DestPacket").text(), QStringLiteral("kestrove.999"));
}

}  // namespace velmora::test

QTEST_MAIN(velmora::test::WorkDirectoryChooserTest)
#include "WorkDirectoryChooserTest.moc"
