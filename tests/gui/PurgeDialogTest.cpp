// SPDX-License-Identifier: GPL-3.0-or-later
// The Purge dialog as a user meets it: what it refuses before the question, its keys and its
// language; F1 in every dialog, and Enter in the source list.

#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

#include "GuiSupport.h"
#include "app/DestinationChooser.h"
#include "gui/DPacket.h"
#include "gui/HelpWindow.h"
#include "gui/PurgeDialog.h"
#include "gui/ThreedCommand.h"
#include "gui/ThreedRibbon.h"
#include "gui/WDirectory.h"
#include "gui/WindowTexts.h"
#include "support/PacketBuilder.h"
#include "support/TempDir.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// A work directory with the destination kestrove.999 and the help files in the program folder.
struct Fixture {
    TempDir program;
    TempDir work;

    Fixture() {
        PacketSpec spec;
        spec.areas = {Area("1", 3)};
        WritePacketArchive(spec, work / "kestrove.999");
        WritePacketArchive(spec, work / "kestrove.mo1");
        for (const char* name : {"helpeng.html", "helpita.html"}) {
            fs::copy_file(fs::path(VELMORA_HELP_SOURCE_DIR) / name, program / name);
        }
        WriteBytes(program / "Velmora.ini",
                   "[Velmora]\nPercorso=" + work.path().string() + "\nDestinazione=kestrove.999\n");
    }
};

// The access key of a caption: the letter after its '&', lower case; none when it has none.
QChar KeyOf(const QString& caption) {
    const auto at = caption.indexOf(QLatin1Char('&'));
    return at < 0 || at + 1 >= caption.size() ? QChar() : caption[at + 1].toLower();
}

}  // namespace

class PurgeDialogTest : public QObject {
    Q_OBJECT
private slots:
    void everyControlHasItsOwnAccessKeyInBothLanguages_data();
    void everyControlHasItsOwnAccessKeyInBothLanguages();
    void enterIsOkWhereverTheFocusIs_data();
    void enterIsOkWhereverTheFocusIs();
    void anArchiveThatIsTheDestinationIsRefusedBeforeTheQuestion_data();
    void anArchiveThatIsTheDestinationIsRefusedBeforeTheQuestion();
    void f1OpensTheHelpAtTheDialogsSection_data();
    void f1OpensTheHelpAtTheDialogsSection();
    void enterInTheSourceListMerges();
    void theReportEndsItsSentencesAndNamesOnlyWhatItWrote();
    void theQuestionAndTheReportSpeakItalian();
    void aPressedFlagShowsTheFocusToo();
};

void PurgeDialogTest::everyControlHasItsOwnAccessKeyInBothLanguages_data() {
    QTest::addColumn<bool>("italian");
    QTest::addColumn<QString>("cancel");
    QTest::newRow("English") << false << "&Cancel";
    QTest::newRow("Italian") << true << "&Annulla";
}

void PurgeDialogTest::everyControlHasItsOwnAccessKeyInBothLanguages() {
    QFETCH(bool, italian);
    QFETCH(QString, cancel);
    Fixture f;
    auto w = MakeWindow(f.program.path());
    if (italian) w->chooseItalian();
    PurgeDialog dialog(w.get(), w->settings(), w->language(), "", "30");
    QCOMPARE(Child<ThreedCommand>(dialog, "SSCommand2").caption(), cancel);
    dialog.show();
    SaveShot(dialog,
             italian ? QStringLiteral("purge-dialog-it") : QStringLiteral("purge-dialog-en"));
    const QStringList captions{Child<QLabel>(dialog, "Label1").text(),
                               dialog.keepMarked().text(),
                               dialog.keepUnread().text(),
                               dialog.saveDropped().text(),
                               Child<ThreedCommand>(dialog, "Browse").caption(),
                               Child<ThreedCommand>(dialog, "SSCommand1").caption(),
                               Child<ThreedCommand>(dialog, "SSCommand2").caption()};
    QSet<QChar> keys;
    for (const QString& caption : captions) {
        const QChar key = KeyOf(caption);
        QVERIFY2(!key.isNull(), qPrintable(caption));
        QVERIFY2(!keys.contains(key), qPrintable(caption));
        keys.insert(key);
    }
    // Alt and the label's letter go to the days.
    QCOMPARE(Child<QLabel>(dialog, "Label1").buddy(), &Child<QLineEdit>(dialog, "Days"));
}

void PurgeDialogTest::enterIsOkWhereverTheFocusIs_data() {
    QTest::addColumn<QString>("focus");
    for (const char* name : {"Days", "KeepMarked", "KeepUnread", "SaveDropped", "Archive"}) {
        QTest::newRow(name) << QString::fromLatin1(name);
    }
}

