// SPDX-License-Identifier: GPL-3.0-or-later
// Every window the main window opens belongs to it: it opens centred over it (inside the
// screen), offers no minimise or maximise button, and the help window fits on the screen at
// any scale, can be resized and closes from the keyboard.

#include <QDialog>
#include <QScreen>
#include <QTest>

#include "GuiSupport.h"
#include "gui/DPacket.h"
#include "gui/HelpWindow.h"
#include "gui/ScreenFit.h"
#include "gui/ThreedCommand.h"
#include "gui/ThreedRibbon.h"
#include "gui/WDirectory.h"
#include "support/TempDir.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// The program folder with the help files, its settings pointing at itself.
struct Program {
    TempDir folder;
    Program() {
        for (const char* name : {"helpeng.html", "helpita.html"}) {
            fs::copy_file(fs::path(VELMORA_HELP_SOURCE_DIR) / name, folder / name);
        }
        WriteBytes(folder / "Velmora.ini",
                   "[Velmora]\nPercorso=" + folder.path().string() + "\nDestinazione=*\n");
    }
};

// The window belongs to the main window, is centred over it (as far as the screen lets it)
// and has no minimise or maximise button.
void ExpectOwnedAndCentred(QWidget& window, Velmora& main) {
    QVERIFY(window.isWindow());
    QCOMPARE(window.parentWidget(), static_cast<QWidget*>(&main));
    QVERIFY(window.windowHandle() &&
            window.windowHandle()->transientParent() == main.windowHandle());
    const Qt::WindowFlags flags = window.windowFlags();
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    const QRect available = main.screen()->availableGeometry();
    const QRect frame = window.frameGeometry();
    QVERIFY2(available.contains(frame), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                       .arg(frame.x())
                                                       .arg(frame.y())
                                                       .arg(frame.width())
                                                       .arg(frame.height())));
    if (frame.width() < available.width() && frame.height() < available.height()) {
        const QPoint off = frame.center() - main.frameGeometry().center();
        QVERIFY2(std::abs(off.x()) <= 2 && std::abs(off.y()) <= 40,
                 qPrintable(QStringLiteral("off centre by %1,%2").arg(off.x()).arg(off.y())));
    }
}

}  // namespace

class DialogsTest : public QObject {
    Q_OBJECT
private slots:
    void choosersOpenOverTheMainWindow();
    void helpFitsTheScreenAndClosesFromTheKeyboard();
    void f1OpensHelpInTheLanguageInUse();
    void fitInsideKeepsRoomForTheFrame_data();
    void fitInsideKeepsRoomForTheFrame();
    void aHeldDialogComesBackOnScreenWhenPlacedOrFramedPastIt();
};

void DialogsTest::choosersOpenOverTheMainWindow() {
    Program program;
    auto w = MakeWindow(program.folder.path());
    // The main window away from where the choosers used to open.
    const QRect available = w->screen()->availableGeometry();
    w->move(available.right() - w->frameGeometry().width(),
            available.bottom() - w->frameGeometry().height());
    QApplication::processEvents();

    ModalAnswerer answerer;
    bool checked = false;
    answerer.then([&](QWidget& window) {
        QVERIFY(qobject_cast<WDirectory*>(&window));
        ExpectOwnedAndCentred(window, *w);
        checked = true;
        window.close();
    });
    Child<ThreedCommand>(*w, "SSCommand1").click();
    QVERIFY(checked);

    checked = false;
    answerer.then([&](QWidget& window) {
        QVERIFY(qobject_cast<DPacket*>(&window));
        ExpectOwnedAndCentred(window, *w);
        checked = true;
        window.close();
    });
    Child<ThreedCommand>(*w, "SSCommand2").click();
    QVERIFY(checked);

    checked = false;
    answerer.then([&](QWidget& window) {
        ExpectOwnedAndCentred(window, *w);
        checked = true;
        dynamic_cast<QMessageBox&>(window).button(QMessageBox::Ok)->click();
    });
    w->showMessage("Specified File is invalid");
    QVERIFY(checked);
}

