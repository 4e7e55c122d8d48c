// SPDX-License-Identifier: GPL-3.0-or-later
// The destination chooser window DPacket, and the OK flow seen on the main window.

#include <QTest>

#include <unistd.h>

#include "GuiSupport.h"
#include "base/FaultInjector.h"
#include "gui/DPacket.h"
#include "gui/Gauge.h"
#include "gui/ThreedCommand.h"
#include "support/PacketBuilder.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// A work directory with two packets of one base name, a file that is no archive, and a
// program folder whose settings point at it with no destination.
struct Fixture {
    // Holds Velmora.ini and the work1 to work3 areas; the packets live apart from it in work, so a
    // test can check each folder by itself.
    TempDir program;
    TempDir work;

    // Tests that need a destination, or packets of another size, write over these files before
    // they make the window.
    Fixture() {
        PacketSpec spec;
        spec.areas = {Area("1", 2)};
        WritePacketArchive(spec, work / "kestrove.mo1");
        WritePacketArchive(spec, work / "KESTROVE.TU2");
        WriteBytes(work / "readme.txt", "not a packet");
        // A name with a leading dot must not show up in the chooser; loadPreparesTheWindow
        // compares the whole list and so would notice it.
        WriteBytes(work / ".hidden", "x");
        // The "*" stands for no destination. Tests that start with one replace the whole file,
        // since WriteBytes is given both settings again.
        WriteBytes(program / "Velmora.ini",
                   "[Velmora]\nPercorso=" + work.path().string() + "\nDestinazione=*\n");
    }
};

// Picks a file as a click would leave it: both current and selected, which a Qt list keeps as two
// separate states.
void Choose(DPacket& chooser, const QString& name) {
    auto& list = chooser.fileList();
    const auto items = list.findItems(name, Qt::MatchExactly);
    // Guards front() below: unless exactly one entry has the name, QVERIFY returns from this
    // helper before an item is touched.
    QVERIFY(items.size() == 1);
    list.setCurrentItem(items.front());
    items.front()->setSelected(true);
}

// The click runs the whole OK flow before it returns, message boxes included. Answers must
// therefore be queued in a ModalAnswerer beforehand, and results can be checked right after the
// call.
void Ok(QWidget& chooser) {
    Child<ThreedCommand>(chooser, "SSCommand1").click();
}

QString Text(Velmora& w, const char* label) {
    return Child<QLabel>(w, label).text();
}

}  // namespace

// Qt Test runs the private slots one by one. A slot whose name ends in _data is not a test of its
// own: it fills the table of rows for the slot of the same name, which then runs once for each row
// and reads it with QFETCH.
class DestinationChooserTest : public QObject {
    Q_OBJECT
private slots:
    void loadPreparesTheWindow();
    void opensOnTheCurrentDestination();
    void headingFollowsTheLanguage();
    void cancelAndCloseChangeNothing();
    void okWithAPacketKeptUnderItsName();
    void okWithNothingChosenOrANonArchive_data();
    void okWithNothingChosenOrANonArchive();
    void theButtonOpensTheChooserAndOkRenames();
    void enterDoubleClickAndHighlightPickAFile_data();
    void enterDoubleClickAndHighlightPickAFile();
    void longWorkDirectoryIsCutWithItsTooltip();
    void replaceSaysWhatEachHoldsAndTrashesTheReplaced_data();
    void replaceSaysWhatEachHoldsAndTrashesTheReplaced();
    void renameThatFailsSaysWhyAndKeepsTheName();
    void validationHasAGaugeOfItsOwn();
    void anEmptyFolderIsToldAsSuch();
};

