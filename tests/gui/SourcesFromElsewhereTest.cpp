// SPDX-License-Identifier: GPL-3.0-or-later
// Packets from outside the work directory in the source list: Add..., a drop, and the purge's
// archive offered for merging the purged mail back; each merged as the folder's are.

#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <algorithm>

#include "GuiSupport.h"
#include "app/DestinationChooser.h"
#include "app/ProgramFolder.h"
#include "gui/PurgeDialog.h"
#include "gui/ThreedCommand.h"
#include "support/PacketBuilder.h"
#include "support/PacketReader.h"
#include "support/TempDir.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// A work directory holding the destination, staged as the destination chooser stages it.
struct Work {
    // The three folders are kept apart, so a packet in elsewhere lies outside the work directory
    // and gets into the list only when a test adds or drops it.
    TempDir program;
    TempDir work;
    TempDir elsewhere;

    // Both files are on disk before window() makes the window, so the settings it finds already
    // name this work directory and this destination.
    explicit Work(const PacketSpec& destination) {
        WritePacketArchive(destination, work / "kestrove.999");
        WriteBytes(program / "Velmora.ini",
                   "[Velmora]\nPercorso=" + work.path().string() + "\nDestinazione=kestrove.999\n");
    }
    // The tests write their source packets before calling this, so a packet of the work directory
    // is already listed when the window comes back.
    std::unique_ptr<Velmora> window() {
        auto w = MakeWindow(program.path());
        // The folder and file name given here repeat those in the settings. A destination that is
        // not accepted aborts the whole run, since no later check would mean anything without one.
        if (!ConfirmDestination({program.path(), Language(), work.path(), "kestrove.999", false}, *w)
                 .accepted) {
            qFatal("destination not staged");
        }
        return w;
    }
    // Reads the archive from disk anew at each call, so the result shows what a merge or purge
    // really wrote. There is one description for each message, so its size is the message count.
    std::vector<std::string> messages() const {
        return DescribeAll(ReadPacketArchive(work / "kestrove.999", "kestrove"));
    }
};

// The row whose entry (what a merge is given) is entry; -1 when none.
int RowOf(Velmora& w, const std::string& entry) {
    // For a packet of another folder the entry is its full path, for one of the work directory
    // only its file name, so callers must pass the matching form.
    for (int i = 0; i < w.files().count(); ++i) {
        if (w.files().entry(i) == entry) return i;
    }
    return -1;
}

// The entries come in list order. A test that compares more than one has to sort them first.
QStringList SelectedEntries(Velmora& w) {
    QStringList out;
    for (int i = 0; i < w.files().count(); ++i) {
        if (w.files().isEntrySelected(i)) out << QString::fromStdString(w.files().entry(i));
    }
    return out;
}

// Drops the mime data on the source list as a file manager would; true when it was taken.
bool Drop(Velmora& w, QMimeData& data) {
    // An item view receives drag events on its viewport, not on the view itself.
    QWidget* viewport = w.files().viewport();
    const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
    // A drag must be entered before it can be dropped, so both events are sent in that order.
    // sendEvent returns once the event is handled, so data needs to live only as long as this
    // call.
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    // A drag refused on entering never becomes a drop, so the second event is not sent.
    if (!enter.isAccepted()) return false;
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    return drop.isAccepted();
}

// Local paths become file URLs, the form in which a file manager hands them over.
bool DropFiles(Velmora& w, const std::vector<fs::path>& files) {
    QMimeData data;
    QList<QUrl> urls;
    for (const auto& f : files) urls << QUrl::fromLocalFile(QString::fromStdString(f.string()));
    data.setUrls(urls);
    return Drop(w, data);
}

// Merge!, answering its last question (delete the merged sources?) No; the boxes it showed.
QStringList MergeKeepingTheSources(Velmora& w) {
    // The answers are queued before the click, because the click returns only when the merge and
    // its boxes are done.
    ModalAnswerer answerer;
    // Up to four boxes get an answer. A merge that shows fewer leaves answers over, which is fine
    // here, so pending() is not checked.
    for (int i = 0; i < 4; ++i) {
        answerer.then([](QWidget& widget) {
            // The cast to a reference throws if some other kind of window opens, so an unexpected
            // dialog cannot pass for a message box.
            auto& box = dynamic_cast<QMessageBox&>(widget);
            // button() gives null when the box has no such button. A question is therefore
            // answered No, and a plain report, which has no No, gets its Ok.
            auto* no = box.button(QMessageBox::No);
            (no ? no : box.button(QMessageBox::Ok))->click();
        });
    }
    Child<ThreedCommand>(w, "SSCommand6").click();
    // One string for each box in the order shown, its title and text joined by a bar, as in
    // "Velmora|Merge successfully.".
    return answerer.seen;
}

}  // namespace

