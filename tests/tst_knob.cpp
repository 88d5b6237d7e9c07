/*
 * Exercises a knob widget through its setters, mouse and wheel events and typed keys, then
 * compares its value, the changes it reported, the text of a linked box and the pixels drawn. Many
 * of the tests follow one path: build a TKnobForm, set the range, show the window if real input is
 * needed, empty the list of seen changes, act, compare. The order matters, since setting up moves
 * the knob and is itself reported. A slot ending in _data fills the table whose rows the slot of
 * the same name fetches one at a time.
 */
#include "controls/BitCont.h"
#include "controls/Knob.h"
#include "harness/TestMain.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include <memory>
#include <stdexcept>

namespace {

// Red, green and blue all differ (33, 66, CC), so a mix-up of channels in the blending would show
// in the compared pixels.
constexpr QRgb Background = 0xFF3366CC;
constexpr QRgb Black = 0xFF000000;
constexpr QPoint KnobPosition(50, 60);
// The middle of the 20 by 20 knob, in the knob's own coordinates; the y of 10 is the base from
// which the drag rows count their travel.
constexpr QPoint PressPoint(10, 10);

// Names the setter that a row of setters_data calls, so one test body can serve all four.
enum class TSetter { Value, Minimum, Maximum, Default };

// A snapshot taken while OnValueChange runs, which shows what a handler finds in the knob and in
// the box at that moment, not what they hold afterwards.
struct TSeen {
    int Value;
    QString DisplayText;
};

// A window with one knob, linked to a plain line edit, on a coloured background in the
// editor's font.
class TKnobForm {
public:
    // The form owns the box as a plain child. The knob is a child too, but is also held by a
    // unique_ptr so that a test can destroy it early; a deleted QObject leaves its parent's child
    // list, so it is not deleted twice.
    TKnobForm() {
        Form.resize(200, 300);
        QPalette palette = Form.palette();
        palette.setColor(QPalette::Window, QColor::fromRgb(Background));
        Form.setPalette(palette);
        Form.setAutoFillBackground(true);
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(9);
        Form.setFont(font);
        Knob = std::make_unique<TKnob>(&Form);
        Knob->move(KnobPosition);
        Box = new QLineEdit(&Form);
        Box->setGeometry(120, 20, 33, 22);
        // Captures this, so the form must stay where it was built. A test that assigns its own
        // OnValueChange gets nothing in Seen.
        Knob->OnValueChange = [this](QObject *sender) {
            if (sender == Knob.get())
                Seen.append({Knob->Value(), Box->text()});
        };
    }

    // A new knob stands at 50 in 0..100, so this usually reports changes; clear Seen afterwards.
    // The default is set last because setting it also moves the value, and here it equals the
    // value already stored.
    void SetRange(int minimum, int maximum, int value) {
        Knob->SetMinimum(minimum);
        Knob->SetMaximum(maximum);
        Knob->SetValue(value);
        Knob->SetDefault(value);
    }

    // Must come before Press, Move and Release: windowHandle() has no native window to return
    // until the form has been created on screen. Waiting for activation also matters to the value
    // label, which is placed on the active window.
    bool Show() {
        Form.show();
        Form.activateWindow();
        return QTest::qWaitForWindowActive(&Form);
    }

    // Points outside the knob are allowed: (10, -20) maps to (60, 40) in the form. Events go to
    // the window rather than to the knob, so Qt's own choice of receiver, including the mouse grab
    // during a drag, is part of what is tested.
    QPoint At(QPoint knobPoint) const { return Knob->mapTo(&Form, knobPoint); }
    void Press(Qt::MouseButton button, QPoint knobPoint) {
        QTest::mousePress(Form.windowHandle(), button, {}, At(knobPoint));
    }
    void Move(QPoint knobPoint) { QTest::mouseMove(Form.windowHandle(), At(knobPoint)); }
    void Release(Qt::MouseButton button, QPoint knobPoint) {
        QTest::mouseRelease(Form.windowHandle(), button, {}, At(knobPoint));
    }

    // Searches the form's children on each call, so it gives null when no label exists or when the
    // label stands on another window.
    QLabel *ValueLabel() const { return Form.findChild<QLabel *>(QStringLiteral("ValueLabel")); }