void DestinationChooserTest::loadPreparesTheWindow() {
    Fixture f;
    // All three areas get the same left-over file, so that the checks at the end can tell the
    // cleared ones from the one that is kept.
    for (const char* area : {"work1", "work2", "work3"}) {
        fs::create_directories(f.program / area);
        WriteBytes(f.program / area / "left.over", "x");
    }
    auto w = MakeWindow(f.program.path());
    w->setWorkDirectoryText(QStringLiteral("first line\nsecond"));
    // The chooser is not shown in this test: its constructor alone has to fill the labels and the
    // list and clear the areas.
    DPacket chooser(*w);
    QCOMPARE(chooser.windowTitle(), QStringLiteral("Velmora"));
    QVERIFY(chooser.isModal());
    QCOMPARE(Child<QLabel>(chooser, "Label1").text(), QStringLiteral("Choose destination file:"));
    QCOMPARE(Child<QLabel>(chooser, "Label2").text(), QStringLiteral("first line\nsecond"));
    // The order is not that of plain bytes, which would put KESTROVE.TU2 first because capitals
    // sort before small letters. The hidden file is left out, while readme.txt is listed although
    // it is no packet.
    QCOMPARE(Entries(chooser.fileList()),
             QStringList({"kestrove.mo1", "KESTROVE.TU2", "readme.txt"}));
    QCOMPARE(chooser.fileList().selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(Child<ThreedCommand>(chooser, "SSCommand1").caption(), QStringLiteral("&OK"));
    QCOMPARE(Child<ThreedCommand>(chooser, "SSCommand2").caption(), QStringLiteral("&Cancel"));
    // The scratch areas are cleared; the destination area is kept.
    QVERIFY(!fs::exists(f.program / "work1"));
    QVERIFY(!fs::exists(f.program / "work3"));
    // work2 holds what belongs to the current destination, so merely opening the chooser must not
    // empty it: the user may still cancel.
    QVERIFY(fs::exists(f.program / "work2" / "left.over"));
}

void DestinationChooserTest::opensOnTheCurrentDestination() {
    Fixture f;
    // The second file of the list is the destination here, so a list that simply highlights its
    // first entry fails the checks.
    WriteBytes(f.program / "Velmora.ini",
               "[Velmora]\nPercorso=" + f.work.path().string() + "\nDestinazione=KESTROVE.TU2\n");
    auto w = MakeWindow(f.program.path());
    DPacket chooser(*w);
    chooser.show();
    // Lets the events that showing the window has queued, such as a change of focus, take effect
    // before the highlight is looked at.
    QApplication::processEvents();
    // Highlighted and chosen: OK by reflex keeps the destination there is.
    QVERIFY(chooser.fileList().currentItem());
    QCOMPARE(chooser.fileList().currentItem()->text(), QStringLiteral("KESTROVE.TU2"));
    QCOMPARE(chooser.fileList().chosenEntry(), std::string("KESTROVE.TU2"));
    chooser.close();

    // Without a destination, as before: what the list highlights when it takes the focus.
    WriteBytes(f.program / "Velmora.ini",
               "[Velmora]\nPercorso=" + f.work.path().string() + "\nDestinazione=*\n");
    // Loads the changed file into the same main window, so that the next chooser finds no
    // destination.
    w->settings().load(f.program.path());
    DPacket fresh(*w);
    // This chooser is not shown, so its list need not have had the focus yet. No highlight and the
    // first file are both accepted; any other entry would be a left-over of the earlier
    // destination.
    QVERIFY(!fresh.fileList().currentItem() ||
            fresh.fileList().currentItem()->text() == QStringLiteral("kestrove.mo1"));
}

void DestinationChooserTest::headingFollowsTheLanguage() {
    Fixture f;
    auto w = MakeWindow(f.program.path());
    w->chooseItalian();
    DPacket chooser(*w);
    QCOMPARE(Child<QLabel>(chooser, "Label1").text(),
             QStringLiteral("Scegli il file di destinazione:"));
}

void DestinationChooserTest::cancelAndCloseChangeNothing() {
    Fixture f;
    WriteBytes(f.program / "Velmora.ini",
               "[Velmora]\nPercorso=" + f.work.path().string() + "\nDestinazione=kestrove.mo1\n");
    fs::create_directories(f.program / "work2");
    // An accepted destination has its own kestrove.inf put into work2, as
    // okWithAPacketKeptUnderItsName checks. The made-up content here shows whether cancelling
    // touched that area.
    WriteBytes(f.program / "work2" / "kestrove.inf", "kept");
    auto w = MakeWindow(f.program.path());
    // Taken before any chooser opens, to compare with the list after both ways out.
    const QStringList entries = Entries(w->files());
    for (bool byCloseBox : {false, true}) {
        DPacket chooser(*w);
        chooser.show();
        // A file other than the current destination is picked, so that a choice taken over by
        // mistake shows in the checks below.
        Choose(chooser, QStringLiteral("KESTROVE.TU2"));
        if (byCloseBox) {
            chooser.close();
        } else {
            Child<ThreedCommand>(chooser, "SSCommand2").click();
        }
        // The close box and the Cancel button have to end with the same result, since a caller
        // sees nothing but that.
        QCOMPARE(chooser.result(), int(QDialog::Rejected));
        QVERIFY(!chooser.isVisible());
    }
    QCOMPARE(w->settings().destinationPacket, std::string("kestrove.mo1"));
    QCOMPARE(Text(*w, "DestPacket"), QStringLiteral("kestrove.mo1"));
    // No blank after the bracket: this is the text from before any OK. The OK flow writes "( 0
    // Sel.)", with a blank, even when the choice is refused, so this line also shows that the flow
    // did not run.
    QCOMPARE(Text(*w, "Label4"), QStringLiteral("(0 Sel.)"));
    QCOMPARE(Entries(w->files()), entries);
    QCOMPARE(ReadBytes(f.program / "work2" / "kestrove.inf"), std::string("kept"));
    QVERIFY(fs::exists(f.work / "KESTROVE.TU2"));
}

void DestinationChooserTest::okWithAPacketKeptUnderItsName() {
    Fixture f;
    auto w = MakeWindow(f.program.path());
    ModalAnswerer answerer;
    // These two are recorded while the question is open and checked after Ok(), because by then
    // the window is idle again and the moment has passed.
    bool busyWhileAsked = false;
    bool hiddenWhileAsked = false;
    DPacket chooser(*w);
    chooser.show();
    answerer.then([&](QWidget& box) {
        // Busy, but no hourglass while a box waits for the user.
        busyWhileAsked = w->isBusy() && w->cursor().shape() != Qt::WaitCursor;
        hiddenWhileAsked = !chooser.isVisible();
        // The cast to a reference throws if some other window comes up, so a wrong box cannot be
        // answered by accident. No keeps the packet under its own name.
        dynamic_cast<QMessageBox&>(box).button(QMessageBox::No)->click();
    });
    Choose(chooser, QStringLiteral("kestrove.mo1"));
    Ok(chooser);

    // The whole list is compared, so a second box would fail the test too. The proposed name keeps
    // the base name and its case and replaces the extension: kestrove.mo1 gives kestrove.999.
    QCOMPARE(answerer.seen,
             QStringList{"Velmora|Do you wont rename selected file into kestrove.999 ?"});
    QVERIFY(busyWhileAsked);
    QVERIFY(hiddenWhileAsked);
    QCOMPARE(chooser.result(), int(QDialog::Accepted));
    QVERIFY(!chooser.isVisible());
    QCOMPARE(w->settings().destinationPacket, std::string("kestrove.mo1"));
    QCOMPARE(Text(*w, "DestPacket"), QStringLiteral("kestrove.mo1"));
    // The main list is narrowed to the base name of the destination, which is why readme.txt is
    // missing from the entries below. KESTROVE.TU2 stays, so the pattern is matched without regard
    // to case.
    QCOMPARE(w->files().pattern(), std::string("kestrove.*"));
    // The packets in the order they were made, then the rest (the destination) by name.
    QCOMPARE(Entries(w->files()), QStringList({"KESTROVE.TU2", "kestrove.mo1"}));
    QCOMPARE(Text(*w, "Label4"), QStringLiteral("( 0 Sel.)"));
    QCOMPARE(Text(*w, "Label1(0)"), QStringLiteral("Ready"));
    QVERIFY(!w->isBusy());
    QCOMPARE(w->cursor().shape(), Qt::ArrowCursor);
    QVERIFY(Child<QWidget>(*w, "SSCommand5").isEnabled());
    // Written while the packet was checked; the packet itself stays in the work directory.
    QVERIFY(fs::exists(f.program / "work2" / "kestrove.inf"));
    QVERIFY(fs::exists(f.work / "kestrove.mo1"));
}

void DestinationChooserTest::okWithNothingChosenOrANonArchive_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("italian");
    // An empty name means that the test clears the highlight instead of choosing a file.
    QTest::newRow("nothing") << QString() << false;
    QTest::newRow("not an archive") << "readme.txt" << false;
    QTest::newRow("not an archive, Italian") << "readme.txt" << true;
}

