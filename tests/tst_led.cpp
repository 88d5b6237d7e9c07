/*
 * Renders an LED inside a brightly coloured form and compares the pixels with the lamp images from
 * the Qt resources. The form shows wherever the LED paints nothing, so one screenshot proves both
 * what is drawn and what is left alone. Repaints are counted by an event filter, with a second LED
 * marking when the form's update has gone out. The delay tests let the event loop run and watch
 * when the lamp really goes dark.
 */
#include "controls/Led.h"
#include "harness/TestMain.h"

#include <QElapsedTimer>
#include <QImage>
#include <QTest>
#include <QTimer>

namespace {

// The alpha byte must be FF, because reading a pixel of an RGB32 image gives an opaque colour.
constexpr QRgb Background = 0xFFFF00FF;

// Both sides of a comparison are brought to RGB32, since images of different formats do not
// compare as equal.
QImage Resource(const QString &name) {
    return QImage(QStringLiteral(":/controls/%1.xpm").arg(name), "XPM")
        .convertToFormat(QImage::Format_RGB32);
}

// A form with a background that no lamp image uses, holding the LED under test and a second
// one whose repaint the tests can wait for.
struct TLedForm {
    TLedForm() {
        // Leaves room for the enlarged LED: 24 wide at x 4 it ends at 27, short of the second LED
        // at 30.
        Form.resize(60, 30);
        Form.setAutoFillBackground(true);
        QPalette palette = Form.palette();
        palette.setColor(QPalette::Window, QColor::fromRgb(Background));
        Form.setPalette(palette);
        Led.move(4, 4);
        Other.move(30, 4);
    }

    // Grabs the LED's rectangle from the form, not from the LED itself, so that the form's
    // background is in the picture too.
    QImage Shot() {
        return Form.grab(Led.geometry()).toImage().convertToFormat(QImage::Format_RGB32);
    }

    QWidget Form;
    // Declared after the form and so destroyed before it; in the other order the form would delete
    // its children, which are members and not heap objects.
    TLED Led{&Form};
    TLED Other{&Form};
};

class TPaintCounter : public QObject {
public:
    bool eventFilter(QObject *, QEvent *event) override {
        Paints += event->type() == QEvent::Paint;
        // Returning false passes the event on, so the counted widget still paints.
        return false;
    }
    int Paints = 0;
};

} // namespace

class TstLed : public QObject {
    Q_OBJECT
private slots:
    void defaults();
    void paintsLampAtOneOne_data();
    void paintsLampAtOneOne();
    void largerLedPaintsOnlyTheImage();
    void settingLedOnToItsValueDoesNotRepaint_data();
    void settingLedOnToItsValueDoesNotRepaint();
    void delayedSwitchOff();
    void switchingOnAgainKeepsDelayedLampLit();
};

void TstLed::defaults() {
    TLED led;
    QCOMPARE(led.size(), QSize(15, 10));
    QCOMPARE(led.Color(), TLEDColor::Red);
    QCOMPARE(led.LedOn(), false);
    QCOMPARE(led.Delay(), 0);
}

void TstLed::paintsLampAtOneOne_data() {
    QTest::addColumn<TLEDColor>("color");
    QTest::addColumn<bool>("on");
    QTest::addColumn<QString>("image");
    QTest::addColumn<QRgb>("face");
    QTest::newRow("yellow lit") << TLEDColor::Yellow << true << "YELLOW_ON" << QRgb(0xFFFFFF00);
    QTest::newRow("yellow dark") << TLEDColor::Yellow << false << "YELLOW_OFF" << QRgb(0xFF808000);
    QTest::newRow("red lit") << TLEDColor::Red << true << "RED_ON" << QRgb(0xFFFF0000);
    QTest::newRow("red dark") << TLEDColor::Red << false << "RED_OFF" << QRgb(0xFF800000);
    QTest::newRow("green lit") << TLEDColor::Green << true << "GREEN_ON" << QRgb(0xFF00FF00);
    QTest::newRow("green dark") << TLEDColor::Green << false << "GREEN_OFF" << QRgb(0xFF008000);
    QTest::newRow("blue lit") << TLEDColor::Blue << true << "BLUE_ON" << QRgb(0xFF0000FF);
    QTest::newRow("blue dark") << TLEDColor::Blue << false << "BLUE_OFF" << QRgb(0xFF000080);
}

