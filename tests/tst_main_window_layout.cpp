/*
 * Compares the main window with tables of expected values (places, captions, colours, starting
 * values, the program pop-up and the menus) and checks that user events reach their handlers.
 * TWindowRig builds the program on a fake MIDI driver, a fake event pump and settings held in
 * memory, and records the handler calls. Tests that just look share one rig, m_design, made in
 * initTestCase; a test that shows, clicks or changes something builds its own, because the shared
 * one must stay as the start-up left it. The last tests cover sending: the driver's trace, the
 * output LED with its timer, and errors raised in handlers.
 */
#include "app/EditorProgram.h"
#include "controls/FastTime.h"
#include "controls/GlyphButton.h"
#include "controls/Knob.h"
#include "controls/Led.h"
#include "controls/Panel.h"
#include "controls/SpinEdit.h"
#include "editor/FrmMain.h"
#include "harness/FakeEventPump.h"
#include "harness/FakeMidiDriver.h"
#include "harness/HandlerCalls.h"
#include "harness/MemorySettingsBackend.h"
#include "harness/TestMain.h"
#include "settings/SettingsStore.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <memory>
#include <stdexcept>

namespace {

// The window as a first start leaves it (an empty store), with the first entries of the device
// lists (the input "Keys" and the output mapper) then selected and opened.
struct TWindowRig {
    // Selecting an entry by program does not run the change handler, so cbDeviceChange is called
    // by hand once both lists are set; that opens the devices. The list of calls is emptied last,
    // so that a test sees nothing but what it caused itself.
    TWindowRig() {
        for (const char *list : {"cbInDev", "cbOutDev"})
            Find<QComboBox>(QLatin1String(list))->setCurrentIndex(0);
        Window.cbDeviceChange(&Window);
        Handlers.Calls.clear();
    }

    // Covers the mapper's output, the one the constructor selects. A message sent to "Port" would
    // not show up here.
    QStringList Trace() const { return Driver.Trace(Driver.Mapper); }

    // The calls of the handlers that events and the program's settings run, without the LED
    // timer's ticks that follow every send.
    QStringList HandlerCalls() const {
        // Works on a copy, so the ticks stay in Handlers.Calls for a test that looks for them. The
        // blank at the end of the prefix keeps it from matching a longer handler name.
        QStringList calls = Handlers.Calls;
        calls.removeIf(
            [](const QString &call) { return call.startsWith(QLatin1String("ftLEDTimer ")); });
        return calls;
    }

    // Waits until the LED flash of the sends so far has ended and the timer has stopped.
    bool LedsOut() {
        // Runs the event loop until the timer is off, and gives false if that takes longer than
        // the default limit of qWaitFor. The LEDs are looked at after the wait has succeeded. Call
        // it before checking a flash, or the one left over from the start-up may be mistaken for
        // the one under test.
        auto *timer = Find<TFastTimer>("ftLED");
        return QTest::qWaitFor([timer] { return !timer->Enabled(); }) &&
               !Find<TLED>("ledIn")->LedOn() && !Find<TLED>("ledOut")->LedOn();
    }

    // Searches the whole window by type and object name, at any depth. A wrong name or type gives
    // null and a warning that names both, so callers check the pointer with QVERIFY before using
    // it.
    template <class TWidget> TWidget *Find(const QString &name) {
        auto *found = Window.findChild<TWidget *>(name);
        if (!found)
            qWarning("no %s named %s", TWidget::staticMetaObject.className(), qPrintable(name));
        return found;
    }

    // The order of these members matters. They are built from top to bottom and destroyed in
    // reverse: Store needs Settings, Program needs Driver, Pump and Store, and Window is a
    // reference into Program. Moving Program above one of the things it is given would hand it an
    // object that does not exist yet.
    TFakeMidiDriver Driver{{"Keys"}, {"Port"}};
    Harness::TFakeEventPump Pump;
    TMemorySettingsBackend Settings;
    TSettingsStore Store{Settings};
    TEditorProgram Program{Driver, Pump, Store};
    TFrmAkai &Window = Program.Window();
    // Built after the window, so handler calls made while the program is being constructed are not
    // in the list. Those made by the constructor's body are, which is why it clears the list.
    Harness::THandlerCalls Handlers{Window};
};

// The text colour shared by the value displays, the spin edits and the dark cells of the part
// strip.
QColor Aqua() {
    return {0, 255, 255};
}

// The leaves of a menu tree as "Bank 1/Bass/Seep Bass", in menu order.
void CollectLeaves(const QMenu *menu, const QString &path, QList<QPair<QString, QAction *>> &out) {
    // Goes depth first and appends to the caller's list without clearing it. An entry with a
    // submenu adds its text to the path and is not listed itself. With an empty path the first
    // name is taken without a slash, so paths start with "Bank 0" and not "/Bank 0".
    for (QAction *item : menu->actions()) {
        const QString itemPath = path.isEmpty() ? item->text() : path + '/' + item->text();
        if (item->menu())
            CollectLeaves(item->menu(), itemPath, out);
        else
            out.append({itemPath, item});
    }
}

} // namespace

// Qt Test runs the private slots in the order they are declared, with initTestCase first and
// cleanupTestCase last, and treats a slot ending in _data as the source of rows for the test of
// that name. The order matters little otherwise, as long as tests that use m_design leave it
// unchanged: several of them require its list of handler calls to be still empty.
class TstMainWindowLayout : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void theWindow();
    void groups_data();
    void groups();
    void controls_data();
    void controls();
    void knobsWithTheirDisplays_data();
    void knobsWithTheirDisplays();
    void spinEdits_data();
    void spinEdits();
    void valueDisplaysKeepToTheirMask_data();
    void valueDisplaysKeepToTheirMask();
    void buttonsAndTheirGlyphs_data();
    void buttonsAndTheirGlyphs();
    void partStrip_data();
    void partStrip();
    void programPopUpStructure();
    void programPopUpLeaves_data();
    void programPopUpLeaves();
    void everyLeafIsBoundToSetPrgByMenu();
    void menusAndShortcut();
    void eventsReachTheirHandlers_data();
    void eventsReachTheirHandlers();
    void outputActivityLightsTheLedAndStartsTheTimer();
    void noOutputSelectedSendsNothing();
    void systemExclusiveSendsWaitForNothing();
    void errorsOfHandlersAreShownAndTheWindowGoesOn();

private:
    // One window as it comes up, shared by the tests that only look at it. It is never shown,
    // so it never becomes the active window of another test's window.
    std::unique_ptr<TWindowRig> m_design;
};

// Building a rig starts the whole program, so the tests that just read share this one instead of
// making one per row. Their tables have many rows.
void TstMainWindowLayout::initTestCase() {
    m_design = std::make_unique<TWindowRig>();
}

// Lets the shared window go at the end of the run instead of leaving it to the destructor of the
// test object.
void TstMainWindowLayout::cleanupTestCase() {
    m_design.reset();
}

// Has a rig of its own because it shows the window. The size is checked twice: as ClientSize
// before showing, and as the real size of paBack once the window is exposed and its layout has
// been applied.
void TstMainWindowLayout::theWindow() {
    TWindowRig rig;
    TFrmAkai &window = rig.Window;
    QCOMPARE(window.objectName(), QStringLiteral("FrmAkai"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Pultrion"));
    QCOMPARE(window.font().family(), QStringLiteral("Arial"));
    QCOMPARE(window.font().pixelSize(), 9);
    // The layout's 532 x 352, set by the start-up to the size of a sound part in multi mode.
    QCOMPARE(window.ClientSize(), QSize(531, 353));
    // The index counts from 0, so 1 is the part "P 2". The expected values in the tables below are
    // those of this part.
    QCOMPARE(window.ActivePartIndex(), 1);

    auto *back = rig.Find<TPanel>("paBack");
    QVERIFY(back);
    QCOMPARE(window.centralWidget(), back);

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(back->size(), QSize(531, 353));
    // Equal minimum and maximum sizes are what keep the user from resizing the window; the missing
    // maximize button goes with that.
    QCOMPARE(window.minimumSize(), window.maximumSize());
    // The client size leaves out the menu bar. Its height depends on the style and the platform,
    // so it is asked for here and not written as a number.
    QCOMPARE(window.height(), window.menuBar()->height() + 353);
    const Qt::WindowFlags flags = window.windowFlags();
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowSystemMenuHint);

    auto *timer = rig.Find<TFastTimer>("ftLED");
    QVERIFY(timer);
    QCOMPARE(int(timer->Interval()), 40);
    // The start-up's sends light the LED; the timer stops once the flash is over.
    QVERIFY(rig.LedsOut());
}

// gbDrums lies on top of two other groups: it starts at 6, 176 and is 309 wide, so it ends at 315,
// just where gbTuning ends (178 + 137). It must therefore be hidden while gbController and
// gbTuning are shown. The blanks in the captions are part of the expected text.
void TstMainWindowLayout::groups_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("bounds");
    QTest::addColumn<bool>("shown");

    QTest::newRow("gbModule") << "gbModule"
                              << " Module " << QRect(6, 4, 309, 81) << true;
    QTest::newRow("gbActive") << "gbActive"
                              << " Active Part Settings" << QRect(6, 90, 309, 81) << true;
    QTest::newRow("gbController") << "gbController"
                                  << " Controller " << QRect(6, 176, 174, 81) << true;
    QTest::newRow("gbTuning") << "gbTuning"
                              << " Tuning " << QRect(178, 176, 137, 81) << true;
    // Put on the controller's place when the window is created; a first start shows a sound
    // part.
    QTest::newRow("gbDrums") << "gbDrums"
                             << " Drums " << QRect(6, 176, 309, 81) << false;
    QTest::newRow("gbEnvelope") << "gbEnvelope"
                                << " Envelope Offsets" << QRect(6, 262, 116, 81) << true;
    QTest::newRow("gbLFO") << "gbLFO"
                           << " LFO Offsets" << QRect(120, 262, 116, 81) << true;
    QTest::newRow("gbFilter") << "gbFilter"
                              << " Filter Offsets" << QRect(234, 262, 82, 81) << true;
    QTest::newRow("gbAllParts") << "gbAllParts"
                                << " Part " << QRect(322, 4, 199, 253) << true;
    QTest::newRow("gbWhat") << "gbWhat"
                            << " For what? " << QRect(322, 262, 199, 81) << true;
}

