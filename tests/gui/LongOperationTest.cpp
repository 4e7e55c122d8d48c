// SPDX-License-Identifier: GPL-3.0-or-later
// The window while an operation runs: the event loop stays served, the gauge only moves
// forward, questions that would delete or replace mail default to No.

#include <sys/resource.h>
#include <unistd.h>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <sstream>
#include <stdexcept>

#include "GuiSupport.h"
#include "gui/DPacket.h"
#include "gui/Gauge.h"
#include "gui/PurgeDialog.h"
#include "gui/ThreedCommand.h"
#include "support/PacketBuilder.h"
#include "support/TempDir.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// Text that deflate cannot shrink much, so that packing takes real work.
std::string NoisyText(std::size_t size, std::uint32_t seed) {
    std::string text(size, ' ');
    for (auto& c : text) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(' ' + (seed >> 16) % 90);
    }
    text.back() = '\r';
    return text;
}

PacketSpec BigPacket(int messages, std::size_t textSize, std::uint32_t seed) {
    PacketSpec spec;
    spec.areas = {Area("1", messages), Area("2", messages)};
    for (auto& area : spec.areas) {
        for (auto& m : area.messages) m.text = NoisyText(textSize, seed++);
    }
    return spec;
}

// A destination kestrove.999 staged in work2 as the chooser leaves it, and a source beside
// it in the work directory.
struct Staged {
    TempDir program;
    TempDir work;

    Staged(const PacketSpec& destination, const PacketSpec& source) {
        WritePacketArchive(destination, work / "kestrove.999");
        WritePacketFolder(destination, program / "work2");
        WritePacketArchive(source, work / "kestrove.mo1");
        WriteBytes(program / "Velmora.ini",
                   "[Velmora]\nPercorso=" + work.path().string() + "\nDestinazione=kestrove.999\n");
    }
};

bool SelectSource(Velmora& w, const QString& name) {
    const auto items = w.files().findItems(name, Qt::MatchExactly);
    if (items.size() != 1) return false;
    w.files().setCurrentItem(items.front());
    w.recountSelection();
    return true;
}

// Answers the next message box with Enter, after checking that its default is No.
void EnterExpectingNo(ModalAnswerer& answerer, QStringList& defaults) {
    answerer.then([&defaults](QWidget& w) {
        auto& box = dynamic_cast<QMessageBox&>(w);
        const bool no =
            static_cast<QAbstractButton*>(box.defaultButton()) == box.button(QMessageBox::No);
        defaults << (no ? QStringLiteral("No") : QStringLiteral("?"));
        QTest::keyClick(&box, Qt::Key_Return);
    });
}

// A timer that fires every 10 ms while it lives, and remembers the longest wait between two
// of its ticks (the start and the end count as ticks).
class Heartbeat {
public:
    Heartbeat() {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { beat(); });
        clock_.start();
        timer_.start();
    }

    // Stops; the longest gap in milliseconds.
    qint64 stop() {
        timer_.stop();
        beat();
        return longest_;
    }
    int ticks() const { return ticks_; }
    qint64 elapsed() const { return clock_.elapsed(); }

private:
    void beat() {
        const qint64 now = clock_.elapsed();
        longest_ = std::max(longest_, now - last_);
        last_ = now;
        ++ticks_;
    }

    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
    int ticks_ = 0;
};

// Fails the test when the event loop was left alone for 100 ms or more.
void ExpectServed(Heartbeat& heartbeat, const char* operation) {
    const qint64 longestGap = heartbeat.stop();
    qInfo("%s: %d timer ticks, longest gap %lld ms, %lld ms in all", operation, heartbeat.ticks(),
          longestGap, heartbeat.elapsed());
    QVERIFY2(longestGap < 100,
             qPrintable(QStringLiteral("event loop left for %1 ms").arg(longestGap)));
}