void PurgeDialogTest::enterIsOkWhereverTheFocusIs() {
    QFETCH(QString, focus);
    Fixture f;
    auto w = MakeWindow(f.program.path());
    w->settings().purge.saveDropped = true;  // the archive's field enabled
    PurgeDialog dialog(w.get(), w->settings(), w->language(), "", "30");
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto& target = Child<QWidget>(dialog, focus.toLatin1().constData());
    target.setFocus();
    QTest::keyClick(&target, Qt::Key_Return);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
}

void PurgeDialogTest::anArchiveThatIsTheDestinationIsRefusedBeforeTheQuestion_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("its own path") << "path";
    QTest::newRow("a hard link") << "link";
    QTest::newRow("another spelling") << "case";
}

void PurgeDialogTest::anArchiveThatIsTheDestinationIsRefusedBeforeTheQuestion() {
    QFETCH(QString, how);
    Fixture f;
    fs::path archive = f.work / "kestrove.999";
    if (how == QLatin1String("link")) {
        fs::create_directories(f.work / "archive");
        archive = f.work / "archive" / "kestrove.999";
        fs::create_hard_link(f.work / "kestrove.999", archive);
    } else if (how == QLatin1String("case")) {
        archive = f.work / "." / "kestrove.999";
    }
    const std::string before = ReadBytes(f.work / "kestrove.999");
    auto w = MakeWindow(f.program.path());
    ModalAnswerer answerer;
    bool stayedOpen = false;
    answerer.then([&](QWidget& box) {
        auto& dialog = dynamic_cast<PurgeDialog&>(box);
        dialog.saveDropped().setChecked(true);
        dialog.archive().setText(QString::fromStdString(archive.string()));
        dialog.accept();  // refused: a box over the dialog, which stays
        stayedOpen = dialog.isVisible();
        dialog.reject();
    });
    answerer.press(QMessageBox::Ok);
    Child<ThreedCommand>(*w, "Purge").click();
    QCOMPARE(answerer.pending(), 0);
    QCOMPARE(answerer.seen,
             QStringList{"Velmora|The packet for the purged messages must bear the destination "
                         "packet's name (before the dot) and be another file: no packet was "
                         "changed."});
    QVERIFY(stayedOpen);
    QCOMPARE(ReadBytes(f.work / "kestrove.999"), before);
}

void PurgeDialogTest::f1OpensTheHelpAtTheDialogsSection_data() {
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<bool>("italian");
    QTest::addColumn<QString>("heading");
    QTest::newRow("Purge") << "purge" << false << "Purging";
    QTest::newRow("Purge, Italian") << "purge" << true << "Pulire";
    QTest::newRow("destination") << "destination" << false << "Choosing the destination packet";
    QTest::newRow("work directory") << "work" << false << "The work directory";
    QTest::newRow("work directory, Italian") << "work" << true << "La directory di lavoro";
}

void PurgeDialogTest::f1OpensTheHelpAtTheDialogsSection() {
    QFETCH(QString, dialog);
    QFETCH(bool, italian);
    QFETCH(QString, heading);
    Fixture f;
    auto w = MakeWindow(f.program.path());
    if (italian) w->chooseItalian();
    std::unique_ptr<QDialog> shown;
    if (dialog == QLatin1String("purge")) {
        shown = std::make_unique<PurgeDialog>(w.get(), w->settings(), w->language(), "", "30");
    } else if (dialog == QLatin1String("destination")) {
        shown = std::make_unique<DPacket>(*w);
    } else {
        shown = std::make_unique<WDirectory>(*w);
    }
    shown->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown.get()));
    QTest::keyClick(shown.get(), Qt::Key_F1);
    // Owned by the dialog: its modality lets it be read.
    auto* help = shown->findChild<HelpWindow*>();
    QVERIFY(help);
    QVERIFY(help->isVisible());
    QCOMPARE(help->file(), f.program / (italian ? "helpita.html" : "helpeng.html"));
    // Scrolled to the section: its heading is at the top of what is shown.
    QTextBrowser& browser = help->browser();
    const QTextCursor top = browser.cursorForPosition(QPoint(4, 4));
    QVERIFY2(top.block().text().contains(heading) ||
                 browser.verticalScrollBar()->value() == browser.verticalScrollBar()->maximum(),
             qPrintable(top.block().text()));
}

void PurgeDialogTest::enterInTheSourceListMerges() {
    Fixture f;
    auto w = MakeWindow(f.program.path());
    auto& list = w->files();
    list.setFocus();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    ModalAnswerer answerer;
    answerer.press(QMessageBox::Ok);
    QTest::keyClick(&list, Qt::Key_Return);  // nothing selected: what to do is said
    QCOMPARE(answerer.seen, QStringList{"Velmora|Select the packets to merge in the list."});
}