void DestinationChooserTest::okWithNothingChosenOrANonArchive() {
    QFETCH(QString, chosen);
    QFETCH(bool, italian);
    Fixture f;
    // A destination is set beforehand so that the end of the test can show that a refused choice
    // does not replace it.
    WriteBytes(f.program / "Velmora.ini",
               "[Velmora]\nPercorso=" + f.work.path().string() + "\nDestinazione=kestrove.mo1\n");
    auto w = MakeWindow(f.program.path());
    if (italian) w->chooseItalian();
    ModalAnswerer answerer;
    // Starting from "unset" tells a box that had no text from a callback that did not run: the row
    // with nothing chosen expects the details to be empty.
    QString informative = QStringLiteral("unset");
    QString details = QStringLiteral("unset");
    answerer.then([&](QWidget& box) {
        auto& m = dynamic_cast<QMessageBox&>(box);
        informative = Readable(m.informativeText());
        details = m.detailedText();
        // With the details open, Enter still closes the box.
        QAbstractButton* more = nullptr;
        // The button that opens the details is known by its role, as its caption depends on the
        // language. A box without details has no such button, and more stays null.
        for (QAbstractButton* b : m.buttons()) {
            if (m.buttonRole(b) == QMessageBox::ActionRole) more = b;
        }
        if (more) {
            more->click();
            // With the focus on the details button, Enter could press that button again instead of
            // OK; the checks below require that it closes the box.
            more->setFocus();
            QTest::keyClick(more, Qt::Key_Return);
        }
        // Reached with the box still open when there were no details. After Enter has closed it, a
        // second click is not wanted.
        if (m.isVisible()) m.button(QMessageBox::Ok)->click();
        QCOMPARE(m.result(), static_cast<int>(QMessageBox::Ok));
        QVERIFY(!m.isVisible());
    });
    DPacket chooser(*w);
    chooser.show();
    if (chosen.isEmpty()) {
        // The list highlights and so chooses its first file when it takes the focus; an
        // empty choice is left when nothing is highlighted, as with an empty folder.
        chooser.fileList().setCurrentItem(nullptr);
        // Being current and being selected are cleared separately, as either of them could still
        // count as a choice.
        chooser.fileList().clearSelection();
    } else {
        Choose(chooser, chosen);
    }
    Ok(chooser);
    QCOMPARE(answerer.seen,
             QStringList{italian ? "Velmora|Il file specificato non e' un pacchetto Blue Wave"
                                 : "Velmora|Specified File is invalid"});
    // The file the message is about, when there is one, and what to choose instead.
    const QString pick = italian ? QStringLiteral("Scegli un pacchetto Blue Wave")
                                 : QStringLiteral("Choose a Blue Wave packet");
    // With readme.txt chosen the text begins with its name, an empty line and then the advice;
    // with nothing chosen it begins with the advice.
    QVERIFY2(informative.startsWith(chosen.isEmpty() ? pick : chosen + "\n\n" + pick),
             qPrintable(informative));
    // The details tell what the file lacks, in the window's language.
    if (chosen.isEmpty()) {
        // Without a file there is nothing to explain, so the box offers no details.
        QCOMPARE(details, QString());
    } else {
        QCOMPARE(
            details,
            italian
                ? QStringLiteral("Il file non e' un archivio ZIP, mentre un pacchetto Blue Wave lo "
                                 "e' sempre.")
                : QStringLiteral("The file is not a ZIP archive, which a Blue Wave packet always "
                                 "is."));
    }
    // The destination chosen before stays.
    QCOMPARE(w->settings().destinationPacket, std::string("kestrove.mo1"));
    QCOMPARE(Text(*w, "DestPacket"), QStringLiteral("kestrove.mo1"));
    QCOMPARE(w->files().pattern(), std::string("kestrove.*"));
    // Both packets of the fixture are counted again: the refusal leaves the main window filled for
    // the old destination.
    QCOMPARE(w->sourceCount(), 2);
    QCOMPARE(Text(*w, "Label4"), QStringLiteral("( 0 Sel.)"));
    QCOMPARE(Text(*w, "Label1(0)"), italian ? QStringLiteral("Pronto") : QStringLiteral("Ready"));
    QVERIFY(!w->isBusy());
}