// The shared window is never shown, so isVisible would be false for everything in it. isVisibleTo
// tells whether the group would be seen if the window were.
void TstMainWindowLayout::groups() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QRect, bounds);
    QFETCH(bool, shown);

    TWindowRig &rig = *m_design;
    auto *group = rig.Find<QGroupBox>(name);
    QVERIFY(group);
    QCOMPARE(group->parentWidget()->objectName(), QStringLiteral("paBack"));
    QCOMPARE(group->title(), caption);
    QCOMPARE(group->geometry(), bounds);
    QCOMPARE(group->isVisibleTo(&rig.Window), shown);
}

// The rows follow the groups, and a control's group is also its direct parent. The text column is
// compared for labels, check boxes and value displays; for other kinds it stays empty and is
// ignored. The note name in laNote follows from the drum note: 27 is three semitones above a C
// (24), which makes it D#.
void TstMainWindowLayout::controls_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("kind");
    // The caption of a label or check box, the text of a value display, as a first start leaves
    // them: the part "P 2" with its defaults is shown.
    QTest::addColumn<QString>("text");

    // The control's name doubles as the row's name, so a failure says which control it is about.
    const auto row = [](const char *name, const char *group, const char *kind,
                        const char *text = "") {
        QTest::newRow(name) << name << group << kind << text;
    };
    row("laIn", "gbModule", "QLabel", "MIDI In:");
    row("cbInDev", "gbModule", "QComboBox");
    row("ledIn", "gbModule", "TLED");
    row("laOut", "gbModule", "QLabel", "MIDI Out: ");
    row("cbOutDev", "gbModule", "QComboBox");
    row("ledOut", "gbModule", "TLED");
    row("Label2", "gbModule", "QLabel", "Reverb:");
    row("cbRevType", "gbModule", "QComboBox");
    row("buReverb", "gbModule", "TGlyphButton");
    row("laSystem", "gbModule", "QLabel", "on/off");
    row("Label1", "gbModule", "QLabel", "Master:");
    row("knMaster", "gbModule", "TKnob");
    // The stored master volume of a first start.
    row("meMaster", "gbModule", "QLineEdit", "65");
    row("SpeedButton1", "gbModule", "TGlyphButton");
    row("buResetAll", "gbModule", "TGlyphButton");
    row("buMulti", "gbModule", "TGlyphButton");
    row("Label3", "gbModule", "QLabel", "Panik    Reset     Multi");

    row("seChannel", "gbActive", "TSpinEdit");
    row("seBank", "gbActive", "TSpinEdit");
    row("seProgNr", "gbActive", "TSpinEdit");
    row("meReverb", "gbActive", "QLineEdit", "40");
    row("knReverb", "gbActive", "TKnob");
    row("meLevel", "gbActive", "QLineEdit", "100");
    row("knLevel", "gbActive", "TKnob");
    row("cbDrum1", "gbActive", "QCheckBox", "Drum 1");
    row("cbDrum2", "gbActive", "QCheckBox", "Drum 2");
    row("buResetPart", "gbActive", "TGlyphButton");
    row("laChanBankProg", "gbActive", "QLabel",
        "Channel    Bank        Program       Reverb   Level");

    row("meShape", "gbController", "QLineEdit", "0");
    row("knShape", "gbController", "TKnob");
    row("meTone", "gbController", "QLineEdit", "0");
    row("knTone", "gbController", "TKnob");
    row("meSpecial", "gbController", "QLineEdit", "0");
    row("knSpecial", "gbController", "TKnob");
    row("sePorta", "gbController", "TSpinEdit");
    row("buPorta", "gbController", "TGlyphButton");
    row("laPortaTime", "gbController", "QLabel", "on");
    row("laShape", "gbController", "QLabel", " Shape   Tone   Special    Portamento");

    row("sePitchSens", "gbTuning", "TSpinEdit");
    row("meFine", "gbTuning", "QLineEdit", "0");
    row("knFine", "gbTuning", "TKnob");
    row("meCoarse", "gbTuning", "QLineEdit", "0");
    row("knCoarse", "gbTuning", "TKnob");
    row("laTuning", "gbTuning", "QLabel", "Pitch sens.     Fine   Coarse");

    row("seDrNote", "gbDrums", "TSpinEdit");
    row("MaskEdit1", "gbDrums", "QLineEdit", "0");
    row("knDrPitch", "gbDrums", "TKnob");
    row("MaskEdit2", "gbDrums", "QLineEdit", "0");
    row("knDrVol", "gbDrums", "TKnob");
    row("MaskEdit3", "gbDrums", "QLineEdit", "0");
    row("knDrPan", "gbDrums", "TKnob");
    row("MaskEdit4", "gbDrums", "QLineEdit", "0");
    row("knDrRev", "gbDrums", "TKnob");
    row("buTest", "gbDrums", "TGlyphButton");
    // The layout's "C#0", named by the start-up after the drum note 27 of the drum part.
    row("laNote", "gbDrums", "QLabel", "D#0");
    row("laDrums", "gbDrums", "QLabel", "Note Nr.      Pitch   Volume  Pan  Reverb");

    row("meAttac", "gbEnvelope", "QLineEdit", "0");
    row("knAttack", "gbEnvelope", "TKnob");
    row("meDecay", "gbEnvelope", "QLineEdit", "0");
    row("knDecay", "gbEnvelope", "TKnob");
    row("meRelease", "gbEnvelope", "QLineEdit", "0");
    row("knRelease", "gbEnvelope", "TKnob");
    row("laEnvelope", "gbEnvelope", "QLabel", " Attack Decay Release");

    row("meRate", "gbLFO", "QLineEdit", "0");
    row("knRate", "gbLFO", "TKnob");
    row("meDepth", "gbLFO", "QLineEdit", "0");
    row("knDepth", "gbLFO", "TKnob");
    row("meDelay", "gbLFO", "QLineEdit", "0");
    row("knDelay", "gbLFO", "TKnob");
    row("laLFO", "gbLFO", "QLabel", "  Rate    Depth  Delay");

    row("meCutOff", "gbFilter", "QLineEdit", "0");
    row("knCutOff", "gbFilter", "TKnob");
    row("meReso", "gbFilter", "QLineEdit", "0");
    row("knReso", "gbFilter", "TKnob");
    row("laFilter", "gbFilter", "QLabel", "Cut-off  Reso.");

    row("laDesign", "gbWhat", "QLabel", " ... designed for ");
    row("imLogo", "gbWhat", "QLabel");
}

