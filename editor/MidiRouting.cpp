/*
 * Carries MIDI between the chosen ports, the module encoder and the window, and keeps the device
 * lists and the activity LEDs up to date. PassInputThrough empties the input's queue: each event
 * is offered to the note view, then either reported as already passed on, taken as a recall, or
 * sent through a tracker to the encoder on the active channel. Notes played in the program take a
 * similar path with a tracker of their own. The input's tag tells a running pass-through that the
 * port has been closed under it, so closing and opening go through CloseInput and OpenInput.
 * Opening goes by the name selected in the lists, which therefore must be filled first.
 */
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
#include <QMetaObject>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace {
// The input's open mark, kept in its tag: the pass-through runs only while it is set.
constexpr int InputOpen = 1;
constexpr int InputClosing = 0;

// A status byte from 0x80 to 0xEF holds the kind in its high half and the channel in its low half:
// 0x93 is kind 0x90 on channel 3, counted from 0. From 0xF0 on, the low half is no channel.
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
// Has no first text beside it, since the message of the first failure takes that place.
constexpr const char *NotPassedOnMore = "more input messages could not be passed on";

constexpr std::uint8_t TestNoteVelocity = 127;
constexpr std::uint8_t NoteOffVelocity = 0;

bool IsChannelMessage(std::uint8_t status) {
    return status >= ChannelMessageFirst && status < SystemMessageFirst;
}

// A number being typed into the note field may lie outside the MIDI data range for a while.
std::uint8_t NoteNumber(double value) {
    // Written as a negation so that a value that is not a number ends here too, as zero and
    // negative ones do. Beyond this, 60.9 becomes 60 and 300 becomes DataMax.
    if (!(value > 0))
        return 0;
    return static_cast<std::uint8_t>(std::min(std::trunc(value), double{MidiBytes::DataMax}));
}

// Replaces whatever channel the kind carries: 0x95 put on channel 2 gives 0x92. Only the low four
// bits of the channel count, so it cannot spill into the kind.
std::uint8_t OnChannel(std::uint8_t kind, std::uint8_t channel) {
    return static_cast<std::uint8_t>((kind & MessageKindMask) | (channel & ChannelMask));
}
} // namespace

TMidiRouting::TMidiRouting(TMidiInput &input, TMidiOutput &output, TMidiDriver &driver,
                           TModuleEncoder &encoder, TViews views, TWindowLinks window)
    : m_input(input), m_output(output), m_driver(driver), m_encoder(encoder), m_views(views),
      m_window(std::move(window)) {}

// Reads each name by setting the port to that device, which leaves the port's ID at the last one
// visited; OpenInput and OpenOutput therefore choose again by name.
void TMidiRouting::FillDeviceLists() {
    // The program's own ports come first in both lists; while there are none to open, they are
    // shown as missing.
    const bool ownPorts = m_driver.HasOwnPorts();
    m_views.InDevices->clear();
    if (!ownPorts)
        AddMissingOwnPort(m_views.InDevices);
    // Starts at the own port only when there is one; otherwise the entry marked as missing already
    // stands for it and the walk begins at device 0.
    for (int n = ownPorts ? TMidiInput::VirtualPortID : 0; n < m_input.NumDevs(); ++n) {
        m_input.SetDeviceID(n);
        if (n == TMidiInput::VirtualPortID)
            m_views.InDevices->addItem(m_input.ProductName());
        else
            DeviceList::AddDevice(m_views.InDevices, m_input.ProductName(), m_driver);
    }
    m_views.InDevices->addItem(DeviceList::NoDevice);
    m_views.InDevices->setCurrentIndex(0);

    m_views.OutDevices->clear();
    if (!ownPorts)
        AddMissingOwnPort(m_views.OutDevices);
    for (int n = ownPorts ? TMidiOutput::MapperID : 0; n < m_output.NumDevs(); ++n) {
        m_output.SetDeviceID(n);
        if (n == TMidiOutput::MapperID)
            m_views.OutDevices->addItem(m_output.ProductName());
        else
            DeviceList::AddDevice(m_views.OutDevices, m_output.ProductName(), m_driver);
    }
    m_views.OutDevices->addItem(DeviceList::NoDevice);
    m_views.OutDevices->setCurrentIndex(0);
}