void DestinationChooserTest::theButtonOpensTheChooserAndOkRenames() {
    Fixture f;
    auto w = MakeWindow(f.program.path());
    ModalAnswerer answerer;
    // The first answer is for the chooser itself, which opens as a modal window. Its OK then
    // brings up the rename question while this callback is still running, and the answer queued
    // next takes that one.
    answerer.then([](QWidget& window) {
        auto& chooser = dynamic_cast<DPacket&>(window);
        Choose(chooser, QStringLiteral("KESTROVE.TU2"));
        Ok(chooser);
    });
    answerer.press(QMessageBox::Yes);
    // Returns when the chooser and its question are both done, so the two answers have to be
    // queued before this click.
    Child<ThreedCommand>(*w, "SSCommand2").click();
    // Both answers were used: the chooser did open and the question was asked. The chooser adds no
    // entry to seen, which lists the question alone.
    QCOMPARE(answerer.pending(), 0);
    QCOMPARE(answerer.seen,
             QStringList{"Velmora|Do you wont rename selected file into KESTROVE.999 ?"});
    QVERIFY(fs::exists(f.work / "KESTROVE.999"));
    QVERIFY(!fs::exists(f.work / "KESTROVE.TU2"));
    QCOMPARE(Text(*w, "DestPacket"), QStringLiteral("KESTROVE.999"));
    // The renamed packet is now the destination and so comes last, although KESTROVE.TU2 stood
    // before kestrove.mo1 when that one was the destination.
    QCOMPARE(Entries(w->files()), QStringList({"kestrove.mo1", "KESTROVE.999"}));

    Child<ThreedCommand>(*w, "SSCommand5").click();
    // Read back from the file after the click on SSCommand5, so this covers what the next start
    // will load and not only the settings in memory.
    QVERIFY(ReadBytes(f.program / "Velmora.ini").find("Destinazione=KESTROVE.999") !=
            std::string::npos);
}