void PurgeDialogTest::theReportEndsItsSentencesAndNamesOnlyWhatItWrote() {
    Fixture f;
    auto w = MakeWindow(f.program.path());
    QVERIFY(
        ConfirmDestination({f.program.path(), Language(), f.work.path(), "kestrove.999", false}, *w)
            .accepted);
    const fs::path archive = f.work / "archive" / "kestrove.999";
    for (const bool first : {true, false}) {
        ModalAnswerer answerer;
        answerer.then([](QWidget& box) {
            auto& dialog = dynamic_cast<PurgeDialog&>(box);
            dialog.saveDropped().setChecked(true);
            dialog.setTextValue(QStringLiteral("12"));  // the messages are 15 days old
            dialog.accept();
        });
        answerer.then([first](QWidget& box) {
            if (first) SaveShot(box, QStringLiteral("purge-question-en"));
            dynamic_cast<QMessageBox&>(box).button(QMessageBox::Yes)->click();
        });
        answerer.then([first](QWidget& box) {
            if (first) SaveShot(box, QStringLiteral("purge-report-en"));
            dynamic_cast<QMessageBox&>(box).button(QMessageBox::Ok)->click();
        });
        Child<ThreedCommand>(*w, "Purge").click();
        QCOMPARE(answerer.pending(), 0);
        const QString report = answerer.seen.back();
        if (first) {
            QCOMPARE(report, QStringLiteral("Velmora|Purge sucessfully. Now destination packet "
                                            "contains 0 messages . 3 were deleted. Saved: 3 "
                                            "messages in ") +
                                 QString::fromStdString(archive.string()) + QLatin1Char('.'));
            QVERIFY(fs::exists(archive));
            fs::remove(archive);
        } else {
            // Nothing dropped, nothing written: no file named.
            QCOMPARE(report, QStringLiteral("Velmora|Purge sucessfully. Now destination packet "
                                            "contains 0 messages . 0 were deleted"));
            QVERIFY(!fs::exists(archive));
        }
    }
}

void PurgeDialogTest::theQuestionAndTheReportSpeakItalian() {
    Fixture f;
    auto w = MakeWindow(f.program.path());
    w->chooseItalian();
    QVERIFY(ConfirmDestination(
                {f.program.path(), w->language(), f.work.path(), "kestrove.999", false}, *w)
                .accepted);
    const fs::path archive = f.work / "archive" / "kestrove.999";
    ModalAnswerer answerer;
    answerer.then([](QWidget& box) {
        auto& dialog = dynamic_cast<PurgeDialog&>(box);
        dialog.saveDropped().setChecked(true);
        dialog.setTextValue(QStringLiteral("12"));
        dialog.accept();
    });
    answerer.then([](QWidget& box) {
        SaveShot(box, QStringLiteral("purge-question-it"));
        dynamic_cast<QMessageBox&>(box).button(QMessageBox::Yes)->click();
    });
    answerer.then([](QWidget& box) {
        SaveShot(box, QStringLiteral("purge-report-it"));
        dynamic_cast<QMessageBox&>(box).button(QMessageBox::Ok)->click();
    });
    Child<ThreedCommand>(*w, "Purge").click();
    QCOMPARE(answerer.pending(), 0);
    QCOMPARE(answerer.seen.size(), 2);
    const QString& question = answerer.seen.front();
    QVERIFY2(question.contains(QStringLiteral(
                 "3 dei 3 messaggi vanno eliminati, quelli di 12 giorni o piu': 3 da TAG1.")),
             qPrintable(question));
    QVERIFY2(!question.contains(QStringLiteral("messages")), qPrintable(question));
    QCOMPARE(answerer.seen.back(),
             QStringLiteral("Velmora|La cancellazione ha avuto buon esito. Ora il pacchetto di "
                            "destinazione contiene 0 messaggi. Sono stati eliminati 3 messaggi. "
                            "Salvati: 3 messaggi in ") +
                 QString::fromStdString(archive.string()) + QLatin1Char('.'));
}

// Tab onto a flag, pressed or not: the focus is a dotted line in the text's colour inside the
// pressed frame, never taken for the pressed look itself.
void PurgeDialogTest::aPressedFlagShowsTheFocusToo() {
    Fixture f;
    auto w = MakeWindow(f.program.path());
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    // Pixels of the text's colour down the focus line's column.
    const auto focusDots = [](ThreedRibbon& flag) {
        const QImage image = flag.grab().toImage();
        const qreal ratio = image.devicePixelRatio();
        const QColor text = flag.palette().color(QPalette::WindowText);
        const int x = static_cast<int>(4 * ratio);
        int dots = 0;
        for (int y = x; y < image.height() - x; ++y) {
            if (image.pixelColor(x, y) == text) ++dots;
        }
        return dots;
    };
    for (const char* name : {"SSRibbon1", "SSRibbon2"}) {  // pressed, then not
        auto& flag = Child<ThreedRibbon>(*w, name);
        Child<QWidget>(*w, "SSCommand5").setFocus();
        QApplication::processEvents();
        QCOMPARE(focusDots(flag), 0);
        flag.setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        QVERIFY(flag.hasFocus());
        QVERIFY2(focusDots(flag) > 2, name);
    }
}

}  // namespace velmora::test

QTEST_MAIN(velmora::test::PurgeDialogTest)
#include "PurgeDialogTest.moc"
