#include "app/EditorProgram.h"
#include "controls/Knob.h"
#include "controls/Panel.h"
#include "controls/SpinEdit.h"
#include "harness/EditorRig.h"
#include "harness/EditorUser.h"
#include "harness/MessageLists.h"
#include "harness/PartStreams.h"
#include "harness/SetupStreams.h"
#include "harness/TestMain.h"
#include "platform/QtEventPump.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QMenu>
#include <QStyle>
#include <QTest>

#include <functional>
#include <memory>
#include <utility>

using namespace Harness;

namespace {

const QColor Grey(128, 128, 128);
const QColor Maroon(128, 0, 0);

// What a click on P 11, the melodic part of slot 10, sends.
QStringList MelodicPartLoad() {
    return QStringList{"F0 47 10 42 5D 40 1A 02 0A F7",
                       "F0 41 10 42 12 40 1A 15 00 11 F7",
                       "BA 7B 00",
                       "BA 00 00",
                       "CA 0A",
                       "F0 47 10 42 5D 40 1A 19 64 F7",
                       "BA 5B 28"}
           << DefaultSoundOffsets("BA");
}

} // namespace

class TstEditingDuringSends : public QObject {
    Q_OBJECT
private slots:
    void init();
    void editsDuringADrumPartLoadRunAfterIt_data();
    void editsDuringADrumPartLoadRunAfterIt();
    void arrowClickThenUpKeyStepsOnce();
    void editsWaitForTheNestedEventLoopsOfRealWaits();
};

void TstEditingDuringSends::init() {
    ShownErrors().Errors.clear();
}

void TstEditingDuringSends::editsDuringADrumPartLoadRunAfterIt_data() {
    QTest::addColumn<QString>("edit");
    // What follows the drum part's load, which the edits interrupted.
    QTest::addColumn<QStringList>("after");
    // The part that the controls show and edit afterwards.
    QTest::addColumn<int>("slot");
    // What a drag of one pixel upward on knLevel sends then, and what note 90 3C 64 on the
    // input comes out as.
    QTest::addColumn<QString>("levelMessage");
    QTest::addColumn<QString>("passedThrough");

    QTest::newRow("P 11, then Level dragged")
        << "part and knob"
        << (MelodicPartLoad() << "F0 47 10 42 5D 40 1A 19 65 F7"
                              << "F0 47 10 42 5D 40 1A 19 66 F7")
        << 10 << "F0 47 10 42 5D 40 1A 19 67 F7"
        << "9A 3C 64";
    QTest::newRow("Level dragged by 3")
        << "knob"
        << QStringList{"F0 47 10 42 5D 40 10 19 65 F7", "F0 47 10 42 5D 40 10 19 66 F7",
                       "F0 47 10 42 5D 40 10 19 67 F7"}
        << 9 << "F0 47 10 42 5D 40 10 19 68 F7"
        << "99 3C 64";
    QTest::newRow("Channel stepped twice")
        << "spin arrow"
        << QStringList{"F0 47 10 42 5D 40 10 02 0A F7", "F0 47 10 42 5D 40 10 02 0B F7"} << 9
        << "F0 47 10 42 5D 40 10 19 65 F7"
        << "9B 3C 64";
    // "4" on the way to "40" is no drum note: it sends nothing and changes no knob.
    QTest::newRow("drum note 40 typed")
        << "note typed" << DrumNrpns("28") << 9 << "F0 47 10 42 5D 40 10 19 65 F7"
        << "99 3C 64";
    QTest::newRow("drum kit chosen for P 4")
        << "pop-up" << QStringList{"F0 41 10 42 12 40 14 15 01 16 F7", "B3 7B 00", "B3 00 00"} << 9
        << "F0 47 10 42 5D 40 10 19 65 F7"
        << "99 3C 64";
    QTest::newRow("Multi off") << "multi" << SingleModeSwitchStream() << 16
                               << "F0 47 10 42 5D 40 10 19 65 F7"
                               << "90 3C 64";
}

void TstEditingDuringSends::editsDuringADrumPartLoadRunAfterIt() {
    QFETCH(QString, edit);
    QFETCH(QStringList, after);
    QFETCH(int, slot);
    QFETCH(QString, levelMessage);
    QFETCH(QString, passedThrough);

    TEditorRig rig;
    StartEditing(rig, true, 0);
    TFrmAkai &window = rig.Window();
    if (edit == QLatin1String("pop-up")) {
        Click(rig, "paProg3");
        QVERIFY(rig.Find<QMenu>("pmProgram")->isVisible());
    }

    Click(rig, "paPart9");
    // The load is handed to the output at once; what the user does next follows it.
    {
        if (edit == QLatin1String("part and knob")) {
            Click(rig, "paPart10");
            DragKnob(rig, "knLevel", 2);
        } else if (edit == QLatin1String("knob")) {
            DragKnob(rig, "knLevel", 3);
            // The knob shows what the user did at once.
            QCOMPARE(rig.Find<TKnob>("knLevel")->Value(), 103);
        } else if (edit == QLatin1String("spin arrow")) {
            ClickUpArrow(rig, "seChannel");
            ClickUpArrow(rig, "seChannel");
        } else if (edit == QLatin1String("note typed")) {
            TypeInto(rig, "seDrNote", "40");
        } else if (edit == QLatin1String("pop-up")) {
            PopUpItem(rig, "Drums/Part 1")->trigger();
            rig.Find<QMenu>("pmProgram")->close();
        } else if (edit == QLatin1String("multi")) {
            Click(rig, "buMulti");
        }
    }

    QTRY_COMPARE(rig.Sent(), DefaultDrumPartLoad() << after);
    QCOMPARE(ShownErrors().Errors, QStringList());

    // Shown, active and edited part are one, and the input plays it.
    const TSgPart &part = window.PartSlots().Slot(slot);
    QCOMPARE(&window.ActivePart(), &part);
    QCOMPARE(rig.Find<QGroupBox>("gbAllParts")->isVisible(), slot < 16);
    if (slot < 16) {
        QCOMPARE(window.ActivePartIndex(), slot);
        for (int row = 0; row < 16; ++row)
            QCOMPARE(rig.Find<TPanel>("paPart" + QString::number(row))->Color(),
                     row == slot ? Maroon : Grey);
    }
    QCOMPARE(rig.Find<TSpinEdit>("seChannel")->Value(), part.Get(PartField::Channel) + 1.0);
    QCOMPARE(rig.Find<TKnob>("knLevel")->Value(), part.Get(PartField::Level));
    QCOMPARE(rig.Find<QGroupBox>("gbDrums")->isVisible(), part.Get(PartField::DrumMode) != 0);

    rig.ClearSent();
    DragKnob(rig, "knLevel", 1);
    QCOMPARE(rig.Sent(), QStringList{levelMessage});
    rig.ClearSent();
    QVERIFY(rig.Inject({0x90, 0x3C, 0x64}));
    const QString missing = rig.WaitForSent({passedThrough});
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
}

