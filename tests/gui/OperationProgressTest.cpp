// SPDX-License-Identifier: GPL-3.0-or-later
// The gauge's bar over a whole operation, fed the steps as the drivers report them.

#include <QTest>
#include <functional>
#include <vector>

#include "gui/OperationProgress.h"

namespace velmora::test {

using Step = std::function<void(OperationProgress&)>;

}  // namespace velmora::test

// Has to stand outside the namespace, since the macro specialises a Qt template at global scope.
// With Step known to the meta-type system, a std::vector<Step> can be a data column.
Q_DECLARE_METATYPE(velmora::test::Step)

namespace velmora::test {

// The first test replays each row's steps on a fresh gauge and checks the bar after every step;
// the second drives one packet by hand and checks exact values while bytes are written.
class OperationProgressTest : public QObject {
    Q_OBJECT
private slots:
    void onlyGoesForwardAndFillsOnlyWhenCompleted_data();
    void onlyGoesForwardAndFillsOnlyWhenCompleted();
    void writingFollowsBytesWhenTheyAreReported();
};

namespace {

// For a maximum of 10 this reports 0, then 0, 3, 6, 9, 12, 15, and last 10, so the gauge sees a
// count past its maximum and then one going back. A maximum of 0 still yields 3 and 6 out of 0.
void Counted(OperationProgress& p, int maximum) {
    p.counted(0, maximum);
    for (int v = 0; v <= maximum + 6; v += 3) p.counted(v, maximum);  // overshoots, as +3 does
    p.counted(maximum, maximum);
}

void Ticks(OperationProgress& p, int n) {
    for (int i = 0; i < n; ++i) p.tick();
}

}  // namespace

void OperationProgressTest::onlyGoesForwardAndFillsOnlyWhenCompleted_data() {
    QTest::addColumn<int>("packets");
    QTest::addColumn<std::vector<Step>>("steps");
    QTest::addColumn<bool>("completed");
    // Captures the maximum by value, because the step runs in the test function, long after this
    // call has returned.
    const auto packet = [](int maximum) {
        return Step([maximum](OperationProgress& p) {
            p.packetStarted();
            Ticks(p, 30);
            Counted(p, maximum);
        });
    };
    // Never reports a count, so only the ticks can move the bar here.
    const Step rejected = [](OperationProgress& p) {
        p.packetStarted();
        Ticks(p, 3);
    };
    const Step writing = [](OperationProgress& p) {
        p.writingStarted();
        Ticks(p, 500);
    };
    QTest::newRow("purge") << 1 << std::vector<Step>{packet(40), writing} << true;
    QTest::newRow("three packets, a large one last")
        << 3 << std::vector<Step>{packet(3), packet(1), packet(5000), writing} << true;
    QTest::newRow("second packet rejected")
        << 3 << std::vector<Step>{packet(10), rejected, packet(10), writing} << true;
    QTest::newRow("more packets reported than counted")
        << 1 << std::vector<Step>{packet(10), packet(10), writing} << true;
    QTest::newRow("empty count") << 1 << std::vector<Step>{packet(0), writing} << true;
    QTest::newRow("stopped while unpacking") << 2 << std::vector<Step>{rejected} << false;
    // Same kind of steps as a successful run; only finish(false) keeps the bar from filling.
    QTest::newRow("writing failed") << 1 << std::vector<Step>{packet(9), writing} << false;
}

void OperationProgressTest::onlyGoesForwardAndFillsOnlyWhenCompleted() {
    QFETCH(int, packets);
    QFETCH(std::vector<Step>, steps);
    QFETCH(bool, completed);
    OperationProgress p;
    p.begin(packets);
    QCOMPARE(p.value(), 0);
    int last = 0;
    for (const auto& step : steps) {
        step(p);
        QVERIFY(p.value() >= last);
        // Strictly below full even after 500 ticks of writing.
        QVERIFY(p.value() < OperationProgress::kScale);
        last = p.value();
    }
    QVERIFY(last > 0);
    p.finish(completed);
    QVERIFY(!p.active());
    QCOMPARE(p.value() == OperationProgress::kScale, completed);
    if (!completed) QCOMPARE(p.value(), last);
    // Steps after the end change nothing.
    const int end = p.value();
    p.tick();
    p.writingStarted();
    QCOMPARE(p.value(), end);
}

void OperationProgressTest::writingFollowsBytesWhenTheyAreReported() {
    OperationProgress p;
    p.begin(1);
    p.packetStarted();
    Counted(p, 10);
    const int merged = p.value();
    p.writingStarted();
    QCOMPARE(p.value(), merged);
    p.written(1, 2);
    const int half = p.value();
    QVERIFY(half > merged);
    // Writing shares out what merging left: with a bar at 600 of 1000, half the bytes would give
    // 600 + 400 / 2 = 800.
    QCOMPARE(half, merged + (OperationProgress::kScale - merged) / 2);
    p.written(1, 4);  // a report going back does not take the bar back
    QCOMPARE(p.value(), half);
    p.counted(0, 10);  // nor does a count after writing began
    QCOMPARE(p.value(), half);
    p.written(4, 4);
    QCOMPARE(p.value(), OperationProgress::kScale - 1);  // the end comes with completion
    p.finish(true);
    QCOMPARE(p.value(), OperationProgress::kScale);
}

}  // namespace velmora::test

QTEST_MAIN(velmora::test::OperationProgressTest)
#include "OperationProgressTest.moc"