    // Declared before Knob, so destroyed after it: the unique_ptr deletes the knob while its
    // parent still exists. In the other order the form would delete the knob first and leave the
    // pointer dangling.
    QWidget Form;
    std::unique_ptr<TKnob> Knob;
    QLineEdit *Box;
    QList<TSeen> Seen;
};

// Converting to RGB32 makes each pixel read back with alpha FF, so the ANDs and ORs in
// ExpectedKnob leave alpha alone and the result compares equal to a converted screen grab.
QImage Resource(const char *name) {
    return QImage(QStringLiteral(":/controls/%1.xpm").arg(QLatin1String(name)), "XPM")
        .convertToFormat(QImage::Format_RGB32);
}

// The knob as it must look on the background: the mask ORed, the dial ANDed, the spot ANDed
// with its top-left pixel at corner.
QImage ExpectedKnob(QPoint corner) {
    const QImage mask = Resource("KNOB_MASK");
    const QImage dial = Resource("KNOB");
    const QImage spot = Resource("KNOB_SPOT");
    QImage expected(20, 20, QImage::Format_RGB32);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            // Where the mask is white the OR gives white and the dial's own pixel comes through;
            // where the mask is black and the dial white, the background stays.
            QRgb pixel = (Background | mask.pixel(x, y)) & dial.pixel(x, y);
            // With corner (9, 3), pixel (9, 3) reads spot pixel (0, 0). Pixels left of or above
            // the corner get negative coordinates, which the rectangle test rejects.
            const QPoint inSpot = QPoint(x, y) - corner;
            if (spot.rect().contains(inSpot))
                pixel &= spot.pixel(inSpot);
            expected.setPixel(x, y, pixel);
        }
    }
    return expected;
}

// Delivers the event straight to the widget and returns once it is handled, so the window need not
// be shown. An angleDelta of 120 is one notch of an ordinary wheel.
void SendWheel(QWidget &widget, int angleDelta) {
    const QPointF position(10, 10);
    QWheelEvent event(position, widget.mapToGlobal(position), QPoint(), QPoint(0, angleDelta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&widget, &event);
}

} // namespace

// Lets addColumn and QFETCH carry the enum. The macro specialises a Qt template, so it has to
// stand outside the unnamed namespace.
Q_DECLARE_METATYPE(TSetter)

class TstKnob : public QObject {
    Q_OBJECT
private slots:
    void constructedKnob();
    void setters_data();
    void setters();
    void rightClickRestoresDefault();
    void drag_data();
    void drag();
    void hoverShowsPointingHand();
    void wheel_data();
    void wheel();
    void typing_data();
    void typing();
    void displayLink();
    void changeTellsWhatMovedTheKnob();
    void handlerErrors();
    void painting_data();
    void painting();
    void valueLabelAfterChange();
    void valueLabelDuringDrag();
    void valueLabelOwnership();
    void knobGoesWhileItsLabelStandsOnAnotherWindow();
};

void TstKnob::constructedKnob() {
    // Declared before the knob so that the knob is destroyed first; a parent that went first would
    // try to delete a child living on the stack.
    QWidget form;
    TKnob knob(&form);
    QCOMPARE(knob.Minimum(), 0);
    QCOMPARE(knob.Maximum(), 100);
    QCOMPARE(knob.Value(), 50);
    QCOMPARE(knob.Default(), 50);
    QCOMPARE(knob.Display(), nullptr);
    QVERIFY(!knob.ShowLabel());
    QCOMPARE(knob.size(), QSize(20, 20));
    QCOMPARE(knob.focusPolicy(), Qt::NoFocus);
    QVERIFY(!knob.autoFillBackground());
    // Equal cache keys mean both cursors share the same pixmap data, which is a stricter check
    // than equal looks.
    QCOMPARE(knob.cursor().pixmap().cacheKey(),
             TBitmapContainer::Shared().Cursor(5).pixmap().cacheKey());
}