// Each test builds its own Work and window, so none depends on what another has merged, moved or
// purged.
class SourcesFromElsewhereTest : public QObject {
    Q_OBJECT
private slots:
    void addMergesAPacketFromAnotherFolder();
    void aDroppedPacketIsAddedOnce();
    void anAddedPacketLetGoIsHeldNotDeleted();
    void aDropOfWhatCannotBeMergedIsRefusedWithItsCause_data();
    void aDropOfWhatCannotBeMergedIsRefusedWithItsCause();
    void thePurgedMailIsOfferedAndMergesBackOnce();
};

// The destination starts with 2 messages and the added packet brings 3 different ones, so the
// merge must end with 2 + 3 = 5.
void SourcesFromElsewhereTest::addMergesAPacketFromAnotherFolder() {
    Work f(PacketOf({Area("1", 2)}));
    WritePacketArchive(PacketOf({Area("1", 3, "b")}), f.elsewhere / "kestrove.mo1");
    auto w = f.window();
    const std::string source = (f.elsewhere / "kestrove.mo1").string();
    auto& add = Child<ThreedCommand>(*w, "AddSource");
    QCOMPARE(add.caption(), QStringLiteral("&Add..."));
    // Declared outside the block because the chooser is gone by the time its title is compared.
    QString title;
    {
        // The block ends this answerer's life before the merge below sets up its own.
        ModalAnswerer answerer;
        answerer.then([&](QWidget& widget) {
            auto& chooser = dynamic_cast<QFileDialog&>(widget);
            title = chooser.windowTitle();
            SaveShot(chooser, QStringLiteral("add-dialog-en"));
            // Typed, as a user may: the dialog's list fills itself later.
            chooser.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
                ->setText(QString::fromStdString(source));
            // QFileDialog::accept is protected, so it is called by name through the meta-object
            // system. It takes the typed path as its choice.
            QMetaObject::invokeMethod(&chooser, "accept");
        });
        add.click();
        // Nothing pending means the dialog really opened and was answered.
        QCOMPARE(answerer.pending(), 0);
    }
    QCOMPARE(title, QStringLiteral("Choose the packets to merge:"));
    // Listed with its mark and its place, and selected: Merge! takes it.
    const int row = RowOf(*w, source);
    // A failed QVERIFY leaves the test, so item(row) below is never asked for row -1.
    QVERIFY(row >= 0);
    QCOMPARE(w->files().item(row)->text(), QStringLiteral("+ kestrove.mo1"));
    QCOMPARE(w->files().item(row)->toolTip(), QString::fromStdString(source));
    QCOMPARE(SelectedEntries(*w), QStringList{QString::fromStdString(source)});
    QCOMPARE(Child<QLabel>(*w, "Label4").text(), QStringLiteral("( 1 Sel.)"));
    SaveShot(*w, QStringLiteral("added-source-en"));

    const QStringList boxes = MergeKeepingTheSources(*w);
    // Emptiness is tested first, because front() may not be called on an empty list. The text of
    // all boxes is printed if the check fails.
    QVERIFY2(
        !boxes.isEmpty() && boxes.front().startsWith(QStringLiteral("Velmora|Merge successfully.")),
        qPrintable(boxes.join(" // ")));
    QCOMPARE(f.messages().size(), std::size_t{5});
    QVERIFY(fs::exists(source));  // kept, as asked

    // In Italian the button and its dialog speak Italian too.
    w->chooseItalian();
    // This is the same button object taken before the language change, so its caption must have
    // been changed in place.
    QCOMPARE(add.caption(), QStringLiteral("&Aggiungi..."));
    SaveShot(*w, QStringLiteral("added-source-it"));
    ModalAnswerer answerer;
    answerer.then([&](QWidget& widget) {
        auto& chooser = dynamic_cast<QFileDialog&>(widget);
        title = chooser.windowTitle();
        SaveShot(chooser, QStringLiteral("add-dialog-it"));
        // Only the title is wanted this time, so the dialog is left without a choice.
        chooser.reject();
    });
    add.click();
    QCOMPARE(answerer.pending(), 0);
    QCOMPARE(title, QStringLiteral("Scegli i pacchetti da unire:"));
}

