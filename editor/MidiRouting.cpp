#include "editor/MidiRouting.h"

#include "controls/FastTime.h"
#include "controls/Led.h"
#include "editor/DeviceList.h"
#include "module/ModuleEncoder.h"
#include "platform/CountedError.h"
#include "platform/HandlerErrors.h"
#include "platform/MidiBytes.h"
#include "platform/MidiDriver.h"
#include "platform/MidiIn.h"
#include "platform/MidiOut.h"

#include <QComboBox>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <exception>
#include <memory>
#include <string>
#include <utility>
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

TMidiRouting::TMidiRouting(TMidiInput &input, TMidiOutput &output, TMidiDriver &driver,
                           TModuleEncoder &encoder, TViews views, TWindowLinks window)
    : m_input(input), m_output(output), m_driver(driver), m_encoder(encoder), m_views(views),
      m_window(std::move(window)) {}

void TMidiRouting::FillDeviceLists() {
    m_views.InDevices->clear();
    for (int n = 0; n < m_input.NumDevs(); ++n) {
        m_input.SetDeviceID(n);
        m_views.InDevices->addItem(m_input.ProductName());
    }
    m_views.InDevices->addItem(DeviceList::NoDevice);
    m_views.InDevices->setCurrentIndex(0);

    m_views.OutDevices->clear();
    for (int n = TMidiOutput::MapperID; n < m_output.NumDevs(); ++n) {
        m_output.SetDeviceID(n);
        m_views.OutDevices->addItem(m_output.ProductName());
    }
    m_views.OutDevices->addItem(DeviceList::NoDevice);
    m_views.OutDevices->setCurrentIndex(0);
    MarkMapper();
}

void TMidiRouting::MarkMapper() {
    const QString mapper = m_driver.MapperName();
    if (m_driver.IsRunning() || m_views.OutDevices->itemText(0) != mapper)
        return;
    m_views.OutDevices->setItemText(0, mapper + QLatin1String(DeviceList::MissingMark));
    m_views.OutDevices->setItemData(0, mapper);
}

void TMidiRouting::RefreshDeviceLists() {
    const QString input = DeviceList::SelectedDevice(m_views.InDevices);
    const QString output = DeviceList::SelectedDevice(m_views.OutDevices);
    m_input.RefreshDevices();
    m_output.RefreshDevices();

    m_views.InDevices->clear();
    m_views.InDevices->addItems(m_input.Devices());
    m_views.InDevices->addItem(DeviceList::NoDevice);
    m_views.InDevices->setCurrentIndex(0);
    DeviceList::SelectStored(m_views.InDevices, input);

    m_views.OutDevices->clear();
    m_views.OutDevices->addItem(m_driver.MapperName());
    m_views.OutDevices->addItems(m_output.Devices());
    m_views.OutDevices->addItem(DeviceList::NoDevice);
    m_views.OutDevices->setCurrentIndex(0);
    MarkMapper();
    DeviceList::SelectStored(m_views.OutDevices, output);
}

bool TMidiRouting::ReopenReturnedDevices() {
    // A device is listed when its entry carries no missing mark.
    const auto listed = [](const QComboBox *list) {
        return !list->currentData().isValid() &&
               DeviceList::SelectedDevice(list) != DeviceList::NoDevice;
    };
    if (!m_input.IsOpen() && listed(m_views.InDevices)) {
        RunHandler([this] { OpenInput(); });
        if (m_input.IsOpen())
            WithdrawShownError(TMidiInput::VanishedText(m_input.ProductName()));
    }
    if (m_output.IsOpen() || !listed(m_views.OutDevices))
        return false;
    RunHandler([this] { OpenOutput(); });
    if (!m_output.IsOpen())
        return false;
    WithdrawShownError(TMidiOutput::VanishedText(m_output.ProductName()));
    return true;
}

bool TMidiRouting::MapperHasConnection() const {
    return m_output.IsOpen() && m_output.DeviceID() == TMidiOutput::MapperID &&
           m_driver.MapperConnected();
}

std::vector<std::exception_ptr> TMidiRouting::ReopenDevices() {
    CloseInput();
    CloseOutput();
    std::vector<std::exception_ptr> errors;
    for (const auto open : {&TMidiRouting::OpenInput, &TMidiRouting::OpenOutput}) {
        try {
            (this->*open)();
        } catch (...) {
            errors.push_back(std::current_exception());
        }
    }
    return errors;
}