void TstMainWindowLayout::controls() {
    QFETCH(QString, name);
    QFETCH(QString, group);
    QFETCH(QString, kind);
    QFETCH(QString, text);

    TWindowRig &rig = *m_design;
    auto *control = rig.Find<QWidget>(name);
    QVERIFY(control);
    // The class is compared by its name through the meta-object, which also accepts a subclass. On
    // failure the real class is printed.
    QVERIFY2(control->inherits(qPrintable(kind)), control->metaObject()->className());
    QCOMPARE(control->parentWidget()->objectName(), group);
    // Every control lies wholly inside its group.
    QVERIFY(QRect(QPoint(), control->parentWidget()->size()).contains(control->geometry()));

    if (auto *label = qobject_cast<QLabel *>(control))
        QCOMPARE(label->text(), text);
    if (auto *box = qobject_cast<QCheckBox *>(control)) {
        QCOMPARE(box->text(), text);
        QVERIFY(!box->isChecked());
    }
    // The input mask pads the text with blanks, so "40" is held with blanks around it and has to
    // be trimmed before comparing.
    if (auto *display = qobject_cast<QLineEdit *>(control))
        QCOMPARE(display->text().trimmed(), text);
    if (auto *list = qobject_cast<QComboBox *>(control))
        QVERIFY(!list->isEditable());
}

// Pairs each knob with its value display and gives the range, the default, the starting value and
// the input mask. The drum displays carry the names MaskEdit1 to MaskEdit4, in the order pitch,
// volume, pan, reverb.
void TstMainWindowLayout::knobsWithTheirDisplays_data() {
    QTest::addColumn<QString>("knob");
    QTest::addColumn<QString>("display");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    // The knob's default, and its value after a first start (the part "P 2" with its defaults,
    // the drum knobs on the drum part's note 27, the stored master volume).
    QTest::addColumn<int>("defaultValue");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("mask");

    // Both masks are five places: a fixed blank, three optional characters and another blank. In a
    // Qt input mask 0 takes a digit or nothing, while # takes a plus or minus sign as well, so a
    // knob whose range goes below zero needs the second one.
    const QString unsignedMask = QStringLiteral(" 000 ");
    const QString signedMask = QStringLiteral(" ### ");
    // Puts the one value into both columns, as a knob at its default needs. knMaster is written
    // out instead: its default is 100 but it starts at the stored 65.
    const auto row = [](const char *knob, const char *display, int minimum, int maximum, int value,
                        const QString &mask) {
        QTest::newRow(knob) << knob << display << minimum << maximum << value << value << mask;
    };
    QTest::newRow("knMaster") << "knMaster"
                              << "meMaster" << 0 << 127 << 100 << 65 << unsignedMask;
    row("knReverb", "meReverb", 0, 127, 40, unsignedMask);
    row("knLevel", "meLevel", 0, 127, 100, unsignedMask);
    row("knShape", "meShape", -50, 50, 0, signedMask);
    row("knTone", "meTone", -50, 50, 0, signedMask);
    row("knSpecial", "meSpecial", -50, 50, 0, signedMask);
    row("knFine", "meFine", -50, 50, 0, signedMask);
    row("knCoarse", "meCoarse", -24, 24, 0, signedMask);
    row("knDrPitch", "MaskEdit1", -50, 50, 0, signedMask);
    row("knDrVol", "MaskEdit2", -50, 50, 0, signedMask);
    row("knDrPan", "MaskEdit3", -50, 50, 0, signedMask);
    row("knDrRev", "MaskEdit4", -50, 50, 0, signedMask);
    row("knAttack", "meAttac", -50, 50, 0, signedMask);
    row("knDecay", "meDecay", -50, 50, 0, signedMask);
    row("knRelease", "meRelease", -50, 50, 0, signedMask);
    row("knRate", "meRate", -50, 50, 0, signedMask);
    row("knDepth", "meDepth", -50, 50, 0, signedMask);
    row("knDelay", "meDelay", -50, 50, 0, signedMask);
    row("knCutOff", "meCutOff", -50, 50, 0, signedMask);
    row("knReso", "meReso", -50, 50, 0, signedMask);
}

// Reads the shared window without touching a knob, since setting a value would run a handler and
// spoil the check for an empty call list in the rows that follow.
void TstMainWindowLayout::knobsWithTheirDisplays() {
    QFETCH(QString, knob);
    QFETCH(QString, display);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, defaultValue);
    QFETCH(int, value);
    QFETCH(QString, mask);

    TWindowRig &rig = *m_design;
    auto *control = rig.Find<TKnob>(knob);
    auto *box = rig.Find<QLineEdit>(display);
    QVERIFY(control && box);
    QCOMPARE(control->Minimum(), minimum);
    QCOMPARE(control->Maximum(), maximum);
    QCOMPARE(control->Value(), value);
    QCOMPARE(control->Default(), defaultValue);
    // The link from the knob to its display is compared as a pointer, so a knob tied to its
    // neighbour's display is found even when both show 0.
    QCOMPARE(control->Display(), box);
    QCOMPARE(control->size(), QSize(20, 20));
    // Once started, the window runs no handler by itself.
    QCOMPARE(rig.HandlerCalls(), QStringList());

    QCOMPARE(box->size(), QSize(33, 22));
    QCOMPARE(box->inputMask(), mask);
    QCOMPARE(box->text().trimmed(), QString::number(value));
    QCOMPARE(box->font().family(), QStringLiteral("Arial"));
    QCOMPARE(box->font().pixelSize(), 11);
    QCOMPARE(box->palette().color(QPalette::Base), QColor(Qt::black));
    QCOMPARE(box->palette().color(QPalette::Text), Aqua());

    // The offset groups: displays in a row at top 16, each knob centred under its display at
    // top 41.
    if (knob != QLatin1String("knMaster")) {
        QCOMPARE(box->y(), 16);
        QCOMPARE(control->y(), 41);
        // A display is 33 pixels wide and a knob 20. An odd and an even width cannot share an
        // exact centre, so one pixel of difference is allowed.
        QVERIFY(qAbs(control->geometry().center().x() - box->geometry().center().x()) <= 1);
    }
}

// The length is the number of characters that may be typed, not a number derived from the range:
// seDrNote takes three although its highest note, 95, has two. sePorta is the one that starts
// disabled, because the portamento is off.
void TstMainWindowLayout::spinEdits_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");
    // As a first start leaves them: the part "P 2" with its defaults (channel 2, program 2,
    // portamento off), the drum note of the drum part.
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("enabled");

    QTest::newRow("seChannel") << "seChannel" << 2 << 1.0 << 16.0 << 2.0 << true;
    QTest::newRow("seBank") << "seBank" << 1 << 0.0 << 1.0 << 0.0 << true;
    QTest::newRow("seProgNr") << "seProgNr" << 3 << 1.0 << 128.0 << 2.0 << true;
    QTest::newRow("sePorta") << "sePorta" << 3 << 0.0 << 127.0 << 0.0 << false;
    QTest::newRow("sePitchSens") << "sePitchSens" << 2 << 0.0 << 24.0 << 2.0 << true;
    QTest::newRow("seDrNote") << "seDrNote" << 3 << 27.0 << 95.0 << 27.0 << true;
}

void TstMainWindowLayout::spinEdits() {
    QFETCH(QString, name);
    QFETCH(int, maxLength);
    QFETCH(double, minimum);
    QFETCH(double, maximum);
    QFETCH(double, value);
    QFETCH(bool, enabled);

    TWindowRig &rig = *m_design;
    auto *spin = rig.Find<TSpinEdit>(name);
    QVERIFY(spin);
    QCOMPARE(spin->MaxLength(), maxLength);
    QCOMPARE(spin->Minimum(), minimum);
    QCOMPARE(spin->Maximum(), maximum);
    QCOMPARE(spin->Value(), value);
    // QString::number writes a whole double without a decimal point, so 2.0 is expected as "2" in
    // the box.
    QCOMPARE(spin->Text(), QString::number(value));
    QCOMPARE(spin->isEnabled(), enabled);
    // The left edge is taken from the control itself and so is not tested. What is tested is the
    // top of 16, in line with the value displays, and the size of 45 x 22.
    QCOMPARE(spin->geometry(), QRect(spin->x(), 16, 45, 22));
    QCOMPARE(spin->alignment(), Qt::AlignCenter);
    QCOMPARE(spin->font().pixelSize(), 11);
    // The colours are asked for in the Active group by name. sePorta is disabled, and a plain
    // lookup would give the colours of the disabled state for it.
    QCOMPARE(spin->palette().color(QPalette::Active, QPalette::Base), QColor(Qt::black));
    QCOMPARE(spin->palette().color(QPalette::Active, QPalette::Text), Aqua());
    QCOMPARE(rig.HandlerCalls(), QStringList());
}

// Gives the keys typed, the text that must then be in the five places of the mask, and the knob's
// value. The fourth digit of "1234" finds no place, and the minus of "-7" does not fit the
// unsigned mask, so the 7 lands in the first place. A 30 for meCoarse goes past its maximum of 24:
// the knob stops there and the display is rewritten to match.
void TstMainWindowLayout::valueDisplaysKeepToTheirMask_data() {
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("knobValue");

    QTest::newRow("three digits at most") << "meLevel"
                                          << "1234"
                                          << " 123 " << 123;
    QTest::newRow("unsigned takes no sign") << "meLevel"
                                            << "-7"
                                            << " 7   " << 7;
    QTest::newRow("two digits") << "meLevel"
                                << "64"
                                << " 64  " << 64;
    QTest::newRow("signed takes a sign") << "meShape"
                                         << "-20"
                                         << " -20 " << -20;
    QTest::newRow("signed, out of range") << "meCoarse"
                                          << "30"
                                          << " 24  " << 24;
}

