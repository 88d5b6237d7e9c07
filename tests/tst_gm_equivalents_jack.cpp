#include "controls/GlyphButton.h"
#include "controls/Knob.h"
#include "controls/SpinEdit.h"
#include "editor/FrmMain.h"
#include "harness/FluidSynthProcess.h"
#include "harness/JackEditorRig.h"
#include "harness/JackTools.h"
#include "harness/TestMain.h"
#include "module/SgPart.h"

#include <QAction>
#include <QCheckBox>
#include <QTest>

// The General MIDI equivalents on FluidSynth itself, in a process of its own on the JACK
// server: what its shell tells of its channels, and the controllers that it took. FluidSynth
// takes the GM System On of multi mode as a switch to General MIDI bank select, which ignores
// every bank select until FluidSynth restarts: a drum part becomes drums only on a FluidSynth
// that has not seen multi mode.
namespace {
constexpr int SynthDeadlineMs = 10000;

QString Prefix() {
    return QStringLiteral("pultrion-gm-%1").arg(QCoreApplication::applicationPid());
}

void Click(QWidget *control) {
    QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
}
} // namespace

class TstGmEquivalentsJack : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void fluidSynthFollowsTheSingleModePartItsDrumKitAndItsLevel();
};

void TstGmEquivalentsJack::initTestCase() {
    if (!Harness::JackServerReachable(Prefix()))
        QSKIP("No JACK server can be reached (tools/test.sh starts one)");
    if (const QString missing = Harness::TFluidSynthProcess::Missing(); !missing.isEmpty())
        QSKIP(qPrintable(missing + QStringLiteral(" (tools/setup.sh installs it)")));
}

void TstGmEquivalentsJack::fluidSynthFollowsTheSingleModePartItsDrumKitAndItsLevel() {
    Harness::ShownErrors().Errors.clear();
    Harness::TFluidSynthProcess synth(Prefix() + QStringLiteral("-fluidsynth"));
    QVERIFY(synth.IsReady());
    // Started in single mode, whose GM System Off leaves FluidSynth's bank select as it is.
    Harness::TJackEditorRig rig(Prefix().toStdString(),
                                {{QStringLiteral("Global/Multi"), QStringLiteral("0")}});
    TFrmAkai &window = rig.Window();
    QVERIFY(rig.ChooseDevices(QStringLiteral("[None]"), synth.Port()));
    QTRY_VERIFY_WITH_TIMEOUT(rig.Idle(), SynthDeadlineMs);
    QVERIFY(!window.findChild<TGlyphButton *>("buMulti")->isChecked());
    const QString untouched = QStringLiteral("bank 0, preset 0, Piano 1");
    QCOMPARE(synth.Channel(4), untouched);

    // The single-mode part, played on channel 5.
    window.findChild<TSpinEdit *>("seChannel")->SetValue(5);
    QTRY_COMPARE(window.ActivePart().Get(PartField::Channel), 4);
    auto *program = window.findChild<TSpinEdit *>("seProgNr");
    const auto programChannelNotesOff = [&] {
        return synth.Controllers().count(QStringLiteral("9 123 0"));
    };

    // Without the equivalents its program goes to channel 10 alone.
    const qsizetype before = programChannelNotesOff();
    program->SetValue(6);
    QTRY_VERIFY_WITH_TIMEOUT(programChannelNotesOff() > before, SynthDeadlineMs);
    QTRY_VERIFY(rig.Idle());
    QCOMPARE(synth.Channel(4), untouched);

    window.findChild<QAction *>("mnGmEquivalents")->trigger();
    program->SetValue(7);
    QTRY_COMPARE_WITH_TIMEOUT(synth.Channel(4), QStringLiteral("bank 0, preset 6, Harpsichord"),
                              SynthDeadlineMs);
    auto *drum = window.findChild<QCheckBox *>("cbDrum1");
    Click(drum);
    QTRY_COMPARE_WITH_TIMEOUT(synth.Channel(4), QStringLiteral("bank 128, preset 0, Standard"),
                              SynthDeadlineMs);
    Click(drum);
    QTRY_COMPARE_WITH_TIMEOUT(synth.Channel(4), QStringLiteral("bank 0, preset 6, Harpsichord"),
                              SynthDeadlineMs);

    window.findChild<TKnob *>("knLevel")->SetValue(90);
    QTRY_VERIFY_WITH_TIMEOUT(synth.Controllers().contains(QStringLiteral("4 7 90")),
                             SynthDeadlineMs);
    QVERIFY(Harness::ShownErrors().Errors.isEmpty());
}

int main(int argc, char **argv) {
    return Harness::RunTests<TstGmEquivalentsJack>(argc, argv);
}

#include "tst_gm_equivalents_jack.moc"