// The gauge's values while an operation runs, and those from the moment the status line
// says the destination is being written.
struct GaugeWatch {
    QList<int> shown;
    QList<int> writing;

    GaugeWatch(Velmora& w, Gauge& gauge) {
        auto& status = Child<QLabel>(w, "Label1(0)");
        QObject::connect(&gauge, &Gauge::changed, [this, &w, &gauge, &status] {
            if (!w.isRunning()) return;
            shown << gauge.value();
            if (!writing.isEmpty() || status.text() == QStringLiteral("Writing destination file"))
                writing << gauge.value();
        });
    }

    // The writing step follows the bytes written: many steps, forward only, up to the last
    // unit of the bar once all bytes are out (the bar is full only when the run has ended).
    void expectWritingFollowedBytes(int maximum) const {
        QString steps;
        for (const int v : writing) steps += QStringLiteral(" %1").arg(v);
        qInfo("while writing:%s", qPrintable(steps));
        QVERIFY2(writing.size() > 3, "the gauge hardly moved while writing");
        QVERIFY(std::is_sorted(writing.begin(), writing.end()));
        QCOMPARE(writing.back(), maximum - 1);
    }
};

}  // namespace

class LongOperationTest : public QObject {
    Q_OBJECT
private slots:
    void bigMergeKeepsTheWindowServedAndTheGaugeGoingForward();
    void twoSourceMergeFollowsTheUnpackingWithTheWindowServed();
    void enterOnTheDestructiveQuestionsKeepsTheMail();
    void bigPurgeKeepsTheWindowServedAndEndsWithAFullGauge();
    void secondOperationAndCloseAreRefusedWhileOneRuns();
    void theOperationsThreadsYieldToTheWindows();
    void rejectedSourceIsNamedUnderItsMessage();
    void detailJoinsTheMessageItFollows();
    void whatAnOperationThrowsIsToldAsAFailure();
    void theMergeWorksOnItsRequestNotTheLiveSettings();
};

void LongOperationTest::bigMergeKeepsTheWindowServedAndTheGaugeGoingForward() {
    // About 6 MB of message texts in the destination, 2 MB in the source.
    Staged f(BigPacket(400, 8000, 1), BigPacket(130, 8000, 99999));
    auto w = MakeWindow(f.program.path());
    QVERIFY(SelectSource(*w, QStringLiteral("kestrove.mo1")));
    auto& gauge = Child<Gauge>(*w, "Gauge1");
    const GaugeWatch watch(*w, gauge);

    QList<int> shown;
    bool reachedMaximumEarly = false;
    bool decreased = false;
    QObject::connect(&gauge, &Gauge::changed, [&] {
        if (!w->isRunning()) return;
        if (!shown.isEmpty() && gauge.value() < shown.back()) decreased = true;
        if (gauge.value() >= gauge.maximum()) reachedMaximumEarly = true;
        shown << gauge.value();
    });

    ModalAnswerer answerer;
    QStringList defaults;
    EnterExpectingNo(answerer, defaults);  // "delete old source(s)?": kept
    Heartbeat heartbeat;
    Child<ThreedCommand>(*w, "SSCommand6").click();
    ExpectServed(heartbeat, "merge");
    QCOMPARE(answerer.seen.size(), 1);
    QVERIFY(answerer.seen.front().startsWith(QStringLiteral("Velmora|Merge successfully.")));
    QCOMPARE(defaults, QStringList{"No"});
    QVERIFY(fs::exists(f.work / "kestrove.mo1"));
    QVERIFY(!decreased);
    QVERIFY(!reachedMaximumEarly);
    QVERIFY2(shown.size() > 10, "the gauge hardly moved");
    watch.expectWritingFollowedBytes(gauge.maximum());
    // Idle again: "Ready" and an empty gauge, not the run's last value.
    QCOMPARE(gauge.value(), 0);
    QCOMPARE(Child<QLabel>(*w, "Label1(0)").text(), QStringLiteral("Ready"));
    QVERIFY(!w->isBusy());
    QCOMPARE(w->focusWidget(), &Child<QWidget>(*w, "SSCommand6"));
}