void TMidiRouting::RefreshDeviceLists() {
    // Both choices are read before anything is cleared, as the lists are the only place they are
    // taken from.
    const QString input = DeviceList::SelectedDevice(m_views.InDevices);
    const QString output = DeviceList::SelectedDevice(m_views.OutDevices);
    m_input.RefreshDevices();
    m_output.RefreshDevices();
    // Asked after the devices: taking them may open the MIDI system's client.
    const bool ownPorts = m_driver.HasOwnPorts();

    m_views.InDevices->clear();
    if (ownPorts)
        m_views.InDevices->addItem(m_driver.MapperName());
    else
        AddMissingOwnPort(m_views.InDevices);
    DeviceList::AddDevices(m_views.InDevices, m_input.Devices(), m_driver);
    m_views.InDevices->addItem(DeviceList::NoDevice);
    m_views.InDevices->setCurrentIndex(0);
    // Found again by name, because devices that came or went may have shifted its place in the
    // list.
    DeviceList::SelectStored(m_views.InDevices, input);

    m_views.OutDevices->clear();
    if (ownPorts)
        m_views.OutDevices->addItem(m_driver.MapperName());
    else
        AddMissingOwnPort(m_views.OutDevices);
    DeviceList::AddDevices(m_views.OutDevices, m_output.Devices(), m_driver);
    m_views.OutDevices->addItem(DeviceList::NoDevice);
    m_views.OutDevices->setCurrentIndex(0);
    DeviceList::SelectStored(m_views.OutDevices, output);
}

// Inserts at the end, which right after the list was cleared is the first place, where the own
// port belongs.
void TMidiRouting::AddMissingOwnPort(QComboBox *list) const {
    DeviceList::InsertMissing(list, list->count(), m_driver.MapperName());
}

// True only when this call opened the output again; an input that came back alone still gives
// false. A port that is open already is left as it is.
bool TMidiRouting::ReopenReturnedDevices() {
    // A device is listed when its entry carries no missing mark.
    const auto listed = [](const QComboBox *list) {
        return !DeviceList::IsMissing(list) &&
               DeviceList::SelectedDevice(list) != DeviceList::NoDevice;
    };
    if (!m_input.IsOpen() && listed(m_views.InDevices)) {
        RunHandler([this] { OpenInput(); });
        // Whether the handler succeeded is read from the port itself. Once it is open, the error
        // that told of its vanishing no longer holds and is taken back.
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

bool TMidiRouting::NoInputChosen() const {
    return DeviceList::SelectedDevice(m_views.InDevices) == DeviceList::NoDevice;
}

bool TMidiRouting::NoOutputChosen() const {
    return DeviceList::SelectedDevice(m_views.OutDevices) == DeviceList::NoDevice;
}

// The choice must come first, since OpenInput takes the device from the list, and the close comes
// before the open because OpenInput does not close anything itself.
void TMidiRouting::ChooseVirtualInput() {
    ChooseOwnPort(m_views.InDevices);
    CloseInput();
    OpenInput();
}

void TMidiRouting::ChooseMapper() {
    ChooseOwnPort(m_views.OutDevices);
    CloseOutput();
    OpenOutput();
}

void TMidiRouting::ChooseOwnPort(QComboBox *list) const {
    const int index = list->findText(m_driver.MapperName());
    // Without an entry of that name the selection stays, and the callers then reopen whatever
    // device is chosen.
    if (index >= 0)
        list->setCurrentIndex(index);
}

// Closes both ports before opening either. Each is opened on its own, so an input that fails does
// not keep the output shut; the errors come back with the input's first, and an empty list means
// that neither opening threw.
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
    // Set before the port closes: a pass-through loop may be waiting further up the call stack,
    // inside a send, and must find the mark gone when it looks again.
    m_input.Tag = InputClosing;
    m_input.Close();
}

void TMidiRouting::CloseOutput() {
    m_output.Close();
}

void TMidiRouting::OpenInput() {
    const QString device = DeviceList::SelectedDevice(m_views.InDevices);
    // No device is a valid choice, not an error: the port simply is not opened.
    if (device == DeviceList::NoDevice)
        return;
    m_input.SetProductName(device);
    m_input.Open();
    m_input.Start();
    // Comes last, so that a throw from Open or Start skips it and no pass-through is allowed on a
    // port that did not start.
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
        // Comes before the status byte is changed and before recalls are taken out, so the note
        // view gets each channel message as it was received.
        ShowInput(*event);
        // Such an event has already gone out and must not be sent twice. It is only reported,
        // under the channel it went out on: 0x90 with a PassedOnChannel of 4 is reported as 0x94.
        // System messages keep their status byte.
        if (event->PassedOn) {
            if (IsChannelMessage(event->StatusByte))
                event->StatusByte = OnChannel(event->StatusByte, event->PassedOnChannel);
            MidiBytes::TShortMessage holder(0, 0, 0);
            m_output.ReportPassedOn(MidiBytes::EventBytes(*event, holder));
            m_window.PassedOn();
            continue;
        }
        if (TakeRecall(*event))
            continue;
        try {
            // Lasts until the end of the try block, so it covers the sending of this one event and
            // is gone before the next.
            const TMidiOutput::TPassingThrough passingThrough(m_output);
            PassOn(*event);
        } catch (const EMidiDataError &) {
            ++malformed;
        } catch (const std::exception &error) {
            // Keeps the text of the first failure while counting all: three failures give the
            // first one's text and a count of 3.
            if (failed++ == 0)
                firstFailure = error.what();
        }
    }
    // Shown rather than thrown, because only one exception can leave this method and the failures
    // below may still need it.
    if (malformed > 0)
        ShowError(std::make_exception_ptr(
            ECountedError(MalformedInputText, MalformedInputMore, malformed)));
    if (failed > 0)
        throw ECountedError(firstFailure, NotPassedOnMore, failed);
}

