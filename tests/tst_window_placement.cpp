/*
 * Checks where windows come up when their stored places lie off the screens, in two data-driven
 * tests. The first calls PlacedOnScreen directly with two fixed screen rectangles, so its results
 * don't depend on the real display. The second fills a rig's settings with extreme numbers, looks
 * at the windows that come up on the actual screens, then stops the rig and compares the settings
 * with where the windows were.
 */
#include "editor/FrmMain.h"
#include "editor/WindowPlacement.h"
#include "harness/EditorRig.h"
#include "harness/TestMain.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <limits>

namespace {
// Two screens side by side, the right one lower and smaller.
const QRect LeftScreen(0, 0, 1920, 1080);
// Covers x 1920 to 3199 and y 200 to 999, so the strips beside the left screen above 200 and from
// 1000 down belong to no screen.
const QRect RightScreen(1920, 200, 1280, 800);
constexpr QSize Frame(540, 400);
constexpr int TitleHeight = 20;

constexpr int Largest = std::numeric_limits<int>::max();
constexpr int Smallest = std::numeric_limits<int>::min();

// One shared pixel is enough, so a window hanging mostly off the edge still counts. The available
// geometry leaves out space reserved by the desktop, such as a taskbar.
bool OnAScreen(const QRect &frame) {
    for (const QScreen *screen : QGuiApplication::screens())
        if (screen->availableGeometry().intersects(frame))
            return true;
    return false;
}
} // namespace

class TstWindowPlacement : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs each test with its rows by the _data suffix, so the two names must change
    // together.
    void titleBarOffEveryScreenComesOntoTheNearest_data();
    void titleBarOffEveryScreenComesOntoTheNearest();
    void extremeStoredPlacesComeUpOnAScreen_data();
    void extremeStoredPlacesComeUpOnAScreen();
};

void TstWindowPlacement::titleBarOffEveryScreenComesOntoTheNearest_data() {
    QTest::addColumn<QPoint>("stored");
    QTest::addColumn<QPoint>("placed");
    QTest::newRow("on the left screen") << QPoint(100, 100) << QPoint(100, 100);
    QTest::newRow("on the right screen") << QPoint(2500, 300) << QPoint(2500, 300);
    QTest::newRow("across both") << QPoint(1700, 500) << QPoint(1700, 500);
    // The title bar spans x -539 to 0 and starts at y 1079, so exactly one pixel is on the left
    // screen, and that is enough to leave the place alone.
    QTest::newRow("title bar just on, the rest off") << QPoint(-539, 1079) << QPoint(-539, 1079);
    QTest::newRow("left of everything") << QPoint(-2000, 300) << QPoint(0, 300);
    QTest::newRow("above everything") << QPoint(300, -500) << QPoint(300, 0);
    // The title bar takes up rows -20 to -1 and misses the screen by one row. The visible body
    // doesn't count, so the window moves.
    QTest::newRow("body on, title bar above") << QPoint(300, -20) << QPoint(300, 0);
    // A moved window fits whole on its screen: 1080 less the frame's height of 400 gives 680.
    QTest::newRow("below the left screen") << QPoint(300, 1500) << QPoint(300, 680);
    QTest::newRow("right of the right screen") << QPoint(4000, 100) << QPoint(2660, 200);
    QTest::newRow("just above the right screen") << QPoint(2500, -100) << QPoint(2500, 200);
    // Both coordinates are pulled in: 1920 + 1280 - 540 = 2660 across, and 200 + 800 - 400 = 600
    // down.
    QTest::newRow("below, nearer the right screen") << QPoint(2800, 1200) << QPoint(2660, 600);
}

void TstWindowPlacement::titleBarOffEveryScreenComesOntoTheNearest() {
    QFETCH(QPoint, stored);
    QFETCH(QPoint, placed);
    QCOMPARE(PlacedOnScreen(QRect(stored, Frame), TitleHeight, {LeftScreen, RightScreen}), placed);
}