// Each row gives a starting range and value, one setter call, and the value, number of reports and
// box text expected after it.
void TstKnob::setters_data() {
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("value");
    QTest::addColumn<TSetter>("setter");
    QTest::addColumn<int>("argument");
    QTest::addColumn<int>("expectedValue");
    QTest::addColumn<int>("expectedEvents");
    QTest::addColumn<QString>("expectedText");

    // The box reads "x" before each step; it keeps it unless the knob rewrites it.
    QTest::newRow("stored value again") << 0 << 100 << 50 << TSetter::Value << 50 << 50 << 0 << "x";
    QTest::newRow("new value in range")
        << 0 << 100 << 50 << TSetter::Value << 70 << 70 << 1 << "70";
    QTest::newRow("negative value") << -50 << 50 << 0 << TSetter::Value << -7 << -7 << 1 << "-7";
    QTest::newRow("above maximum clamps")
        << 0 << 100 << 50 << TSetter::Value << 500 << 100 << 1 << "100";
    // -60 clamps to the -50 already stored, so nothing is reported, yet the box is rewritten from
    // "x" to "-50". Storing the present value again, as in the first row, leaves the box alone.
    QTest::newRow("below minimum while at minimum")
        << -50 << 50 << -50 << TSetter::Value << -60 << -50 << 0 << "-50";
    QTest::newRow("above maximum while at maximum")
        << 0 << 127 << 127 << TSetter::Value << 200 << 127 << 0 << "127";
    QTest::newRow("minimum raised above value")
        << 0 << 100 << 20 << TSetter::Minimum << 30 << 30 << 1 << "30";
    // The boundary case: a minimum equal to the value does not push it, so there is no report and
    // the box keeps "x". A minimum of 30 over a value of 20 would move it to 30.
    QTest::newRow("minimum raised to value")
        << 0 << 100 << 20 << TSetter::Minimum << 20 << 20 << 0 << "x";
    QTest::newRow("minimum change inside")
        << 0 << 100 << 50 << TSetter::Minimum << -10 << 50 << 0 << "x";
    QTest::newRow("maximum lowered below value")
        << 0 << 100 << 80 << TSetter::Maximum << 60 << 60 << 1 << "60";
    QTest::newRow("maximum change inside")
        << 0 << 100 << 50 << TSetter::Maximum << 127 << 50 << 0 << "x";
    QTest::newRow("new default moves value")
        << -50 << 50 << 10 << TSetter::Default << 0 << 0 << 1 << "0";
    // Only the value is clamped, to 100. The test also checks that Default() returns the 200 it
    // was given.
    QTest::newRow("new default clamped")
        << 0 << 100 << 50 << TSetter::Default << 200 << 100 << 1 << "100";
    QTest::newRow("new default equal to value")
        << 0 << 100 << 30 << TSetter::Default << 30 << 30 << 0 << "x";
}

void TstKnob::setters() {
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, value);
    QFETCH(TSetter, setter);
    QFETCH(int, argument);
    QFETCH(int, expectedValue);
    QFETCH(int, expectedEvents);
    QFETCH(QString, expectedText);

    TKnobForm form;
    form.Knob->SetMinimum(minimum);
    form.Knob->SetMaximum(maximum);
    form.Knob->SetValue(value);
    form.Knob->SetDisplay(form.Box);
    QCOMPARE(form.Box->text(), QString::number(value));
    // A marker that is not a number: it shows whether the knob rewrites the box and cannot pass
    // for a value. Seen is cleared after it, so the loop at the end sees only reports of the
    // setter under test.
    form.Box->setText(QStringLiteral("x"));
    form.Seen.clear();

    switch (setter) {
    case TSetter::Value:
        form.Knob->SetValue(argument);
        break;
    case TSetter::Minimum:
        form.Knob->SetMinimum(argument);
        // The bound is stored exactly as given, even when it has to push the value along.
        QCOMPARE(form.Knob->Minimum(), argument);
        break;
    case TSetter::Maximum:
        form.Knob->SetMaximum(argument);
        QCOMPARE(form.Knob->Maximum(), argument);
        break;
    case TSetter::Default:
        form.Knob->SetDefault(argument);
        QCOMPARE(form.Knob->Default(), argument);
        break;
    }

    QCOMPARE(form.Knob->Value(), expectedValue);
    QCOMPARE(form.Seen.size(), expectedEvents);
    QCOMPARE(form.Box->text(), expectedText);
    // Inside the event the value is already new; the box still shows the old text.
    for (const TSeen &seen : form.Seen) {
        QCOMPARE(seen.Value, expectedValue);
        QCOMPARE(seen.DisplayText, QStringLiteral("x"));
    }
}

void TstKnob::rightClickRestoresDefault() {
    TKnobForm form;
    form.SetRange(-50, 50, 0);
    // Moves the value but not the default, which SetRange left at 0; the right click therefore has
    // somewhere to go back to.
    form.Knob->SetValue(30);
    QVERIFY(form.Show());
    form.Seen.clear();

    form.Press(Qt::RightButton, PressPoint);
    form.Release(Qt::RightButton, PressPoint);
    QCOMPARE(form.Knob->Value(), 0);
    QCOMPARE(form.Seen.size(), 1);

    // At its default a right click changes nothing and starts no drag.
    form.Press(Qt::RightButton, PressPoint);
    // Five pixels up would give 5 if the right button had started a drag.
    form.Move(PressPoint - QPoint(0, 5));
    form.Release(Qt::RightButton, PressPoint - QPoint(0, 5));
    QCOMPARE(form.Knob->Value(), 0);
    QCOMPARE(form.Seen.size(), 1);
}

