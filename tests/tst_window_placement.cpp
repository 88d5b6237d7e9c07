/*
 * Checks where a stored window position ends up on a layout of two screens. A position stays as
 * stored while part of the title bar is on a screen; otherwise the whole frame is moved onto the
 * nearest one. Each row gives the stored and the expected top left corner.
 */
#include "editor/WindowPlacement.h"
#include "harness/TestMain.h"

#include <QTest>

namespace {
// Two screens side by side, the right one lower and smaller.
const QRect LeftScreen(0, 0, 1920, 1080);
const QRect RightScreen(1920, 200, 1280, 800);
constexpr QSize Frame(540, 400);
constexpr int TitleHeight = 20;
} // namespace

class TstWindowPlacement : public QObject {
    Q_OBJECT
private slots:
    void titleBarOffEveryScreenComesOntoTheNearest_data();
    void titleBarOffEveryScreenComesOntoTheNearest();
};

void TstWindowPlacement::titleBarOffEveryScreenComesOntoTheNearest_data() {
    QTest::addColumn<QPoint>("stored");
    QTest::addColumn<QPoint>("placed");
    QTest::newRow("on the left screen") << QPoint(100, 100) << QPoint(100, 100);
    QTest::newRow("on the right screen") << QPoint(2500, 300) << QPoint(2500, 300);
    QTest::newRow("across both") << QPoint(1700, 500) << QPoint(1700, 500);
    // The title bar spans x -539 to 0 and starts at y 1079, so a single pixel at (0, 1079) is
    // enough to leave the window alone.
    QTest::newRow("title bar just on, the rest off") << QPoint(-539, 1079) << QPoint(-539, 1079);
    QTest::newRow("left of everything") << QPoint(-2000, 300) << QPoint(0, 300);
    QTest::newRow("above everything") << QPoint(300, -500) << QPoint(300, 0);
    QTest::newRow("body on, title bar above") << QPoint(300, -20) << QPoint(300, 0);
    // The frame's bottom edge meets the screen's: 1080 - 400 = 680.
    QTest::newRow("below the left screen") << QPoint(300, 1500) << QPoint(300, 680);
    QTest::newRow("right of the right screen") << QPoint(4000, 100) << QPoint(2660, 200);
    QTest::newRow("just above the right screen") << QPoint(2500, -100) << QPoint(2500, 200);
    // Both axes are pulled in: x = 1920 + 1280 - 540 = 2660 and y = 200 + 800 - 400 = 600.
    QTest::newRow("below, nearer the right screen") << QPoint(2800, 1200) << QPoint(2660, 600);
}

void TstWindowPlacement::titleBarOffEveryScreenComesOntoTheNearest() {
    QFETCH(QPoint, stored);
    QFETCH(QPoint, placed);
    QCOMPARE(PlacedOnScreen(QRect(stored, Frame), TitleHeight, {LeftScreen, RightScreen}), placed);
}

int main(int argc, char **argv) {
    return Harness::RunTests<TstWindowPlacement>(argc, argv);
}

#include "tst_window_placement.moc"
