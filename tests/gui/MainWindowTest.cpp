// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: start-up, settings, language, Exit, Help, busy state, front end.

#include <QInputDialog>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>
#include <QTextLayout>
#include <utility>

#include "GuiSupport.h"
#include "app/DestinationChooser.h"
#include "app/ProgramFolder.h"
#include "gui/Gauge.h"
#include "gui/HelpWindow.h"
#include "gui/PurgeDialog.h"
#include "gui/ScreenFit.h"
#include "gui/TextFit.h"
#include "gui/ThreedCommand.h"
#include "gui/ThreedFrame.h"
#include "gui/ThreedRibbon.h"
#include "gui/Twips.h"
#include "gui/WindowTexts.h"
#include "support/BuildLanguages.h"
#include "support/PacketBuilder.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// Gives the text as the label shows it, so a path cut to fit comes back cut. Comparing
// WorkDirectory with a whole folder name through this helper needs a folder short enough for the
// label; workDirectoryText() is the way to the full one.
QString LabelText(Velmora& w, const char* name) {
    return Child<QLabel>(w, name).text();
}

// The caption a control shows, whatever its kind, with or without its access-key marker.
QString MarkedCaptionOf(Velmora& w, const char* name) {
    // Tries the command button first, then the frame, and takes the control for a label if it is
    // neither. The name must therefore belong to one of these three kinds; a ribbon or the list
    // has no caption to give here.
    QWidget& c = Child<QWidget>(w, name);
    if (auto* b = qobject_cast<ThreedCommand*>(&c)) return b->caption();
    if (auto* f = qobject_cast<ThreedFrame*>(&c)) return f->caption();
    return qobject_cast<QLabel*>(&c)->text();
}

// Drops the access-key marker, so the tests of the translations compare plain words and do not
// change when a caption gets another key.
QString CaptionOf(Velmora& w, const char* name) {
    return WithoutAccessKey(MarkedCaptionOf(w, name));
}

// The raw bytes of the file, not parsed keys: the blanks that pad a language name and the line
// ends are part of what the tests compare.
std::string SettingsText(const fs::path& folder) {
    return ReadBytes(folder / "Velmora.ini");
}

}  // namespace

// Qt Test runs each private slot as a test of its own. A slot whose name ends in _data fills the
// table for the slot without that ending, which then runs once for each row. The class has no
// fields: a test makes its own temporary folders and windows, so the order of the slots carries
// nothing from one to the next.
class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void everyControlIsAtItsPlace_data();
    void everyControlIsAtItsPlace();
    void startsInEnglishWithoutSettings();
    void startsInItalianUnderAnItalianLocale();
    void exitWritesTheThreeKeys();
    void languageOfTheSettingsFile_data();
    void languageOfTheSettingsFile();
    void languageButtonsRewriteEveryCaption();
    void longProgramFolderSurvivesAnExitAndARestart();
    void listFollowsTheStoredDestination_data();
    void listFollowsTheStoredDestination();
    void missingWorkDirectoryListsTheProgramFolder();
    void firstStartLooksWhereThePacketsAre_data();
    void firstStartLooksWhereThePacketsAre();
    void clickingTheListRecountsTheSelection();
    void destPacketChangeHandlerRunsOnlyOnAChange();
    void busyStateDisablesAllButHelp();
    void closeRequestIsRefusedWhileBusyElseIsExit();
    void helpShowsTheFileOfTheLanguage();
    void helpWithoutFilesSaysSo();
    void messageAndInputBoxes();
    void aLongPathWrapsOnlyBetweenItsFolders();
    void mergeAndPurgeButtonsStartTheOperations();
    void purgeDialogKeepsItsChoicesAndTheQuestionNamesThem();
    void mergeWithoutSourcesSaysWhatToDo();
    void refusalsLeaveTheWindowReadyAndTheGaugeEmpty();
    void tabFollowsTheWorkWithTheFocusShown();
    void everyStatusTextFitsInBothLanguages();
    void enterPressesTheFocusedButton();
    void pictureButtonsHaveTipsAndCaptionsAccessKeys();
    void sourceListFollowsTheFolderOnDisk();
    void controlsKeepARightMarginLikeTheLeft();
    void placeInsideTheScreensFreeArea_data();
    void placeInsideTheScreensFreeArea();
    void standardButtonsFollowTheLanguage();
};

// Left, top, width and height of each control in twips, 1440 to the inch. At 96 dots per inch 15
// twips make a pixel, so a left edge of 120 stands at pixel 8. The expected values stay in twips,
// which keeps the table free of the screen's resolution.
void MainWindowTest::everyControlIsAtItsPlace_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("twips");
    // The row bears the name of its control, so a failure tells at once which one is out of place.
    const auto row = [](const char* name, int l, int t, int w, int h) {
        QTest::newRow(name) << QString::fromLatin1(name) << QRect(l, t, w, h);
    };
    row("Label2", 0, 120, 5772, 612);
    row("SSCommand4", 5160, 120, 612, 612);
    row("Linguaggio(0)", 120, 1200, 1692, 252);
    row("SSRibbon2", 1920, 1080, 612, 372);
    row("SSRibbon1", 2520, 1080, 612, 372);
    row("Linguaggio(2)", 3360, 1080, 1932, 192);  // sizes itself to its text
    row("Label4", 4800, 1080, 972, 252);
    row("Files", 3360, 1320, 2412, 1560);
    row("AddSource", 3360, 2940, 1212, 372);  // under the list: packets from elsewhere
    row("Label3(0)", 120, 1560, 1932, 252);
    row("SSCommand1", 2520, 1440, 612, 372);
    row("WorkDirectory", 120, 1800, 3012, 492);
    row("Label3(1)", 120, 2280, 2052, 252);
    row("SSCommand2", 2520, 2160, 612, 372);
    row("DestPacket", 120, 2520, 3132, 252);
    row("SSFrame1", 2040, 3360, 3012, 972);
    row("Label1(0)", 120, 240, 2772, 372);  // inside SSFrame1
    row("Label5", 120, 600, 2772, 252);     // inside SSFrame1
    row("SSCommand6", 120, 3480, 972, 852);
    row("Purge", 1200, 3480, 732, 852);
    row("SSCommand5", 5160, 3480, 612, 852);
    row("Gauge1", 120, 4440, 5652, 492);
}

void MainWindowTest::everyControlIsAtItsPlace() {
    QFETCH(QString, name);
    QFETCH(QRect, twips);
    TempDir dir;
    auto w = MakeWindow(dir.path());
    // Looked up as a plain widget, because the rows mix labels, buttons, the list, the frame and
    // the gauge.
    auto* c = w->findChild<QWidget*>(name);
    QVERIFY(c);
    const double dpi = w->logicalDpiY();
    // Place and size are converted apart, the place with no size and the size from the origin.
    // pos() counts from the parent widget, so the two labels within the frame have rows measured
    // from the frame's corner and not from the window's.
    QCOMPARE(c->pos(), TwipsRect(twips.x(), twips.y(), 0, 0, dpi).topLeft());
    if (name != QLatin1String("Linguaggio(2)")) {
        QCOMPARE(c->size(), TwipsRect(0, 0, twips.width(), twips.height(), dpi).size());
    }
}

// The folder is empty, so what is checked here comes from the defaults: the program folder as work
// directory, "*" for no destination, an idle status and an empty gauge.
void MainWindowTest::startsInEnglishWithoutSettings() {
    TempDir dir;
    auto w = MakeWindow(dir.path());
    QCOMPARE(w->windowTitle(), QStringLiteral("Velmora - 32Bit"));
    QCOMPARE(LabelText(*w, "Label2"), QStringLiteral("Velmora 2.0"));
    QVERIFY(Child<ThreedRibbon>(*w, "SSRibbon1").isPressed());
    QVERIFY(!Child<ThreedRibbon>(*w, "SSRibbon2").isPressed());
    QCOMPARE(LabelText(*w, "WorkDirectory"), QString::fromStdString(dir.path().string()));
    QCOMPARE(LabelText(*w, "DestPacket"), QStringLiteral("*"));
    // Start-up turns the missing destination into the pattern NONE.*, while the change handler of
    // DestPacket uses an empty pattern for the same "*". destPacketChangeHandlerRunsOnlyOnAChange
    // checks that other half.
    QCOMPARE(w->files().pattern(), std::string("NONE.*"));
    QCOMPARE(w->files().folder(), dir.path().string());
    // The starting text has no blank after the bracket. A recount writes "( 0 Sel.)" with one, so
    // this also shows that no count has been made yet.
    QCOMPARE(LabelText(*w, "Label4"), QStringLiteral("(0 Sel.)"));
    QCOMPARE(LabelText(*w, "Label1(0)"), QStringLiteral("Ready"));
    QCOMPARE(LabelText(*w, "Label5"), QString());
    QCOMPARE(Child<Gauge>(*w, "Gauge1").value(), 0);
    QVERIFY(!w->isBusy());
    // No close, minimise or maximise button.
    const auto flags = w->windowFlags();
    QVERIFY(!(flags & (Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint |
                       Qt::WindowMaximizeButtonHint | Qt::WindowSystemMenuHint)));
    // Equal smallest and largest sizes leave the user nothing to resize, which the fixed places of
    // the controls rely on.
    QCOMPARE(w->minimumSize(), w->maximumSize());
}

