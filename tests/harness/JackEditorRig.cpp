/*
 * Runs the editor's main window against a real JACK server for a test. The stored settings are put
 * in place first, then the program is built on the driver, pump and store, and the test works its
 * controls by name until Quit ends it.
 */
#include "harness/JackEditorRig.h"

#include "platform/MidiOut.h"

#include "controls/GlyphButton.h"
#include "controls/Led.h"
#include "editor/AkaiGauge.h"
#include "harness/EditorRig.h"

#include <QComboBox>
#include <QTest>

namespace Harness {

TJackEditorRig::TJackEditorRig(const std::string &clientName, const QMap<QString, QVariant> &stored)
    : Driver(clientName) {
    for (auto value = stored.cbegin(); value != stored.cend(); ++value)
        Settings.Values.insert(value.key(), value.value());
    // Made last, since the window starts on what Settings holds by now.
    m_program = std::make_unique<TEditorProgram>(Driver, Pump, Store);
}

TJackEditorRig::~TJackEditorRig() = default;

bool TJackEditorRig::ChooseDevices(const QString &input, const QString &output) {
    auto *inputs = Find<QComboBox>(QStringLiteral("cbInDev"));
    auto *outputs = Find<QComboBox>(QStringLiteral("cbOutDev"));
    // Ports made just before are listed once the window has heard of them.
    const bool listed = QTest::qWaitFor(
        [&] { return inputs->findText(input) >= 0 && outputs->findText(output) >= 0; },
        ListDeadlineMs);
    if (!listed || !SelectDevice(inputs, input) || !SelectDevice(outputs, output))
        return false;
    // Called once after both lists are set, so that input and output change together.
    m_program->Window().cbDeviceChange(outputs);
    return true;
}

void TJackEditorRig::ClickPanic() {
    auto *panic = Find<TGlyphButton>(QStringLiteral("SpeedButton1"));
    QTest::mouseClick(panic, Qt::LeftButton, {}, panic->rect().center());
}

void TJackEditorRig::Quit() {
    m_program.reset();
}

// The progress window may not exist, which counts as not shown.
bool TJackEditorRig::Idle() {
    const TFrmGauge *progress = m_program->Window().ProgressWindow();
    return (progress == nullptr || !progress->isVisible()) && !Find<TLED>("ledOut")->LedOn() &&
           !Find<TMidiOutput>(QStringLiteral("moMIDI"))->HasWaiting();
}

} // namespace Harness
