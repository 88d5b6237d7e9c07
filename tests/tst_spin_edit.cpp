/*
 * Drives TSpinEdit with keys, wheel, focus changes and program calls, and compares its text, its
 * value and the change reports it gives through OnChange. TNoteEdit supplies a field standing at
 * 40 and collects the reported values; the focus test builds a window with a second field instead.
 * The tests rest on one distinction: SetValue clamps at once, while typed text may lie outside the
 * range until the field is left. Each test or data row makes its own field, so no reports carry
 * over.
 */
#include "controls/SpinEdit.h"
#include "harness/TestMain.h"

#include <QLineEdit>
#include <QTest>
#include <QWheelEvent>

namespace {

// A spin edit for drum notes, 27..95 with three characters, recording the value at each change
// report.
struct TNoteEdit {
    // The handler is set last, so the changes made while setting up are not recorded and Reports
    // starts empty. It captures this, which ties it to the object's address.
    TNoteEdit() {
        Spin.SetMaxLength(3);
        Spin.SetMinimum(27);
        Spin.SetMaximum(95);
        Spin.SetValue(40);
        Spin.OnChange = [this](QObject *sender) {
            QCOMPARE(sender, &Spin);
            Reports.append(Spin.Value());
        };
    }

    // Replaces the text as a user does: select everything, then type.
    void Type(const QString &keys) {
        // With everything selected, the first key replaces the old text in a single change.
        // Clearing the field first could add a report of its own.
        Edit()->selectAll();
        QTest::keyClicks(&Spin, keys);
    }
    // The line edit inside the spin box, found as its child; it is needed for selecting and
    // clearing, which go past the spin edit's own functions.
    QLineEdit *Edit() { return Spin.findChild<QLineEdit *>(); }

    TSpinEdit Spin;
    // The values in the order they were reported; tests clear it when they only care about later
    // changes.
    QList<double> Reports;
};

} // namespace

class TstSpinEdit : public QObject {
    Q_OBJECT
private slots:
    void settingFromTheProgramClampsAndReportsTextChanges_data();
    void settingFromTheProgramClampsAndReportsTextChanges();
    void typedValuesAreReportedAtEveryKeystroke_data();
    void typedValuesAreReportedAtEveryKeystroke();
    void leavingTheFieldClampsTheValue_data();
    void leavingTheFieldClampsTheValue();
    void losingTheFocusClampsTheValue();
    void buttonsStepByOneWithinTheRange();
    void narrowingTheRangeMovesTheValue();
    void reportsTellWhetherTheFieldSteppedItself_data();
    void reportsTellWhetherTheFieldSteppedItself();
};

// A report follows a change of the text, not the call as such: setting 40 again reports nothing,
// and setting 200 reports the clamped 95.
void TstSpinEdit::settingFromTheProgramClampsAndReportsTextChanges_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<double>>("reports");

    QTest::newRow("inside") << 60.0 << "60" << QList<double>{60};
    QTest::newRow("same value") << 40.0 << "40" << QList<double>{};
    QTest::newRow("below") << 5.0 << "27" << QList<double>{27};
    QTest::newRow("above") << 200.0 << "95" << QList<double>{95};
    QTest::newRow("minimum") << 27.0 << "27" << QList<double>{27};
}

void TstSpinEdit::settingFromTheProgramClampsAndReportsTextChanges() {
    QFETCH(double, value);
    QFETCH(QString, text);
    QFETCH(QList<double>, reports);

    TNoteEdit note;
    note.Spin.SetValue(value);
    QCOMPARE(note.Spin.Text(), text);
    QCOMPARE(note.Spin.Value(), text.toDouble());
    QCOMPARE(note.Reports, reports);
}

// While typing, the value follows the text without regard to the range. On the way to 50 the field
// reports 5, though the minimum is 27; clamping there would make 50 impossible to type. Keys that
// are refused, such as a fourth digit or a letter, give no report.
void TstSpinEdit::typedValuesAreReportedAtEveryKeystroke_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<double>>("reports");

    QTest::newRow("a note below the range on the way") << "50"
                                                       << "50" << QList<double>{5, 50};
    QTest::newRow("a single digit stays as typed") << "5"
                                                   << "5" << QList<double>{5};
    QTest::newRow("three characters at most") << "1234"
                                              << "123" << QList<double>{1, 12, 123};
    QTest::newRow("digits only") << "a-7.x"
                                 << "7" << QList<double>{7};
}

void TstSpinEdit::typedValuesAreReportedAtEveryKeystroke() {
    QFETCH(QString, keys);
    QFETCH(QString, text);
    QFETCH(QList<double>, reports);

    TNoteEdit note;
    note.Type(keys);
    QCOMPARE(note.Spin.Text(), text);
    QCOMPARE(note.Reports, reports);
}

void TstSpinEdit::leavingTheFieldClampsTheValue_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");

    QTest::newRow("below") << "5"
                           << "27" << 27.0;
    QTest::newRow("above") << "123"
                           << "95" << 95.0;
    QTest::newRow("inside") << "60"
                            << "60" << 60.0;
    QTest::newRow("leading zero") << "060"
                                  << "60" << 60.0;
}

void TstSpinEdit::leavingTheFieldClampsTheValue() {
    QFETCH(QString, keys);
    QFETCH(QString, text);
    QFETCH(double, value);

    TNoteEdit note;
    note.Type(keys);
    // Drops the reports from typing, so that the count below covers only what leaving the field
    // causes.
    note.Reports.clear();
    // Return finishes the entry as leaving the field does. "060" becomes "60" and counts as one
    // change although the number is the same.
    QTest::keyClick(&note.Spin, Qt::Key_Return);
    QCOMPARE(note.Spin.Text(), text);
    QCOMPARE(note.Spin.Value(), value);
    // Only a rewritten text is a change.
    QCOMPARE(note.Reports.size(), text == keys ? 0 : 1);
}