// No language in the settings: LANG=it_IT.UTF-8, or LANGUAGE=it beside a C locale, starts the
// window in Italian (its catalogue found beside the program), and Exit keeps that choice in
// the settings file.
void MainWindowTest::startsInItalianUnderAnItalianLocale() {
    for (const auto& [languageList, locale] : {std::pair<const char*, const char*>{nullptr,
                                                                                "it_IT.UTF-8"},
                                               {"it", "C.UTF-8"}}) {
        // The guards are made anew in each round and come before the window, so they are still in
        // force while it is built and when it goes.
        const ScopedEnv language("LANGUAGE", languageList);
        // LC_ALL and LC_MESSAGES outrank LANG in a POSIX locale. Values left over from the machine
        // that runs the test would otherwise decide the language in place of the pair under test.
        const ScopedEnv all("LC_ALL", nullptr);
        const ScopedEnv messages("LC_MESSAGES", nullptr);
        const ScopedEnv lang("LANG", locale);
        TempDir dir;
        // The file exists but has no Lingua key, so it is the missing key, not a missing file,
        // that sends the window to the locale.
        WriteBytes(dir / "Velmora.ini", "[Velmora]\nPercorso=" + dir.path().string() + "\n");
        auto w = MakeWindow(dir.path());
        QVERIFY2(Child<ThreedRibbon>(*w, "SSRibbon2").isPressed(), locale);
        QCOMPARE(LabelText(*w, "Label1(0)"), QStringLiteral("Pronto"));
        // SSCommand5 is Exit, and its click is what writes the settings file read next.
        Child<ThreedCommand>(*w, "SSCommand5").click();
        // Written as the default is: unpadded, since no language button was pressed.
        QVERIFY(SettingsText(dir.path()).find("Lingua=Italiano\n") != std::string::npos);
    }
}

void MainWindowTest::exitWritesTheThreeKeys() {
    TempDir dir;
    auto w = MakeWindow(dir.path());
    // The spy has to listen before the click, since it records just the signals sent after it was
    // made.
    QSignalSpy ended(w.get(), &Velmora::exitRequested);
    // No file yet: what is read at the end was written by Exit and not by the start.
    QVERIFY(!fs::exists(dir / "Velmora.ini"));
    Child<ThreedCommand>(*w, "SSCommand5").click();
    QCOMPARE(ended.count(), 1);
    QVERIFY(!w->isVisible());
    // Compared whole, so an extra key, another order of the keys or a padded language name fails
    // too. With nothing chosen the name is "Inglese" and the destination is "*".
    QCOMPARE(SettingsText(dir.path()),
             "[Velmora]\nLingua=Inglese\nPercorso=" + dir.path().string() + "\nDestinazione=*\n");
}

void MainWindowTest::languageOfTheSettingsFile_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("italian");
    QTest::newRow("mixed case") << "iTaLiAnO" << true;
    QTest::newRow("capitals") << "ITALIANO" << true;
    QTest::newRow("another language") << "Deutsch" << false;
    QTest::newRow("empty") << "" << false;
    // "Italiano" has eight letters, so the first nine characters are "Italiano " with one blank at
    // the end. That is not taken for the Italian name, and the window starts in English.
    QTest::newRow("cut to nine, blank kept") << "Italiano  x" << false;
}

// Two things are checked for each stored name: which language it selects, with letter case ignored
// and anything unknown giving English, and that Exit hands the name back. A window that shows
// English may thus still store "Deutsch".
void MainWindowTest::languageOfTheSettingsFile() {
    QFETCH(QString, stored);
    QFETCH(bool, italian);
    TempDir dir;
    WriteBytes(dir / "Velmora.ini", "[Velmora]\nLingua=" + stored.toStdString() + "\n");
    auto w = MakeWindow(dir.path());
    QCOMPARE(Child<ThreedRibbon>(*w, "SSRibbon2").isPressed(), italian);
    QCOMPARE(Child<ThreedRibbon>(*w, "SSRibbon1").isPressed(), !italian);
    QCOMPARE(LabelText(*w, "Label1(0)"),
             italian ? QStringLiteral("Pronto") : QStringLiteral("Ready"));
    Child<ThreedCommand>(*w, "SSCommand5").click();
    // Written back as read (at most nine characters), since no language button was pressed.
    const std::string expected = "Lingua=" + stored.left(9).toStdString() + "\n";
    QVERIFY(SettingsText(dir.path()).find(expected) != std::string::npos);
}

void MainWindowTest::languageButtonsRewriteEveryCaption() {
    // The order in which sceglilingua writes the captions.
    QStringList order;
    // The test takes the controls from CaptionOrder() itself, so the two lists of captions below
    // must keep this same order, entry by entry. A control added to the table needs a caption in
    // both.
    for (const auto& c : Velmora::CaptionOrder()) order << QString::fromLatin1(c.control);
    QCOMPARE(order, QStringList({"Linguaggio(0)", "Label3(0)", "Label3(1)", "SSCommand6",
                                 "Linguaggio(2)", "SSFrame1", "SSCommand5", "Label1(0)", "Purge"}));

    TempDir dir;
    // A name that is neither language: the window shows English, yet the settings do not hold
    // "Inglese". That makes it possible to see below that a click stores the name even when the
    // captions stay the same.
    WriteBytes(dir / "Velmora.ini", "[Velmora]\nLingua=Klingon\n");
    auto w = MakeWindow(dir.path());
    auto& english = Child<ThreedRibbon>(*w, "SSRibbon1");
    auto& italian = Child<ThreedRibbon>(*w, "SSRibbon2");
    const QStringList italianCaptions{"Linguaggio:",
                                      "Directory di Lavoro:",
                                      "Pacchetto di destinaz.:",
                                      "Unisci!",
                                      "File sorgente:",
                                      "Stato:",
                                      "Esci",
                                      "Pronto",
                                      "Pulisci"};
    const QStringList englishCaptions{"Language:", "Work Directory:", "Destination Packet:",
                                      "Merge!",    "Source File:",    "Status:",
                                      "Exit",      "Ready",           "Purge"};
    // Reads the controls afresh at each call, so the same lambda serves before and after a click.
    const auto captions = [&] {
        QStringList out;
        for (const auto& c : Velmora::CaptionOrder()) out << CaptionOf(*w, c.control);
        return out;
    };
    QCOMPARE(captions(), englishCaptions);

    // A real mouse click and not click(), so the way a ribbon handles press and release is part of
    // the test.
    QTest::mouseClick(&italian, Qt::LeftButton);
    QCOMPARE(captions(), italianCaptions);
    QVERIFY(italian.isPressed());
    QVERIFY(!english.isPressed());
    QCOMPARE(w->settings().language, std::string("Italiano"));
    // The field is ten characters wide and padded with blanks: "Italiano" takes two and "Inglese"
    // three. The language member holds the same name without them.
    QCOMPARE(w->settings().languageField, std::string("Italiano  "));

    QTest::mouseClick(&english, Qt::LeftButton);
    QCOMPARE(captions(), englishCaptions);
    QVERIFY(english.isPressed());
    QVERIFY(!italian.isPressed());

    // The button already pressed: stays pressed, and the name becomes "Inglese".
    QTest::mouseClick(&english, Qt::LeftButton);
    QVERIFY(english.isPressed());
    QVERIFY(!italian.isPressed());
    QCOMPARE(w->settings().languageField, std::string("Inglese   "));

    QTest::mouseClick(&italian, Qt::LeftButton);
    Child<ThreedCommand>(*w, "SSCommand5").click();
    // After a click on a language button the padded field goes to the file, blanks included.
    // Without such a click the name is written as it was read or defaulted, which the tests of the
    // locale and of the settings file check.
    QVERIFY(SettingsText(dir.path()).find("Lingua=Italiano  \n") != std::string::npos);
}

