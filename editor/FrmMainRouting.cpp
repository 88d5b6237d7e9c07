// The main window's MIDI routing: device selection, pass-through, activity LEDs, panic and the
// drum editor's test note.

#include "editor/FrmMain.h"

#include "controls/FastTime.h"
#include "controls/Led.h"
#include "controls/SpinEdit.h"
#include "editor/DeviceList.h"
#include "platform/CountedError.h"
#include "platform/HandlerErrors.h"
#include "platform/MidiBytes.h"
#include "platform/MidiIn.h"
#include "platform/MidiOut.h"

#include <QComboBox>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace {
// The input's open mark, kept in its tag: the pass-through runs only while it is set.
constexpr int InputOpen = 1;
constexpr int InputClosing = 0;

constexpr std::uint8_t ChannelMessageFirst = 0x80;
constexpr std::uint8_t SystemMessageFirst = 0xF0;
constexpr std::uint8_t MessageKindMask = 0xF0;
constexpr std::uint8_t ChannelMask = 0x0F;

constexpr const char *MalformedInputText = "A malformed MIDI input message was dropped.";
constexpr const char *MalformedInputMore = "more malformed input messages were dropped";
constexpr const char *DroppedInputText =
    "A MIDI input message was dropped: it was too long, or more came at once than the input "
    "holds.";
constexpr const char *DroppedInputMore = "more input messages were dropped";
constexpr const char *NotPassedOnMore = "more input messages could not be passed on";

constexpr std::uint8_t TestNoteVelocity = 127;
constexpr std::uint8_t NoteOffVelocity = 0;

bool IsChannelMessage(std::uint8_t status) {
    return status >= ChannelMessageFirst && status < SystemMessageFirst;
}

// A number being typed into the note field may lie outside the MIDI data range for a while.
std::uint8_t NoteNumber(double value) {
    if (!(value > 0))
        return 0;
    return static_cast<std::uint8_t>(std::min(std::trunc(value), double{MidiBytes::DataMax}));
}

std::uint8_t OnChannel(std::uint8_t kind, std::uint8_t channel) {
    return static_cast<std::uint8_t>((kind & MessageKindMask) | (channel & ChannelMask));
}
} // namespace

void TFrmAkai::FillDeviceLists() {
    cbInDev->clear();
    for (int n = 0; n < miMIDI->NumDevs(); ++n) {
        miMIDI->SetDeviceID(n);
        cbInDev->addItem(miMIDI->ProductName());
    }
    cbInDev->addItem(DeviceList::NoDevice);
    cbInDev->setCurrentIndex(0);

    cbOutDev->clear();
    for (int n = TMidiOutput::MapperID; n < moMIDI->NumDevs(); ++n) {
        moMIDI->SetDeviceID(n);
        cbOutDev->addItem(moMIDI->ProductName());
    }
    cbOutDev->addItem(DeviceList::NoDevice);
    cbOutDev->setCurrentIndex(0);
}

void TFrmAkai::cbDeviceChange(QObject *) {
    for (const std::exception_ptr &error : ReopenDevices())
        RunHandler([&] { std::rethrow_exception(error); });
}

std::vector<std::exception_ptr> TFrmAkai::ReopenDevices() {
    CloseInput();
    CloseOutput();
    std::vector<std::exception_ptr> errors;
    for (const auto open : {&TFrmAkai::OpenInput, &TFrmAkai::OpenOutput}) {
        try {
            (this->*open)();
        } catch (...) {
            errors.push_back(std::current_exception());
        }
    }
    return errors;
}

void TFrmAkai::CloseInput() {
    miMIDI->Tag = InputClosing;
    miMIDI->Close();
}

void TFrmAkai::CloseOutput() {
    moMIDI->Close();
}

void TFrmAkai::OpenInput() {
    const QString device = DeviceList::SelectedDevice(cbInDev);
    if (device == DeviceList::NoDevice)
        return;
    miMIDI->SetProductName(device);
    miMIDI->Open();
    miMIDI->Start();
    miMIDI->Tag = InputOpen;
}