// The same settings go to the driver and stay here, so that both judge a message by the same
// rules.
void TMidiRouting::SetRecallInput(TRecallInput recall) {
    m_recall = recall;
    m_driver.SetRecallInput(recall);
}

// True means the message is used up and must not be passed on. That holds even when it stands for
// no action or the window has set no Recall handler: what is held back and what triggers something
// are asked separately.
bool TMidiRouting::TakeRecall(const TMyMidiEvent &event) {
    if (event.HasExclusiveData())
        return false;
    const MidiBytes::TShortMessage received(event.StatusByte, event.FirstData, event.SecondData);
    if (!m_recall.HoldsBack(received.Bytes()))
        return false;
    if (const std::optional<TRecallInput::TAction> action = m_recall.ActionOf(received.Bytes());
        action && m_window.Recall)
        m_window.Recall(*action);
    return true;
}

// Exclusive data and system messages have no channel to change, so the event goes to the encoder
// as it came, with zeros in place of the three bytes.
void TMidiRouting::PassOn(const TMyMidiEvent &event) {
    if (!IsChannelMessage(event.StatusByte) || event.HasExclusiveData()) {
        m_encoder.SendMidi(0, 0, 0, &event);
        return;
    }
    const MidiBytes::TShortMessage received(event.StatusByte, event.FirstData, event.SecondData);
    const TPassThroughTracker::TMessages messages =
        m_tracker.PassOn(received.Bytes(), ActiveChannel());
    // The tracker decides how many messages one event becomes, and with none nothing is sent.
    for (std::size_t index = 0; index < messages.size(); ++index) {
        const std::span<const std::uint8_t> message = messages[index];
        TMyMidiEvent moved;
        moved.StatusByte = message[0];
        // Some channel messages have a single data byte, a program change for one; the byte that
        // is absent is sent as 0.
        moved.FirstData = message.size() > 1 ? message[1] : 0;
        moved.SecondData = message.size() > 2 ? message[2] : 0;
        // Keeps the time of the event received, whichever messages the tracker made of it.
        moved.TimeStamp = event.TimeStamp;
        m_encoder.SendMidi(0, 0, 0, &moved);
    }
}

void TMidiRouting::ShowInput(const TMyMidiEvent &event) const {
    if (!m_noteView.InputMessage || !IsChannelMessage(event.StatusByte) || event.HasExclusiveData())
        return;
    const MidiBytes::TShortMessage received(event.StatusByte, event.FirstData, event.SecondData);
    m_noteView.InputMessage(received.Bytes());
}

// The status byte names no particular channel; the tracker is given the active one in PlayOwnNote.
void TMidiRouting::PlayNote(std::uint8_t note, std::uint8_t velocity) {
    const std::array<std::uint8_t, 3> message{MidiBytes::NoteOn, note, velocity};
    PlayOwnNote(message);
}

void TMidiRouting::EndNote(std::uint8_t note) {
    const std::array<std::uint8_t, 3> message{MidiBytes::NoteOff, note, NoteOffVelocity};
    PlayOwnNote(message);
}