void MainWindowTest::longProgramFolderSurvivesAnExitAndARestart() {
    TempDir dir;
    fs::path deep = dir.path();
    while (deep.string().size() < 120) deep /= "abcdefghi";
    // Each round above adds a separator and nine letters until there are at least 120 characters,
    // and the cut brings the path to 120 whatever the length of the temporary folder. A path of
    // 115, say, grows to 125 and loses five. The folders are made after the cut, so the shortened
    // last name is the one that exists.
    deep = deep.string().substr(0, 120);
    fs::create_directories(deep);
    // Capitals on disk against small letters in the settings: the file is to be found although the
    // case differs.
    WriteBytes(deep / "KESTROVE.999", "x");
    // The program folder is the deep one; its settings file says nothing of the work directory.
    WriteBytes(deep / "Velmora.ini", "[Velmora]\nDestinazione=kestrove.999\n");
    auto w = MakeWindow(deep);
    // Without a Percorso key the work directory is the program folder, held at its full length.
    QCOMPARE(w->settings().workDirectory, deep.string());
    QCOMPARE(w->workDirectoryText(), QString::fromStdString(deep.string()));
    // Too long for its label: cut in the middle, whole in the tooltip.
    auto& label = Child<QLabel>(*w, "WorkDirectory");
    QCOMPARE(label.toolTip(), QString::fromStdString(deep.string()));
    // U+2026 is the ellipsis. The first and last four characters must survive the cut, so the user
    // can still tell where the path starts and ends.
    QVERIFY(label.text().contains(QChar(0x2026)));
    QVERIFY(label.text().startsWith(QString::fromStdString(deep.string()).left(4)));
    QVERIFY(label.text().endsWith(QString::fromStdString(deep.string()).right(4)));
    // Measured with the label's own font against the room inside it, because the number of
    // characters says nothing about the width in a proportional font.
    QVERIFY(label.fontMetrics().horizontalAdvance(label.text()) <= label.contentsRect().width());
    QCOMPARE(Entries(w->files()), QStringList{"KESTROVE.999"});
    Child<ThreedCommand>(*w, "SSCommand5").click();
    // Exit must write the path from the settings and not the text of the label, or the ellipsis
    // would end up in the file.
    QVERIFY(SettingsText(deep).find("\nPercorso=" + deep.string() + "\n") != std::string::npos);

    // This second window reads the file just written, so the folder now comes from the Percorso
    // key and no longer from the default.
    auto again = MakeWindow(deep);
    QCOMPARE(again->settings().workDirectory, deep.string());
    QCOMPARE(Entries(again->files()), QStringList{"KESTROVE.999"});
}

void MainWindowTest::listFollowsTheStoredDestination_data() {
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("entries");
    // The order expected from the list: names sorted without regard to case, so KESTROVE.MO1
    // stands between .999 and .tu2. The destination itself is among them.
    const QStringList kestrove{"kestrove.999", "KESTROVE.MO1", "kestrove.tu2"};
    QTest::newRow("packet") << "kestrove.999"
                            << "kestrove.*" << kestrove;
    // The pattern keeps the letters as stored, here in capitals, yet finds the same three files.
    QTest::newRow("other case") << "KESTROVE.MO1"
                                << "KESTROVE.*" << kestrove;
    // A name without a dot is used whole as the part before ".*".
    QTest::newRow("no dot") << "kestrove"
                            << "kestrove.*" << kestrove;
    QTest::newRow("none") << "*"
                          << "NONE.*" << QStringList{};
}

void MainWindowTest::listFollowsTheStoredDestination() {
    QFETCH(QString, destination);
    QFETCH(QString, pattern);
    QFETCH(QStringList, entries);
    // Two separate folders, so a list filled from the program folder in place of the stored work
    // directory would come out empty and fail.
    TempDir program, work;
    for (const char* name :
         {"kestrove.999", "KESTROVE.MO1", "kestrove.tu2", "other.mo1", ".kestrove.hidden"}) {
        WriteBytes(work / name, "x");
    }
    // Its name fits the pattern, so what keeps it out of the list is that it is a folder. Of the
    // files above, other.mo1 has another name before the dot and .kestrove.hidden begins with a
    // dot.
    fs::create_directory(work / "kestrove.dir");
    WriteBytes(program / "Velmora.ini", "[Velmora]\nPercorso=" + work.path().string() +
                                            "\nDestinazione=" + destination.toStdString() + "\n");
    auto w = MakeWindow(program.path());
    QCOMPARE(LabelText(*w, "DestPacket"), destination);
    QCOMPARE(QString::fromStdString(w->files().pattern()), pattern);
    QCOMPARE(Entries(w->files()), entries);
    // Files that belong to the destination are listed but not selected; choosing the sources is
    // left to the user.
    QCOMPARE(w->files().selectedItems().size(), 0);
}

void MainWindowTest::missingWorkDirectoryListsTheProgramFolder() {
    TempDir program;
    WriteBytes(program / "kestrove.mo1", "x");
    // Named but not created. The label and the settings must keep this path, so that a folder
    // which is away for a while is not forgotten, while the list shows the program folder
    // meanwhile.
    const std::string gone = (program / "gone").string();
    WriteBytes(program / "Velmora.ini",
               "[Velmora]\nPercorso=" + gone + "\nDestinazione=kestrove.999\n");
    auto w = MakeWindow(program.path());
    QCOMPARE(LabelText(*w, "WorkDirectory"), QString::fromStdString(gone));
    QCOMPARE(w->settings().workDirectory, gone);
    QCOMPARE(w->files().folder(), program.path().string());
    QCOMPARE(Entries(w->files()), QStringList{"kestrove.mo1"});
}

void MainWindowTest::firstStartLooksWhereThePacketsAre_data() {
    QTest::addColumn<QString>("mmailrc");   // empty: none
    QTest::addColumn<bool>("bluewave");     // ~/bluewave exists
    QTest::addColumn<QString>("expected");  // under the home folder
    // Here ~/bluewave exists as well, so the row also fixes the order: the folder named in
    // .mmailrc comes first.
    QTest::newRow("MultiMail's packets") << "# MultiMail\nPacketDir: ~/mm/down\n"
                                         << true << "mm/down";
    // The key is in small letters with a blank before its colon, and its value is relative: "down"
    // under an mmHomeDir of ~/mm gives ~/mm/down.
    QTest::newRow("relative to its home") << "mmHomeDir: ~/mm\npacketdir : down\n"
                                          << false << "mm/down";
    // A folder that is named but not there is passed over, and the search goes on to the next
    // place.
    QTest::newRow("MultiMail's folder missing") << "PacketDir: ~/gone\n" << true << "bluewave";
    QTest::newRow("~/bluewave") << "" << true << "bluewave";
    QTest::newRow("nothing: home") << "" << false << "";
}

// Installed (settings and state apart), the first start does not point at the hidden state
// folder: it looks where the packets are.
void MainWindowTest::firstStartLooksWhereThePacketsAre() {
    QFETCH(QString, mmailrc);
    QFETCH(bool, bluewave);
    QFETCH(QString, expected);
    TempDir home;
    TempDir settings;
    TempDir state;
    // Made in each row, also where no .mmailrc names it, so its mere presence must not draw the
    // window there.
    fs::create_directories(home / "mm" / "down");
    if (bluewave) fs::create_directories(home / "bluewave");
    if (!mmailrc.isEmpty()) WriteBytes(home / ".mmailrc", mmailrc.toStdString());
    // Set before the window is built, since the constructor is where the home folder gets
    // searched.
    ScopedEnv homeVar("HOME", home.path().c_str());
    // Two different folders for settings and state make this the installed case; MakeWindow takes
    // a single folder, so the window is built directly.
    Velmora w(ProgramPlaces{settings.path(), state.path()}, TestClock());
    // The empty name is handled apart because joining a path with an empty one leaves a separator
    // at the end, and the comparison as strings would then fail.
    const fs::path folder = expected.isEmpty() ? home.path() : home / expected.toStdString();
    QCOMPARE(w.settings().workDirectory, folder.string());
    QCOMPARE(w.files().folder(), folder.string());

    // A work directory chosen once stays chosen.
    WriteBytes(settings / "Velmora.ini", "[Velmora]\nPercorso=" + state.path().string() + "\n");
    // The stored folder is the very one that the first start avoids. Once it stands in the
    // settings it is used like any other, and the home folder is not searched in its place.
    Velmora again(ProgramPlaces{settings.path(), state.path()}, TestClock());
    QCOMPARE(again.settings().workDirectory, state.path().string());
}