void LongOperationTest::twoSourceMergeFollowsTheUnpackingWithTheWindowServed() {
    // A small first source, then one of about 8 MB of texts, which deflate hardly shrinks.
    Staged f(BigPacket(20, 2000, 1), BigPacket(20, 2000, 5000));
    WritePacketArchive(BigPacket(500, 8000, 70000), f.work / "kestrove.tu1");
    auto w = MakeWindow(f.program.path());
    for (const char* name : {"kestrove.mo1", "kestrove.tu1"}) {
        const auto items = w->files().findItems(QString::fromLatin1(name), Qt::MatchExactly);
        QCOMPARE(items.size(), 1);
        items.front()->setSelected(true);
    }
    w->recountSelection();
    auto& gauge = Child<Gauge>(*w, "Gauge1");
    auto& status = Child<QLabel>(*w, "Label1(0)");
    auto& packet = Child<QLabel>(*w, "Label5");
    // The gauge while the second source is unpacked.
    QList<int> unpacking;
    QObject::connect(&gauge, &Gauge::changed, [&] {
        if (w->isRunning() && packet.text() == QStringLiteral("Packet 2 of 2.") &&
            status.text() == QStringLiteral("Unpacking and checking files in progress")) {
            unpacking << gauge.value();
        }
    });
    ModalAnswerer answerer;
    answerer.press(QMessageBox::No);  // the merged sources are kept
    Heartbeat heartbeat;
    Child<ThreedCommand>(*w, "SSCommand6").click();
    ExpectServed(heartbeat, "two-source merge");
    QVERIFY(answerer.seen.front().startsWith(QStringLiteral("Velmora|Merge successfully.")));
    QString steps;
    for (const int v : unpacking) steps += QStringLiteral(" %1").arg(v);
    qInfo("while unpacking the second source:%s", qPrintable(steps));
    QVERIFY(std::is_sorted(unpacking.begin(), unpacking.end()));
    // It rises with the bytes: several steps, across most of the unpacking's share.
    QVERIFY2(unpacking.size() >= 4, qPrintable(steps));
    QVERIFY2(unpacking.back() - unpacking.front() >= 30, qPrintable(steps));
}

void LongOperationTest::enterOnTheDestructiveQuestionsKeepsTheMail() {
    PacketSpec small;
    small.areas = {Area("1", 3)};
    PacketSpec other = small;
    other.areas = {Area("1", 5)};
    Staged f(small, other);
    const std::string kept = ReadBytes(f.work / "kestrove.999");
    auto w = MakeWindow(f.program.path());
    ModalAnswerer answerer;
    QStringList defaults;

    // The destination chooser: pick kestrove.mo1 while kestrove.999 exists, Enter twice.
    answerer.then([&](QWidget& chooser) {
        auto& d = dynamic_cast<DPacket&>(chooser);
        auto items = d.fileList().findItems(QStringLiteral("kestrove.mo1"), Qt::MatchExactly);
        d.fileList().setCurrentItem(items.front());
        items.front()->setSelected(true);
        Child<ThreedCommand>(d, "SSCommand1").click();
    });
    EnterExpectingNo(answerer, defaults);  // rename offer
    Child<ThreedCommand>(*w, "SSCommand2").click();
    QCOMPARE(ReadBytes(f.work / "kestrove.999"), kept);
    QVERIFY(fs::exists(f.work / "kestrove.mo1"));
    QCOMPARE(w->settings().destinationPacket, std::string("kestrove.mo1"));

    // Answered Yes to the offer, Enter on the name-taken question keeps kestrove.999.
    answerer.then([&](QWidget& chooser) {
        auto& d = dynamic_cast<DPacket&>(chooser);
        auto items = d.fileList().findItems(QStringLiteral("kestrove.mo1"), Qt::MatchExactly);
        d.fileList().setCurrentItem(items.front());
        Child<ThreedCommand>(d, "SSCommand1").click();
    });
    answerer.press(QMessageBox::Yes);
    EnterExpectingNo(answerer, defaults);  // "already exists ... replace it?"
    Child<ThreedCommand>(*w, "SSCommand2").click();
    QCOMPARE(ReadBytes(f.work / "kestrove.999"), kept);
    QVERIFY(fs::exists(f.work / "kestrove.mo1"));

    // The purge's confirmation.
    answerer.then([](QWidget& box) {
        auto& input = dynamic_cast<PurgeDialog&>(box);
        input.setTextValue(QStringLiteral("1"));
        input.accept();
    });
    EnterExpectingNo(answerer, defaults);
    const std::string before = ReadBytes(f.work / "kestrove.mo1");
    Child<ThreedCommand>(*w, "Purge").click();
    QCOMPARE(ReadBytes(f.work / "kestrove.mo1"), before);
    QCOMPARE(defaults, QStringList({"No", "No", "No"}));
    QCOMPARE(answerer.pending(), 0);
}