// The rows fix the drag rule: one step per vertical pixel, up is more, counted from the previous
// mouse position and clamped to the range.
void TstKnob::drag_data() {
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<QList<QPoint>>("moves");
    QTest::addColumn<int>("expectedValue");
    QTest::addColumn<QList<int>>("expectedEvents");

    // A -50..50 knob at 0, pressed at (10, 10) of the knob; the moves in knob coordinates,
    // the release at the last one.
    QList<QPoint> tenPixels;
    for (int y = 9; y >= 0; --y)
        tenPixels << QPoint(10, y);
    QTest::newRow("ten pixels up, a report each")
        << Qt::LeftButton << tenPixels << 10 << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    QTest::newRow("ten pixels up in one report")
        << Qt::LeftButton << QList<QPoint>{{10, 0}} << 10 << QList<int>{10};
    QTest::newRow("sideways only")
        << Qt::LeftButton << QList<QPoint>{{0, 10}, {19, 10}, {60, 10}} << 0 << QList<int>{};
    // From y 10, a move to 11 gives -1 and one to 13 gives -3. The move to (10, 13) is sideways
    // only and reports nothing, and y 12 gives -2.
    QTest::newRow("down and up") << Qt::LeftButton
                                 << QList<QPoint>{{10, 11}, {12, 13}, {10, 13}, {10, 12}} << -2
                                 << QList<int>{-1, -3, -2};
    // 70 pixels down clamps to -50, and 70 more change nothing and are not reported. One pixel
    // back up gives -49 at once, since the travel beyond the end was not saved up.
    QTest::newRow("travel past an end is not stored")
        << Qt::LeftButton << QList<QPoint>{{10, 80}, {10, 150}, {10, 149}} << -49
        << QList<int>{-50, -49};
    // Far above the knob and outside the window: the knob keeps the mouse.
    QTest::newRow("beyond the widget and the window")
        << Qt::LeftButton << QList<QPoint>{{10, -20}, {-70, -300}, {-70, -297}} << 47
        << QList<int>{30, 50, 47};
    QTest::newRow("middle button drags nothing")
        << Qt::MiddleButton << QList<QPoint>{{10, 0}, {10, -20}} << 0 << QList<int>{};
}

void TstKnob::drag() {
    QFETCH(Qt::MouseButton, button);
    QFETCH(QList<QPoint>, moves);
    QFETCH(int, expectedValue);
    QFETCH(QList<int>, expectedEvents);

    TKnobForm form;
    form.SetRange(-50, 50, 0);
    QVERIFY(form.Show());
    form.Seen.clear();

    form.Press(button, PressPoint);
    for (const QPoint &point : moves)
        form.Move(point);
    // Released where the last move ended, so the release adds no travel of its own. Each row needs
    // at least one move, because last() on an empty list is invalid.
    form.Release(button, moves.last());

    QCOMPARE(form.Knob->Value(), expectedValue);
    QList<int> seen;
    for (const TSeen &event : form.Seen)
        seen << event.Value;
    QCOMPARE(seen, expectedEvents);

    // The release ended the drag: moving without a button changes nothing.
    form.Move(PressPoint);
    // Eight pixels up, which would add 8 if the drag were still running.
    form.Move(PressPoint - QPoint(0, 8));
    QCOMPARE(form.Knob->Value(), expectedValue);
    QCOMPARE(form.Seen.size(), expectedEvents.size());
}

void TstKnob::hoverShowsPointingHand() {
    TKnobForm form;
    QVERIFY(form.Show());
    // Replaces the cursor set at construction, so the comparison can succeed only if the mouse
    // move puts the knob's own cursor back.
    form.Knob->setCursor(Qt::ArrowCursor);
    form.Move(PressPoint);
    QCOMPARE(form.Knob->cursor().pixmap().cacheKey(),
             TBitmapContainer::Shared().Cursor(5).pixmap().cacheKey());
    QCOMPARE(form.Knob->Value(), 50);
}