void MainWindowTest::clickingTheListRecountsTheSelection() {
    TempDir program;
    for (const char* name : {"k.1", "k.2", "k.3", "k.4"}) WriteBytes(program / name, "x");
    WriteBytes(program / "Velmora.ini", "[Velmora]\nDestinazione=k.1\n");
    auto w = MakeWindow(program.path());
    auto& files = w->files();
    // An item view gets its mouse events on its viewport, and visualItemRect() gives places in the
    // viewport's coordinates. Clicks sent to the list widget itself would not land on the rows.
    auto* viewport = files.viewport();
    const auto at = [&](int row) { return files.visualItemRect(files.item(row)).center(); };
    QCOMPARE(LabelText(*w, "Label4"), QStringLiteral("(0 Sel.)"));
    QTest::mouseClick(viewport, Qt::LeftButton, {}, at(0));
    // Shift extends from the row clicked before: rows 0 to 2 make three. Ctrl then takes row 1
    // out, which leaves two, and the plain click on row 3 drops the rest and leaves one.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, at(2));
    QCOMPARE(LabelText(*w, "Label4"), QStringLiteral("( 3 Sel.)"));
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, at(1));
    QCOMPARE(LabelText(*w, "Label4"), QStringLiteral("( 2 Sel.)"));
    // Sources are counted over all the listed rows, not over the selected ones, and are addressed
    // by row from 0.
    QCOMPARE(w->sourceCount(), 4);
    QVERIFY(w->isSourceSelected(0) && !w->isSourceSelected(1) && w->isSourceSelected(2));
    QTest::mouseClick(viewport, Qt::LeftButton, {}, at(3));
    QCOMPARE(LabelText(*w, "Label4"), QStringLiteral("( 1 Sel.)"));
    QCOMPARE(w->currentSourceIndex(), 3);
    QCOMPARE(w->sourceEntry(3), std::string("k.4"));

    // The Merge deselects quietly; the count changes only when it recounts.
    w->deselectSource(3);
    QCOMPARE(LabelText(*w, "Label4"), QStringLiteral("( 1 Sel.)"));
    w->recountSelection();
    QCOMPARE(LabelText(*w, "Label4"), QStringLiteral("( 0 Sel.)"));
}

void MainWindowTest::destPacketChangeHandlerRunsOnlyOnAChange() {
    TempDir program;
    WriteBytes(program / "kestrove.999", "x");
    WriteBytes(program / "other.mo1", "x");
    WriteBytes(program / "Velmora.ini", "[Velmora]\nDestinazione=kestrove.999\n");
    auto w = MakeWindow(program.path());
    // The selection serves as the probe: if the handler ran and filled the list again, this mark
    // would be expected to go.
    w->files().item(0)->setSelected(true);
    w->setDestPacketText("kestrove.999");  // same text: no handler, selection kept
    QCOMPARE(w->files().selectedItems().size(), 1);

    // The handler reads the settings, not the caption.
    w->settings().setDestinationPacket("other.mo1");
    w->setDestPacketText("something else");
    QCOMPARE(w->files().pattern(), std::string("other.*"));
    QCOMPARE(Entries(w->files()), QStringList{"other.mo1"});

    // No destination: the handler's own pattern is the empty one, which lists nothing.
    w->settings().setDestinationPacket("*");
    // The caption stood at "something else", so "*" is a change and the handler runs.
    w->setDestPacketText("*");
    QCOMPARE(w->files().pattern(), std::string());
    QCOMPARE(w->sourceCount(), 0);
}

void MainWindowTest::busyStateDisablesAllButHelp() {
    TempDir program;
    auto w = MakeWindow(program.path());
    const QStringList disabled{"SSCommand6", "SSRibbon2",  "SSRibbon1", "SSCommand1",
                               "SSCommand2", "SSCommand5", "Files",     "Purge"};
    auto& gauge = Child<Gauge>(*w, "Gauge1");
    // The cursor is switched on by a call of its own, but setBusy(false) below brings back the
    // arrow as well, with no second call of setHourglass.
    w->setBusy(true);
    w->setHourglass(true);
    for (const auto& name : disabled)
        QVERIFY2(!Child<QWidget>(*w, qPrintable(name)).isEnabled(), qPrintable(name));
    QVERIFY(Child<QWidget>(*w, "SSCommand4").isEnabled());
    // A disabled flag fades but keeps its colours: the Italian one's left third stays green.
    auto& italian = Child<ThreedRibbon>(*w, "SSRibbon2");
    // Asks the icon for its disabled picture, the one a disabled button paints, so colour and
    // fading can be read from single pixels.
    const QImage faded = italian.icon().pixmap(italian.iconSize(), QIcon::Disabled).toImage();
    // A sixth of the width is the middle of the left third: in a picture 30 wide, x is 5 and the
    // stripe covers 0 to 9. Half the height keeps clear of the edges.
    const QColor green = faded.pixelColor(faded.width() / 6, faded.height() / 2);
    // Partly transparent: faded, yet still there. The next check asks for clearly more green than
    // red, which a picture turned grey would not have.
    QVERIFY(green.alpha() > 0 && green.alpha() < 255);
    QVERIFY(green.green() > green.red() + 40);
    QVERIFY(gauge.isBusy());
    QCOMPARE(w->cursor().shape(), Qt::WaitCursor);
    QVERIFY(w->isBusy());

    w->setBusy(false);
    for (const auto& name : disabled) QVERIFY(Child<QWidget>(*w, qPrintable(name)).isEnabled());
    QVERIFY(!gauge.isBusy());
    QCOMPARE(w->cursor().shape(), Qt::ArrowCursor);

    // Outside an operation a count is drawn as it comes: a fifth of the messages, 3 more at
    // every fifteenth, full once all are done.
    w->progress({Step::Merging, 0, 0, 30, 40});
    QCOMPARE(gauge.fraction(), 0.75);
    w->progress({Step::Merging, 0, 0, 40, 40});
    QCOMPARE(gauge.fraction(), 1.0);
    w->progress({Step::Purging, 0, 0, 0, 4});
    QCOMPARE(gauge.fraction(), 0.0);
    w->setStatus("step");
    w->setPacketText("Packet 1 of 2.");
    QCOMPARE(LabelText(*w, "Label1(0)"), QStringLiteral("step"));
    QCOMPARE(LabelText(*w, "Label5"), QStringLiteral("Packet 1 of 2."));
}

void MainWindowTest::closeRequestIsRefusedWhileBusyElseIsExit() {
    TempDir program;
    auto w = MakeWindow(program.path());
    QSignalSpy ended(w.get(), &Velmora::exitRequested);
    w->setBusy(true);
    // Refused with a word why, in the language in use.
    ModalAnswerer answerer;
    // The answer is queued before close() is called, because the message box is modal and the call
    // does not come back until someone has answered it.
    answerer.press(QMessageBox::Ok);
    QVERIFY(!w->close());
    w->settings().setLanguage("Italiano");
    answerer.press(QMessageBox::Ok);
    QVERIFY(!w->close());
    QCOMPARE(answerer.seen,
             QStringList({"Velmora|An operation is still running: Velmora can be closed once it "
                          "has finished.",
                          "Velmora|Un'operazione e' ancora in corso: Velmora si potra' chiudere "
                          "quando sara' finita."}));
    // Put back to English, so that the Italian name found in the file at the end can come only
    // from the click on the flag.
    w->settings().setLanguage("Inglese");
    QVERIFY(w->isVisible());
    QCOMPARE(ended.count(), 0);
    // A refused close must leave no trace: the window still shows, no signal was sent and no
    // settings were written.
    QVERIFY(!fs::exists(program / "Velmora.ini"));

    w->setBusy(false);
    // The flags are disabled during an operation, so the click has to wait until the window is
    // free.
    Child<ThreedRibbon>(*w, "SSRibbon2").click();
    // Now the same request goes the way of Exit: the signal is sent once and the settings are
    // saved with the padded name of the button just pressed.
    QVERIFY(w->close());
    QCOMPARE(ended.count(), 1);
    QVERIFY(SettingsText(program.path()).find("Lingua=Italiano  \n") != std::string::npos);
}