void LongOperationTest::bigPurgeKeepsTheWindowServedAndEndsWithAFullGauge() {
    // About 10 MB of message texts, all kept: the purge still rewrites every one.
    PacketSpec spec = BigPacket(600, 8000, 7);
    Staged f(spec, spec);
    auto w = MakeWindow(f.program.path());
    auto& gauge = Child<Gauge>(*w, "Gauge1");
    const GaugeWatch watch(*w, gauge);
    const QList<int>& shown = watch.shown;
    ModalAnswerer answerer;
    answerer.then([](QWidget& box) { dynamic_cast<PurgeDialog&>(box).accept(); });  // 30
    answerer.press(QMessageBox::Yes);
    // The report comes while the window is still busy, without the hourglass, and "Ready"
    // only after it.
    QString statusAtReport;
    bool busyAtReport = false;
    bool hourglassAtReport = true;
    int gaugeAtReport = -1;
    answerer.then([&](QWidget& box) {
        statusAtReport = Child<QLabel>(*w, "Label1(0)").text();
        gaugeAtReport = gauge.value();
        busyAtReport = w->isBusy();
        hourglassAtReport = w->cursor().shape() == Qt::WaitCursor;
        dynamic_cast<QMessageBox&>(box).button(QMessageBox::Ok)->click();
    });
    Heartbeat heartbeat;
    Child<ThreedCommand>(*w, "Purge").click();
    ExpectServed(heartbeat, "purge");
    QCOMPARE(statusAtReport, QStringLiteral("Writing destination file"));
    QVERIFY(busyAtReport);
    QVERIFY(!hourglassAtReport);
    QCOMPARE(Child<QLabel>(*w, "Label1(0)").text(), QStringLiteral("Ready"));
    QVERIFY(!w->isBusy());
    QCOMPARE(answerer.pending(), 0);
    QVERIFY(answerer.seen.back().contains(QStringLiteral("were deleted")));
    QVERIFY(!shown.isEmpty());
    QVERIFY(std::is_sorted(shown.begin(), shown.end()));
    QVERIFY(shown.back() < gauge.maximum());
    watch.expectWritingFollowedBytes(gauge.maximum());
    // Full while the report is read; empty once the window is idle again.
    QCOMPARE(gaugeAtReport, gauge.maximum());
    QCOMPARE(gauge.value(), 0);
    QCOMPARE(w->focusWidget(), &Child<QWidget>(*w, "Purge"));
}