// The counts are 2 messages in the destination, 3 in the dropped packet and 1 in the work
// directory's own, so the final merge must give 6.
void SourcesFromElsewhereTest::aDroppedPacketIsAddedOnce() {
    Work f(PacketOf({Area("1", 2)}));
    WritePacketArchive(PacketOf({Area("1", 3, "b")}), f.elsewhere / "kestrove.mo1");
    WritePacketArchive(PacketOf({Area("1", 1, "c")}), f.work / "kestrove.tu1");
    auto w = f.window();
    // The work directory's kestrove.tu1 is already in this count. Only the packet from elsewhere
    // may add to it, hence before + 1 however often it is dropped.
    const int before = w->files().count();
    const std::string source = (f.elsewhere / "kestrove.mo1").string();
    // Dropped twice, and with a packet of the work directory: each listed once.
    QVERIFY(DropFiles(*w, {f.elsewhere / "kestrove.mo1"}));
    QVERIFY(DropFiles(*w, {f.elsewhere / "kestrove.mo1", f.work / "kestrove.tu1"}));
    QCOMPARE(w->files().count(), before + 1);
    QStringList selected = SelectedEntries(*w);
    // After sorting, the full path comes first, since its leading "/" sorts before the "k" of
    // kestrove.tu1.
    selected.sort();
    QCOMPARE(selected, QStringList({QString::fromStdString(source), "kestrove.tu1"}));
    // The destination through a link in another folder is never its own source.
    fs::create_symlink(f.work / "kestrove.999", f.elsewhere / "kestrove.999");
    {
        ModalAnswerer answerer;
        answerer.press(QMessageBox::Ok);
        // The drop itself is taken, because it carries a local file. The refusal comes afterwards,
        // in the box.
        QVERIFY(DropFiles(*w, {f.elsewhere / "kestrove.999"}));
        QCOMPARE(answerer.seen,
                 QStringList{"Velmora|Warning: you have to specify two different files"});
    }
    QCOMPARE(w->files().count(), before + 1);
    // A drag of no local file is not taken.
    QMimeData web;
    web.setUrls({QUrl(QStringLiteral("https://example.org/kestrove.mo1"))});
    // Here the drag is turned away without a box, unlike a local file that cannot be merged.
    QVERIFY(!Drop(*w, web));
    QCOMPARE(w->files().count(), before + 1);

    // Both packets are still selected from the drops, so this one merge takes them together.
    QVERIFY(MergeKeepingTheSources(*w).front().startsWith(
        QStringLiteral("Velmora|Merge successfully.")));
    QCOMPARE(f.messages().size(), std::size_t{6});
    // Another destination: what was added for this one is gone from the list.
    w->settings().setDestinationPacket("*");
    w->setDestPacketText("*");
    // The row must go because the packet was added for a destination that is no longer set.
    QCOMPARE(RowOf(*w, source), -1);
}

// Yes to deleting the merged sources: one from another folder goes where the list's go, held
// until a later run has shown its mail kept, not deleted at once.
void SourcesFromElsewhereTest::anAddedPacketLetGoIsHeldNotDeleted() {
    Work f(PacketOf({Area("1", 2)}));
    const PacketSpec source = PacketOf({Area("1", 3, "b")});
    WritePacketArchive(source, f.elsewhere / "kestrove.mo1");
    // Read before the merge, since the file will have left its folder by the time the held copy is
    // compared.
    const std::string bytes = ReadBytes(f.elsewhere / "kestrove.mo1");
    auto w = f.window();
    QVERIFY(DropFiles(*w, {f.elsewhere / "kestrove.mo1"}));
    {
        ModalAnswerer answerer;
        answerer.press(QMessageBox::Yes);
        Child<ThreedCommand>(*w, "SSCommand6").click();
        QCOMPARE(answerer.pending(), 0);
    }
    QCOMPARE(f.messages().size(), std::size_t{5});
    QVERIFY(!fs::exists(f.elsewhere / "kestrove.mo1"));
    QCOMPARE(RowOf(*w, (f.elsewhere / "kestrove.mo1").string()), -1);  // no longer listed
    std::vector<fs::path> held;
    // The held folder is searched at every depth, so the test does not depend on its layout. Files
    // with the extension .held are skipped, which leaves only the packets to count.
    for (const auto& e :
         fs::recursive_directory_iterator(ProgramFolder::HeldFolder(f.program.path()))) {
        if (e.is_regular_file() && e.path().extension() != ".held") held.push_back(e.path());
    }
    // This also guards front() below, which needs at least one element.
    QCOMPARE(held.size(), std::size_t{1});
    // Only the end of the name is compared, so the held file may carry something in front of its
    // old name.
    QVERIFY(held.front().filename().string().ends_with("kestrove.mo1"));
    QCOMPARE(ReadBytes(held.front()), bytes);
}