// Deltas below a notch are kept between events: 60 and 60 make one step with one report, while 60
// and -60 cancel without any. -240 in one event is two steps but a single report.
void TstKnob::wheel_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<QList<int>>("deltas");
    QTest::addColumn<int>("expectedValue");
    QTest::addColumn<int>("expectedEvents");

    QTest::newRow("one notch up") << 0 << QList<int>{120} << 1 << 1;
    QTest::newRow("two notches down at once") << 0 << QList<int>{-240} << -2 << 1;
    QTest::newRow("half notches add up") << 0 << QList<int>{60, 60} << 1 << 1;
    QTest::newRow("opposite halves cancel") << 0 << QList<int>{60, -60} << 0 << 0;
    QTest::newRow("at the maximum") << 50 << QList<int>{120} << 50 << 0;
}

void TstKnob::wheel() {
    QFETCH(int, start);
    QFETCH(QList<int>, deltas);
    QFETCH(int, expectedValue);
    QFETCH(int, expectedEvents);

    TKnobForm form;
    form.SetRange(-50, 50, start);
    form.Knob->SetDisplay(form.Box);
    form.Seen.clear();
    for (int delta : deltas)
        SendWheel(*form.Knob, delta);
    QCOMPARE(form.Knob->Value(), expectedValue);
    QCOMPARE(form.Seen.size(), expectedEvents);
    // Holds for rows without a change as well, since linking the box already wrote the starting
    // value into it.
    QCOMPARE(form.Box->text(), QString::number(expectedValue));
}

void TstKnob::typing_data() {
    QTest::addColumn<QString>("mask");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("expectedValue");
    QTest::addColumn<QList<int>>("expectedEvents");
    QTest::addColumn<QString>("expectedText");

    // The knob starts at 0; the box's whole text is selected and replaced by the keys typed.
    // A masked box's text keeps the mask's literal spaces.
    const QString offset = QStringLiteral("\\ ###\\ ; ");
    const QString unsignedByte = QStringLiteral("\\ 000\\ ; ");
    // The first 9 is a valid value and is reported; the second makes 99, which clamps to 50 and is
    // written back into the box. Each key is thus handled as it arrives, not when the typing ends.
    QTest::newRow("99 into -50..50")
        << QString() << -50 << 50 << "99" << 50 << QList<int>{9, 50} << "50";
    QTest::newRow("99 into masked -50..50")
        << offset << -50 << 50 << "99" << 50 << QList<int>{9, 50} << " 50 ";
    QTest::newRow("letters") << QString() << -50 << 50 << "abc" << 0 << QList<int>{} << "abc";
    QTest::newRow("lone sign, masked") << offset << -50 << 50 << "-" << 0 << QList<int>{} << " - ";
    // The \b is sent as Backspace and deletes the selected text. An empty box, like a lone sign or
    // letters, holds no number, so the value stays and the box is not corrected.
    QTest::newRow("emptied") << QString() << -50 << 50 << "\b" << 0 << QList<int>{} << "";
    // The lone plus reports nothing; "+5" then reads as 5 and is written back without the sign.
    QTest::newRow("plus sign written plain")
        << QString() << -50 << 50 << "+5" << 5 << QList<int>{5} << "5";
    QTest::newRow("negative, masked")
        << offset << -50 << 50 << "-7" << -7 << QList<int>{-7} << " -7 ";
    QTest::newRow("three digits, masked 0..127")
        << unsignedByte << 0 << 127 << "120" << 120 << QList<int>{1, 12, 120} << " 120 ";
    QTest::newRow("above 127, masked 0..127")
        << unsignedByte << 0 << 127 << "300" << 127 << QList<int>{3, 30, 127} << " 127 ";
}

void TstKnob::typing() {
    QFETCH(QString, mask);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(QString, typed);
    QFETCH(int, expectedValue);
    QFETCH(QList<int>, expectedEvents);
    QFETCH(QString, expectedText);

    TKnobForm form;
    // Set before linking, so that the value the knob writes on SetDisplay already passes through
    // the mask.
    form.Box->setInputMask(mask);
    form.SetRange(minimum, maximum, 0);
    form.Knob->SetDisplay(form.Box);
    QVERIFY(form.Show());
    form.Box->setFocus();
    QTRY_VERIFY(form.Box->hasFocus());
    // With everything selected, the first key replaces the text the knob wrote; otherwise the keys
    // would be added to the "0".
    form.Box->selectAll();
    form.Seen.clear();

    QTest::keyClicks(form.Box, typed);

    QCOMPARE(form.Knob->Value(), expectedValue);
    QList<int> seen;
    for (const TSeen &event : form.Seen)
        seen << event.Value;
    QCOMPARE(seen, expectedEvents);
    QCOMPARE(form.Box->text(), expectedText);
}