void LongOperationTest::secondOperationAndCloseAreRefusedWhileOneRuns() {
    PacketSpec spec;
    spec.areas = {Area("1", 3)};
    Staged f(spec, spec);
    auto w = MakeWindow(f.program.path());
    ModalAnswerer answerer;
    bool refused = false;
    // While the purge's input box is open the operation runs: nothing else may start; the
    // close request is told why.
    answerer.then([&](QWidget& box) {
        QVERIFY(w->isRunning());
        w->merge();
        w->purge();
        refused = !w->close() && w->isVisible();
        dynamic_cast<PurgeDialog&>(box).reject();
    });
    answerer.press(QMessageBox::Ok);
    Child<ThreedCommand>(*w, "Purge").click();
    QVERIFY(refused);
    QCOMPARE(answerer.pending(), 0);
    QCOMPARE(answerer.seen, QStringList{"Velmora|An operation is still running: Velmora can be "
                                        "closed once it has finished."});
    QVERIFY(!w->isRunning());
}

// The nice values of this process's threads, from /proc.
QList<int> ThreadNiceValues() {
    QList<int> values;
    for (const auto& task : fs::directory_iterator("/proc/self/task")) {
        const std::string stat = ReadBytes(task.path() / "stat");
        // Fields after the command's closing parenthesis; the nice value is the 19th field.
        std::istringstream fields(stat.substr(stat.rfind(')') + 2));
        std::string field;
        for (int i = 3; i <= 19 && fields >> field; ++i) {
        }
        values << std::stoi(field);
    }
    return values;
}

void LongOperationTest::theOperationsThreadsYieldToTheWindows() {
    PacketSpec spec;
    spec.areas = {Area("1", 3)};
    Staged f(spec, spec);
    auto w = MakeWindow(f.program.path());
    ModalAnswerer answerer;
    QList<int> during;
    answerer.then([](QWidget& box) {
        auto& dialog = dynamic_cast<PurgeDialog&>(box);
        dialog.setTextValue(QStringLiteral("30"));
        dialog.accept();
    });
    // The purge's question is asked from the operation's thread.
    answerer.then([&](QWidget& box) {
        during = ThreadNiceValues();
        dynamic_cast<QMessageBox&>(box).button(QMessageBox::No)->click();
    });
    // The window's own nice value, whatever nice the test itself runs under.
    errno = 0;
    const int own = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    QCOMPARE(errno, 0);
    Child<ThreedCommand>(*w, "Purge").click();
    QVERIFY(during.contains(own));  // the window's
    QVERIFY2(std::any_of(during.begin(), during.end(), [own](int nice) { return nice > own; }),
             "no thread of the operation yields");
}

void LongOperationTest::rejectedSourceIsNamedUnderItsMessage() {
    PacketSpec spec;
    spec.areas = {Area("1", 3)};
    Staged f(spec, spec);
    WriteBytes(f.work / "kestrove.tu1", "not an archive");
    auto w = MakeWindow(f.program.path());
    QVERIFY(SelectSource(*w, QStringLiteral("kestrove.tu1")));
    ModalAnswerer answerer;
    QString detail;
    QString cause;
    answerer.then([&detail, &cause](QWidget& box) {
        auto& m = dynamic_cast<QMessageBox&>(box);
        QCOMPARE(m.icon(), QMessageBox::Warning);
        detail = Readable(m.informativeText());
        cause = m.detailedText();
        m.button(QMessageBox::Ok)->click();
    });
    Child<ThreedCommand>(*w, "SSCommand6").click();
    QCOMPARE(answerer.seen, QStringList{"Velmora|Source file is invalid"});
    QCOMPARE(detail, QStringLiteral("kestrove.tu1"));
    // The cause comes from the operation after its message, yet shows in the same box.
    QVERIFY2(cause.contains(QStringLiteral("kestrove.tu1")), qPrintable(cause));
}