// Needs a real, active window, because without it the box would not get the focus and the typing
// would not be that of a user. The box is emptied first; what remains is the mask's five blanks,
// and the cursor is put at the start so that the keys fill the places from the left.
void TstMainWindowLayout::valueDisplaysKeepToTheirMask() {
    QFETCH(QString, display);
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    QFETCH(int, knobValue);

    TWindowRig rig;
    auto *box = rig.Find<QLineEdit>(display);
    QVERIFY(box);
    box->parentWidget()->show();
    rig.Window.show();
    QVERIFY(QTest::qWaitForWindowActive(&rig.Window));
    // Typed as a user does, into the box that has the focus.
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    box->clear();
    QCOMPARE(box->displayText(), QStringLiteral("     "));
    box->setCursorPosition(0);
    QTest::keyClicks(box, keys);
    QCOMPARE(box->displayText(), shown);
    // However little is typed, the text keeps the full width of the mask; the blanks are part of
    // it.
    QCOMPARE(box->displayText().size(), 5);

    // Finds the knob by asking each one for its display, so the rows need not name it. QVERIFY
    // then fails if no knob is tied to the box.
    const TKnob *knob = nullptr;
    for (const TKnob *candidate : rig.Window.findChildren<TKnob *>())
        if (candidate->Display() == box)
            knob = candidate;
    QVERIFY(knob);
    QCOMPARE(knob->Value(), knobValue);
}

// The toggles have glyphs of 13 x 8 and a separate image for being down. The two reset buttons
// have no disabled image of their own, so for them the Disabled glyph is expected to equal the Up
// glyph.
void TstMainWindowLayout::buttonsAndTheirGlyphs_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("toggle");
    QTest::addColumn<QSize>("glyphSize");
    QTest::addColumn<bool>("ownDisabledImage");
    // After a first start: multi mode and the reverb on, portamento off.
    QTest::addColumn<bool>("down");

    QTest::newRow("buReverb") << "buReverb" << true << QSize(13, 8) << true << true;
    QTest::newRow("buMulti") << "buMulti" << true << QSize(13, 8) << true << true;
    QTest::newRow("buPorta") << "buPorta" << true << QSize(13, 8) << true << false;
    QTest::newRow("SpeedButton1") << "SpeedButton1" << false << QSize(14, 14) << true << false;
    QTest::newRow("buTest") << "buTest" << false << QSize(14, 16) << true << false;
    QTest::newRow("buResetAll") << "buResetAll" << false << QSize(15, 14) << false << false;
    QTest::newRow("buResetPart") << "buResetPart" << false << QSize(15, 14) << false << false;
}

// The steps build on one another: first the button as started, then its images, then the state
// after flipping it, then the state when disabled. As this changes the button, each row works on a
// fresh rig.
void TstMainWindowLayout::buttonsAndTheirGlyphs() {
    QFETCH(QString, name);
    QFETCH(bool, toggle);
    QFETCH(QSize, glyphSize);
    QFETCH(bool, ownDisabledImage);
    QFETCH(bool, down);

    using TState = TGlyphButton::TGlyphState;
    TWindowRig rig;
    auto *button = rig.Find<TGlyphButton>(name);
    QVERIFY(button);
    QVERIFY(button->autoRaise());
    QCOMPARE(button->isCheckable(), toggle);
    QCOMPARE(button->isChecked(), down);
    QCOMPARE(button->GlyphState(), down ? TState::Down : TState::Up);
    QCOMPARE(button->Glyph(TState::Up).size(), glyphSize);
    // The pixmaps are turned into images because images compare pixel by pixel. The result must
    // equal the column, so both a missing and an unexpected disabled image fail.
    QCOMPARE(button->Glyph(TState::Up).toImage() != button->Glyph(TState::Disabled).toImage(),
             ownDisabledImage);
    if (name == QLatin1String("buPorta"))
        QCOMPARE(button->size(), QSize(25, 19));

    if (toggle) {
        // Dark green up, bright green down, grey checkered disabled, each its own image.
        const QPoint face(6, 4);
        QCOMPARE(button->Glyph(TState::Up).toImage().pixelColor(face), QColor(0, 128, 0));
        QCOMPARE(button->Glyph(TState::Down).toImage().pixelColor(face), QColor(0, 255, 0));
        const QImage disabled = button->Glyph(TState::Disabled).toImage();
        QCOMPARE(disabled.pixelColor(face), QColor(192, 192, 192));
        QCOMPARE(disabled.pixelColor(face + QPoint(1, 0)), QColor(128, 128, 128));
        // Collects the raw pixels of the four states in a set; four entries at the end mean that
        // no two look alike. QByteArray copies the pixels here, which it has to, since each image
        // is gone at the end of its round.
        QSet<QByteArray> looks;
        for (TState state : {TState::Up, TState::Disabled, TState::Pressed, TState::Down}) {
            const QImage image = button->Glyph(state).toImage();
            looks.insert(
                QByteArray(reinterpret_cast<const char *>(image.constBits()), image.sizeInBytes()));
        }
        QCOMPARE(looks.size(), 4);
        // Flips the button away from its starting state, so rows that start down are tested going
        // up and the others going down.
        button->setChecked(!down);
        QCOMPARE(button->GlyphState(), down ? TState::Up : TState::Down);
    }
    // Being disabled wins over being checked: a toggle that is still down at this point must
    // report Disabled and not Down.
    button->setEnabled(false);
    QCOMPARE(button->GlyphState(), TState::Disabled);

    // Visibility can be asked for only once the window is shown. buResetPart must stay hidden even
    // then, and buTest is hidden along with its group gbDrums, which is why the parent's
    // visibility enters the expected value.
    rig.Window.show();
    QCOMPARE(button->isVisible(),
             name != QLatin1String("buResetPart") && button->parentWidget()->isVisible());
}

// One row describes a whole column of the strip, 16 cells. The part cells start one pixel higher
// than the others, at 20, and are the ones that change colour when selected. Some columns touch:
// mute ends where channel starts (46 + 15 = 61), and channel ends where level starts (61 + 22 =
// 83). Level runs two pixels into the program column (83 + 30 = 113 against 111).
void TstMainWindowLayout::partStrip_data() {
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("top");
    QTest::addColumn<QColor>("colour");
    // The colour of the cell in the row of the selected part "P 2".
    QTest::addColumn<QColor>("selectedColour");
    QTest::addColumn<QColor>("textColour");
    QTest::addColumn<int>("bevel");
    // Rows 1 to 16 as a first start leaves them: every part with its defaults, the tenth a drum
    // part.
    QTest::addColumn<QStringList>("captions");

    QStringList parts;
    QStringList channels;
    for (int n = 1; n <= 16; ++n) {
        parts.append(QStringLiteral("P %1").arg(n));
        channels.append(QString::number(n));
    }
    // By default a part has the channel and the program with its own number, so "P 2" shows "Sweep
    // #1", program 2. The tenth entry breaks the run because that part plays drums.
    const QStringList programs = {"Mega Brass",   "Sweep #1",     "Killer Str",  "HP Sweep",
                                  "Silky String", "Big Pad Swp",  "Mild Bass",   "Band Passing",
                                  "Outer Limits", "Drum Part 1",  "Feed Back",   "P-Evil-666 MW",
                                  "Big Fifth",    "Rezosweep #1", "BigSynth #1", "LFO Fltswp #1"};
    const QColor grey(128, 128, 128);
    const QColor black(Qt::black);
    const int raised = static_cast<int>(TPanel::TBevel::Raised);
    const int lowered = static_cast<int>(TPanel::TBevel::Lowered);
    QTest::newRow("paPart") << "paPart" << 12 << 32 << 20 << grey << QColor(128, 0, 0)
                            << QColor(Qt::white) << raised << parts;
    QTest::newRow("paMute") << "paMute" << 46 << 15 << 21 << black << black << Aqua() << lowered
                            << QStringList(16, "M");
    QTest::newRow("paChan") << "paChan" << 61 << 22 << 21 << black << black << Aqua() << lowered
                            << channels;
    QTest::newRow("paLevel") << "paLevel" << 83 << 30 << 21 << black << black << Aqua() << lowered
                             << QStringList(16, "100");
    QTest::newRow("paProg") << "paProg" << 111 << 76 << 21 << black << black << Aqua() << lowered
                            << programs;
}

