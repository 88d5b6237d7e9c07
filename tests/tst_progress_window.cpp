/*
 * Tests the progress window TFrmGauge: its fixed layout, the gauge's percentage arithmetic and the
 * place where it appears. Each test builds a window of its own, so no progress or position carries
 * over from one to the next. The arithmetic test is driven by data: Qt Test runs it once for each
 * row that its _data function adds.
 */
#include "controls/Panel.h"
#include "editor/AkaiGauge.h"
#include "editor/Gauge.h"
#include "harness/TestMain.h"

#include <QScreen>
#include <QTest>

class TstProgressWindow : public QObject {
    Q_OBJECT
private slots:
    void isTheFixedDialog();
    void startsAtNothingDone();
    void percentageIsTruncatedAndZeroForOneStep_data();
    void percentageIsTruncatedAndZeroForOneStep();
    void isCentredWhenFirstShownOnly();
};

void TstProgressWindow::isTheFixedDialog() {
    TFrmGauge window;
    QCOMPARE(window.objectName(), QStringLiteral("FrmGauge"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Pultrion"));
    QCOMPARE(window.size(), QSize(266, 52));
    // Equal minimum and maximum sizes are what keep the window from being resized.
    QCOMPARE(window.minimumSize(), QSize(266, 52));
    QCOMPARE(window.maximumSize(), QSize(266, 52));
    QCOMPARE(window.font().family(), QStringLiteral("Arial"));
    QCOMPARE(window.font().pixelSize(), 11);

    auto *panel = window.findChild<TPanel *>(QStringLiteral("Panel1"));
    QVERIFY(panel);
    QCOMPARE(panel->geometry(), QRect(0, 0, 266, 52));
    auto *activity = window.findChild<TPanel *>(QStringLiteral("paGauge"));
    QVERIFY(activity);
    QCOMPARE(activity->parentWidget(), panel);
    // Child geometry is relative to Panel1. Both bars leave 8 pixels on either side (8 + 250 + 8 =
    // 266), and the upper one ends at 24, two pixels above the gauge at 26.
    QCOMPARE(activity->geometry(), QRect(8, 5, 250, 19));
    QCOMPARE(activity->Bevel(), TPanel::TBevel::None);
    auto *gauge = window.findChild<TGauge *>(QStringLiteral("Gauge"));
    QVERIFY(gauge);
    QCOMPARE(gauge->parentWidget(), panel);
    QCOMPARE(gauge->geometry(), QRect(8, 26, 250, 19));
    QCOMPARE(gauge->orientation(), Qt::Horizontal);
    QCOMPARE(gauge->palette().color(QPalette::Highlight), QColor(0, 128, 128));
}

void TstProgressWindow::startsAtNothingDone() {
    TFrmGauge window;
    QCOMPARE(window.Gauge().Progress(), 0);
    QCOMPARE(window.Gauge().text(), QStringLiteral("0%"));
    QCOMPARE(window.Activity(), QString());
    window.SetActivity(QStringLiteral("Initialize parts..."));
    QCOMPARE(window.findChild<TPanel *>(QStringLiteral("paGauge"))->Caption(),
             QStringLiteral("Initialize parts..."));
}

void TstProgressWindow::percentageIsTruncatedAndZeroForOneStep_data() {
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("progress");
    QTest::addColumn<int>("percent");
    QTest::newRow("first of 17 slots") << 0 << 16 << 0 << 0;
    QTest::newRow("slot 5 of 0..16, 31.25") << 0 << 16 << 5 << 31;
    QTest::newRow("slot 8 of 0..16") << 0 << 16 << 8 << 50;
    // 15 * 100 / 16 is 93.75. Rounding would give 94, so this row tells truncation from rounding.
    QTest::newRow("slot 15 of 0..16, 93.75") << 0 << 16 << 15 << 93;
    QTest::newRow("last of 17 slots") << 0 << 16 << 16 << 100;
    QTest::newRow("one third") << 0 << 3 << 1 << 33;
    // The share counts from the minimum: (4 - 3) * 100 / (7 - 3) = 25.
    QTest::newRow("from a minimum above 0") << 3 << 7 << 4 << 25;
    // Equal bounds leave a range of 0 to divide by; the expected answer is 0 percent, even with
    // the progress at the maximum.
    QTest::newRow("single slot 5") << 5 << 5 << 5 << 0;
    QTest::newRow("single slot 0") << 0 << 0 << 0 << 0;
    QTest::newRow("progress 0 before a minimum of 5") << 5 << 5 << 0 << 0;
}

void TstProgressWindow::percentageIsTruncatedAndZeroForOneStep() {
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, progress);
    QFETCH(int, percent);
    TFrmGauge window;
    TGauge &gauge = window.Gauge();
    // The progress is set again after the bounds, so the value checked is the one put against the
    // final range.
    gauge.SetProgress(0);
    gauge.SetMinValue(minimum);
    gauge.SetMaxValue(maximum);
    gauge.SetProgress(progress);
    QCOMPARE(gauge.PercentDone(), percent);
    QCOMPARE(gauge.text(), QStringLiteral("%1%").arg(percent));
    // The bar shows the same amount, and equal bounds do not make it a busy indicator.
    QCOMPARE(gauge.value(), percent);
    QVERIFY(gauge.minimum() < gauge.maximum());
}

void TstProgressWindow::isCentredWhenFirstShownOnly() {
    TFrmGauge window;
    window.show();
    // The frame around the window is known only once the window system has shown it, and the
    // centring below is measured with the frame.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect screen = window.screen()->geometry();
    const QRect outer = window.frameGeometry();
    QCOMPARE(outer.left(), screen.left() + (screen.width() - outer.width()) / 2);
    QCOMPARE(outer.top(), screen.top() + (screen.height() - outer.height()) / 2);

    window.hide();
    // Moved while hidden, the window must come back at this place; centring on every show would
    // overwrite it.
    window.move(10, 20);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.pos(), QPoint(10, 20));
}

int main(int argc, char **argv) {
    return Harness::RunTests<TstProgressWindow>(argc, argv);
}

#include "tst_progress_window.moc"
