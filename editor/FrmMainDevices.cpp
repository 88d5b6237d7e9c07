// The main window's device lists while the program runs: they follow the MIDI system, a
// selected device that comes back is opened again, and the whole set-up goes out again when
// a module may have missed it.

#include "editor/FrmMain.h"

#include "app/HandlerErrors.h"
#include "editor/DeviceList.h"
#include "editor/DeviceWatcher.h"
#include "platform/MidiDriver.h"
#include "platform/MidiIn.h"
#include "platform/MidiOut.h"

#include <QComboBox>

void TFrmAkai::WatchDevices() {
    // What the watcher finds waits, like an edit, until the handler that runs has returned.
    m_deviceWatcher = std::make_unique<TDeviceWatcher>(
        m_driver, TDeviceWatcher::THooks{
                      .DevicesChanged = [this] { m_handlers.Edit([this] { DevicesChanged(); }); },
                      .MapperConnected = [this] { m_handlers.Edit([this] { SendSetUp(); }); },
                      .MapperHasConnection = [this] { return MapperHasConnection(); }});
    m_driver.SetNotifications(
        {.Stopped = [this](const QString &text) { MidiSystemStopped(text); },
         .PortsChanged = [this] { m_deviceWatcher->Check(); },
         .ConnectionsChanged = [this] { m_deviceWatcher->Check(); }});
}

void TFrmAkai::DevicesChanged() {
    RefreshDeviceLists();
    ReopenReturnedDevices();
}

void TFrmAkai::RefreshDeviceLists() {
    const QString input = DeviceList::SelectedDevice(cbInDev);
    const QString output = DeviceList::SelectedDevice(cbOutDev);
    miMIDI->RefreshDevices();
    moMIDI->RefreshDevices();
    m_deviceWatcher->Accept(miMIDI->Devices(), moMIDI->Devices());

    cbInDev->clear();
    cbInDev->addItems(miMIDI->Devices());
    cbInDev->addItem(QLatin1String(NoDevice));
    cbInDev->setCurrentIndex(0);
    DeviceList::SelectStored(cbInDev, input);

    cbOutDev->clear();
    cbOutDev->addItem(m_driver.MapperName());
    cbOutDev->addItems(moMIDI->Devices());
    cbOutDev->addItem(QLatin1String(NoDevice));
    cbOutDev->setCurrentIndex(0);
    DeviceList::SelectStored(cbOutDev, output);
}

// A device is back when its list has its entry without the missing mark.
void TFrmAkai::ReopenReturnedDevices() {
    const auto returned = [](const QComboBox *list) {
        return !list->currentData().isValid() &&
               DeviceList::SelectedDevice(list) != QLatin1String(NoDevice);
    };
    if (!miMIDI->IsOpen() && returned(cbInDev))
        RunHandler([this] { OpenInput(); });
    if (!moMIDI->IsOpen() && returned(cbOutDev)) {
        RunHandler([this] { OpenOutput(); });
        SendSetUp();
    }
}

bool TFrmAkai::MapperHasConnection() const {
    return moMIDI->IsOpen() && moMIDI->DeviceID() == TMidiOutput::MapperID &&
           m_driver.MapperConnected();
}

void TFrmAkai::SetUpSent(bool mapperConnectedAtStart) {
    if (m_deviceWatcher)
        m_deviceWatcher->SetUpSent(mapperConnectedAtStart);
}

void TFrmAkai::mnSendSetUpClick(QObject *) {
    SendSetUp();
}