// A notice from the worker is one box: its text, its failure's detail behind the details
// button, and under the text the packet it is about (or, for a file that is no packet, what to
// choose instead).
void LongOperationTest::detailJoinsTheMessageItFollows() {
    PacketSpec spec;
    spec.areas = {Area("1", 3)};
    Staged f(spec, spec);
    auto w = MakeWindow(f.program.path());
    ModalAnswerer answerer;
    QStringList boxes;
    for (int i = 0; i < 3; ++i) {
        answerer.then([&boxes](QWidget& box) {
            auto& m = dynamic_cast<QMessageBox&>(box);
            boxes << Readable(m.text()) + "|" + m.detailedText() + "|" + Readable(m.informativeText());
            m.button(QMessageBox::Ok)->click();
        });
    }
    w->runOperation([&](FrontEnd& ui) {
        ui.notice({Text::SourceInvalid, "kestrove.tu1", Status::Fail("first's cause")});
        ui.notice({Text::SameSourceAndDestination, "kestrove.999"});
        ui.notice({Text::NotAPacket});
    });
    const QString pick = QString::fromUtf8(Tr(Text::PickAPacket, Language()).data());
    QCOMPARE(boxes, (QStringList{"Source file is invalid|first's cause|kestrove.tu1",
                                 "Warning: you have to specify two different files||",
                                 "Specified File is invalid||" + pick}));
    QCOMPARE(answerer.pending(), 0);
}

// An exception out of an operation is told like any failure of our side, the window leaves its
// busy state, and the packet is as it was (it is only ever replaced whole).
void LongOperationTest::whatAnOperationThrowsIsToldAsAFailure() {
    PacketSpec spec;
    spec.areas = {Area("1", 3)};
    Staged f(spec, spec);
    const std::string before = ReadBytes(f.work / "kestrove.999");
    auto w = MakeWindow(f.program.path());
    ModalAnswerer answerer;
    QString detail;
    answerer.then([&detail](QWidget& box) {
        auto& m = dynamic_cast<QMessageBox&>(box);
        detail = m.detailedText();
        m.button(QMessageBox::Ok)->click();
    });
    w->runOperation([](FrontEnd& ui) {
        ui.progress({Step::Unpacking});  // the hourglass on
        throw std::runtime_error("out of memory, say");
    });
    QCOMPARE(answerer.seen,
             QStringList{QStringLiteral("Velmora|Read or write error in the work area: the "
                                        "destination packet was left unchanged.")});
    QCOMPARE(detail, QStringLiteral("out of memory, say"));
    QVERIFY(!w->isBusy());
    QVERIFY(!w->isRunning());
    QVERIFY(w->cursor().shape() != Qt::WaitCursor);
    QCOMPARE(ReadBytes(f.work / "kestrove.999"), before);
}

// The worker takes a copy of what it needs: settings changed while it waits on a question (here
// the work directory, to one holding a packet of the same name) do not change what it deletes.
void LongOperationTest::theMergeWorksOnItsRequestNotTheLiveSettings() {
    PacketSpec destination;
    destination.areas = {Area("1", 3)};
    PacketSpec source;
    source.areas = {Area("2", 2)};
    Staged f(destination, source);
    TempDir elsewhere;
    WritePacketArchive(source, elsewhere / "kestrove.mo1");
    auto w = MakeWindow(f.program.path());
    QVERIFY(SelectSource(*w, QStringLiteral("kestrove.mo1")));
    ModalAnswerer answerer;
    answerer.then([&](QWidget& box) {
        w->settings().setWorkDirectory(elsewhere.path().string());
        dynamic_cast<QMessageBox&>(box).button(QMessageBox::Yes)->click();
    });
    Child<ThreedCommand>(*w, "SSCommand6").click();
    QCOMPARE(answerer.seen.size(), 1);
    QVERIFY(!fs::exists(f.work / "kestrove.mo1"));
    QVERIFY(fs::exists(elsewhere / "kestrove.mo1"));
}

}  // namespace velmora::test

QTEST_MAIN(velmora::test::LongOperationTest)
#include "LongOperationTest.moc"
