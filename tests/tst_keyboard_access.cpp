/*
 * Checks that the editor can be worked by keys and read by a screen reader: tooltips, accessible
 * names, knob values, arrow and page keys, Escape, the cells of the part strip and the Tab chain.
 * A test builds its own TEditorRig and looks controls up by object name; those that edit, send or
 * move the focus first call StartEditing with the zero-based slot of the part to work on. Results
 * are read back from the control, from the active part's field and from the list of sent messages.
 * The _data functions feed rows to the test of the same name.
 */
#include "controls/Knob.h"
#include "controls/Panel.h"
#include "controls/SpinEdit.h"
#include "harness/EditorRig.h"
#include "harness/EditorUser.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>

using Harness::StartEditing;
using Harness::TEditorRig;

class TstKeyboardAccess : public QObject {
    Q_OBJECT
private slots:
    void tooltipsNameParameterRangeAndMessage_data();
    void tooltipsNameParameterRangeAndMessage();
    void everyControlHasAnAccessibleName();
    void knobsTellTheirValueAndRange();
    void valueBoxKeysStepTheKnob_data();
    void valueBoxKeysStepTheKnob();
    void panikHasAShortcutFromAnywhere();
    void thePartStripWorksByKeys_data();
    void thePartStripWorksByKeys();
    void tabReachesEveryGroup();
};

// The minus sign (U+2212) and the ellipsis in the tips are not ASCII, hence fromUtf8. The numbers
// in brackets are decimal: NRPN 1/32 is the pair that knobsTellTheirValueAndRange sees sent as 63
// 01 and 62 20, since 0x20 is 32. A value display carries the same tip as its knob, as the
// meCutOff row shows.
void TstKeyboardAccess::tooltipsNameParameterRangeAndMessage_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("tip");
    QTest::newRow("NRPN") << "knCutOff" << QString::fromUtf8("Cut-off −50…50 (NRPN 1/32)");
    QTest::newRow("RPN") << "knCoarse" << QString::fromUtf8("Coarse tuning −24…24 (RPN 0/2)");
    QTest::newRow("controller") << "knShape" << QString::fromUtf8("Shape −50…50 (CC 16)");
    QTest::newRow("spin edit") << "sePorta" << QString::fromUtf8("Portamento time 0…127 (CC 5)");
    QTest::newRow("switch") << "buPorta" << QString::fromUtf8("Portamento on/off (CC 65)");
    QTest::newRow("shown from one")
        << "seChannel" << QString::fromUtf8("Channel 1…16 (system exclusive)");
    QTest::newRow("drum entry") << "knDrPan" << QString::fromUtf8("Drum pan −50…50 (NRPN 28/note)");
    QTest::newRow("module-wide") << "knMaster"
                                 << QString::fromUtf8("Master volume 0…127 (system exclusive)");
    QTest::newRow("value display") << "meCutOff" << QString::fromUtf8("Cut-off −50…50 (NRPN 1/32)");
}

void TstKeyboardAccess::tooltipsNameParameterRangeAndMessage() {
    QFETCH(QString, control);
    QFETCH(QString, tip);
    TEditorRig rig;
    QCOMPARE(rig.Find<QWidget>(control)->toolTip(), tip);
}