void TFrmAkai::OpenOutput() {
    const QString device = DeviceList::SelectedDevice(cbOutDev);
    if (device == DeviceList::NoDevice)
        return;
    moMIDI->SetProductName(device);
    moMIDI->Open();
}

void TFrmAkai::miMIDIMidiInput(QObject *) {
    ledIn->SetLedOn(true);
    m_inCountdown = LedFlashTicks;
    ftLED->SetEnabled(true);
    // An event that cannot be passed on is counted and the next one goes on: one error for
    // the whole burst is reported at the end.
    std::size_t malformed = 0;
    std::size_t failed = 0;
    std::string firstFailure;
    // A send may wait and handle window messages, a device change among them; the mark and the
    // queue are therefore looked at again before every event.
    while (miMIDI->Tag == InputOpen && miMIDI->MessageCount() > 0) {
        const std::unique_ptr<TMyMidiEvent> event = miMIDI->GetMidiEvent();
        if (!event)
            break;
        if (IsChannelMessage(event->StatusByte))
            event->StatusByte = OnChannel(event->StatusByte, ActiveChannel());
        try {
            SendMidi(0, 0, 0, event.get());
        } catch (const EMidiDataError &) {
            ++malformed;
        } catch (const std::exception &error) {
            if (failed++ == 0)
                firstFailure = error.what();
        }
    }
    if (malformed > 0)
        ShowError(std::make_exception_ptr(
            ECountedError(MalformedInputText, MalformedInputMore, malformed)));
    if (failed > 0)
        throw ECountedError(firstFailure, NotPassedOnMore, failed);
}

void TFrmAkai::miMIDIMalformed(QObject *) {
    throw ECountedError(MalformedInputText, MalformedInputMore,
                        static_cast<std::size_t>(miMIDI->NewlyMalformed()));
}

void TFrmAkai::miMIDIOverflow(QObject *) {
    throw ECountedError(DroppedInputText, DroppedInputMore,
                        static_cast<std::size_t>(miMIDI->NewlyDropped()));
}

void TFrmAkai::moMIDImidioutput(QObject *) {
    m_encoder.OutputDone();
}

void TFrmAkai::ftLEDTimer(QObject *) {
    // An idle countdown stops at 0 rather than falling without end while the other LED runs.
    m_inCountdown = std::max(m_inCountdown - 1, 0);
    if (m_inCountdown <= 0)
        ledIn->SetLedOn(false);
    m_outCountdown = std::max(m_outCountdown - 1, 0);
    if (m_outCountdown <= 0)
        ledOut->SetLedOn(false);
    ftLED->SetEnabled(m_inCountdown > 0 || m_outCountdown > 0);
}

void TFrmAkai::Panic() {
    for (int channel = 0; channel < MidiMessage::ChannelCount; ++channel) {
        const auto status = static_cast<std::uint8_t>(MidiMessage::ControlChange + channel);
        SendMidi(status, MidiMessage::AllNotesOff, 0);
        SendMidi(status, MidiMessage::AllSoundOff, 0);
    }
}

void TFrmAkai::SpeedButton1Click(QObject *) {
    Panic();
}

void TFrmAkai::buTestMouseDown(QObject *, Qt::MouseButton) {
    SendMidi(OnChannel(MidiMessage::NoteOn, ActiveChannel()), NoteNumber(seDrNote->Value()),
             TestNoteVelocity);
}

void TFrmAkai::buTestMouseUp(QObject *, Qt::MouseButton) {
    SendMidi(OnChannel(MidiMessage::NoteOn, ActiveChannel()), NoteNumber(seDrNote->Value()),
             NoteOffVelocity);
}

std::uint8_t TFrmAkai::ActiveChannel() const {
    return static_cast<std::uint8_t>(ActivePart().Get(PartField::Channel) & ChannelMask);
}