void DestinationChooserTest::enterDoubleClickAndHighlightPickAFile_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Enter") << "enter";
    QTest::newRow("double click") << "double";
    QTest::newRow("highlighted, then OK") << "highlight";
}

void DestinationChooserTest::enterDoubleClickAndHighlightPickAFile() {
    QFETCH(QString, how);
    Fixture f;
    auto w = MakeWindow(f.program.path());
    DPacket chooser(*w);
    chooser.show();
    // The keys and clicks below go to the list itself, so the window has to be active and on the
    // screen first.
    chooser.activateWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&chooser));
    // Only now: the chooser itself is a modal window the answerer must not take.
    ModalAnswerer answerer;
    answerer.press(QMessageBox::No);  // keep the name
    auto& list = chooser.fileList();
    list.setFocus();
    // The keyboard's way to the second file; nothing selected by a click.
    list.setCurrentRow(0, QItemSelectionModel::NoUpdate);
    // Moves from the first row to the second. The first row was made current without being
    // selected, so the choice comes from this key alone.
    QTest::keyClick(&list, Qt::Key_Down);
    QCOMPARE(list.currentItem()->text(), QStringLiteral("KESTROVE.TU2"));
    if (how == QLatin1String("enter")) {
        QTest::keyClick(&list, Qt::Key_Return);
    } else if (how == QLatin1String("double")) {
        // As the window system delivers it: a click, then the second press as a double click.
        const QPoint at = list.visualItemRect(list.currentItem()).center();
        // The point is in the coordinates of the viewport, which is why the events go there and
        // not to the list widget around it.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, at);
    } else {
        Ok(chooser);
    }
    // One question for each of the three ways: the single click before a double click must not
    // accept the file on its own, nor may the double click accept it twice.
    QCOMPARE(answerer.seen,
             QStringList{"Velmora|Do you wont rename selected file into KESTROVE.999 ?"});
    QCOMPARE(w->settings().destinationPacket, std::string("KESTROVE.TU2"));
    QCOMPARE(chooser.result(), int(QDialog::Accepted));
}

void DestinationChooserTest::longWorkDirectoryIsCutWithItsTooltip() {
    Fixture f;
    auto w = MakeWindow(f.program.path());
    const QString path = QStringLiteral(
        "/a/very/long/folder/name/that/goes/on/and/on/and/on/"
        "well/past/the/width/of/the/chooser/window/packets");
    // The label in the chooser takes its text from the main window, so the long path is set there
    // before the chooser is made.
    w->setWorkDirectoryText(path);
    DPacket chooser(*w);
    auto& label = Child<QLabel>(chooser, "Label2");
    QCOMPARE(label.toolTip(), path);
    // Both ends of the path survive, so the cut falls in the middle, where the least telling
    // folders are.
    QVERIFY(label.text().startsWith(QStringLiteral("/a/very")));
    QVERIFY(label.text().endsWith(QStringLiteral("packets")));
    // Measured with the label's own font, so the check holds whatever font the machine running the
    // test has.
    QVERIFY(label.fontMetrics().horizontalAdvance(label.text()) <= label.contentsRect().width());
}

void DestinationChooserTest::replaceSaysWhatEachHoldsAndTrashesTheReplaced_data() {
    QTest::addColumn<bool>("italian");
    QTest::newRow("English") << false;
    QTest::newRow("Italian") << true;
}