void DialogsTest::helpFitsTheScreenAndClosesFromTheKeyboard() {
    Program program;
    auto w = MakeWindow(program.folder.path());
    Child<ThreedCommand>(*w, "SSCommand4").click();
    HelpWindow* help = w->helpWindow();
    QVERIFY(help && help->isVisible());
    QCOMPARE(help->windowTitle(), QString::fromUtf8("Velmora \u2013 Help"));
    QCOMPARE(help->parentWidget(), static_cast<QWidget*>(w.get()));
    QVERIFY(!(help->windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(help->windowFlags() & Qt::WindowMaximizeButtonHint));
    // Wholly on the screen's free area whatever the scale (this test runs at 1 and at 2); as
    // big as it asks where there is room.
    const QRect available = help->screen()->availableGeometry();
    QVERIFY(available.contains(help->frameGeometry()));
    if (available.width() > HelpWindow::kWidth + 100 &&
        available.height() > HelpWindow::kHeight + 100) {
        QCOMPARE(help->size(), QSize(HelpWindow::kWidth, HelpWindow::kHeight));
    } else {
        QVERIFY(help->height() < HelpWindow::kHeight);
    }
    qInfo("screen %dx%d at scale %.1f: help %dx%d", available.width(), available.height(),
          help->devicePixelRatioF(), help->width(), help->height());
    // Resizable.
    QVERIFY(help->minimumSize().width() < help->maximumSize().width());
    help->resize(help->width() - 50, help->height() - 50);
    QApplication::processEvents();

    for (const QKeySequence& key :
         {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        Child<ThreedCommand>(*w, "SSCommand4").click();
        QVERIFY(help->isVisible());
        help->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(help));
        QTest::keySequence(help, key);
        QTRY_VERIFY2(!help->isVisible(), qPrintable(key.toString()));
    }
}

void DialogsTest::f1OpensHelpInTheLanguageInUse() {
    Program program;
    auto w = MakeWindow(program.folder.path());
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    Child<ThreedRibbon>(*w, "SSRibbon2").click();
    QTest::keyClick(w->focusWidget() ? w->focusWidget() : w.get(), Qt::Key_F1);
    QVERIFY(w->helpWindow() && w->helpWindow()->isVisible());
    QCOMPARE(w->helpWindow()->file(), program.folder / "helpita.html");
    QCOMPARE(w->helpWindow()->windowTitle(), QString::fromUtf8("Velmora \u2013 Guida"));
}

void DialogsTest::fitInsideKeepsRoomForTheFrame_data() {
    QTest::addColumn<QSize>("wanted");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("room enough") << QSize(640, 560) << QRect(0, 0, 1280, 1024) << QSize(640, 560);
    // A 1280x1024 screen at twice the scale: 640x512 to place it in.
    QTest::newRow("2x on 1280x1024") << QSize(640, 560) << QRect(0, 0, 640, 512) << QSize(632, 476);
    QTest::newRow("a panel at the top")
        << QSize(640, 560) << QRect(0, 30, 800, 570) << QSize(640, 534);
    QTest::newRow("narrow") << QSize(640, 560) << QRect(0, 0, 400, 300) << QSize(392, 264);
}

void DialogsTest::fitInsideKeepsRoomForTheFrame() {
    QFETCH(QSize, wanted);
    QFETCH(QRect, available);
    QFETCH(QSize, expected);
    QCOMPARE(FitInside(wanted, QSize(8, 36), available), expected);  // a frame's borders
}

// A window manager may place a dialog by its own rule once it maps, or frame it a pixel wider
// than the program reckoned: a held dialog moved or grown past the screen's free area comes
// back whole inside it; one that lies inside is left where it is.
void DialogsTest::aHeldDialogComesBackOnScreenWhenPlacedOrFramedPastIt() {
    QWidget owner;
    owner.show();
    QDialog dialog(&owner);
    const QRect available = dialog.screen()->availableGeometry();
    dialog.resize(300, 200);
    HoldOnScreen(dialog);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QPoint inside = available.topLeft() + QPoint(20, 30);
    dialog.move(inside);
    QTRY_COMPARE(dialog.frameGeometry().topLeft(), inside);
    struct Case {
        const char* what;
        QPoint place;
        QSize size;
    };
    const Case cases[] = {
        {"past the right edge", available.topRight() - QPoint(100, -20), {300, 200}},
        {"past the bottom by a pixel", QPoint(available.left() + 10, available.bottom() - 198),
         {300, 200}},
        {"wider than the screen", available.topLeft(), {available.width() + 1, 200}},
    };
    for (const Case& c : cases) {
        dialog.resize(c.size);
        dialog.move(c.place);
        QTRY_VERIFY2(available.contains(dialog.frameGeometry()), c.what);
    }
}

}  // namespace velmora::test

QTEST_MAIN(velmora::test::DialogsTest)
#include "DialogsTest.moc"
