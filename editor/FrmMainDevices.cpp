// The main window's devices while the program runs: the lists follow the MIDI system, a
// selected device that comes back is opened again, and the whole set-up goes out again to a
// module that may have missed it, as it does to every program that connects to the program's
// own output port.

#include "editor/FrmMain.h"

#include "editor/DrumEditorPanel.h"
#include "editor/ModulePanel.h"
#include "editor/PartStripPanel.h"
#include "editor/SoundOffsetsPanel.h"

#include "editor/DeviceWatcher.h"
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

#include <exception>

void TFrmAkai::WatchDevices() {
    // What the watcher finds waits, as an edit does, until the handler that runs has returned.
    m_deviceWatcher = std::make_unique<TDeviceWatcher>(
        m_driver,
        TDeviceWatcher::THooks{
            .DevicesChanged = [this] { m_handlers.Edit([this] { DevicesChanged(); }); },
            .OutputListenerConnected =
                [this] {
                    m_handlers.Edit([this] { RunHandler([this] { ListenerConnected(); }); });
                },
            // Input is taken at once, as what is played is passed through at once.
            .InputSourceConnected =
                [this] {
                    m_handlers.RunNow([this] { RunHandler([this] { SourceConnected(); }); });
                }},
        this);
    m_driver.SetNotifications({.Stopped = [this](const QString &text) { MidiSystemStopped(text); },
                               .PortsChanged = [this] { m_deviceWatcher->Check(); },
                               .ConnectionsChanged = [this] { m_deviceWatcher->Check(); },
                               .Started = [this] { MidiSystemStarted(); }});
}

void TFrmAkai::MidiSystemStopped(const QString &text) {
    // Closed at once, so that a send under way drops the rest and its progress window goes.
    m_routing->CloseInput();
    m_routing->CloseOutput();
    // Told once the handler that runs has returned: the lists then show the devices as gone.
    m_handlers.Edit([this, text] {
        RunHandler([this] { DevicesChanged(); });
        RunHandler([&] { throw EMidiSystemError(text.toStdString()); });
    });
}

void TFrmAkai::MidiSystemStarted() {
    WithdrawShownError(QLatin1String(TJackMidiDriver::StoppedText));
    WithdrawShownError(QLatin1String(NoMidiSystemText));
    // The lists may be as they were before the stop: the devices are looked at whatever the
    // lists show, once the handler that runs has returned.
    m_handlers.Edit([this] { DevicesChanged(); });
}

void TFrmAkai::DevicesChanged() {
    m_routing->RefreshDeviceLists();
    m_deviceWatcher->Accept(miMIDI->Devices(), moMIDI->Devices());
    if (m_routing->ReopenReturnedDevices())
        SendSetUp();
}

void TFrmAkai::SendSetUp() {
    SetUpSending();
    if (!moMIDI->IsOpen())
        return;
    m_sender->SendWholeSetup();
}

void TFrmAkai::SetUpSending() {
    if (m_deviceWatcher)
        m_deviceWatcher->SetUpSending();
}

void TFrmAkai::ListenerConnected() {
    // A program connected to the output port while "[None]" is chosen chooses that port: it
    // is what the program was connected to.
    if (m_routing->NoOutputChosen())
        m_routing->ChooseMapper();
    SendSetUp();
}

void TFrmAkai::SourceConnected() {
    m_deviceWatcher->InputSourcesTaken();
    if (m_routing->NoInputChosen())
        m_routing->ChooseVirtualInput();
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

void TFrmAkai::mnMidiSystemClick(QObject *sender) {
    const auto *entry = qobject_cast<const QAction *>(sender);
    if (m_midiSystems == nullptr || entry == nullptr)
        return;
    m_midiSystemChosen = true;
    m_routing->CloseInput();
    m_routing->CloseOutput();
    std::exception_ptr unavailable;
    try {
        m_midiSystems->Select(static_cast<TMidiSystem>(entry->data().toInt()));
    } catch (const EMidiSystemError &) {
        unavailable = std::current_exception();
    }
    ShowMidiSystem();
    m_routing->RefreshDeviceLists();
    m_deviceWatcher->Accept(miMIDI->Devices(), moMIDI->Devices());
    if (unavailable)
        std::rethrow_exception(unavailable);
    for (const std::exception_ptr &error : m_routing->ReopenDevices())
        RunHandler([&] { std::rethrow_exception(error); });
    SendSetUp();
}