// Gathers the offenders and fails once at the end, so a single run lists them as
// objectName/className. Hidden controls are found too, so a new input control needs a caption or
// an accessible name even if it starts out of sight.
void TstKeyboardAccess::everyControlHasAnAccessibleName() {
    TEditorRig rig;
    QStringList unnamed;
    // TPanel also serves as a plain surface, so a panel counts as input just when its name is that
    // of a strip cell followed by a row number.
    const QRegularExpression stripCell(QStringLiteral("^pa(Part|Mute|Chan|Level|Prog)\\d+$"));
    for (QWidget *control : rig.Window().findChildren<QWidget *>()) {
        // A table's own corner button is Qt's, not the program's.
        if (control->inherits("QTableCornerButton"))
            continue;
        // The line edit inside a spin edit is left out, because the spin edit around it is checked
        // itself.
        const bool takesInput =
            qobject_cast<QAbstractButton *>(control) || qobject_cast<QComboBox *>(control) ||
            qobject_cast<TKnob *>(control) || qobject_cast<TSpinEdit *>(control) ||
            (qobject_cast<QLineEdit *>(control) &&
             !qobject_cast<TSpinEdit *>(control->parentWidget())) ||
            (qobject_cast<TPanel *>(control) && stripCell.match(control->objectName()).hasMatch());
        // Buttons and boxes with a caption are called by it.
        QAccessibleInterface *spoken = QAccessible::queryAccessibleInterface(control);
        if (takesInput && !control->objectName().startsWith(QLatin1String("qt_")) &&
            (spoken == nullptr || spoken->text(QAccessible::Name).isEmpty()))
            unnamed.append(control->objectName() + QLatin1Char('/') +
                           QLatin1String(control->metaObject()->className()));
    }
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QLatin1Char(' '))));
    // Cells are numbered from 0 and parts from 1, so paMute2 belongs to part 3.
    QCOMPARE(rig.Find<QWidget>("paMute2")->accessibleName(), QStringLiteral("P 3 mute"));
    QCOMPARE(rig.Find<QWidget>("SpeedButton1")->accessibleName(), QStringLiteral("Panik"));
    QCOMPARE(rig.Find<QWidget>("MaskEdit2")->accessibleName(), QStringLiteral("Drum volume value"));
}

void TstKeyboardAccess::knobsTellTheirValueAndRange() {
    TEditorRig rig;
    StartEditing(rig, true, 2);
    auto *knob = rig.Find<TKnob>("knCutOff");
    QAccessibleInterface *spoken = QAccessible::queryAccessibleInterface(knob);
    QVERIFY(spoken != nullptr);
    QCOMPARE(spoken->role(), QAccessible::Dial);
    QCOMPARE(spoken->text(QAccessible::Name), QStringLiteral("Cut-off"));
    QAccessibleValueInterface *value = spoken->valueInterface();
    QVERIFY(value != nullptr);
    QCOMPARE(value->minimumValue().toInt(), -50);
    QCOMPARE(value->maximumValue().toInt(), 50);
    QCOMPARE(value->currentValue().toInt(), 0);
    // A value set by a screen reader is an edit of the user's, sent as the knob sends it.
    value->setCurrentValue(12);
    QCOMPARE(knob->Value(), 12);
    QCOMPARE(spoken->text(QAccessible::Value), QStringLiteral("12"));
    QCOMPARE(rig.Window().ActivePart().Get(PartField::CutOff), 12);
    // The data byte is the value plus 64: 12 + 64 = 76 = 0x4C. B2 is a controller on the third
    // channel. The first two messages choose the parameter and so must precede the data entry
    // (06).
    QCOMPARE(rig.Sent(), QStringList({"B2 63 01", "B2 62 20", "B2 06 4C", "pause"}));
    // A disabled knob has to refuse the accessible interface as well, so the 20 is dropped and 12
    // stays.
    knob->setEnabled(false);
    value->setCurrentValue(20);
    QCOMPARE(knob->Value(), 12);
}

// The level starts at 100; the arrows move it by 1 and the page keys by 10. The byte before F7 is
// the new level, so 110 reads 6E and 90 reads 5A. One message is expected per key press.
void TstKeyboardAccess::valueBoxKeysStepTheKnob_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("value");
    QTest::addColumn<QStringList>("sent");
    QTest::newRow("up") << int(Qt::Key_Up) << 101 << QStringList{"F0 47 10 42 5D 40 13 19 65 F7"};
    QTest::newRow("down") << int(Qt::Key_Down) << 99
                          << QStringList{"F0 47 10 42 5D 40 13 19 63 F7"};
    QTest::newRow("page up") << int(Qt::Key_PageUp) << 110
                             << QStringList{"F0 47 10 42 5D 40 13 19 6E F7"};
    QTest::newRow("page down") << int(Qt::Key_PageDown) << 90
                               << QStringList{"F0 47 10 42 5D 40 13 19 5A F7"};
}