void SourcesFromElsewhereTest::aDropOfWhatCannotBeMergedIsRefusedWithItsCause_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("language");
    // The test function cannot see this local enum and switches on the bare numbers: 0 for Text, 1
    // for OtherName, 2 for OtherSystem and the default for Folder. The order here must match those
    // cases.
    enum Kind { Text, OtherName, OtherSystem, Folder };
    // For a file that is no packet the details need only name the file, which is why the same
    // cause serves the Italian row too.
    QTest::newRow("no packet") << "kestrove.mo1" << int(Text) << "kestrove.mo1"
                               << "English";
    QTest::newRow("no packet, in Italian") << "kestrove.mo1" << int(Text) << "kestrove.mo1"
                                           << "Italiano";
    QTest::newRow("another packet's name")
        << "other.mo1" << int(OtherName) << "a packet of other, not of kestrove"
        << "English";
    // The file name fits the destination, so only the system name inside the packet can give it
    // away.
    QTest::newRow("another system")
        << "kestrove.mo1" << int(OtherSystem) << "a packet of the system \"Elsewhere BBS\""
        << "English";
    QTest::newRow("a folder") << "kestrove.mo1" << int(Folder) << "not a file"
                              << "English";
}

void SourcesFromElsewhereTest::aDropOfWhatCannotBeMergedIsRefusedWithItsCause() {
    QFETCH(QString, name);
    QFETCH(int, kind);
    QFETCH(QString, cause);
    QFETCH(QString, language);
    Work f(PacketOf({Area("1", 2)}));
    const fs::path file = f.elsewhere / name.toStdString();
    switch (kind) {
        case 0:
            WriteBytes(file, "no packet at all");
            break;
        case 1: {
            PacketSpec other = PacketOf({Area("1", 1, "b")});
            // The id inside the packet is changed along with the file name, so this is a sound
            // packet that belongs to another name.
            other.id = "other";
            WritePacketArchive(other, file);
            break;
        }
        case 2: {
            PacketSpec other = PacketOf({Area("1", 1, "b")});
            other.systemName = "Elsewhere BBS";
            WritePacketArchive(other, file);
            break;
        }
        default:
            // A folder with a packet's name, so the name alone does not decide.
            fs::create_directory(file);
    }
    auto w = f.window();
    const bool italian = language == QLatin1String("Italiano");
    if (italian) w->chooseItalian();
    // Taken after the language change and before the drop, so a difference later on can only come
    // from the drop.
    const QStringList listed = Entries(w->files());
    ModalAnswerer answerer;
    QString note;
    QString details;
    answerer.then([&](QWidget& widget) {
        auto& box = dynamic_cast<QMessageBox&>(widget);
        // The texts are copied out while the box is open, since the box cannot be asked after it
        // closes.
        note = Readable(box.informativeText());
        details = box.detailedText();
        if (kind == 0) {
            SaveShot(box, italian ? QStringLiteral("drop-refused-it")
                                  : QStringLiteral("drop-refused-en"));
        }
        box.button(QMessageBox::Ok)->click();
    });
    DropFiles(*w, {file});
    QCOMPARE(answerer.pending(), 0);
    // The headline is the same for every kind of refusal and changes only with the language. The
    // file's path is in the note and the cause in the details.
    QCOMPARE(answerer.seen, QStringList{italian ? "Velmora|Il file sorgente non e' valido"
                                                : "Velmora|Source file is invalid"});
    QCOMPARE(note, QString::fromStdString(file.string()));
    QVERIFY2(details.contains(cause), qPrintable(details));
    QCOMPARE(Entries(w->files()), listed);
    QCOMPARE(w->files().selectedCount(), 0);
}