// The names end in the row number, counted from 0, and the same number is in the cell's Tag. The
// search by pattern comes first, so that a cell too many is noticed as well as a missing one.
void TstMainWindowLayout::partStrip() {
    QFETCH(QString, prefix);
    QFETCH(int, left);
    QFETCH(int, width);
    QFETCH(int, top);
    QFETCH(QColor, colour);
    QFETCH(QColor, selectedColour);
    QFETCH(QColor, textColour);
    QFETCH(int, bevel);
    QFETCH(QStringList, captions);

    TWindowRig &rig = *m_design;
    QCOMPARE(rig.Window.findChildren<TPanel *>(QRegularExpression('^' + prefix + "\\d+$")).size(),
             16);
    for (int n = 0; n < 16; ++n) {
        auto *cell = rig.Find<TPanel>(prefix + QString::number(n));
        QVERIFY(cell);
        QCOMPARE(cell->parentWidget()->objectName(), QStringLiteral("gbAllParts"));
        QCOMPARE(cell->Tag(), n);
        // Rows are 14 pixels apart and 14 high, so they touch without a gap. The last part cell
        // starts at 20 + 14 * 15 = 230 and ends at 244, inside the group's height of 253.
        QCOMPARE(cell->geometry(), QRect(left, top + 14 * n, width, 14));
        // Row 1 is "P 2", the part selected after a first start. In the columns other than paPart
        // both colours are black, so there the choice makes no difference.
        QCOMPARE(cell->Color(), n == 1 ? selectedColour : colour);
        QCOMPARE(cell->FontColor(), textColour);
        QCOMPARE(static_cast<int>(cell->Bevel()), bevel);
        QCOMPARE(cell->Caption(), captions[n]);
        QCOMPARE(cell->font().family(), QStringLiteral("Arial"));
        QCOMPARE(cell->font().pixelSize(), 9);
    }
}

// Walks the pop-up level by level: two banks, ten categories in each, then the programs; the drums
// have one level less. Text and order are checked for banks and categories, and the number in the
// action's data for the programs. The names of programs are sampled in programPopUpLeaves.
void TstMainWindowLayout::programPopUpStructure() {
    TWindowRig &rig = *m_design;
    auto *popUp = rig.Find<QMenu>("pmProgram");
    QVERIFY(popUp);
    QStringList top;
    for (const QAction *item : popUp->actions()) {
        top.append(item->text());
        QVERIFY(item->menu());
        // Entries that open a submenu carry no number. An empty QVariant reads as 0, and the
        // programs' numbers start at 1, so the two cannot be mixed up.
        QCOMPARE(item->data().toInt(), 0);
    }
    QCOMPARE(top, QStringList({"Bank 0", "Bank 1", "Drums"}));

    struct TCategory {
        const char *Name;
        int Size;
        int FirstTag;
    };
    // The number is the bank times 1000 plus the program counted from 1. The categories follow on
    // without gaps: 20 Synth programs from 1, so Bass starts at 21. The sizes in either bank add
    // up to 128. The banks differ in two places: Organ and Stringsynth in the first, Bells and
    // Voice in the second.
    const QList<QList<TCategory>> banks = {
        {{"Synth", 20, 1},
         {"Bass", 20, 21},
         {"Keyboard", 10, 41},
         {"Pads", 20, 51},
         {"Digibass/PPG", 10, 71},
         {"Brass", 10, 81},
         {"Organ", 10, 91},
         {"Stringsynth", 10, 101},
         {"Leadline", 10, 111},
         {"SFX", 8, 121}},
        {{"Synth", 20, 1001},
         {"Bass", 20, 1021},
         {"Keyboard", 10, 1041},
         {"Pads", 20, 1051},
         {"Digibass/PPG", 10, 1071},
         {"Brass", 10, 1081},
         {"Bells", 10, 1091},
         {"Voice", 10, 1101},
         {"Leadline", 10, 1111},
         {"SFX", 8, 1121}},
    };
    for (int bank = 0; bank < 2; ++bank) {
        const QList<QAction *> categories = popUp->actions()[bank]->menu()->actions();
        QCOMPARE(categories.size(), 10);
        for (int c = 0; c < 10; ++c) {
            const TCategory &expected = banks[bank][c];
            QCOMPARE(categories[c]->text(), QLatin1String(expected.Name));
            QCOMPARE(categories[c]->data().toInt(), 0);
            QVERIFY(categories[c]->menu());
            const QList<QAction *> programs = categories[c]->menu()->actions();
            QCOMPARE(programs.size(), expected.Size);
            for (int p = 0; p < expected.Size; ++p) {
                QVERIFY(!programs[p]->menu());
                // Numbers go up by one inside a category, so the sixth Bass entry of the second
                // bank has 1021 + 5 = 1026.
                QCOMPARE(programs[p]->data().toInt(), expected.FirstTag + p);
            }
        }
    }
    const QList<QAction *> drums = popUp->actions()[2]->menu()->actions();
    QCOMPARE(drums.size(), 2);
    QCOMPARE(drums[0]->text(), QStringLiteral("Part 1"));
    QCOMPARE(drums[0]->data().toInt(), 2001);
    QCOMPARE(drums[1]->text(), QStringLiteral("Part 2"));
    QCOMPARE(drums[1]->data().toInt(), 2002);
}

// Picks names at the edges, where a shift by one would show: the first and last entry of a bank
// and both sides of a change of category. "Phasey Organ" is the tenth organ, hence 91 + 9 = 100.
// The spelling "Soft Brasss 2" is meant as it stands.
void TstMainWindowLayout::programPopUpLeaves_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("tag");

    QTest::newRow("first") << "Bank 0/Synth/Mega Brass" << 1;
    QTest::newRow("end of a category") << "Bank 0/Synth/JX3P-Polaris" << 20;
    QTest::newRow("start of the next") << "Bank 0/Bass/Snap Bass" << 21;
    QTest::newRow("spelt as in the table") << "Bank 0/Brass/Soft Brasss 2" << 83;
    QTest::newRow("end of bank 0") << "Bank 0/SFX/SFX Pan" << 128;
    QTest::newRow("organs only in bank 0") << "Bank 0/Organ/Phasey Organ" << 100;
    QTest::newRow("first of bank 1") << "Bank 1/Synth/Sweep #2" << 1001;
    QTest::newRow("the pop-up's own caption") << "Bank 1/Bass/Seep Bass" << 1026;
    QTest::newRow("bells only in bank 1") << "Bank 1/Bells/Hold The Key" << 1100;
    QTest::newRow("voices") << "Bank 1/Voice/Vox Humana" << 1102;
    QTest::newRow("last program") << "Bank 1/SFX/Explosion" << 1128;
    QTest::newRow("drum kit 1") << "Drums/Part 1" << 2001;
    QTest::newRow("drum kit 2") << "Drums/Part 2" << 2002;
}

void TstMainWindowLayout::programPopUpLeaves() {
    QFETCH(QString, path);
    QFETCH(int, tag);

    TWindowRig &rig = *m_design;
    QList<QPair<QString, QAction *>> leaves;
    CollectLeaves(rig.Find<QMenu>("pmProgram"), QString(), leaves);
    // Two banks of 128 programs and two drum kits make 258.
    QCOMPARE(leaves.size(), 258);
    QList<int> tags;
    for (const auto &[leafPath, item] : leaves) {
        if (leafPath == path)
            tags.append(item->data().toInt());
        // The program name table's "Sweep Bass" is offered as "Seep Bass".
        QVERIFY(!leafPath.endsWith(QLatin1String("/Sweep Bass")));
    }
    // Gathering the numbers in a list and comparing it whole catches a path that is missing, one
    // that occurs twice and one that has the wrong number.
    QCOMPARE(tags, QList<int>{tag});
}

// Triggers the entries one after another on one window and expects exactly one recorded call from
// each. It uses its own rig because choosing a program changes the part.
void TstMainWindowLayout::everyLeafIsBoundToSetPrgByMenu() {
    TWindowRig rig;
    QList<QPair<QString, QAction *>> leaves;
    auto *popUp = rig.Find<QMenu>("pmProgram");
    CollectLeaves(popUp, QString(), leaves);
    QSet<int> tags;
    for (const auto &leaf : leaves) {
        QAction *item = leaf.second;
        tags.insert(item->data().toInt());
        // A recorded call is the handler's name followed by the sender's object name. The entries
        // have none of their own, so their number is put in its place; without it the calls of
        // different entries would read the same.
        item->setObjectName(QString::number(item->data().toInt()));
        rig.Handlers.Calls.clear();
        item->trigger();
        QCOMPARE(rig.Handlers.Calls, QStringList{"SetPrgByMenu " + item->objectName()});
    }
    // The set drops duplicates, so a size of 258 also shows that no two entries share a number.
    QCOMPARE(tags.size(), 258);

    // Banks, categories and "Drums" only open their submenus.
    rig.Handlers.Calls.clear();
    // Covers the entries that have a submenu, on both levels. The drum kits sit directly under
    // "Drums" and have none, so the inner check skips them instead of choosing a kit.
    for (QAction *top : popUp->actions()) {
        top->trigger();
        for (QAction *category : top->menu()->actions())
            if (category->menu())
                category->trigger();
    }
    QCOMPARE(rig.Handlers.Calls, QStringList());
}