// Loses the focus for real, which needs a shown, active window and another widget to take it.
void TstSpinEdit::losingTheFocusClampsTheValue() {
    QWidget window;
    // The window is the parent of both fields and deletes them when it goes out of scope.
    auto *spin = new TSpinEdit(&window);
    spin->SetMinimum(1);
    spin->SetMaximum(16);
    spin->SetMaxLength(2);
    spin->SetValue(1);
    auto *other = new QLineEdit(&window);
    other->move(0, 40);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    spin->setFocus();
    QTRY_VERIFY(spin->hasFocus());
    QLineEdit *edit = spin->findChild<QLineEdit *>();
    edit->selectAll();
    QTest::keyClicks(spin, "99");
    // Still 99 with a maximum of 16, because the field has not been left yet.
    QCOMPARE(spin->Value(), 99.0);
    other->setFocus();
    // Waits for the text, as the focus change may need the event loop to run before it takes
    // effect.
    QTRY_COMPARE(spin->Text(), QStringLiteral("16"));
    QCOMPARE(spin->Value(), 16.0);

    // An emptied field shows its last number again when it is left.
    spin->setFocus();
    QTRY_VERIFY(spin->hasFocus());
    // Leaves no number in the field. What returns is 16, the last value, and not the minimum of 1.
    edit->clear();
    other->setFocus();
    QTRY_COMPARE(spin->Text(), QStringLiteral("16"));
}

// Starts one below the maximum, so the first step reaches the limit and the second has nowhere to
// go. The single report of 95 shows that a step without effect stays silent.
void TstSpinEdit::buttonsStepByOneWithinTheRange() {
    TNoteEdit note;
    note.Spin.SetValue(94);
    note.Reports.clear();
    QCOMPARE(note.Spin.stepEnabled(),
             QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled);

    QTest::keyClick(&note.Spin, Qt::Key_Up);
    QCOMPARE(note.Spin.Value(), 95.0);
    QCOMPARE(note.Spin.stepEnabled(), QAbstractSpinBox::StepDownEnabled);
    QTest::keyClick(&note.Spin, Qt::Key_Up);
    QCOMPARE(note.Spin.Value(), 95.0);
    QCOMPARE(note.Reports, QList<double>({95}));

    note.Spin.SetValue(28);
    QTest::keyClick(&note.Spin, Qt::Key_Down);
    QTest::keyClick(&note.Spin, Qt::Key_Down);
    QCOMPARE(note.Spin.Text(), QStringLiteral("27"));
    QCOMPARE(note.Spin.stepEnabled(), QAbstractSpinBox::StepUpEnabled);
}

// A new limit moves the value only if the value lies outside it: 40 rises to 50, 58 stays under a
// maximum of 60, then falls to 55. The change to 60 therefore leaves no entry in the reports.
void TstSpinEdit::narrowingTheRangeMovesTheValue() {
    TNoteEdit note;
    note.Spin.SetMinimum(50);
    QCOMPARE(note.Spin.Value(), 50.0);
    note.Spin.SetValue(58);
    note.Spin.SetMaximum(60);
    QCOMPARE(note.Spin.Value(), 58.0);
    note.Spin.SetMaximum(55);
    QCOMPARE(note.Spin.Text(), QStringLiteral("55"));
    QCOMPARE(note.Reports, QList<double>({50, 58, 55}));
}

void TstSpinEdit::reportsTellWhetherTheFieldSteppedItself_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("stepping");

    QTest::newRow("Up key") << "up"
                            << "41" << true;
    QTest::newRow("wheel") << "wheel"
                           << "41" << true;
    QTest::newRow("typed") << "type"
                           << "4" << false;
    QTest::newRow("set by the program") << "set"
                                        << "41" << false;
    // A text as typed, outside the range: the value is what it says.
    QTest::newRow("text set by the program") << "text"
                                             << "4" << false;
}

void TstSpinEdit::reportsTellWhetherTheFieldSteppedItself() {
    QFETCH(QString, change);
    QFETCH(QString, text);
    QFETCH(bool, stepping);

    TNoteEdit note;
    QList<bool> steppingAtReports;
    // Replaces the recording handler. Stepping() has to be read inside the report, since it is
    // false again once the step is over.
    note.Spin.OnChange = [&](QObject *) { steppingAtReports.append(note.Spin.Stepping()); };
    if (change == QLatin1String("up")) {
        QTest::keyClick(&note.Spin, Qt::Key_Up);
    } else if (change == QLatin1String("wheel")) {
        const QPoint centre = note.Spin.rect().center();
        // An angle of 120 is one notch of a usual mouse wheel and makes one step, from 40 to 41.
        QWheelEvent wheel(centre, note.Spin.mapToGlobal(centre), {}, {0, 120}, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&note.Spin, &wheel);
    } else if (change == QLatin1String("type")) {
        note.Type("4");
    } else if (change == QLatin1String("set")) {
        note.Spin.SetValue(41);
    } else {
        note.Spin.SetText("4");
    }

    QCOMPARE(note.Spin.Text(), text);
    QCOMPARE(note.Spin.Value(), text.toDouble());
    // Compares the whole list, so a second report for the same change would fail as well.
    QCOMPARE(steppingAtReports, QList<bool>{stepping});
    QVERIFY(!note.Spin.Stepping());
}

int main(int argc, char **argv) {
    return Harness::RunTests<TstSpinEdit>(argc, argv);
}

#include "tst_spin_edit.moc"