// A press on an arrow steps the value inside the spin box's own handling of the press; its
// handler runs once that handling is over. The Up key steps on from there, and no repeat is
// left running.
void TstEditingDuringSends::arrowClickThenUpKeyStepsOnce() {
    TEditorRig rig;
    StartEditing(rig, true, 0);
    auto *spin = rig.Find<TSpinEdit>("seChannel");
    const QPoint arrow = UpArrow(spin);

    QTest::mousePress(spin, Qt::LeftButton, {}, arrow);
    QTest::mouseRelease(spin, Qt::LeftButton, {}, arrow);
    QCOMPARE(spin->Text(), QStringLiteral("2"));
    // The user takes longer than the buttons' repeat delay before pressing the key: a repeat
    // left running from the press would have begun by then.
    QTest::qWait(spin->style()->styleHint(QStyle::SH_SpinBox_ClickAutoRepeatThreshold) +
                 2 * spin->style()->styleHint(QStyle::SH_SpinBox_ClickAutoRepeatRate));
    QTest::keyClick(spin, Qt::Key_Up);
    QCOMPARE(spin->Text(), QStringLiteral("3"));

    // Part 1 on channels 2 and then 3, and no further step after them.
    const QStringList expected{"F0 47 10 42 5D 40 11 02 01 F7", "F0 47 10 42 5D 40 11 02 02 F7"};
    QTRY_COMPARE(rig.Sent(), expected);
    QTest::keyClick(spin, Qt::Key_Down);
    QTRY_COMPARE(rig.Sent(), expected + QStringList{"F0 47 10 42 5D 40 11 02 01 F7"});
    QCOMPARE(spin->Text(), QStringLiteral("2"));
    QCOMPARE(rig.Window().ActivePart().Get(PartField::Channel), 1);
}

// On the real clock, a click on P 11 that is already queued when P 10 is clicked is handled
// once P 10's handler has returned: no send runs a nested event loop, so no click is handled
// inside another one's load.
void TstEditingDuringSends::editsWaitForTheNestedEventLoopsOfRealWaits() {
    TFakeMidiDriver driver({QLatin1String(TEditorRig::InputDevice)},
                           {QLatin1String(TEditorRig::OutputDevice)});
    TQtEventPump pump;
    TMemorySettingsBackend settings;
    TSettingsStore store(settings);
    TEditorProgram program(driver, pump, store);
    TFrmAkai &window = program.Window();
    auto *inputs = window.findChild<QComboBox *>("cbInDev");
    auto *outputs = window.findChild<QComboBox *>("cbOutDev");
    inputs->setCurrentIndex(inputs->findText(QLatin1String(TEditorRig::InputDevice)));
    outputs->setCurrentIndex(outputs->findText(QLatin1String(TEditorRig::OutputDevice)));
    window.cbDeviceChange(outputs);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    driver.Sent.clear();

    auto *p11 = window.findChild<TPanel *>("paPart10");
    const QPointF centre = p11->rect().center();
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        QCoreApplication::postEvent(
            p11, new QMouseEvent(type, centre, p11->mapToGlobal(centre), Qt::LeftButton,
                                 type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                 Qt::NoModifier));
    auto *p10 = window.findChild<TPanel *>("paPart9");
    QTest::mouseClick(p10, Qt::LeftButton, {}, p10->rect().center());

    QStringList expected = DefaultDrumPartLoad() << MelodicPartLoad();
    expected.removeAll(QStringLiteral("pause"));
    QStringList load = DefaultDrumPartLoad();
    load.removeAll(QStringLiteral("pause"));
    QCOMPARE(driver.Trace(QLatin1String(TEditorRig::OutputDevice)), load);
    QTRY_COMPARE(driver.Trace(QLatin1String(TEditorRig::OutputDevice)), expected);
    QCOMPARE(&window.ActivePart(), &window.PartSlots().Slot(10));
    QCOMPARE(window.ActivePartIndex(), 10);
    QCOMPARE(window.findChild<TKnob *>("knLevel")->Value(), 100);
}

int main(int argc, char **argv) {
    return Harness::RunTests<TstEditingDuringSends>(argc, argv);
}

#include "tst_editing_during_sends.moc"
