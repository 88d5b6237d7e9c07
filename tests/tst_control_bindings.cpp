/*
 * Checks the bindings between the window's controls and the values they edit. Table-driven tests
 * look up the shown range and the sound parameter of single controls by object name. Two further
 * tests walk whole tables: each sound parameter in the catalogue must have exactly one control,
 * and each bound name must be unique and exist in a real window. Only the last of these starts an
 * editor.
 */
#include "editor/ControlBindings.h"
#include "harness/EditorRig.h"
#include "harness/PartFields.h"
#include "harness/TestMain.h"
#include "module/Catalogue.h"

#include <QSet>
#include <QTest>
#include <QWidget>

#include <stdexcept>

// Qt Test runs a slot once for each row that the slot of the same name ending in _data adds. The
// column names and types there have to match the QFETCH lines.
class TstControlBindings : public QObject {
    Q_OBJECT
private slots:
    void shownRanges_data();
    void shownRanges();
    void soundParameterOfAControl_data();
    void soundParameterOfAControl();
    void everySoundParameterHasOneControl();
    void everyBoundNameIsAControlOfTheWindow();
};

void TstControlBindings::shownRanges_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("defaultValue");

    QTest::newRow("knMaster") << "knMaster" << 0 << 127 << 100;
    // Channel and program are shown one higher than the record holds them.
    QTest::newRow("seChannel") << "seChannel" << 1 << 16 << 1;
    // A program held as 0 to 127 is shown as 1 to 128, so the default of 0 appears as 1.
    QTest::newRow("seProgNr") << "seProgNr" << 1 << 128 << 1;
    QTest::newRow("knLevel") << "knLevel" << 0 << 127 << 100;
    QTest::newRow("knReverb") << "knReverb" << 0 << 127 << 40;
    QTest::newRow("seBank") << "seBank" << 0 << 1 << 0;
    QTest::newRow("seDrNote") << "seDrNote" << 27 << 95 << 27;
    // Signed values are shown as they are heard, around a default of 0 in the middle of the range.
    QTest::newRow("knDrPitch") << "knDrPitch" << -50 << 50 << 0;
    QTest::newRow("knDrRev") << "knDrRev" << -50 << 50 << 0;
    QTest::newRow("knCoarse") << "knCoarse" << -24 << 24 << 0;
    QTest::newRow("sePitchSens") << "sePitchSens" << 0 << 24 << 2;
}

void TstControlBindings::shownRanges() {
    QFETCH(QString, control);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, defaultValue);

    const TValueRange range = ControlBindings::ShownRangeOf(control.toStdString());
    QCOMPARE(range.Minimum, minimum);
    QCOMPARE(range.Maximum, maximum);
    QCOMPARE(range.Default, defaultValue);
    // A name without a range throws, whereas SoundParameterOf answers the same "laNote" with null.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ControlBindings::ShownRangeOf("laNote"));
}

void TstControlBindings::soundParameterOfAControl_data() {
    QTest::addColumn<QString>("control");
    // Empty where the control edits no sound parameter.
    QTest::addColumn<QString>("field");

    QTest::newRow("knCutOff") << "knCutOff"
                              << "CutOff";
    QTest::newRow("knReso") << "knReso"
                            << "Resonance";
    QTest::newRow("buPorta") << "buPorta"
                             << "PortaSwitch";
    QTest::newRow("sePorta") << "sePorta"
                             << "PortaTime";
    QTest::newRow("sePitchSens") << "sePitchSens"
                                 << "PitchSens";
    // The four rows with an empty field cover the different ways to have no sound parameter; a
    // control may well edit a value and still belong here, as knLevel does.
    QTest::newRow("a part field of no sound") << "knLevel"
                                              << "";
    QTest::newRow("a drum field") << "knDrPitch"
                                  << "";
    QTest::newRow("a module-wide value") << "knMaster"
                                         << "";
    QTest::newRow("a control that edits nothing") << "laNote"
                                                  << "";
}

void TstControlBindings::soundParameterOfAControl() {
    QFETCH(QString, control);
    QFETCH(QString, field);

    const TSoundParameter *parameter = ControlBindings::SoundParameterOf(control.toStdString());
    // Null is the expected answer for these rows, so the test ends before the pointer is used.
    if (field.isEmpty()) {
        QCOMPARE(parameter, nullptr);
        return;
    }
    QVERIFY(parameter != nullptr);
    // Fields are compared by their offset in the part record, so a parameter bound to the wrong
    // field fails even if its name looks right.
    QCOMPARE(parameter->Field.Offset, Harness::PartFieldNamed(field).Offset);
}

// The window loads a melodic part through the control of each sound parameter.
void TstControlBindings::everySoundParameterHasOneControl() {
    // Taken by reference, because the match below compares addresses: a copy would equal none of
    // the pointers that SoundParameterOf returns.
    for (const TSoundParameter &parameter : TParameterCatalogue::SoundParameters()) {
        QStringList controls;
        for (const TControlBinding &binding : ControlBindings::All())
            if (ControlBindings::SoundParameterOf(binding.ObjectName) == &parameter)
                controls.append(QLatin1String(binding.ObjectName));
        // The failure text names the parameter and the controls found, so nothing after the colon
        // means unbound and two names mean bound twice.
        QVERIFY2(controls.size() == 1, qPrintable(QStringLiteral("%1: %2").arg(
                                           QLatin1String(parameter.Name), controls.join(u' '))));
    }
}

void TstControlBindings::everyBoundNameIsAControlOfTheWindow() {
    Harness::TEditorRig rig;
    QSet<QString> names;
    for (const TControlBinding &binding : ControlBindings::All()) {
        const QString name = QLatin1String(binding.ObjectName);
        // Has to come before the insert, or each name would already be found in the set.
        QVERIFY2(!names.contains(name), qPrintable(name + QStringLiteral(" is bound twice")));
        names.insert(name);
        // Looks for any kind of widget, since the bound controls include knobs, spin boxes and
        // buttons; the name has to match the objectName exactly.
        QVERIFY2(rig.Window().findChild<QWidget *>(name) != nullptr,
                 qPrintable(QStringLiteral("The window has no control ") + name));
    }
}

int main(int argc, char **argv) {
    return Harness::RunTests<TstControlBindings>(argc, argv);
}

#include "tst_control_bindings.moc"