void TMidiRouting::CloseInput() {
    m_input.Tag = InputClosing;
    m_input.Close();
}

void TMidiRouting::CloseOutput() {
    m_output.Close();
}

void TMidiRouting::OpenInput() {
    const QString device = DeviceList::SelectedDevice(m_views.InDevices);
    if (device == DeviceList::NoDevice)
        return;
    m_input.SetProductName(device);
    m_input.Open();
    m_input.Start();
    m_input.Tag = InputOpen;
}

void TMidiRouting::OpenOutput() {
    const QString device = DeviceList::SelectedDevice(m_views.OutDevices);
    if (device == DeviceList::NoDevice)
        return;
    m_output.SetProductName(device);
    m_output.Open();
}

void TMidiRouting::PassInputThrough() {
    m_views.InLed->SetLedOn(true);
    m_inCountdown = LedFlashTicks;
    m_views.LedTimer->SetEnabled(true);
    // An event that cannot be passed on is counted and the next one goes on: one error for
    // the whole burst is reported at the end.
    std::size_t malformed = 0;
    std::size_t failed = 0;
    std::string firstFailure;
    // A send may wait and handle window messages, a device change among them; the mark and the
    // queue are therefore looked at again before every event.
    while (m_input.Tag == InputOpen && m_input.MessageCount() > 0) {
        const std::unique_ptr<TMyMidiEvent> event = m_input.GetMidiEvent();
        if (!event)
            break;
        if (IsChannelMessage(event->StatusByte))
            event->StatusByte = OnChannel(event->StatusByte, ActiveChannel());
        if (event->PassedOn) {
            MidiBytes::TShortMessage holder(0, 0, 0);
            m_output.ReportPassedOn(MidiBytes::EventBytes(*event, holder));
            m_window.PassedOn();
            continue;
        }
        try {
            const TMidiOutput::TPassingThrough passingThrough(m_output);
            m_encoder.SendMidi(0, 0, 0, event.get());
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

void TMidiRouting::ReportMalformedInput() {
    throw ECountedError(MalformedInputText, MalformedInputMore,
                        static_cast<std::size_t>(m_input.NewlyMalformed()));
}

void TMidiRouting::ReportDroppedInput() {
    throw ECountedError(DroppedInputText, DroppedInputMore,
                        static_cast<std::size_t>(m_input.NewlyDropped()));
}

void TMidiRouting::OutputActivity() {
    m_views.OutLed->SetLedOn(true);
    m_outCountdown = LedFlashTicks;
    m_views.LedTimer->SetEnabled(true);
}

void TMidiRouting::LedTick() {
    // An idle countdown stops at 0 rather than falling without end while the other LED runs.
    m_inCountdown = std::max(m_inCountdown - 1, 0);
    if (m_inCountdown <= 0)
        m_views.InLed->SetLedOn(false);
    m_outCountdown = std::max(m_outCountdown - 1, 0);
    if (m_outCountdown <= 0)
        m_views.OutLed->SetLedOn(false);
    m_views.LedTimer->SetEnabled(m_inCountdown > 0 || m_outCountdown > 0);
}

void TMidiRouting::Panic() {
    for (int channel = 0; channel < MidiMessage::ChannelCount; ++channel) {
        const auto status = static_cast<std::uint8_t>(MidiMessage::ControlChange + channel);
        m_encoder.SendMidi(status, MidiMessage::AllNotesOff, 0);
        m_encoder.SendMidi(status, MidiMessage::AllSoundOff, 0);
    }
}

void TMidiRouting::TestNote(double noteField, bool on) {
    m_encoder.SendMidi(OnChannel(MidiMessage::NoteOn, ActiveChannel()), NoteNumber(noteField),
                       on ? TestNoteVelocity : NoteOffVelocity);
}

void TMidiRouting::PassThroughChannelChanged() {
    m_driver.SetPassThroughChannel(ActiveChannel());
}

std::uint8_t TMidiRouting::ActiveChannel() const {
    return static_cast<std::uint8_t>(m_window.ActiveChannel() & ChannelMask);
}
