// The main window's MIDI routing: device selection, pass-through, activity LEDs, panic and the
// drum editor's test note.

#include "editor/FrmMain.h"

#include "platform/MidiIn.h"
#include "platform/MidiOut.h"

#include <QComboBox>

namespace {
// The input's open mark, kept in its tag: the pass-through runs only while it is set.
constexpr int InputOpen = 1;
constexpr int InputClosing = 0;
} // namespace

void TFrmAkai::FillDeviceLists() {
    cbInDev->clear();
    for (int n = 0; n < miMIDI->NumDevs(); ++n) {
        miMIDI->SetDeviceID(n);
        cbInDev->addItem(miMIDI->ProductName());
    }
    cbInDev->addItem(QLatin1String(NoDevice));
    cbInDev->setCurrentIndex(0);

    cbOutDev->clear();
    for (int n = TMidiOutput::MapperID; n < moMIDI->NumDevs(); ++n) {
        moMIDI->SetDeviceID(n);
        cbOutDev->addItem(moMIDI->ProductName());
    }
    cbOutDev->addItem(QLatin1String(NoDevice));
    cbOutDev->setCurrentIndex(0);
}

void TFrmAkai::cbDeviceChange(QObject *) {
    CloseInput();
    CloseOutput();
    OpenInput();
    OpenOutput();
}

void TFrmAkai::CloseInput() {
    miMIDI->Tag = InputClosing;
    miMIDI->Close();
}

void TFrmAkai::CloseOutput() {
    moMIDI->Close();
}

void TFrmAkai::OpenInput() {
    const QString device = cbInDev->currentText();
    if (device == QLatin1String(NoDevice))
        return;
    miMIDI->SetProductName(device);
    miMIDI->Open();
    miMIDI->Start();
    miMIDI->Tag = InputOpen;
}

void TFrmAkai::OpenOutput() {
    const QString device = cbOutDev->currentText();
    if (device == QLatin1String(NoDevice))
        return;
    moMIDI->SetProductName(device);
    moMIDI->Open();
}

void TFrmAkai::moMIDImidioutput(QObject *) {
    m_encoder.OutputDone();
}

std::uint8_t TFrmAkai::ActiveChannel() const {
    return 0;
}