// 18 messages chosen over a kestrove.999 of 69: the question says what each holds, and the
// 69 go to the Trash, whence a file manager restores them.
void DestinationChooserTest::replaceSaysWhatEachHoldsAndTrashesTheReplaced() {
    QFETCH(bool, italian);
    Fixture f;
    // The desktop's Trash in the test's own home, on the packets' file system.
    TempDir home;
    // Both variables are set before the window is made, so that whatever looks up the Trash finds
    // this folder and not that of the person running the tests.
    ScopedEnv homeVar("HOME", home.path().c_str());
    const fs::path data = home / ".local" / "share";
    ScopedEnv dataVar("XDG_DATA_HOME", data.c_str());
    PacketSpec chosen;
    chosen.areas = {Area("1", 18)};
    // One date for all 18 messages makes the newest of them known in advance.
    for (auto& m : chosen.areas[0].messages) m.date = "14 Aug 96  10:00:00";
    // Replaces the packet of two messages that the fixture made.
    WritePacketArchive(chosen, f.work / "kestrove.mo1");
    PacketSpec held;
    held.areas = {Area("1", 40), Area("2", 29)};
    // The newest message is the fourth of the second area, neither first nor last. Reading only
    // the first area, or only the last message, would give another date in the question. The count
    // of 69 likewise needs both areas, 40 and 29.
    held.areas[1].messages[3].date = "19 Aug 96  08:30:00";  // the newest
    WritePacketArchive(held, f.work / "kestrove.999");
    // Both packets are read now, because afterwards one has moved to the Trash and the other has
    // taken its name.
    const std::string heldBytes = ReadBytes(f.work / "kestrove.999");
    const std::string chosenBytes = ReadBytes(f.work / "kestrove.mo1");

    auto w = MakeWindow(f.program.path());
    if (italian) w->chooseItalian();
    ModalAnswerer answerer;
    // Two boxes follow each other: this answer accepts the new name, and the callback below gets
    // the warning that the name is taken.
    answerer.press(QMessageBox::Yes);  // rename into kestrove.999
    bool noIsTheDefault = false;
    answerer.then([&](QWidget& box) {
        auto& m = dynamic_cast<QMessageBox&>(box);
        // Enter pressed by reflex must not replace a packet. The cast brings both pointers to one
        // type, since defaultButton() and button() return different ones.
        noIsTheDefault =
            static_cast<QAbstractButton*>(m.defaultButton()) == m.button(QMessageBox::No);
        SaveShot(m, italian ? QStringLiteral("replace-it") : QStringLiteral("replace-en"));
        m.button(QMessageBox::Yes)->click();
    });
    DPacket chooser(*w);
    chooser.show();
    Choose(chooser, QStringLiteral("kestrove.mo1"));
    Ok(chooser);

    // Checked first because seen[1] is read next: QCOMPARE leaves the test if the second box did
    // not come up.
    QCOMPARE(answerer.seen.size(), 2);
    const QString question = answerer.seen[1];
    const QString expected =
        italian
            ? QStringLiteral(
                  "Velmora|Attenzione: kestrove.999 e' gia' presente! Vuoi sovrascriverlo? "
                  "kestrove.999 contiene 69 messaggi, il piu' recente del 19 Aug 96  08:30:00. "
                  "kestrove.mo1 contiene 18 messaggi, il piu' recente del 14 Aug 96  10:00:00. "
                  "kestrove.999 andra' nel Cestino del desktop, da cui un file manager puo' "
                  "ripristinarlo.")
            : QStringLiteral(
                  "Velmora|Warning: kestrove.999 is already in your destination directory! Do "
                  "you wont to replace it? kestrove.999 holds 69 messages, the newest dated 19 "
                  "Aug 96  08:30:00. kestrove.mo1 holds 18 messages, the newest dated 14 Aug 96 "
                  " 10:00:00. kestrove.999 goes to the desktop's Trash, where a file manager can "
                  "restore it.");
    QCOMPARE(question, expected);
    QVERIFY(noIsTheDefault);
    QCOMPARE(w->settings().destinationPacket, std::string("kestrove.999"));
    // The name alone would not prove the replacement, so the content is compared: kestrove.999 now
    // has the bytes of the 18 messages.
    QCOMPARE(ReadBytes(f.work / "kestrove.999"), chosenBytes);
    QVERIFY(!fs::exists(f.work / "kestrove.mo1"));
    // The 69 messages are in the Trash, with what a file manager needs to put them back.
    const fs::path trash = data / "Trash";
    // Byte for byte the packet that was replaced, so restoring it loses nothing.
    QCOMPARE(ReadBytes(trash / "files" / "kestrove.999"), heldBytes);
    const std::string info = ReadBytes(trash / "info" / "kestrove.999.trashinfo");
    // The Path entry is the place a file manager puts the file back to, so it has to name the work
    // directory and not the Trash.
    QVERIFY2(info.find("Path=" + (f.work / "kestrove.999").string()) != std::string::npos,
             info.c_str());
}