void MainWindowTest::helpShowsTheFileOfTheLanguage() {
    TempDir program;
    for (const char* name : {"helpeng.html", "helpita.html"}) {
        fs::copy_file(fs::path(VELMORA_HELP_SOURCE_DIR) / name, program / name);
    }
    auto w = MakeWindow(program.path());
    auto& help = Child<ThreedCommand>(*w, "SSCommand4");
    help.click();
    QVERIFY(w->helpWindow());
    QVERIFY(w->helpWindow()->isVisible());
    QCOMPARE(w->helpWindow()->file(), program / "helpeng.html");
    QVERIFY(w->helpWindow()->browser().toPlainText().contains(QStringLiteral("work directory")));

    // Help stays at hand during an operation, and follows the language.
    Child<ThreedRibbon>(*w, "SSRibbon2").click();
    // The language is changed first, since the flags take no click once the window is busy.
    w->setBusy(true);
    QVERIFY(help.isEnabled());
    help.click();
    // The window is already open from the first click. The second one must load the file of the
    // new language and not just bring the old page to the front.
    QCOMPARE(w->helpWindow()->file(), program / "helpita.html");
    QVERIFY(
        w->helpWindow()->browser().toPlainText().contains(QStringLiteral("directory di lavoro")));
    w->setBusy(false);
}

void MainWindowTest::helpWithoutFilesSaysSo() {
    TempDir program;
    auto w = MakeWindow(program.path());
    ModalAnswerer answerer;
    QString where;
    // The handler runs while the box is open, and this is the one moment to read its further text;
    // the string is kept outside for the checks that follow. It must press Ok itself, or the click
    // on Help would never return.
    answerer.then([&where](QWidget& box) {
        auto& m = dynamic_cast<QMessageBox&>(box);
        where = Readable(m.informativeText());
        m.button(QMessageBox::Ok)->click();
    });
    Child<ThreedCommand>(*w, "SSCommand4").click();
    QCOMPARE(answerer.seen, QStringList{"Velmora|The help file could not be found."});
    // No help window is made when no file is found, so helpWindow() stays null and callers have to
    // test it.
    QVERIFY(!w->helpWindow());
    // It names the file and every folder looked in, the program folder first.
    const QStringList lines = where.split(QLatin1Char('\n'));
    // Checked before the lines are taken by number, so a shorter text fails with its words shown
    // and does not run past the end of the list.
    QVERIFY2(lines.size() >= 2, qPrintable(where));
    QCOMPARE(lines.front(), QStringLiteral("Looked for the file helpeng.html in:"));
    QCOMPARE(lines.at(1), QString::fromStdString(program.path().string()));
    // Beside the binary too (a copy in ~/bin), and what to copy where.
    QVERIFY2(lines.contains(QString::fromStdString(ProgramFolder::ExecutableFolder().string())),
             qPrintable(where));
    QCOMPARE(lines.back(), QStringLiteral("Copy helpeng.html and helpita.html beside the program "
                                          "(or into one of these folders) for the help to open."));

    // The same again in Italian: both the sentence and the name of the file looked for have to
    // change.
    Child<ThreedRibbon>(*w, "SSRibbon2").click();
    answerer.then([&where](QWidget& box) {
        auto& m = dynamic_cast<QMessageBox&>(box);
        where = Readable(m.informativeText());
        m.button(QMessageBox::Ok)->click();
    });
    Child<ThreedCommand>(*w, "SSCommand4").click();
    QVERIFY2(where.startsWith(QStringLiteral("Ho cercato il file helpita.html in:\n")),
             qPrintable(where));
}

// Where a box's label, as wide as the box made it, wraps its text: the characters that end
// each line but the last.
QStringList LineEnds(const QLabel& label) {
    // Lays the text out again with the label's own text, font and width, because a QLabel does not
    // tell where it broke its lines.
    QTextLayout layout(label.text(), label.font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    QStringList ends;
    layout.beginLayout();
    // createLine() gives an invalid line once the text is used up, which ends the loop. The width
    // must be set before the length is read, as the width decides how many characters the line
    // takes.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(label.contentsRect().width());
        const qsizetype end = line.textStart() + line.textLength();
        // Keeps up to three characters before the break, without blanks: a line that ends in
        // "messages in " gives "in". The last line ends where the text does and is left out, since
        // nothing was wrapped there.
        if (end < label.text().size()) ends << Readable(label.text().mid(end - 3, 3).trimmed());
    }
    layout.endLayout();
    return ends;
}

void MainWindowTest::aLongPathWrapsOnlyBetweenItsFolders() {
    TempDir program;
    auto w = MakeWindow(program.path());
    const std::string path =
        "/home/a-user/mail-folders/kestrove-archive-of-the-old-years/purged-mail-of-1996/"
        "purged-mail-of-august/kestrove.999";
    // Two ways to show a path: as the further text below a notice, and within the main text of a
    // result. Qt keeps them in two labels, found by the object names Qt gives them.
    for (const bool asNote : {false, true}) {
        ModalAnswerer answerer;
        QStringList ends;
        QString shown;
        answerer.then([&](QWidget& box) {
            auto& m = dynamic_cast<QMessageBox&>(box);
            const auto* label = m.findChild<QLabel*>(
                asNote ? QStringLiteral("qt_msgbox_informativelabel") : QStringLiteral("qt_msgbox_label"));
            QVERIFY(label);
            // Measured inside the handler, as the label has its final width only while the box is
            // open.
            ends = LineEnds(*label);
            shown = Readable(label->text());
            m.button(QMessageBox::Ok)->click();
        });
        if (asNote) {
            w->notice(Notice{Text::SourceInvalid, path});
        } else {
            w->showResult("Saved: 14 messages in " + path + ".");
        }
        QVERIFY2(shown.contains(QString::fromStdString(path)), qPrintable(shown));
        // Without a single break the loop below would have nothing to check and would pass for the
        // wrong reason.
        QVERIFY2(!ends.isEmpty(), "the path did not wrap at all");
        for (const QString& end : ends) {
            // The folder names are full of hyphens, after which plain word wrapping may break a
            // line. A break is accepted after a slash, or after the word "in" that comes before
            // the path.
            QVERIFY2(end.endsWith(QLatin1Char('/')) || end.endsWith(QLatin1String("in")),
                     qPrintable(ends.join(QStringLiteral(" | "))));
        }
    }
}