void TstKnob::displayLink() {
    TKnobForm form;
    form.SetRange(-50, 50, -3);

    // Linking writes the value at once; a label takes it as its caption.
    QLabel caption(&form.Form);
    form.Knob->SetDisplay(&caption);
    QCOMPARE(caption.text(), QStringLiteral("-3"));
    form.Knob->SetValue(12);
    QCOMPARE(caption.text(), QStringLiteral("12"));

    // The box linked before the label no longer feeds the knob.
    form.Knob->SetDisplay(form.Box);
    QCOMPARE(form.Box->text(), QStringLiteral("12"));
    form.Knob->SetDisplay(&caption);
    form.Box->setText(QStringLiteral("40"));
    QCOMPARE(form.Knob->Value(), 12);

    // Unlinked, the box is neither read nor written.
    form.Knob->SetDisplay(form.Box);
    form.Knob->SetDisplay(nullptr);
    form.Box->setText(QStringLiteral("41"));
    QCOMPARE(form.Knob->Value(), 12);
    form.Knob->SetValue(13);
    QCOMPARE(form.Box->text(), QStringLiteral("41"));

    // A display destroyed before the knob ends the link.
    auto doomed = std::make_unique<QLineEdit>(&form.Form);
    form.Knob->SetDisplay(doomed.get());
    // The knob has to notice this itself: Display() must turn null, and the SetValue that follows
    // must not write to the deleted box.
    doomed.reset();
    QCOMPARE(form.Knob->Display(), nullptr);
    form.Knob->SetValue(14);
    QCOMPARE(form.Knob->Value(), 14);
}

// Each change reported names its cause and the value before it; the changes of one drag, or
// typed until the display is left, share their gesture, shown here as a letter in order.
void TstKnob::changeTellsWhatMovedTheKnob() {
    TKnobForm form;
    form.SetRange(-50, 50, 0);
    form.Knob->SetDisplay(form.Box);
    QVERIFY(form.Show());
    QStringList seen;
    QList<unsigned> gestures;
    form.Knob->OnValueChange = [&](QObject *) {
        const TKnob::TChange &change = form.Knob->Change();
        // Gesture numbers are turned into letters by first appearance, so the test depends on
        // which changes share a number and not on the numbers themselves.
        if (!gestures.contains(change.Gesture))
            gestures << change.Gesture;
        // Indexed by the numeric value of Cause, so the order here must match that enum; a new
        // cause needs an entry, or the lookup runs past the end.
        const char *causes[] = {"program", "drag", "wheel", "default", "typed"};
        seen << QStringLiteral("%1 from %2 %3")
                    .arg(QLatin1String(causes[static_cast<int>(change.Cause)]))
                    .arg(change.ValueBefore)
                    .arg(QChar(static_cast<char16_t>(u'A' + gestures.indexOf(change.Gesture))));
    };

    form.Knob->SetValue(5);
    form.Press(Qt::LeftButton, PressPoint);
    form.Move(PressPoint - QPoint(0, 1));
    form.Move(PressPoint - QPoint(0, 2));
    form.Release(Qt::LeftButton, PressPoint - QPoint(0, 2));
    form.Press(Qt::LeftButton, PressPoint);
    form.Move(PressPoint - QPoint(0, 1));
    form.Release(Qt::LeftButton, PressPoint - QPoint(0, 1));
    SendWheel(*form.Knob, 120);
    form.Press(Qt::RightButton, PressPoint);
    form.Release(Qt::RightButton, PressPoint);
    for (const char *typed : {"12", "3"}) {
        form.Box->setFocus();
        form.Box->selectAll();
        QTest::keyClicks(form.Box, QLatin1String(typed));
        // Return ends one run of typing, so the "3" of the next round gets a new gesture.
        QTest::keyClick(form.Box, Qt::Key_Return);
    }

    // The wheel step keeps the letter C of the drag before it, and the first typing keeps the D of
    // the right click. Neighbouring changes can therefore share a gesture with different causes,
    // and code that groups them must look at both.
    QCOMPARE(seen, QStringList({"program from 0 A", "drag from 5 B", "drag from 6 B",
                                "drag from 7 C", "wheel from 8 C", "default from 9 D",
                                "typed from 0 D", "typed from 1 D", "typed from 12 E"}));
}