// A folder that may not be written: the rename is refused, said with its cause, and the chosen
// packet is the destination under its own name. No false "already there".
void DestinationChooserTest::renameThatFailsSaysWhyAndKeepsTheName() {
    // How many renames a choice makes before the packet's own, its last.
    std::uint64_t renames = 0;
    {
        Fixture f;
        auto w = MakeWindow(f.program.path());
        ModalAnswerer answerer;
        answerer.press(QMessageBox::Yes);
        DPacket chooser(*w);
        chooser.show();
        Choose(chooser, QStringLiteral("kestrove.mo1"));
        // A trial run to count the renames. The limit of 1073741824 is far beyond what one choice
        // makes, so none of them fails.
        FaultInjector::arm(FaultPoint::Rename, 1u << 30);
        Ok(chooser);
        // Read while the counter is still armed and after the flow has ended, so the packet's own
        // rename is included.
        renames = FaultInjector::count(FaultPoint::Rename);
        FaultInjector::disarm();
        // Makes sure that the trial went through to the end; a count from a run that stopped early
        // would make the wrong rename fail below.
        QVERIFY(fs::exists(f.work / "kestrove.999"));
    }
    for (const bool italian : {false, true}) {
        // A new fixture for each language, as the first pass leaves a destination behind in its
        // window.
        Fixture f;
        auto w = MakeWindow(f.program.path());
        if (italian) w->chooseItalian();
        ModalAnswerer answerer;
        // Accepts the new name; the callback after it takes the box that reports the failure.
        answerer.press(QMessageBox::Yes);
        QString details;
        answerer.then([&](QWidget& box) {
            auto& m = dynamic_cast<QMessageBox&>(box);
            details = m.detailedText();
            SaveShot(m, italian ? QStringLiteral("rename-refused-it")
                                : QStringLiteral("rename-refused-en"));
            m.button(QMessageBox::Ok)->click();
        });
        DPacket chooser(*w);
        chooser.show();
        Choose(chooser, QStringLiteral("kestrove.mo1"));
        // Armed at the same point as in the trial, with the chooser already open, so the counts
        // agree and the last rename is the one that fails. EROFS is the system's error for a
        // read-only file system and leads to the words "read-only" in the message.
        FaultInjector::arm(FaultPoint::Rename, renames, EROFS);
        Ok(chooser);
        // Disarmed before the checks, so that a rename made later, in the next pass for instance,
        // is not made to fail.
        FaultInjector::disarm();
        if (italian) {
            QCOMPARE(answerer.seen.size(), 2);
            QCOMPARE(answerer.seen.back(),
                     QStringLiteral("Velmora|Impossibile rinominare kestrove.mo1 in kestrove.999: "
                                    "la directory di lavoro non si puo' modificare (sola "
                                    "lettura). Il file scelto resta la destinazione con il suo "
                                    "nome."));
        } else {
            QCOMPARE(answerer.seen,
                     QStringList({"Velmora|Do you wont rename selected file into kestrove.999 ?",
                                  "Velmora|Could not rename kestrove.mo1 into kestrove.999: the "
                                  "work directory cannot be changed (it is read-only). The "
                                  "chosen file is the destination under its own name."}));
        }
        // The same English words are expected in both languages: the details name the operation
        // that failed and are not translated.
        QVERIFY2(details.contains(QStringLiteral("rename kestrove.mo1 to kestrove.999")),
                 qPrintable(details));
        QCOMPARE(w->settings().destinationPacket, std::string("kestrove.mo1"));
        QCOMPARE(Text(*w, "DestPacket"), QStringLiteral("kestrove.mo1"));
        QVERIFY(fs::exists(f.work / "kestrove.mo1"));
        // The failed rename leaves neither a second copy nor a half-made file under the new name.
        QVERIFY(!fs::exists(f.work / "kestrove.999"));
        QCOMPARE(Text(*w, "Label1(0)"),
                 italian ? QStringLiteral("Pronto") : QStringLiteral("Ready"));
    }
}

