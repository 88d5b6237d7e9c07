#include "editor/DeviceFollower.h"

#include "editor/DeviceWatcher.h"
#include "editor/HandlerQueue.h"
#include "editor/MidiRouting.h"
#include "model/SetupSender.h"
#include "platform/HandlerErrors.h"
#include "platform/JackMidiDriver.h"
#include "platform/MidiDriver.h"
#include "platform/MidiIn.h"
#include "platform/MidiOut.h"
#include "platform/MidiSystemError.h"

#include <utility>

TDeviceFollower::TDeviceFollower(TMidiDriver &driver, TMidiInput &input, TMidiOutput &output,
                                 TMidiRouting &routing, THandlerQueue &handlers,
                                 TSetupSender &sender, QString noMidiSystemText, QObject *parent)
    : m_driver(driver), m_input(input), m_output(output), m_routing(routing), m_handlers(handlers),
      m_sender(sender), m_noMidiSystemText(std::move(noMidiSystemText)) {
    m_watcher = std::make_unique<TDeviceWatcher>(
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
        parent);
    m_driver.SetNotifications({.Stopped = [this](const QString &text) { MidiSystemStopped(text); },
                               .PortsChanged = [this] { m_watcher->Check(); },
                               .ConnectionsChanged = [this] { m_watcher->Check(); },
                               .Started = [this] { MidiSystemStarted(); }});
}

TDeviceFollower::~TDeviceFollower() {
    m_driver.SetNotifications({});
}

void TDeviceFollower::Accept() {
    m_watcher->Accept(m_input.Devices(), m_output.Devices());
}

void TDeviceFollower::MidiSystemStopped(const QString &text) {
    // Closed at once, so that a send under way drops the rest and its progress window goes.
    m_routing.CloseInput();
    m_routing.CloseOutput();
    // Told once the handler that runs has returned: the lists then show the devices as gone.
    m_handlers.Edit([this, text] {
        RunHandler([this] { DevicesChanged(); });
        RunHandler([&] { throw EMidiSystemError(text.toStdString()); });
    });
}

void TDeviceFollower::MidiSystemStarted() {
    WithdrawShownError(QLatin1String(TJackMidiDriver::StoppedText));
    WithdrawShownError(m_noMidiSystemText);
    // The lists may be as they were before the stop: the devices are looked at whatever the
    // lists show, once the handler that runs has returned.
    m_handlers.Edit([this] { DevicesChanged(); });
}

void TDeviceFollower::DevicesChanged() {
    m_routing.RefreshDeviceLists();
    Accept();
    if (m_routing.ReopenReturnedDevices())
        SendSetUp();
}

void TDeviceFollower::SendSetUp() {
    SetUpSending();
    if (!m_output.IsOpen())
        return;
    m_sender.SendWholeSetup();
}

void TDeviceFollower::SetUpSending() {
    m_watcher->SetUpSending();
}

void TDeviceFollower::ListenerConnected() {
    // A program connected to the output port while "[None]" is chosen chooses that port: it
    // is what the program was connected to.
    if (m_routing.NoOutputChosen())
        m_routing.ChooseMapper();
    SendSetUp();
}

void TDeviceFollower::SourceConnected() {
    m_watcher->InputSourcesTaken();
    if (m_routing.NoInputChosen())
        m_routing.ChooseVirtualInput();
}
