// The main window's MIDI menu and its devices, followed by its device follower while the
// program runs.

#include "editor/FrmMain.h"

#include "editor/DrumEditorPanel.h"
#include "editor/ModulePanel.h"
#include "editor/PartStripPanel.h"
#include "editor/SoundOffsetsPanel.h"

#include "editor/DeviceFollower.h"
#include "editor/MidiRouting.h"
#include "platform/HandlerErrors.h"
#include "platform/JackMidiDriver.h"
#include "platform/MidiDriver.h"
#include "platform/MidiIn.h"
#include "platform/MidiOut.h"
#include "platform/MidiOutputError.h"
#include "platform/MidiSystemError.h"
#include "platform/SwitchableMidiDriver.h"

#include <QAction>
#include <QMenu>

#include <exception>

// Until this has run, m_devices is empty. MidiSystemStopped, MidiSystemStarted, SendSetUp and
// mnMidiSystemClick use it unchecked, so it must come before them; SetUpSending alone tolerates
// its absence.
void TFrmAkai::WatchDevices() {
    m_devices =
        std::make_unique<TDeviceFollower>(m_driver, *miMIDI, *moMIDI, *m_routing, m_handlers,
                                          *m_sender, QLatin1String(NoMidiSystemText), this);
}

void TFrmAkai::MidiSystemStopped(const QString &text) {
    m_devices->MidiSystemStopped(text);
}

void TFrmAkai::MidiSystemStarted() {
    m_devices->MidiSystemStarted();
}

void TFrmAkai::SendSetUp() {
    m_devices->SendSetUp();
}

void TFrmAkai::SetUpSending() {
    if (m_devices)
        m_devices->SetUpSending();
}

void TFrmAkai::mnSendSetUpClick(QObject *) {
    if (!moMIDI->IsOpen())
        throw EmidioutputError(NoOutputText);
    SendSetUp();
}

void TFrmAkai::SetMidiSystems(TSwitchableMidiDriver *systems) {
    m_midiSystems = systems;
    ShowMidiSystem();
}

std::optional<TMidiSystem> TFrmAkai::MidiSystemToStore() const {
    // A system is given for storing only once an entry has been picked in the menu; otherwise the
    // result is empty, which is distinct from every real system.
    if (m_midiSystems == nullptr || !m_midiSystemChosen)
        return std::nullopt;
    return m_midiSystems->System();
}

void TFrmAkai::ShowMidiSystem() {
    for (QAction *entry : {mnMidiAutomatic, mnMidiAlsa, mnMidiJack}) {
        entry->setEnabled(m_midiSystems != nullptr);
        entry->setChecked(m_midiSystems != nullptr &&
                          entry->data().toInt() == static_cast<int>(m_midiSystems->System()));
    }
}

void TFrmAkai::SetCablePacing(TCablePacing pacing) {
    // The value is kept for the menu marks and passed to both the driver and the output, so the
    // three must change together.
    m_cablePacing = pacing;
    m_driver.SetCablePacing(pacing);
    moMIDI->SetCablePacing(pacing);
    ShowCablePacing();
}

void TFrmAkai::ShowCablePacing() {
    for (QAction *entry : mnCablePacing->actions())
        entry->setChecked(entry->data().toInt() == static_cast<int>(m_cablePacing));
}

void TFrmAkai::mnCablePacingClick(QObject *sender) {
    if (const auto *entry = qobject_cast<const QAction *>(sender))
        SetCablePacing(static_cast<TCablePacing>(entry->data().toInt()));
}

void TFrmAkai::mnMidiSystemClick(QObject *sender) {
    const auto *entry = qobject_cast<const QAction *>(sender);
    if (m_midiSystems == nullptr || entry == nullptr)
        return;
    m_midiSystemChosen = true;
    // Both ends are closed while the system they were opened on is still selected; ReopenDevices
    // brings them back after the switch.
    m_routing->CloseInput();
    m_routing->CloseOutput();
    std::exception_ptr unavailable;
    try {
        m_midiSystems->Select(static_cast<TMidiSystem>(entry->data().toInt()));
    } catch (const EMidiSystemError &) {
        // The failure is held back so that the menu, the device lists and the follower first catch
        // up with whatever system is now in force. Rethrowing it afterwards skips the reopening
        // and the set-up.
        unavailable = std::current_exception();
    }
    ShowMidiSystem();
    m_routing->RefreshDeviceLists();
    m_devices->Accept();
    if (unavailable)
        std::rethrow_exception(unavailable);
    // Each error passes through RunHandler on its own, so several devices that fail to open are
    // reported one by one.
    for (const std::exception_ptr &error : m_routing->ReopenDevices())
        RunHandler([&] { std::rethrow_exception(error); });
    SendSetUp();
}