// While a destination is checked the gauge shows that check, from empty: not what the last
// run left; once done, "Ready" and empty again.
void DestinationChooserTest::validationHasAGaugeOfItsOwn() {
    Fixture f;
    PacketSpec big;
    // 300 messages instead of two, so that the check has enough work to move the gauge along the
    // way.
    big.areas = {Area("1", 300)};
    WritePacketArchive(big, f.work / "KESTROVE.TU2");
    auto w = MakeWindow(f.program.path());
    auto& gauge = Child<Gauge>(*w, "Gauge1");
    // A full gauge with a maximum of its own: if the check did not reset it, the first value shown
    // would not be 0.
    gauge.setMaximum(1000);
    gauge.setValue(1000);  // as the last run left it
    QList<int> shown;
    QObject::connect(&gauge, &Gauge::changed, [&] {
        // Values are kept only while the window is running. The reset to 0 at the end has to fall
        // outside that time, or the values would not be in order below.
        if (w->isRunning()) shown << gauge.value();
    });
    ModalAnswerer answerer;
    int atQuestion = -1;
    answerer.then([&](QWidget& box) {
        // Read while the question is open, since the gauge is emptied once the flow is over.
        atQuestion = gauge.value();
        dynamic_cast<QMessageBox&>(box).button(QMessageBox::No)->click();
    });
    DPacket chooser(*w);
    chooser.show();
    Choose(chooser, QStringLiteral("KESTROVE.TU2"));
    Ok(chooser);
    QVERIFY(!shown.isEmpty());
    // Starts from empty, and the next line requires that the gauge does not go back while the
    // check runs.
    QCOMPARE(shown.front(), 0);
    QVERIFY(std::is_sorted(shown.begin(), shown.end()));
    QCOMPARE(atQuestion, gauge.maximum());  // the check is done by the time it asks
    QCOMPARE(gauge.value(), 0);
    QCOMPARE(Text(*w, "Label1(0)"), QStringLiteral("Ready"));
}

// Nothing to choose in the folder: that is said, not "Specified File is invalid".
void DestinationChooserTest::anEmptyFolderIsToldAsSuch() {
    for (const bool italian : {false, true}) {
        TempDir program;
        TempDir work;
        // A folder and a hidden file are there, yet the list has to be empty: neither of them
        // counts as a file to choose. The fixture cannot serve here, as it puts packets into the
        // work directory.
        fs::create_directories(work / "sub");
        WriteBytes(work / ".hidden", "x");
        WriteBytes(program / "Velmora.ini",
                   "[Velmora]\nPercorso=" + work.path().string() + "\nDestinazione=*\n");
        auto w = MakeWindow(program.path());
        if (italian) w->chooseItalian();
        ModalAnswerer answerer;
        QString informative;
        answerer.then([&](QWidget& box) {
            auto& m = dynamic_cast<QMessageBox&>(box);
            informative = Readable(m.informativeText());
            SaveShot(m, italian ? QStringLiteral("empty-folder-it")
                                : QStringLiteral("empty-folder-en"));
            m.button(QMessageBox::Ok)->click();
        });
        DPacket chooser(*w);
        chooser.show();
        QCOMPARE(chooser.fileList().count(), 0);
        Ok(chooser);
        // The English text is written out in full, while the Italian one is taken from the
        // program's own table, so for Italian this checks which message is shown and not its
        // wording.
        QCOMPARE(answerer.seen,
                 QStringList{italian ? QStringLiteral("Velmora|") +
                                           QString::fromUtf8(
                                               Tr(Text::FolderHoldsNoFiles, w->language()).data())
                                     : QStringLiteral(
                                           "Velmora|The work directory holds no files: choose "
                                           "the folder of your packets with the button beside "
                                           "Work Directory.")});
        // The box names the folder that was searched, in place of the advice it gives for a file
        // that is no packet.
        QCOMPARE(informative, QString::fromStdString(work.path().string()));
        QCOMPARE(Text(*w, "Label1(0)"), italian ? QStringLiteral("Pronto") : QStringLiteral("Ready"));
    }
}

}  // namespace velmora::test

// Makes main() with the application object that widgets need, and runs the tests of the class. The
// .moc file has to be included below because a class with Q_OBJECT is declared in this source file
// and not in a header.
QTEST_MAIN(velmora::test::DestinationChooserTest)
#include "DestinationChooserTest.moc"