void TstWindowPlacement::extremeStoredPlacesComeUpOnAScreen_data() {
    // The main window's Left and Top, then the monitor's Left, Top, Width and Height.
    QTest::addColumn<QList<int>>("stored");
    QTest::newRow("all at the largest integer")
        << QList<int>{Largest, Largest, Largest, Largest, Largest, Largest};
    QTest::newRow("all at the smallest integer")
        << QList<int>{Smallest, Smallest, Smallest, Smallest, Smallest, Smallest};
    // Largest - 100 plus the width of 640 goes past what an int can hold.
    QTest::newRow("just below the largest, where a width added overflows")
        << QList<int>{Largest - 100, Largest - 1, Largest - 100, Largest - 1, 640, 400};
    QTest::newRow("just above the smallest")
        << QList<int>{Smallest + 1, Smallest + 100, Smallest + 1, Smallest + 100, 640, 400};
    QTest::newRow("the window system's limit")
        << QList<int>{32767, 32767, -32768, 32767, 32767, 32767};
    QTest::newRow("the largest size at the origin") << QList<int>{0, 0, 0, 0, Largest, Largest};
    QTest::newRow("sizes of nothing") << QList<int>{10, 10, 10, 10, 0, 0};
    QTest::newRow("negative sizes") << QList<int>{10, 10, 10, 10, -300, Smallest};
    QTest::newRow("a size of one pixel") << QList<int>{10, 10, 10, 10, 1, 1};
}

// Whatever the store holds, both windows come up on a screen, the monitor at a size that fits
// the screen and shows its controls, and what is stored at the end is where they were.
void TstWindowPlacement::extremeStoredPlacesComeUpOnAScreen() {
    QFETCH(QList<int>, stored);
    // Matched by index with each row's six numbers, so the order here must follow the order in the
    // rows.
    const QStringList keys{"Window/Left",      "Window/Top",         "MIDI monitor/Left",
                           "MIDI monitor/Top", "MIDI monitor/Width", "MIDI monitor/Height"};
    Harness::TEditorRig rig([&](Harness::TEditorRig &r) {
        for (qsizetype i = 0; i < keys.size(); ++i)
            r.Settings.Values.insert(keys.at(i), QString::number(stored.at(i)));
        // The test never opens the monitor itself, yet expects to find it visible below.
        r.Settings.Values.insert(QStringLiteral("MIDI monitor/Open"), QStringLiteral("1"));
    });
    QWidget &window = rig.Window();
    auto *monitor = rig.Find<QWidget>("FrmMidiMonitor");
    QVERIFY(monitor->isVisible());
    const QSize screen = monitor->screen()->availableGeometry().size();

    QVERIFY2(OnAScreen(window.frameGeometry()),
             qPrintable(QStringLiteral("%1,%2").arg(window.x()).arg(window.y())));
    QVERIFY(OnAScreen(monitor->frameGeometry()));
    QVERIFY(monitor->width() <= screen.width() && monitor->height() <= screen.height());
    // Capped at the screen, because a hint larger than the screen would otherwise contradict the
    // check above: a hint 900 high on 800 available rows asks only for 800.
    const QSize usable = monitor->minimumSizeHint().boundedTo(screen);
    QVERIFY(monitor->width() >= usable.width() && monitor->height() >= usable.height());

    // Copied before the rig stops, so the comparisons afterwards don't rely on the windows.
    const QPoint windowAt = window.pos();
    const QRect monitorAt(monitor->pos(), monitor->size());
    rig.Stop();
    QCOMPARE(rig.Settings.Values.value("Window/Left").toString().toInt(), windowAt.x());
    QCOMPARE(rig.Settings.Values.value("Window/Top").toString().toInt(), windowAt.y());
    QCOMPARE(rig.Settings.Values.value("MIDI monitor/Width").toString().toInt(), monitorAt.width());
    QCOMPARE(rig.Settings.Values.value("MIDI monitor/Left").toString().toInt(), monitorAt.x());
}

int main(int argc, char **argv) {
    return Harness::RunTests<TstWindowPlacement>(argc, argv);
}

#include "tst_window_placement.moc"