void TstLed::paintsLampAtOneOne() {
    QFETCH(TLEDColor, color);
    QFETCH(bool, on);
    QFETCH(QString, image);
    QFETCH(QRgb, face);
    TLedForm form;
    form.Led.SetColor(color);
    form.Led.SetLedOn(on);

    const QImage shot = form.Shot();
    QCOMPARE(shot.size(), QSize(15, 10));
    // The 13 x 8 image sits one pixel in from each edge of the 15 x 10 LED, which leaves columns 0
    // and 14 and rows 0 and 9 to the background.
    QCOMPARE(shot.copy(1, 1, 13, 8), Resource(image));
    // Inside the face: the full colour when lit, its dark shade in the checker when dark.
    QCOMPARE(shot.pixel(6, 4), face);
    for (int x = 0; x < 15; ++x) {
        QCOMPARE(shot.pixel(x, 0), Background);
        QCOMPARE(shot.pixel(x, 9), Background);
    }
    for (int y = 0; y < 10; ++y) {
        QCOMPARE(shot.pixel(0, y), Background);
        QCOMPARE(shot.pixel(14, y), Background);
    }
}

void TstLed::largerLedPaintsOnlyTheImage() {
    TLedForm form;
    form.Led.resize(24, 16);
    form.Led.SetColor(TLEDColor::Green);
    form.Led.SetLedOn(true);
    const QImage shot = form.Shot();
    QCOMPARE(shot.copy(1, 1, 13, 8), Resource(QStringLiteral("GREEN_ON")));
    const QRect image(1, 1, 13, 8);
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            if (!image.contains(x, y))
                QCOMPARE(shot.pixel(x, y), Background);
        }
    }
}

void TstLed::settingLedOnToItsValueDoesNotRepaint_data() {
    QTest::addColumn<bool>("on");
    QTest::newRow("dark") << false;
    QTest::newRow("lit") << true;
}

void TstLed::settingLedOnToItsValueDoesNotRepaint() {
    QFETCH(bool, on);
    TLedForm form;
    form.Led.SetLedOn(on);
    TPaintCounter ledPaints, otherPaints;
    form.Led.installEventFilter(&ledPaints);
    form.Other.installEventFilter(&otherPaints);
    form.Form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form.Form));
    QTRY_VERIFY(ledPaints.Paints > 0 && otherPaints.Paints > 0);
    // Counting restarts only after both LEDs have had their first paint, or the paints of showing
    // the form would be counted below.
    ledPaints.Paints = otherPaints.Paints = 0;

    form.Led.SetLedOn(on);
    // The other LED's repaint goes out with the same update of the form as a pending
    // repaint of the LED under test would.
    form.Other.SetLedOn(true);
    QTRY_VERIFY(otherPaints.Paints > 0);
    QCOMPARE(ledPaints.Paints, 0);

    // A real change must be counted, which shows that the zero above did not come from a deaf
    // filter.
    form.Led.SetLedOn(!on);
    QTRY_VERIFY(ledPaints.Paints > 0);
}

void TstLed::delayedSwitchOff() {
    TLedForm form;
    form.Led.SetDelay(100);
    form.Led.SetLedOn(true);
    QElapsedTimer clock;
    // Started before the switch-off, so the measured time cannot be shorter than the delay itself;
    // the limit of 95 leaves 5 ms for a timer that fires early.
    clock.start();
    form.Led.SetLedOn(false);
    QCOMPARE(form.Led.LedOn(), true);
    QCOMPARE(form.Shot().copy(1, 1, 13, 8), Resource(QStringLiteral("RED_ON")));

    QTRY_VERIFY_WITH_TIMEOUT(!form.Led.LedOn(), 2000);
    QVERIFY2(clock.elapsed() >= 95, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(form.Shot().copy(1, 1, 13, 8), Resource(QStringLiteral("RED_OFF")));

    form.Led.SetDelay(0);
    form.Led.SetLedOn(true);
    // With no delay the lamp is dark when the call returns, without a turn of the event loop.
    form.Led.SetLedOn(false);
    QCOMPARE(form.Led.LedOn(), false);
    QCOMPARE(form.Shot().copy(1, 1, 13, 8), Resource(QStringLiteral("RED_OFF")));
}

void TstLed::switchingOnAgainKeepsDelayedLampLit() {
    TLedForm form;
    form.Led.SetDelay(100);
    form.Led.SetLedOn(true);
    form.Led.SetLedOn(false);
    form.Led.SetLedOn(true);

    // Started later and running longer, so the LED's switch-off would have come first.
    bool later = false;
    QTimer::singleShot(150, Qt::PreciseTimer, [&later] { later = true; });
    QTRY_VERIFY(later);
    QCOMPARE(form.Led.LedOn(), true);
    QCOMPARE(form.Shot().copy(1, 1, 13, 8), Resource(QStringLiteral("RED_ON")));
}

int main(int argc, char **argv) {
    return Harness::RunTests<TstLed>(argc, argv);
}

#include "tst_led.moc"