void TstKnob::handlerErrors() {
    TKnobForm form;
    form.SetRange(-50, 50, 0);
    form.Knob->SetDisplay(form.Box);
    // Assigned after SetRange, which moves the value from 50 to 0 and would already throw here.
    form.Knob->OnValueChange = [](QObject *) { throw std::runtime_error("handler failed"); };
    QVERIFY(form.Show());
    // The list is shared by the whole program, so entries left from earlier input must go before
    // the count is checked.
    Harness::ShownErrors().Errors.clear();

    // From code the error goes to the caller; the knob and its box still follow the value.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, form.Knob->SetValue(10));
    QCOMPARE(form.Knob->Value(), 10);
    QCOMPARE(form.Box->text(), QStringLiteral("10"));

    // From the mouse it is shown by the application; the next move counts from the last.
    form.Press(Qt::LeftButton, PressPoint);
    form.Move(PressPoint - QPoint(0, 3));
    form.Move(PressPoint - QPoint(0, 5));
    form.Release(Qt::LeftButton, PressPoint - QPoint(0, 5));
    QCOMPARE(form.Knob->Value(), 15);
    QCOMPARE(form.Box->text(), QStringLiteral("15"));
    SendWheel(*form.Knob, 120);
    QCOMPARE(form.Knob->Value(), 16);
    QCOMPARE(form.Box->text(), QStringLiteral("16"));
    // One error for each of the two moves (10 to 13, then to 15) and one for the wheel step to 16.
    QCOMPARE(Harness::ShownErrors().Errors, QStringList(3, QStringLiteral("handler failed")));

    // From the box it is swallowed.
    Harness::ShownErrors().Errors.clear();
    form.Box->setFocus();
    QTRY_VERIFY(form.Box->hasFocus());
    form.Box->selectAll();
    QTest::keyClicks(form.Box, QStringLiteral("-7"));
    QCOMPARE(form.Knob->Value(), -7);
    QCOMPARE(form.Box->text(), QStringLiteral("-7"));
    QVERIFY(Harness::ShownErrors().Errors.isEmpty());
}

// Each corner is where the spot's top-left pixel must land: low on the left at the minimum, over
// the top, and low on the right at the maximum. The place depends on the distance from the
// minimum, so -24 in -24..24 gives the same corner as 0 in 0..100.
void TstKnob::painting_data() {
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("value");
    QTest::addColumn<QPoint>("corner");

    QTest::newRow("at minimum") << 0 << 100 << 0 << QPoint(4, 14);
    QTest::newRow("at maximum") << 0 << 100 << 100 << QPoint(14, 14);
    QTest::newRow("-50..50 at 0") << -50 << 50 << 0 << QPoint(9, 3);
    QTest::newRow("0..127 at 100") << 0 << 127 << 100 << QPoint(15, 8);
    QTest::newRow("negative range at minimum") << -24 << 24 << -24 << QPoint(4, 14);
    // Maximum minus minimum is zero here, so the position cannot come from a plain division by the
    // range; the spot must rest at the minimum's corner.
    QTest::newRow("empty range") << 5 << 5 << 5 << QPoint(4, 14);
}

void TstKnob::painting() {
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, value);
    QFETCH(QPoint, corner);

    TKnobForm form;
    QVERIFY(form.Show());
    // Set after the window is shown, so the knob must ask for its own repaint when it changes.
    form.Knob->SetMinimum(minimum);
    form.Knob->SetMaximum(maximum);
    form.Knob->SetValue(value);
    QCOMPARE(form.Knob->Value(), value);

    const QImage expected = ExpectedKnob(corner);
    const QRect knobArea(KnobPosition, QSize(20, 20));
    // What the window's backing store holds, and what rendering the parent gives.
    const auto onScreen = [&form, &knobArea] {
        return form.Form.screen()
            ->grabWindow(form.Form.winId())
            .toImage()
            .copy(knobArea)
            .convertToFormat(QImage::Format_RGB32);
    };
    // Repainting happens later, from the event loop, so the grab is repeated until it matches or
    // the time runs out.
    QTRY_COMPARE(onScreen(), expected);
    const QImage rendered =
        form.Form.grab().toImage().copy(knobArea).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(rendered, expected);
    QCOMPARE(rendered.pixel(corner), Black);
    // The knob's own corner shows the parent's colour, so the knob must not fill its rectangle.
    QCOMPARE(rendered.pixel(0, 0), Background);
}