// First compares the menus entry by entry with their texts, shortcuts and starting states, then
// uses some of the shortcuts. Entries are compared as pointers at fixed positions, so adding or
// moving one means changing the sizes and indexes here. The pointers are checked with QVERIFY
// before they are used, which stops the test at a missing name.
void TstMainWindowLayout::menusAndShortcut() {
    TWindowRig rig;
    auto *bar = rig.Find<QMenuBar>("MainMenu1");
    QVERIFY(bar);
    QCOMPARE(rig.Window.menuBar(), bar);
    auto *file = rig.Find<QMenu>("mnFile");
    auto *edit = rig.Find<QMenu>("mnEdit");
    auto *view = rig.Find<QMenu>("mnView");
    auto *midi = rig.Find<QMenu>("mnMidi");
    auto *help = rig.Find<QMenu>("mnHelp");
    QVERIFY(file && edit && view && midi && help);
    QCOMPARE(bar->actions(),
             QList<QAction *>({file->menuAction(), edit->menuAction(), view->menuAction(),
                               midi->menuAction(), help->menuAction()}));
    QCOMPARE(edit->title(), QStringLiteral("&Edit"));
    auto *undo = rig.Find<QAction>("mnUndo");
    auto *redo = rig.Find<QAction>("mnRedo");
    QVERIFY(undo && redo);
    auto *copyPart = rig.Find<QAction>("mnCopyPart");
    auto *pastePart = rig.Find<QAction>("mnPastePart");
    auto *compare = rig.Find<QAction>("mnCompare");
    QVERIFY(copyPart && pastePart && compare);
    const QList<QAction *> editEntries = edit->actions();
    // Undo and redo at 0 and 1, a separator, copy and paste at 3 and 4, a separator, compare at 6.
    QCOMPARE(editEntries.size(), 7);
    QCOMPARE(editEntries.mid(0, 2), QList<QAction *>({undo, redo}));
    QVERIFY(editEntries[2]->isSeparator() && editEntries[5]->isSeparator());
    QCOMPARE(editEntries.mid(3, 2), QList<QAction *>({copyPart, pastePart}));
    QCOMPARE(editEntries[6], compare);
    QCOMPARE(copyPart->text(), QStringLiteral("&Copy part"));
    QCOMPARE(copyPart->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+C")));
    QCOMPARE(pastePart->text(), QStringLiteral("&Paste part"));
    QCOMPARE(pastePart->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+V")));
    // Nothing copied yet.
    QVERIFY(copyPart->isEnabled() && !pastePart->isEnabled());
    QCOMPARE(compare->text(), QStringLiteral("Compare with saved"));
    QCOMPARE(compare->shortcut(), QKeySequence(QStringLiteral("Ctrl+D")));
    QVERIFY(compare->isCheckable() && !compare->isChecked());
    // Nothing to undo or redo yet.
    QCOMPARE(undo->text(), QStringLiteral("&Undo"));
    QCOMPARE(redo->text(), QStringLiteral("&Redo"));
    QVERIFY(!undo->isEnabled() && !redo->isEnabled());
    QCOMPARE(undo->shortcuts(), QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+Z"))});
    // Redo answers to two shortcuts. The list is compared in order, and the first is the one a
    // menu displays.
    QCOMPARE(redo->shortcuts(), QList<QKeySequence>({QKeySequence(QStringLiteral("Ctrl+Shift+Z")),
                                                     QKeySequence(QStringLiteral("Ctrl+Y"))}));
    QCOMPARE(midi->title(), QStringLiteral("&MIDI"));
    QStringList systems;
    // Makes one string per entry from object name, text and "radio" for a checkable entry that
    // belongs to an action group. A separator has neither name nor text and leaves a single blank.
    // The submenu for the set list has no object name on its action, so its string begins with a
    // blank. mnGmEquivalents is checkable but in no group, so it is not marked as radio.
    for (const QAction *entry : midi->actions())
        systems << entry->objectName() + ' ' + entry->text() +
                       (entry->isCheckable() && entry->actionGroup() != nullptr ? " radio" : "");
    // The systems, a separator, then the General MIDI equivalents.
    QCOMPARE(systems, QStringList({"mnMidiAutomatic &Automatic radio", "mnMidiAlsa A&LSA radio",
                                   "mnMidiJack &JACK radio", " ", "mnPanik &Panik",
                                   "mnGmEquivalents Also send &General MIDI equivalents", " ",
                                   " Set list &recall"}));
    QCOMPARE(rig.Find<QAction>("mnPanik")->shortcut(), QKeySequence(Qt::Key_Escape));
    QVERIFY(rig.Find<QAction>("mnGmEquivalents")->isCheckable());
    QVERIFY(!rig.Find<QAction>("mnGmEquivalents")->isChecked());
    QStringList recallEntries;
    // Takes the checkable entries and passes over others. "Off" is at 0, so the entry at n is
    // channel n, and 16 channels make 17 entries.
    for (const QAction *entry : rig.Find<QMenu>("mnSetListRecall")->actions())
        if (entry->isCheckable())
            recallEntries << entry->text() + (entry->isChecked() ? " checked" : "");
    QCOMPARE(recallEntries.size(), 17);
    QCOMPARE(recallEntries.first(), QStringLiteral("&Off checked"));
    QCOMPARE(recallEntries.at(1), QStringLiteral("Channel 1"));
    QCOMPARE(recallEntries.last(), QStringLiteral("Channel 16"));
    QCOMPARE(file->title(), QStringLiteral("&File"));
    QCOMPARE(view->title(), QStringLiteral("&View"));
    QCOMPARE(help->title(), QStringLiteral("&Help"));

    auto *sendSetUp = rig.Find<QAction>("mnSendSetUp");
    auto *quit = rig.Find<QAction>("mnQuit");
    auto *about = rig.Find<QAction>("mnAbout");
    auto *monitor = rig.Find<QAction>("mnMidiMonitor");
    auto *keyboard = rig.Find<QAction>("mnKeyboard");
    QVERIFY(sendSetUp && quit && about && monitor && keyboard);
    auto *openSetup = rig.Find<QAction>("mnOpenSetup");
    auto *save = rig.Find<QAction>("mnSave");
    auto *saveSetup = rig.Find<QAction>("mnSaveSetup");
    auto *recent = rig.Find<QMenu>("mnRecentSetups");
    auto *setList = rig.Find<QAction>("mnSetList");
    auto *nextSetup = rig.Find<QAction>("mnNextSetup");
    auto *previousSetup = rig.Find<QAction>("mnPreviousSetup");
    auto *exportMidi = rig.Find<QAction>("mnExportMidi");
    QVERIFY(openSetup && save && saveSetup && recent && exportMidi);
    QVERIFY(setList && nextSetup && previousSetup);
    const QList<QAction *> fileEntries = file->actions();
    auto *exportPart = rig.Find<QAction>("mnExportPart");
    auto *importPart = rig.Find<QAction>("mnImportPart");
    QVERIFY(exportPart && importPart);
    // Four entries for files, a separator at 4, three for the set list, a separator at 8, four for
    // export, import and sending, a separator at 13 and Quit at 14. The sub-lists compared below
    // rely on these positions.
    QCOMPARE(fileEntries.size(), 15);
    QCOMPARE(fileEntries.mid(0, 4),
             QList<QAction *>({openSetup, save, saveSetup, recent->menuAction()}));
    QVERIFY(fileEntries[4]->isSeparator());
    QCOMPARE(fileEntries.mid(5, 3), QList<QAction *>({setList, nextSetup, previousSetup}));
    QVERIFY(fileEntries[8]->isSeparator());
    QCOMPARE(fileEntries.mid(9, 4),
             QList<QAction *>({exportMidi, exportPart, importPart, sendSetUp}));
    QVERIFY(fileEntries[13]->isSeparator());
    QCOMPARE(fileEntries[14], quit);
    QCOMPARE(exportPart->text(), QStringLiteral("E&xport part..."));
    QCOMPARE(importPart->text(), QStringLiteral("&Import part..."));
    QCOMPARE(openSetup->text(), QStringLiteral("&Open set-up..."));
    QCOMPARE(openSetup->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    QCOMPARE(save->text(), QStringLiteral("&Save"));
    QCOMPARE(save->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    QCOMPARE(saveSetup->text(), QStringLiteral("Save set-up &as..."));
    QCOMPARE(saveSetup->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+S")));
    QCOMPARE(setList->text(), QStringLiteral("Set &list..."));
    QCOMPARE(nextSetup->text(), QStringLiteral("&Next set-up"));
    // In a value display the two page keys step the knob by ten instead, as
    // tst_keyboard_access.cpp checks, so the display has to take them before this shortcut does.
    QCOMPARE(nextSetup->shortcut(), QKeySequence(Qt::Key_PageDown));
    QCOMPARE(previousSetup->text(), QStringLiteral("&Previous set-up"));
    QCOMPARE(previousSetup->shortcut(), QKeySequence(Qt::Key_PageUp));
    QCOMPARE(recent->title(), QStringLiteral("&Recent set-ups"));
    QCOMPARE(exportMidi->text(), QStringLiteral("&Export as MIDI file..."));
    QCOMPARE(view->actions(), QList<QAction *>({monitor, keyboard}));
    QCOMPARE(monitor->text(), QStringLiteral("&MIDI monitor"));
    QCOMPARE(monitor->shortcut(), QKeySequence(QStringLiteral("Ctrl+M")));
    QCOMPARE(keyboard->text(), QStringLiteral("&Keyboard"));
    QCOMPARE(keyboard->shortcut(), QKeySequence(QStringLiteral("Ctrl+K")));
    QCOMPARE(sendSetUp->text(), QStringLiteral("&Send set-up"));
    QCOMPARE(sendSetUp->shortcut(), QKeySequence(QStringLiteral("Ctrl+T")));
    QCOMPARE(help->actions(), QList<QAction *>{about});
    QCOMPARE(quit->text(), QStringLiteral("&Quit"));
    QCOMPARE(about->text(), QStringLiteral("&About..."));
    QCOMPARE(quit->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));

    about->trigger();
    QCOMPARE(rig.Handlers.Calls, QStringList{"mnAboutClick mnAbout"});
    rig.Handlers.Calls.clear();

    rig.Window.show();
    // A window's shortcuts work while it is the active one, so being exposed is not enough here.
    QVERIFY(QTest::qWaitForWindowActive(&rig.Window));
    QTest::keyClick(&rig.Window, Qt::Key_M, Qt::ControlModifier);
    QCOMPARE(rig.Handlers.Calls, QStringList{"mnMidiMonitorClick mnMidiMonitor"});
    rig.Handlers.Calls.clear();
    QTest::keyClick(&rig.Window, Qt::Key_K, Qt::ControlModifier);
    QCOMPARE(rig.Handlers.Calls, QStringList{"mnKeyboardClick mnKeyboard"});
    rig.Handlers.Calls.clear();
    // The test goes on after this key and uses the window again, so the Quit handler must not tear
    // it down at once.
    QTest::keyClick(&rig.Window, Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(rig.Handlers.Calls, QStringList{"mnQuitClick mnQuit"});
    rig.Handlers.Calls.clear();
    QTest::keyClick(&rig.Window, Qt::Key_T, Qt::ControlModifier);
    // The set-up's sends report their completion and light the LED: handlers of their own.
    QCOMPARE(rig.Handlers.Calls.value(0), QStringLiteral("mnSendSetUpClick mnSendSetUp"));
    // The other entries in the list vary with what is sent, so the handler is looked for by name:
    // first in the list and there just once.
    QCOMPARE(rig.Handlers.Calls.filter("mnSendSetUpClick").size(), 1);
}

// Each row names a control, what is done to it and the calls that must follow. A call is written
// as handler and sender; the mouse handlers add the button as Qt numbers it: 1 left, 2 right, 4
// middle. One handler may serve several controls, such as knDrumValueChange for the four drum
// knobs, and then the sender's name is what tells them apart.
void TstMainWindowLayout::eventsReachTheirHandlers_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("calls");

    const auto row = [](const char *name, const char *action, QStringList calls) {
        // A control may occur in several rows, so the action is added to keep the row names
        // distinct.
        QTest::newRow(qPrintable(QString::fromLatin1(name) + ' ' + action))
            << name << action << calls;
    };
    row("cbInDev", "choose", {"cbDeviceChange cbInDev"});
    row("cbOutDev", "choose", {"cbDeviceChange cbOutDev"});
    row("cbRevType", "choose", {"cbRevTypeChange cbRevType"});
    row("buReverb", "click", {"buReverbClick buReverb"});
    row("knMaster", "turn", {"knMasterValueChange knMaster"});
    row("SpeedButton1", "click", {"SpeedButton1Click SpeedButton1"});
    row("buResetAll", "click", {"buResetAllClick buResetAll"});
    row("buMulti", "click", {"buMultiClick buMulti"});

    row("seChannel", "step", {"seChannelChange seChannel"});
    row("seBank", "step", {"seBankChange seBank"});
    row("seProgNr", "step", {"seProgNrChange seProgNr"});
    row("knReverb", "turn", {"knReverbValueChange knReverb"});
    row("knLevel", "turn", {"knLevelValueChange knLevel"});
    row("cbDrum1", "click", {"cbDrumModeClick cbDrum1"});
    row("cbDrum2", "click", {"cbDrumModeClick cbDrum2"});
    // A change of the checked state by the program is reported as well.
    row("cbDrum2", "check", {"cbDrumModeClick cbDrum2"});
    row("buResetPart", "click", {"buResetPartClick buResetPart"});

    row("knShape", "turn", {"knShapeValueChange knShape"});
    row("knTone", "turn", {"knToneValueChange knTone"});
    row("knSpecial", "turn", {"knSpecialValueChange knSpecial"});
    row("sePorta", "step", {"sePortaChange sePorta"});
    row("buPorta", "click", {"buPortaClick buPorta"});
    row("sePitchSens", "step", {"sePitchSensChange sePitchSens"});
    row("knFine", "turn", {"knFineValueChange knFine"});
    row("knCoarse", "turn", {"knCoarseValueChange knCoarse"});

    row("seDrNote", "step", {"seDrNoteChange seDrNote"});
    row("knDrPitch", "turn", {"knDrumValueChange knDrPitch"});
    row("knDrVol", "turn", {"knDrumValueChange knDrVol"});
    row("knDrPan", "turn", {"knDrumValueChange knDrPan"});
    row("knDrRev", "turn", {"knDrumValueChange knDrRev"});
    // This button reports pressing and releasing separately, and in that order, so one click gives
    // two calls.
    row("buTest", "click", {"buTestMouseDown buTest 1", "buTestMouseUp buTest 1"});
    row("buTest", "right click", {"buTestMouseDown buTest 2", "buTestMouseUp buTest 2"});

    row("knAttack", "turn", {"knAttackValueChange knAttack"});
    row("knDecay", "turn", {"knDecayValueChange knDecay"});
    row("knRelease", "turn", {"knReleaseValueChange knRelease"});
    row("knRate", "turn", {"knRateValueChange knRate"});
    row("knDepth", "turn", {"knDepthValueChange knDepth"});
    row("knDelay", "turn", {"knDelayValueChange knDelay"});
    row("knCutOff", "turn", {"knCutOffValueChange knCutOff"});
    row("knReso", "turn", {"knResoValueChange knReso"});

    row("paPart0", "click", {"paPartChange paPart0"});
    row("paPart15", "click", {"paPartChange paPart15"});
    row("paPart3", "right click", {});
    row("paMute7", "click", {"paMuteClick paMute7"});
    row("paChan2", "click", {"paChannelMouseDown paChan2 1"});
    row("paChan2", "right click", {"paChannelMouseDown paChan2 2"});
    row("paChan2", "middle click", {"paChannelMouseDown paChan2 4"});
    row("paLevel11", "click", {"paLevelMouseDown paLevel11 1"});
    row("paLevel11", "right click", {"paLevelMouseDown paLevel11 2"});
    row("paProg4", "click", {"paProgClick paProg4"});
    row("paProg4", "right click", {});
}

// Turns the action word into a real event: mouse and key events through QTest where the user would
// use them, a direct call for a knob or a change by the program. A new word in the table needs a
// branch here, or the row fails as unknown.
void TstMainWindowLayout::eventsReachTheirHandlers() {
    QFETCH(QString, name);
    QFETCH(QString, action);
    QFETCH(QStringList, calls);

    TWindowRig rig;
    rig.Window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&rig.Window));
    auto *control = rig.Find<QWidget>(name);
    QVERIFY(control);
    // The behaviour decides later which of these are seen; here every control must be reachable.
    control->parentWidget()->show();
    control->show();
    if (name == QLatin1String("sePorta")) {
        // A first start leaves the portamento off; its time is reached with the switch down.
        auto *porta = rig.Find<TGlyphButton>("buPorta");
        QTest::mouseClick(porta, Qt::LeftButton, {}, porta->rect().center());
        QVERIFY(control->isEnabled());
        // The click on the switch has left calls of its own, which would otherwise stand ahead of
        // the one expected.
        rig.Handlers.Calls.clear();
    }

    const QPoint centre = control->rect().center();
    if (action == QLatin1String("click")) {
        QTest::mouseClick(control, Qt::LeftButton, {}, centre);
    } else if (action == QLatin1String("right click")) {
        QTest::mouseClick(control, Qt::RightButton, {}, centre);
    } else if (action == QLatin1String("middle click")) {
        QTest::mouseClick(control, Qt::MiddleButton, {}, centre);
    } else if (action == QLatin1String("check")) {
        // Works because the box starts unchecked, as controls() verifies; setting a state it
        // already has would report nothing.
        qobject_cast<QCheckBox *>(control)->setChecked(true);
    } else if (action == QLatin1String("turn")) {
        auto *knob = qobject_cast<TKnob *>(control);
        // A knob reports a change made by SetValue too, unlike the lists below. One step up stays
        // inside the range, as no knob starts at its maximum.
        knob->SetValue(knob->Value() + 1);
    } else if (action == QLatin1String("step")) {
        auto *spin = qobject_cast<TSpinEdit *>(control);
        QTest::keyClick(spin, Qt::Key_Up);
    } else if (action == QLatin1String("choose")) {
        auto *list = qobject_cast<QComboBox *>(control);
        // An empty list gets two entries here, as the next step needs an index 1 to select.
        if (list->count() == 0)
            list->addItems({"[None]", "Port"});
        // The program's selections are no change; only a user's choice is.
        list->setCurrentIndex(1);
        QCOMPARE(rig.HandlerCalls(), QStringList());
        // Sends the signal that Qt keeps for a choice by the user. Moving the index on the line
        // above does not send it.
        emit list->activated(0);
    } else {
        QFAIL("unknown action");
    }
    // The event reaches its handler first; a list's choice and a spin edit's step reach it once
    // the control has handled the event. What the handler goes on to do (loading a part,
    // sending, and so the output's completion reports and the LED timer's ticks) is the
    // behaviour's and is tested there.
    QTRY_COMPARE(rig.HandlerCalls().mid(0, calls.size()), calls);
}

// Follows one message from SendMidi to the driver's trace, the LED and the timer, then repeats it
// with the output closed. The LED stands for the attempt to send, not for its success.
void TstMainWindowLayout::outputActivityLightsTheLedAndStartsTheTimer() {
    TWindowRig rig;
    auto *out = rig.Find<QComboBox>("cbOutDev");
    auto *led = rig.Find<TLED>("ledOut");
    auto *timer = rig.Find<TFastTimer>("ftLED");
    QVERIFY(out && led && timer);
    QCOMPARE(led->Color(), TLEDColor::Red);
    QCOMPARE(rig.Find<TLED>("ledIn")->Color(), TLEDColor::Green);
    QCOMPARE(out->currentText(), rig.Driver.Mapper);
    // The start-up has lit the LED already. Waiting for it to go out makes sure that the light
    // seen further down comes from the message sent here.
    QVERIFY(rig.LedsOut());
    rig.Handlers.Calls.clear();

    rig.Window.SendMidi(0xB3, 0x7B, 0x00);
    // The three arguments appear as the three bytes of the message. The trace holds nothing else,
    // so the start-up has put no message on this output.
    QCOMPARE(rig.Trace(), QStringList{"B3 7B 00"});
    QVERIFY(led->LedOn());
    QVERIFY(timer->Enabled());
    QTRY_VERIFY(rig.Handlers.Calls.contains("ftLEDTimer ftLED"));

    // A closed port drops the message but still shows the attempt.
    rig.Window.CloseOutput();
    // The first message may still have the LED lit, so it is put out by hand; if it is on
    // afterwards, the second send has lit it.
    led->SetLedOn(false);
    rig.Window.SendMidi(0x93, 0x24, 0x7F);
    QCOMPARE(rig.Trace(), QStringList{"B3 7B 00"});
    QVERIFY(led->LedOn());
}

// Differs from the closed output above: with no entry selected the attempt is not shown either, so
// the LED stays dark and the timer does not start. Both ways of sending are tried, a single
// message and an NRPN. The wait comes first, since a flash left from the start-up would fail the
// last two checks.
void TstMainWindowLayout::noOutputSelectedSendsNothing() {
    TWindowRig rig;
    QVERIFY(rig.LedsOut());
    rig.Find<QComboBox>("cbOutDev")->setCurrentIndex(-1);

    rig.Window.SendMidi(0xB0, 0x78, 0x00);
    rig.Window.SendNRPN(2, 0x01, 0x20, 0x45);
    QCOMPARE(rig.Trace(), QStringList());
    QVERIFY(!rig.Find<TLED>("ledOut")->LedOn());
    QVERIFY(!rig.Find<TFastTimer>("ftLED")->Enabled());
}

// The fake pump counts the waits asked of it and keeps its own clock. Both must be unchanged after
// two system exclusive messages, so the sending code may not put a pause after them. For the NRPN
// in tst_keyboard_access.cpp, by contrast, the record of sends ends with a "pause".
void TstMainWindowLayout::systemExclusiveSendsWaitForNothing() {
    TWindowRig rig;
    const std::uint32_t start = rig.Pump.Now;

    rig.Window.SendGmMode(true);
    rig.Window.SendModuleParameter(0x01, 0x30, 0x1D);
    // The first is the standard message that turns General MIDI on. In the second the three
    // arguments stand in the order given, just before the closing F7.
    QCOMPARE(rig.Trace(), QStringList({"F0 7E 7F 09 01 F7", "F0 47 10 42 5D 40 01 30 1D F7"}));
    QCOMPARE(rig.Pump.Waits, 0);
    QCOMPARE(rig.Pump.Now, start);
}

// Makes three kinds of handler fail in turn: a mouse click, a knob's change and a menu entry. Each
// error has to be shown to the user and must not escape into Qt's event handling, which is not
// made for exceptions passing through it.
void TstMainWindowLayout::errorsOfHandlersAreShownAndTheWindowGoesOn() {
    TWindowRig rig;
    rig.Window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&rig.Window));
    // The list of shown errors is reached through a function and not owned by the rig, so entries
    // from earlier tests could still be in it.
    Harness::ShownErrors().Errors.clear();

    // Names the handler that is to fail; setting it again replaces the name, so one kind fails at
    // a time. The cell is clicked twice to show that it still answers after the first error.
    rig.Handlers.Failing = QStringLiteral("paMuteClick");
    auto *mute = rig.Find<TPanel>("paMute0");
    QTest::mouseClick(mute, Qt::LeftButton, {}, mute->rect().center());
    QTest::mouseClick(mute, Qt::LeftButton, {}, mute->rect().center());

    rig.Handlers.Failing = QStringLiteral("knCutOffValueChange");
    auto *knob = rig.Find<TKnob>("knCutOff");
    knob->SetValue(5);

    rig.Handlers.Failing = QStringLiteral("SetPrgByMenu");
    QList<QPair<QString, QAction *>> leaves;
    CollectLeaves(rig.Find<QMenu>("pmProgram"), QString(), leaves);
    leaves.first().second->trigger();

    // A failing call is recorded like any other. The menu entry has no object name, which leaves
    // the blank at the end of "SetPrgByMenu ".
    QCOMPARE(rig.Handlers.Calls, QStringList({"paMuteClick paMute0", "paMuteClick paMute0",
                                              "knCutOffValueChange knCutOff", "SetPrgByMenu "}));
    // Two clicks, one knob and one menu entry make four errors, shown one by one and not merged
    // although the text is the same.
    QCOMPARE(Harness::ShownErrors().Errors,
             QStringList(4, QStringLiteral("MIDI Output device not open")));
    // The knob keeps its new value and its display follows, even though the handler failed. The
    // control's own state therefore must not depend on the handler's success.
    QCOMPARE(knob->Value(), 5);
    QCOMPARE(rig.Find<QLineEdit>("meCutOff")->text().trimmed(), QStringLiteral("5"));
}

// The harness supplies the runner here instead of QTEST_MAIN. The moc output has to be included
// below, because the class with Q_OBJECT is declared in this .cpp file.
int main(int argc, char **argv) {
    return Harness::RunTests<TstMainWindowLayout>(argc, argv);
}

#include "tst_main_window_layout.moc"