void SourcesFromElsewhereTest::thePurgedMailIsOfferedAndMergesBackOnce() {
    // Two messages 15 days old, one of yesterday.
    PacketSpec spec = PacketOf({Area("1", 2)});
    spec.areas[0].messages.push_back(Msg("Of yesterday.\r", "19 Aug 96  09:00:00"));
    for (auto& m : spec.areas[0].messages) m.xti = {0, 0};
    Work f(spec);
    // These descriptions from before the purge are what both merges below have to bring back.
    const std::vector<std::string> before = f.messages();
    auto w = f.window();
    // The archive has the destination's own file name but lies in a subfolder, so its entry is the
    // full path.
    const std::string archive = (f.work / "archive" / "kestrove.999").string();
    QCOMPARE(RowOf(*w, archive), -1);  // nothing purged yet, nothing offered

    {
        ModalAnswerer answerer;
        // Answers are used in the order they are queued: first the purge dialog, then the
        // question, then the report.
        answerer.then([](QWidget& box) {
            auto& dialog = dynamic_cast<PurgeDialog&>(box);
            dialog.setTextValue(QStringLiteral("10"));
            // This option saves the purged messages, and the rest of the test needs the archive it
            // makes.
            dialog.saveDropped().setChecked(true);
            dialog.accept();
        });
        answerer.press(QMessageBox::Yes);  // 2 of the 3 messages go
        answerer.press(QMessageBox::Ok);   // the report
        Child<ThreedCommand>(*w, "Purge").click();
        QCOMPARE(answerer.pending(), 0);
    }
    // With a limit of 10 the two messages 15 days old go and yesterday's stays: 3 - 2 = 1.
    QCOMPARE(f.messages().size(), std::size_t{1});
    // Offered under the folder's packets, with its mark.
    const int row = RowOf(*w, archive);
    QVERIFY2(row >= 0, qPrintable(Entries(w->files()).join(" | ")));
    QCOMPARE(row, w->files().count() - 1);
    QCOMPARE(w->files().item(row)->text(), QStringLiteral("kestrove.999 (purged mail)"));
    // Only the end is compared, so the tool tip may have words before the path.
    QVERIFY(w->files().item(row)->toolTip().endsWith(QString::fromStdString(archive)));
    SaveShot(*w, QStringLiteral("purged-mail-offered-en"));
    w->chooseItalian();
    // The row is looked up again instead of reusing the number from before the language change.
    QCOMPARE(w->files().item(RowOf(*w, archive))->text(),
             QStringLiteral("kestrove.999 (posta tolta)"));
    SaveShot(*w, QStringLiteral("purged-mail-offered-it"));
    w->chooseEnglish();

    // Merged back: every purged message again, each once, as it was.
    for (int round = 0; round < 2; ++round) {
        // The first round takes the mail from 1 message back to 3. The second merges the same
        // archive again and must still give 3, which shows that messages already present are not
        // doubled.
        w->files().clearSelection();
        w->files().item(RowOf(*w, archive))->setSelected(true);
        // The row was selected by code, so the window is told to count its selection before Merge!
        // is clicked.
        w->recountSelection();
        const QStringList boxes = MergeKeepingTheSources(*w);
        QVERIFY2(!boxes.isEmpty(), "the merge said nothing");
        std::vector<std::string> now = f.messages();
        std::vector<std::string> expected = before;
        // A merge may put messages back in another order, so both lists are sorted. A message
        // missing or present twice would still show as a difference.
        std::sort(now.begin(), now.end());
        std::sort(expected.begin(), expected.end());
        QCOMPARE(now, expected);
    }
    // The archive outlasts both merges because the question about deleting sources was answered
    // No.
    QVERIFY(fs::exists(archive));
}

}  // namespace velmora::test

// Makes the application object the widgets need and runs the private slots in the order they are
// declared.
QTEST_MAIN(velmora::test::SourcesFromElsewhereTest)
#include "SourcesFromElsewhereTest.moc"