void TMidiRouting::PlayOwnNote(std::span<const std::uint8_t> message) {
    // Played at once, as what comes on the input is: ahead of a long stream under way.
    const TMidiOutput::TSendingAtOnce atOnce(m_output);
    // Uses a tracker apart from the one for the input, so that a key released on the keyboard and
    // the same note ended in the program are not taken for each other.
    const TPassThroughTracker::TMessages messages = m_ownNotes.PassOn(message, ActiveChannel());
    for (std::size_t index = 0; index < messages.size(); ++index) {
        const std::span<const std::uint8_t> out = messages[index];
        // Reads three bytes unasked, which fits the note messages that PlayNote and EndNote build;
        // a shorter message must not be sent this way.
        m_encoder.SendMidi(out[0], out[1], out[2]);
    }
}

// Throws on every call, so it is to be called only when the input has something to report. The
// count is the input's own, apart from the malformed events that PassInputThrough counts.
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
    // Starts the countdown afresh, so that steady output keeps the LED lit instead of making it
    // blink.
    m_outCountdown = LedFlashTicks;
    m_views.LedTimer->SetEnabled(true);
}

// Both LEDs share one timer. With the input at 2 and the output at 1, the first tick puts the
// output's LED out and the second the input's, and then the timer stops; the next activity starts
// it again.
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
    // Forgotten first: a release that comes while the panic goes out needs no old channel.
    m_tracker.Forget();
    m_ownNotes.Forget();
    m_driver.ForgetHeldInput();
    // Ahead of a long stream under way, between two of its messages.
    const TMidiOutput::TSendingAtOnce atOnce(m_output);
    if (m_noteView.Panicked)
        m_noteView.Panicked();
    // Sends both controllers with the value 0 to one channel after the other. The status byte is
    // the control change kind plus the channel, so channel 9 gives 0xB9.
    const auto onEveryChannel = [this](std::uint8_t first, std::uint8_t second) {
        for (int channel = 0; channel < MidiMessage::ChannelCount; ++channel) {
            const auto status = static_cast<std::uint8_t>(MidiMessage::ControlChange + channel);
            m_encoder.SendMidi(status, first, 0);
            m_encoder.SendMidi(status, second, 0);
        }
    };
    onEveryChannel(MidiMessage::AllNotesOff, MidiMessage::AllSoundOff);
    // A pedal held down survives the two above and would hold the next notes.
    onEveryChannel(MidiMessage::ResetAllControllers, MidiMessage::Sustain);
}

// The release is a note-on with velocity 0, which MIDI defines as a note-off, so both cases differ
// in the last byte alone.
void TMidiRouting::TestNote(double noteField, bool on) {
    m_encoder.SendMidi(OnChannel(MidiMessage::NoteOn, ActiveChannel()), NoteNumber(noteField),
                       on ? TestNoteVelocity : NoteOffVelocity);
}

// The driver learns the new channel at once, while the messages for the notes under way wait for
// the event loop. Several changes before that share one sending: going from 1 to 5 to 3 leads to a
// single move, to 3.
void TMidiRouting::PassThroughChannelChanged() {
    m_driver.SetPassThroughChannel(ActiveChannel());
    // This runs in the middle of loading a part and in clean-ups: the messages go out once the
    // events of now have been handled, to the channel that is active then.
    if (m_channelMovePending)
        return;
    m_channelMovePending = true;
    // The list serves as the context object: should it be destroyed first, Qt drops the queued
    // call.
    QMetaObject::invokeMethod(
        m_views.InDevices, [this] { RunHandler([this] { SendChannelMoves(); }); },
        Qt::QueuedConnection);
}

void TMidiRouting::SendChannelMoves() {
    // Cleared before sending, so that a channel change during a send queues another move, and a
    // send that throws does not block later ones.
    m_channelMovePending = false;
    const TPassThroughTracker::TMessages messages = m_tracker.MoveTo(ActiveChannel());
    for (std::size_t index = 0; index < messages.size(); ++index) {
        const std::span<const std::uint8_t> message = messages[index];
        // Expects three bytes in each message that MoveTo returns.
        m_encoder.SendMidi(message[0], message[1], message[2]);
    }
}

std::uint8_t TMidiRouting::ActiveChannel() const {
    // Brings whatever the window answers into 0..15, the range that the trackers and the driver
    // are given; 16 would become 0.
    return static_cast<std::uint8_t>(m_window.ActiveChannel() & ChannelMask);
}