void TstKnob::valueLabelAfterChange() {
    TKnobForm form;
    form.Knob->SetShowLabel(true);
    QVERIFY(form.Show());
    QCOMPARE(QApplication::activeWindow(), &form.Form);

    form.Knob->SetValue(60);
    QLabel *label = form.ValueLabel();
    QVERIFY(label);
    QVERIFY(label->isVisible());
    QCOMPARE(label->text(), QStringLiteral("60"));
    const QFontMetrics metrics(form.Knob->font());
    // Measured on a fixed "100" plus padding, not on the "60" shown. A width of 40, for example,
    // puts the label at x 50 - 10 = 40 and y 60 + 22 = 82 in the form.
    const int textWidth = metrics.horizontalAdvance(QStringLiteral("100mmmm"));
    const int width =
        textWidth > 20 + metrics.horizontalAdvance(QStringLiteral("mm")) ? textWidth : 20;
    // Arial 9 pixels: 9 + 8 high, centred 2 pixels under the knob.
    QCOMPARE(label->geometry(),
             QRect(form.Knob->mapTo(&form.Form, QPoint((20 - width) / 2, 22)), QSize(width, 17)));
    QCOMPARE(label->palette().color(QPalette::Window), QColor(255, 255, 0));
    // Nothing in the test hides the label; the wait gives the knob's timer time to do it.
    QTRY_VERIFY(!label->isVisible());

    // Without ShowLabel the label is kept up to date but never shown.
    form.Knob->SetShowLabel(false);
    form.Knob->SetValue(70);
    QCOMPARE(label->text(), QStringLiteral("70"));
    QVERIFY(!label->isVisible());
}

void TstKnob::valueLabelDuringDrag() {
    TKnobForm form;
    form.Knob->SetShowLabel(true);
    QVERIFY(form.Show());

    // A change just before the drag started the hide timer; the drag keeps the label up.
    form.Knob->SetValue(40);
    // Takes the first QTimer found under the knob, so a second timer there could make these checks
    // watch the wrong one.
    auto *hideTimer = form.Knob->findChild<QTimer *>();
    QVERIFY(hideTimer);
    QVERIFY(hideTimer->isActive());
    // The press alone must show the label and stop the timer, before the mouse has moved.
    form.Press(Qt::LeftButton, PressPoint);
    QLabel *label = form.ValueLabel();
    QVERIFY(label && label->isVisible());
    QVERIFY(!hideTimer->isActive());
    form.Move(PressPoint - QPoint(0, 5));
    QCOMPARE(label->text(), QStringLiteral("45"));
    QVERIFY(label->isVisible());
    QVERIFY(!hideTimer->isActive());
    form.Release(Qt::LeftButton, PressPoint - QPoint(0, 5));
    // Checked without waiting: the release hides the label at once and not through the timer.
    QVERIFY(!label->isVisible());
}

void TstKnob::valueLabelOwnership() {
    TKnobForm form;
    form.Knob->SetShowLabel(true);

    // Shown while another window is active, the label stands on that window and goes with it.
    auto other = std::make_unique<QWidget>();
    other->resize(100, 100);
    other->show();
    other->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(other.get()));
    form.Knob->SetValue(20);
    QVERIFY(other->findChild<QLabel *>(QStringLiteral("ValueLabel")));
    // Deletes the label along with its parent window. The knob must not keep a pointer to it, or
    // the next SetValue would touch freed memory.
    other.reset();

    // The next change gets a label again, on the window now active.
    QVERIFY(form.Show());
    form.Knob->SetValue(21);
    QLabel *label = form.ValueLabel();
    QVERIFY(label);
    QVERIFY(label->isVisible());
    QCOMPARE(label->text(), QStringLiteral("21"));

    // Destroying the knob takes its label off the window.
    form.Knob.reset();
    QVERIFY(!form.ValueLabel());
}

void TstKnob::knobGoesWhileItsLabelStandsOnAnotherWindow() {
    QWidget other;
    other.resize(100, 100);
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));

    // The knob's own window is destroyed, and the knob with it as its child.
    auto window = std::make_unique<QWidget>();
    // Owned by the window alone, so resetting the window deletes the knob from within QWidget's
    // destructor. The knob must still remove its label from the other window then.
    auto *knob = new TKnob(window.get());
    knob->SetShowLabel(true);
    knob->SetValue(20);
    QVERIFY(other.findChild<QLabel *>(QStringLiteral("ValueLabel")));
    window.reset();
    QVERIFY(!other.findChild<QLabel *>(QStringLiteral("ValueLabel")));

    // A knob without the label never puts anything on another window.
    TKnobForm quiet;
    // This form is never shown, so the other window is still the active one and would receive a
    // label if one were made.
    quiet.Knob->SetValue(30);
    QVERIFY(!other.findChild<QLabel *>(QStringLiteral("ValueLabel")));
}

int main(int argc, char **argv) {
    return Harness::RunTests<TstKnob>(argc, argv);
}

#include "tst_knob.moc"