void TstKeyboardAccess::valueBoxKeysStepTheKnob() {
    QFETCH(int, key);
    QFETCH(int, value);
    QFETCH(QStringList, sent);
    TEditorRig rig;
    StartEditing(rig, true, 2);
    auto *display = rig.Find<QLineEdit>("meLevel");
    display->setFocus();
    QTest::keyClick(display, static_cast<Qt::Key>(key));
    QCOMPARE(rig.Find<TKnob>("knLevel")->Value(), value);
    QCOMPARE(rig.Window().ActivePart().Get(PartField::Level), value);
    QTRY_COMPARE(rig.Sent(), sent);
}

// Escape is pressed inside a line edit, which must not swallow it. The 64 messages amount to four
// for each of 16 channels; the first is all notes off (controller 7B) on channel 1, the last
// sustain pedal up (controller 40, value 0) on channel 16.
void TstKeyboardAccess::panikHasAShortcutFromAnywhere() {
    TEditorRig rig;
    StartEditing(rig, true, 0);
    // From a field that has the focus.
    auto *display = rig.Find<QLineEdit>("meCutOff");
    display->setFocus();
    QTest::keyClick(display, Qt::Key_Escape);
    const QStringList sent = rig.Sent();
    QCOMPARE(sent.size(), 64);
    QCOMPARE(sent.first(), QStringLiteral("B0 7B 00"));
    QCOMPARE(sent.last(), QStringLiteral("BF 40 00"));
}

// The channel byte counts from 0: part 5 on channel 5 sends 04, and one step up sends 05. Muting
// puts 7F in the same place. A level of 100 stepped down gives 63, which is 99.
void TstKeyboardAccess::thePartStripWorksByKeys_data() {
    QTest::addColumn<QString>("cell");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("firstSent");
    // Part 3 (slot 2) is active; part 5 is module address 15.
    QTest::newRow("part cell selects")
        << "paPart4" << int(Qt::Key_Space) << "F0 47 10 42 5D 40 15 02 04 F7";
    QTest::newRow("mute cell mutes")
        << "paMute4" << int(Qt::Key_Return) << "F0 47 10 42 5D 40 15 02 7F F7";
    QTest::newRow("channel cell steps up")
        << "paChan4" << int(Qt::Key_Up) << "F0 47 10 42 5D 40 15 02 05 F7";
    QTest::newRow("level cell steps down")
        << "paLevel4" << int(Qt::Key_Down) << "F0 47 10 42 5D 40 15 19 63 F7";
}

void TstKeyboardAccess::thePartStripWorksByKeys() {
    QFETCH(QString, cell);
    QFETCH(int, key);
    QFETCH(QString, firstSent);
    TEditorRig rig;
    StartEditing(rig, true, 2);
    auto *panel = rig.Find<TPanel>(cell);
    panel->setFocus();
    QVERIFY(panel->hasFocus());
    QTest::keyClick(panel, static_cast<Qt::Key>(key));
    // While nothing has been sent, value(0) yields an empty string, so the polling cannot run off
    // the list. Messages after the first are left open.
    QTRY_COMPARE(rig.Sent().value(0), firstSent);
}

// Tabs on from cbInDev and notes the ancestors named gb..., so a control nested deeper still
// counts for its group. The 200 presses have to exceed the number of Tab stops; going round more
// than once does no harm, because names are kept in a set.
void TstKeyboardAccess::tabReachesEveryGroup() {
    TEditorRig rig;
    StartEditing(rig, true, 0);
    QSet<QString> reached;
    rig.Find<QWidget>("cbInDev")->setFocus();
    for (int press = 0; press < 200; ++press) {
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus != nullptr);
        for (QWidget *group = focus; group != nullptr; group = group->parentWidget())
            if (group->objectName().startsWith(QLatin1String("gb")))
                reached.insert(group->objectName());
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    // The drum group is hidden while a melodic part is active.
    for (const char *group : {"gbModule", "gbActive", "gbController", "gbTuning", "gbEnvelope",
                              "gbLFO", "gbFilter", "gbAllParts"})
        QVERIFY2(reached.contains(QLatin1String(group)), group);
}

// Supplies main() with a QApplication. The moc output is included below it because the Q_OBJECT
// class is declared in a .cpp file.
QTEST_MAIN(TstKeyboardAccess)
#include "tst_keyboard_access.moc"
