// The main window's devices while the program runs: the lists follow the MIDI system, a
// selected device that comes back is opened again, and the whole set-up goes out again to a
// module that may have missed it.

#include "editor/FrmMain.h"

#include "app/StartUpAndShutdown.h"
#include "editor/DeviceWatcher.h"
#include "editor/MidiRouting.h"
#include "platform/MidiDriver.h"
#include "platform/MidiIn.h"
#include "platform/MidiOut.h"

void TFrmAkai::WatchDevices() {
    // What the watcher finds waits, as an edit does, until the handler that runs has returned.
    m_deviceWatcher = std::make_unique<TDeviceWatcher>(
        m_driver, TDeviceWatcher::THooks{
                      .DevicesChanged = [this] { m_handlers.Edit([this] { DevicesChanged(); }); },
                      .MapperConnected = [this] { m_handlers.Edit([this] { SendSetUp(); }); },
                      .MapperHasConnection = [this] { return m_routing->MapperHasConnection(); }});
    m_driver.SetNotifications(
        {.Stopped = [this](const QString &text) { MidiSystemStopped(text); },
         .PortsChanged = [this] { m_deviceWatcher->Check(); },
         .ConnectionsChanged = [this] { m_deviceWatcher->Check(); }});
}

void TFrmAkai::DevicesChanged() {
    m_routing->RefreshDeviceLists();
    m_deviceWatcher->Accept(miMIDI->Devices(), moMIDI->Devices());
    if (m_routing->ReopenReturnedDevices())
        SendSetUp();
}

void TFrmAkai::SendSetUp() {
    if (!moMIDI->IsOpen())
        return;
    const bool mapperConnected = m_routing->MapperHasConnection();
    m_startUp->SendSetUp();
    SetUpSent(mapperConnected);
}

void TFrmAkai::SetUpSent(bool mapperConnected) {
    if (m_deviceWatcher)
        m_deviceWatcher->SetUpSent(mapperConnected);
}

void TFrmAkai::mnSendSetUpClick(QObject *) {
    SendSetUp();
}