void MainWindowTest::messageAndInputBoxes() {
    TempDir program;
    auto w = MakeWindow(program.path());
    // Each box needs one answer, queued ahead in the order in which the boxes will open. The
    // handlers also check the icon and the buttons, which differ between a warning, a report and a
    // question.
    ModalAnswerer answerer;
    answerer.then([](QWidget& box) {
        auto& m = dynamic_cast<QMessageBox&>(box);
        QCOMPARE(m.standardButtons(), QMessageBox::Ok);
        QCOMPARE(m.icon(), QMessageBox::Warning);
        m.button(QMessageBox::Ok)->click();
    });
    w->showMessage("Specified File is invalid");
    answerer.then([](QWidget& box) {
        auto& m = dynamic_cast<QMessageBox&>(box);
        QCOMPARE(m.standardButtons(), QMessageBox::Ok);
        QCOMPARE(m.icon(), QMessageBox::Information);  // a report is news, not a fault
        m.button(QMessageBox::Ok)->click();
    });
    w->showResult("Purge done");
    answerer.then([](QWidget& box) {
        auto& m = dynamic_cast<QMessageBox&>(box);
        QCOMPARE(m.standardButtons(), QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(m.icon(), QMessageBox::Question);
        // Enter and Escape by reflex both keep what is there.
        QCOMPARE(static_cast<QAbstractButton*>(m.defaultButton()), m.button(QMessageBox::No));
        QCOMPARE(m.escapeButton(), m.button(QMessageBox::No));
        m.button(QMessageBox::Yes)->click();
    });
    // The return value follows the button pressed: true for Yes here, false for No in the next
    // call, although No is the default in both.
    QVERIFY(w->askYesNo("Replace?"));
    answerer.press(QMessageBox::No);
    QVERIFY(!w->askYesNo("Replace?"));
    QCOMPARE(answerer.seen, QStringList({"Velmora|Specified File is invalid", "Velmora|Purge done",
                                         "Velmora|Replace?", "Velmora|Replace?"}));

    answerer.then([](QWidget& box) {
        auto& input = dynamic_cast<QInputDialog&>(box);
        QCOMPARE(input.windowTitle(), QStringLiteral("Velmora"));
        QCOMPARE(input.labelText(), QStringLiteral("Keep messages of last days:"));
        QCOMPARE(input.textValue(), QStringLiteral("30"));
        input.setTextValue(QStringLiteral("12"));
        input.accept();
    });
    // An accepted answer comes back as typed, 12 and not the 30 offered. Cancelling gives nullopt
    // and not the offered text, so a caller can tell the two apart.
    QCOMPARE(w->askText("Keep messages of last days:", "30"), std::optional<std::string>("12"));
    answerer.then([](QWidget& box) { dynamic_cast<QInputDialog&>(box).reject(); });
    QCOMPARE(w->askText("Keep messages of last days:", "30"), std::nullopt);
}

void MainWindowTest::mergeAndPurgeButtonsStartTheOperations() {
    TempDir program;
    WriteBytes(program / "NONE.1", "x");  // listed under the pattern of no destination
    auto w = MakeWindow(program.path());
    // A source is selected, so the one thing still lacking for a merge is the destination, and the
    // message has to name that.
    w->files().setCurrentRow(0);
    ModalAnswerer answerer;
    answerer.press(QMessageBox::Ok);
    Child<ThreedCommand>(*w, "SSCommand6").click();
    QCOMPARE(answerer.seen, QStringList{"Velmora|You must specify a destination file."});
    QVERIFY(!w->isBusy());

    // Nor is there anything to purge: said before the dialog and its question.
    answerer.press(QMessageBox::Ok);
    Child<ThreedCommand>(*w, "Purge").click();
    QCOMPARE(answerer.seen, QStringList({"Velmora|You must specify a destination file.",
                                         "Velmora|You must specify a destination file."}));
    // No answer is left waiting and none was missing: one box per press, so Purge did not go on to
    // open its dialog.
    QCOMPARE(answerer.pending(), 0);
    QVERIFY(!w->isBusy());

    QString prompt;
    // Only the name is set and no such packet lies in the folder. The dialog opens all the same,
    // so the test made before it is of the name; rejecting the dialog ends the purge before the
    // packet would be needed.
    w->settings().setDestinationPacket("kestrove.999");
    answerer.then([&](QWidget& box) {
        auto& input = dynamic_cast<PurgeDialog&>(box);
        prompt = input.labelText();
        input.reject();
    });
    Child<ThreedCommand>(*w, "Purge").click();
    QCOMPARE(prompt, QStringLiteral("Keep messages of last days:"));
    QCOMPARE(answerer.pending(), 0);
    QVERIFY(!w->isBusy());
}

void MainWindowTest::purgeDialogKeepsItsChoicesAndTheQuestionNamesThem() {
    TempDir program;
    TempDir work;
    PacketSpec spec;
    // Two messages in the first area and one in the second. The mark set below on the single one
    // is what lets the option to keep marked messages save it, so that two of the three remain to
    // be purged.
    spec.areas = {Area("1", 2), Area("3", 1)};
    spec.areas[1].messages[0].xti = {0, 0x01};  // marked for saving in the reader: kept
    for (auto& m : spec.areas[0].messages) m.xti = {0, 0};
    WritePacketArchive(spec, work / "kestrove.999");
    WriteBytes(program / "Velmora.ini",
               "[Velmora]\nPercorso=" + work.path().string() + "\nDestinazione=kestrove.999\n");
    auto w = MakeWindow(program.path());
    // Staged as the destination chooser stages it.
    QVERIFY(ConfirmDestination({program.path(), Language(), work.path(), "kestrove.999", false}, *w)
                .accepted);
    // The place offered by default: a folder named archive under the work directory, with the
    // packet's own file name.
    const std::string archive = (work / "archive" / "kestrove.999").string();
    ModalAnswerer answerer;
    QStringList shown;
    answerer.then([&](QWidget& box) {
        auto& dialog = dynamic_cast<PurgeDialog&>(box);
        shown << dialog.textValue() << WithoutAccessKey(dialog.keepMarked().text())
              << dialog.archive().text();
        // Nothing is ticked at first, and the field for the archive opens only together with the
        // box that asks for saving. Ticking it here must enable the field at once.
        QVERIFY(!dialog.keepMarked().isChecked() && !dialog.saveDropped().isChecked());
        QVERIFY(!dialog.archive().isEnabled());
        dialog.keepMarked().setChecked(true);
        dialog.saveDropped().setChecked(true);
        QVERIFY(dialog.archive().isEnabled());
        dialog.setTextValue(QStringLiteral("12"));
        dialog.accept();
    });
    QStringList defaults;
    answerer.then([&defaults](QWidget& widget) {  // the question, answered by Enter
        auto& box = dynamic_cast<QMessageBox&>(widget);
        const bool no =
            static_cast<QAbstractButton*>(box.defaultButton()) == box.button(QMessageBox::No);
        defaults << (no ? QStringLiteral("No") : QStringLiteral("?"));
        // Return goes to the box itself and so presses the default button, which is No. Nothing is
        // purged, and the test can go on with the same packet.
        QTest::keyClick(&box, Qt::Key_Return);
    });
    Child<ThreedCommand>(*w, "Purge").click();
    QCOMPARE(shown, QStringList({"30", "Keep messages marked in the reader",
                                 QString::fromStdString(archive)}));
    QVERIFY2(defaults == QStringList({"No"}), qPrintable(answerer.seen.join(" // ")));
    // What is at stake, counted by the purge's rule: the messages are 15 days old.
    QVERIFY2(answerer.seen.back().contains(
                 QStringLiteral("12 days ago? 2 of the 3 messages go, those 12 days old or older: "
                                "2 from TAG1. Messages marked in the reader will be "
                                "kept. The purged messages will be saved in ") +
                 QString::fromStdString(archive)),
             qPrintable(answerer.seen.back()));
    // The choices were stored although the question was answered with No: accepting the dialog is
    // what keeps them. The number of days is not among these values.
    const PurgeChoices chosen{true, false, true, ""};  // the default place is not stored
    QVERIFY(w->settings().purge == chosen);

    // Cancel changes nothing; in Italian the dialog speaks Italian.
    w->settings().setLanguage("Italiano");
    answerer.then([&](QWidget& box) {
        auto& dialog = dynamic_cast<PurgeDialog&>(box);
        shown = {WithoutAccessKey(dialog.keepUnread().text()),
                 WithoutAccessKey(dialog.saveDropped().text())};
        // The dialog opens with the stored choice. It is unticked and then rejected, so a dialog
        // that wrote its boxes straight into the settings would be caught by the comparison below.
        QVERIFY(dialog.keepMarked().isChecked());
        dialog.keepMarked().setChecked(false);
        dialog.reject();
    });
    Child<ThreedCommand>(*w, "Purge").click();
    QCOMPARE(shown, QStringList({"Tenere i messaggi non letti", "Salva i messaggi eliminati in"}));
    QVERIFY(w->settings().purge == chosen);
    QCOMPARE(answerer.pending(), 0);
}

void MainWindowTest::mergeWithoutSourcesSaysWhatToDo() {
    TempDir program;
    TempDir work;
    // Not a valid packet. Had the merge gone as far as reading it, another message would have come
    // up in place of the one about selecting sources.
    WriteBytes(work / "kestrove.999", "x");
    WriteBytes(program / "Velmora.ini",
               "[Velmora]\nPercorso=" + work.path().string() + "\nDestinazione=kestrove.999\n");
    auto w = MakeWindow(program.path());
    QCOMPARE(w->files().selectedCount(), 0);
    auto& gauge = Child<Gauge>(*w, "Gauge1");
    QStringList statuses;
    auto& status = Child<QLabel>(*w, "Label1(0)");
    ModalAnswerer answerer;
    answerer.then([&](QWidget& box) {
        // The status is read while the box is open, since afterwards it could already have been
        // put back to "Ready" and would hide a step shown too early.
        statuses << status.text();
        dynamic_cast<QMessageBox&>(box).button(QMessageBox::Ok)->click();
    });
    Child<ThreedCommand>(*w, "SSCommand6").click();
    QCOMPARE(answerer.seen, QStringList{"Velmora|Select the packets to merge in the list."});
    // Nothing looks like a write: the status is as it was, the gauge did not move.
    QCOMPARE(statuses, QStringList{"Ready"});
    QCOMPARE(status.text(), QStringLiteral("Ready"));
    QCOMPARE(gauge.value(), 0);
    QVERIFY(!w->isBusy());
    QCOMPARE(ReadBytes(work / "kestrove.999"), std::string("x"));

    // Calls the slot without a click on the flag; the language must take effect for messages in
    // the same way.
    w->chooseItalian();
    answerer.press(QMessageBox::Ok);
    Child<ThreedCommand>(*w, "SSCommand6").click();
    QCOMPARE(answerer.seen.last(),
             QStringLiteral("Velmora|Seleziona nella lista i pacchetti da unire."));
}

// A run refused half way leaves no step and no gauge of its own on the idle window.
void MainWindowTest::refusalsLeaveTheWindowReadyAndTheGaugeEmpty() {
    TempDir program;
    TempDir work;
    PacketSpec spec;
    spec.areas = {Area("1", 20)};
    WritePacketArchive(spec, work / "kestrove.999");
    WritePacketArchive(spec, work / "kestrove.mo1");
    WriteBytes(work / "kestrove.fr1", "no packet");
    WriteBytes(program / "Velmora.ini",
               "[Velmora]\nPercorso=" + work.path().string() + "\nDestinazione=kestrove.999\n");
    auto w = MakeWindow(program.path());
    QVERIFY(ConfirmDestination({program.path(), Language(), work.path(), "kestrove.999", false}, *w)
                .accepted);
    auto& gauge = Child<Gauge>(*w, "Gauge1");
    auto& status = Child<QLabel>(*w, "Label1(0)");
    // One source is the destination itself and the other is no packet at all. Both are refused
    // after the run has begun, which the status seen at the refusal shows.
    for (const char* source : {"kestrove.999", "kestrove.fr1"}) {
        w->refreshSources();
        // Looked up by name and not by row, as the list is filled again at the start of each round
        // and the rows need not stay where they were.
        const auto items = w->files().findItems(QString::fromLatin1(source), Qt::MatchExactly);
        QCOMPARE(items.size(), 1);
        w->files().clearSelection();
        w->files().setCurrentItem(items.front());
        w->recountSelection();
        ModalAnswerer answerer;
        QString statusAtRefusal;
        QString details;
        answerer.then([&](QWidget& box) {
            // Kept from inside the handler: during the refusal the status shows a step of the run,
            // and once the box is closed it must be "Ready" again with the gauge at 0.
            statusAtRefusal = status.text();
            details = dynamic_cast<QMessageBox&>(box).detailedText();
            dynamic_cast<QMessageBox&>(box).button(QMessageBox::Ok)->click();
        });
        Child<ThreedCommand>(*w, "SSCommand6").click();
        QCOMPARE(answerer.pending(), 0);
        QVERIFY2(!answerer.seen.isEmpty(), source);
        QVERIFY2(statusAtRefusal != QStringLiteral("Ready"), qPrintable(statusAtRefusal));
        QCOMPARE(status.text(), QStringLiteral("Ready"));
        QCOMPARE(gauge.value(), 0);
        QVERIFY(!w->isBusy());
        // Every refusal says why; the technical side behind its details button.
        if (QLatin1String(source) == QLatin1String("kestrove.fr1")) {
            QCOMPARE(answerer.seen.front(), QStringLiteral("Velmora|Source file is invalid"));
            QVERIFY2(!details.isEmpty(), "no reason behind the details button");
        }
    }
    // A zip archive of another packet's files: what it lacks.
    WriteZip(work / "kestrove.fr1", {{"other.inf", "x"}, {"other.dat", "y"}});
    w->refreshSources();
    w->files().clearSelection();
    w->files().setCurrentItem(
        w->files().findItems(QStringLiteral("kestrove.fr1"), Qt::MatchExactly).front());
    ModalAnswerer answerer;
    QString details;
    answerer.then([&](QWidget& box) {
        details = dynamic_cast<QMessageBox&>(box).detailedText();
        dynamic_cast<QMessageBox&>(box).button(QMessageBox::Ok)->click();
    });
    Child<ThreedCommand>(*w, "SSCommand6").click();
    QVERIFY2(details.contains(QStringLiteral("holds no kestrove.inf, .mix, .fti and .dat")),
             qPrintable(details));
}

void MainWindowTest::tabFollowsTheWorkWithTheFocusShown() {
    TempDir program;
    auto w = MakeWindow(program.path());
    w->activateWindow();
    // The first step of the work has the focus, and the focus is drawn from the start.
    QCOMPARE(w->focusWidget(), &Child<QWidget>(*w, "SSCommand1"));
    // Qt sets this attribute on a window once the focus moves by keyboard, and styles use it to
    // decide whether to draw the focus. Set from the start, it shows the focus before the first
    // Tab.
    QVERIFY(w->testAttribute(Qt::WA_KeyboardFocusChange));
    QStringList order;
    QWidget* at = w->focusWidget();
    for (int i = 0; i < 10; ++i) {
        order << at->objectName();
        do {
            // Goes along the focus chain as Tab would, past widgets that take no Tab focus, are
            // disabled or are hidden. The name is noted before the step, so after ten rounds the
            // walk stands on an eleventh control, which must be the first again.
            at = at->nextInFocusChain();
        } while (!(at->focusPolicy() & Qt::TabFocus) || !at->isEnabled() || !at->isVisible());
    }
    QCOMPARE(order, QStringList({"SSCommand1", "SSCommand2", "Files", "AddSource", "SSCommand6", "Purge",
                                 "SSCommand5", "SSCommand4", "SSRibbon2", "SSRibbon1"}));
    QCOMPARE(at->objectName(), QStringLiteral("SSCommand1"));  // and round again
}

void MainWindowTest::everyStatusTextFitsInBothLanguages() {
    TempDir program;
    auto w = MakeWindow(program.path());
    auto& status = Child<QLabel>(*w, "Label1(0)");
    const QSize box = status.contentsRect().size();
    // The label must keep its designed size, so a long text has to fit by a smaller font and not
    // by a bigger label.
    QCOMPARE(status.size(), TwipsRect(0, 0, 2772, 372, w->logicalDpiY()).size());
    for (const Language& language : {BuildLanguage("Italiano"), Language()}) {
        for (Text id : {Text::Ready, Text::ValidatingDestination, Text::UnpackingAndChecking,
                        Text::Merging, Text::WritingDestination, Text::Purging}) {
            w->setStatus(std::string(Tr(id, language)));
            // Checked with the font that setStatus chose for this text. It may shrink to the
            // smallest size allowed and must not grow beyond the window's own.
            QVERIFY2(TextFits(status.font(), status.text(), box), qPrintable(status.text()));
            QVERIFY(status.font().pointSizeF() >= kSmallestFitPoints);
            QVERIFY(status.font().pointSizeF() <= w->font().pointSizeF());
        }
    }
    // A short text keeps the window's own size.
    w->setStatus("Ready");
    // The size is worked out afresh for each text: after the longer ones the font goes back up and
    // does not stay small.
    QCOMPARE(status.font().pointSizeF(), w->font().pointSizeF());
}

void MainWindowTest::enterPressesTheFocusedButton() {
    TempDir program;
    auto w = MakeWindow(program.path());
    w->activateWindow();
    auto& italian = Child<ThreedRibbon>(*w, "SSRibbon2");
    italian.setFocus();
    // Qt tells the main Enter key, Return, from the one on the number pad, Enter. Each is tried on
    // one flag, and the caption of Exit shows whether the press counted.
    QTest::keyClick(&italian, Qt::Key_Return);
    QCOMPARE(CaptionOf(*w, "SSCommand5"), QStringLiteral("Esci"));
    auto& english = Child<ThreedRibbon>(*w, "SSRibbon1");
    english.setFocus();
    QTest::keyClick(&english, Qt::Key_Enter);
    QCOMPARE(CaptionOf(*w, "SSCommand5"), QStringLiteral("Exit"));

    // Help without help files: its message shows, so the press was taken.
    ModalAnswerer answerer;
    // Two answers for two key presses, since each press opens a box of its own.
    answerer.press(QMessageBox::Ok);
    answerer.press(QMessageBox::Ok);
    auto& help = Child<ThreedCommand>(*w, "SSCommand4");
    help.setFocus();
    QTest::keyClick(&help, Qt::Key_Return);
    QTest::keyClick(&help, Qt::Key_Enter);
    QCOMPARE(answerer.seen.size(), 2);
    help.setEnabled(false);
    // No answer is queued for this press, as a disabled button must not open a box; the number of
    // boxes seen stays at two.
    QTest::keyClick(&help, Qt::Key_Return);
    QCOMPARE(answerer.seen.size(), 2);
}

void MainWindowTest::pictureButtonsHaveTipsAndCaptionsAccessKeys() {
    TempDir program;
    auto w = MakeWindow(program.path());
    const char* pictureButtons[] = {"SSCommand4", "SSCommand1", "SSCommand2", "SSRibbon2",
                                    "SSRibbon1"};
    const char* keyed[] = {"SSCommand6", "Purge",     "SSCommand5", "Linguaggio(2)",
                           "Label3(0)",  "Label3(1)", "AddSource"};
    QStringList englishTips;
    for (const char* language : {"SSRibbon1", "SSRibbon2"}) {
        Child<ThreedRibbon>(*w, language).click();
        QStringList tips;
        for (const char* name : pictureButtons) {
            const QString tip = Child<QWidget>(*w, name).toolTip();
            QVERIFY2(!tip.isEmpty(), name);
            tips << tip;
        }
        // A set drops duplicates, so equal sizes mean that no two buttons share a tip.
        QCOMPARE(QSet<QString>(tips.begin(), tips.end()).size(), tips.size());
        // The first round, in English, leaves its tips here for the Italian round to be compared
        // with.
        if (englishTips.isEmpty()) {
            englishTips = tips;
        } else {
            QVERIFY(tips != englishTips);  // the Italian ones
        }
        // One access key per control, none shared.
        QSet<QChar> keys;
        for (const char* name : keyed) {
            const QString caption = MarkedCaptionOf(*w, name);
            const qsizetype at = caption.indexOf(QLatin1Char('&'));
            QVERIFY2(at >= 0 && at + 1 < caption.size(), name);
            // Put in capitals, because Alt with a letter is the same key whatever the case in the
            // caption: a marked "e" and a marked "E" would clash.
            keys.insert(caption.at(at + 1).toUpper());
            // Command buttons carry the shortcut themselves, so a caption marked at M needs Alt+M.
            // Labels take no press; their key moves the focus to the buddy checked at the end.
            if (auto* button = qobject_cast<ThreedCommand*>(&Child<QWidget>(*w, name))) {
                QCOMPARE(button->shortcut(),
                         QKeySequence(Qt::ALT | Qt::Key(caption.at(at + 1).toUpper().unicode())));
            }
        }
        // As many different keys as controls, in each language: a translation that marks a letter
        // already in use makes the set smaller.
        QCOMPARE(keys.size(), static_cast<qsizetype>(std::size(keyed)));
    }
    // The headings' keys lead to what they head.
    QCOMPARE(Child<QLabel>(*w, "Linguaggio(2)").buddy(), &w->files());
    QCOMPARE(Child<QLabel>(*w, "Label3(0)").buddy(), &Child<QWidget>(*w, "SSCommand1"));
    QCOMPARE(Child<QLabel>(*w, "Label3(1)").buddy(), &Child<QWidget>(*w, "SSCommand2"));
}

void MainWindowTest::sourceListFollowsTheFolderOnDisk() {
    TempDir program, work;
    for (const char* name : {"kestrove.999", "kestrove.mo1"}) WriteBytes(work / name, "x");
    WriteBytes(program / "Velmora.ini",
               "[Velmora]\nPercorso=" + work.path().string() + "\nDestinazione=kestrove.999\n");
    auto w = MakeWindow(program.path());
    // Row 1 is kestrove.mo1. It is selected by code, so the count has to be asked for.
    w->files().item(1)->setSelected(true);
    w->recountSelection();
    WriteBytes(work / "kestrove.tu2", "x");
    WriteBytes(work / "other.tu2", "x");
    // The news of a changed folder comes through the event loop, so the check is repeated until it
    // holds or its time runs out. other.tu2 does not fit the pattern and must not appear.
    QTRY_COMPARE(Entries(w->files()),
                 QStringList({"kestrove.999", "kestrove.mo1", "kestrove.tu2"}));
    // Filling the list again keeps the selection. The new file sorts behind the selected one, so
    // that is still at row 1.
    QVERIFY(w->isSourceSelected(1));
    QCOMPARE(LabelText(*w, "Label4"), QStringLiteral("( 1 Sel.)"));

    fs::remove(work / "kestrove.mo1");
    QTRY_COMPARE(Entries(w->files()), QStringList({"kestrove.999", "kestrove.tu2"}));
    // The selected file is gone from the disk, and the count follows without a click or a call to
    // recount.
    QCOMPARE(LabelText(*w, "Label4"), QStringLiteral("( 0 Sel.)"));

    // While busy the list holds still; it catches up when the window is free again.
    w->setBusy(true);
    WriteBytes(work / "kestrove.ab3", "x");
    // Runs the event loop for a while, so that a refresh which is not held back would have its
    // chance to show in the count.
    QTest::qWait(300);
    QCOMPARE(w->sourceCount(), 2);
    w->setBusy(false);
    QTRY_COMPARE(Entries(w->files()),
                 QStringList({"kestrove.999", "kestrove.ab3", "kestrove.tu2"}));
}

void MainWindowTest::controlsKeepARightMarginLikeTheLeft() {
    TempDir program;
    auto w = MakeWindow(program.path());
    for (const char* name : {"Files", "Gauge1", "SSCommand5", "SSCommand4"}) {
        const QWidget& c = Child<QWidget>(*w, name);
        // QRect::right() is left plus width minus 1, hence the extra 1. In a window 393 wide, a
        // gauge at 8 with a width of 377 has its right at 384, and 393 - 384 - 1 gives 8, the same
        // as on the left.
        QCOMPARE(w->width() - c.geometry().right() - 1, Child<QWidget>(*w, "Gauge1").x());
    }
}

void MainWindowTest::placeInsideTheScreensFreeArea_data() {
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QPoint>("placed");
    // A free area of 640 by 512. A frame of 393 by 370 can start at 640 - 393 = 247 and 512 - 370
    // = 142 at the latest, which is where the row past right and bottom ends up.
    const QRect screen(0, 0, 640, 512);
    QTest::newRow("inside") << QRect(100, 50, 393, 370) << screen << QPoint(100, 50);
    // The main window's own place at twice the scale on 1280x1024.
    QTest::newRow("past right and bottom")
        << QRect(291, 176, 393, 370) << screen << QPoint(247, 142);
    QTest::newRow("before left and top") << QRect(-20, -5, 100, 100) << screen << QPoint(0, 0);
    // The free area begins at 48, beside the panel. The left edge moves from 10 to 48, while the
    // top at 10 is already inside and stays.
    QTest::newRow("panel on the left")
        << QRect(10, 10, 100, 100) << QRect(48, 0, 592, 512) << QPoint(48, 10);
    // Too large to fit either way: the left and top edges win, so the start of the window remains
    // in view and the rest runs out at the right and bottom.
    QTest::newRow("bigger than the screen") << QRect(50, 50, 800, 600) << screen << QPoint(0, 0);
}

void MainWindowTest::placeInsideTheScreensFreeArea() {
    QFETCH(QRect, frame);
    QFETCH(QRect, available);
    QFETCH(QPoint, placed);
    QCOMPARE(PlaceInside(frame, available), placed);
}

void MainWindowTest::standardButtonsFollowTheLanguage() {
    TempDir program;
    auto w = MakeWindow(program.path());
    ModalAnswerer answerer;
    QStringList buttons;
    // Makes a handler for one box: it notes the captions of both buttons and then presses the one
    // asked for. The answer is captured by value, since the handler runs after this call has
    // returned; the list is captured by reference to collect from both boxes.
    const auto record = [&buttons](QMessageBox::StandardButton answer) {
        return [&buttons, answer](QWidget& box) {
            auto& m = dynamic_cast<QMessageBox&>(box);
            buttons << WithoutAccessKey(m.button(QMessageBox::Yes)->text()) + QLatin1Char('/') +
                           WithoutAccessKey(m.button(QMessageBox::No)->text());
            m.button(answer)->click();
        };
    };
    // The question is passed in ready-made, so the language chosen here shows in the captions of
    // the standard buttons. "No" is the same word in both languages, which leaves the Yes button
    // to tell them apart.
    Child<ThreedRibbon>(*w, "SSRibbon2").click();
    answerer.then(record(QMessageBox::No));
    QVERIFY(!w->askYesNo("Sostituire?"));
    Child<ThreedRibbon>(*w, "SSRibbon1").click();
    answerer.then(record(QMessageBox::No));
    QVERIFY(!w->askYesNo("Replace?"));
    QCOMPARE(buttons, QStringList({QStringLiteral("S\u00ec/No"), QStringLiteral("Yes/No")}));
}

}  // namespace velmora::test

// Makes the application object that widgets need before any window is built, and then runs the
// slots. The generated moc code is included below because the class with Q_OBJECT is defined in a
// source file and not in a header.
QTEST_MAIN(velmora::test::MainWindowTest)
#include "MainWindowTest.moc"
