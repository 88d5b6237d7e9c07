#pragma once

#include "platform/PassThroughTracker.h"
#include "platform/RecallInput.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <span>
#include <utility>
#include <vector>

class QComboBox;
class TFastTimer;
class TLED;
class TMidiDriver;
class TMidiInput;
class TMidiOutput;
class TModuleEncoder;
struct TMyMidiEvent;

// The main window's MIDI routing: the two device lists and the ports they open, the input
// passed through to the output on the active part's channel, the activity LEDs, the panic and
// the drum editor's test note.
class TMidiRouting {
public:
    // Ticks of the LED timer that an activity LED stays lit after the last activity: 80 to
    // 120 ms at the window's LED timer interval.
    static constexpr int LedFlashTicks = 3;

    struct TViews {
        QComboBox *InDevices;
        QComboBox *OutDevices;
        TLED *InLed;
        TLED *OutLed;
        TFastTimer *LedTimer;
    };

    struct TWindowLinks {
        // The channel index of the part being edited.
        std::function<int()> ActiveChannel;
        // Input that the MIDI system has passed through itself has gone out.
        std::function<void()> PassedOn;
        // A message of the recall input has come in, asking for an entry of the set list or
        // the next one; it is not passed on.
        std::function<void(TRecallInput::TAction action)> Recall;
    };

    TMidiRouting(TMidiInput &input, TMidiOutput &output, TMidiDriver &driver,
                 TModuleEncoder &encoder, TViews views, TWindowLinks window);

    // Both lists: the program's own port while the MIDI system has one, every device, then
    // "[None]"; the first entry selected.
    void FillDeviceLists();
    // Closes both ports and opens each selected one on its own; the errors of the directions
    // that did not open, in the order input, output.
    std::vector<std::exception_ptr> ReopenDevices();
    // Takes both lists from the MIDI system again. Each keeps its selection by name; a selected
    // device that is gone keeps its entry, marked as missing, and so does the program's own
    // port while the MIDI system has none.
    void RefreshDeviceLists();
    // Opens each selected device whose port is closed and that is listed again, and closes the
    // error that told of its going; true when the output is one of them and is open now.
    bool ReopenReturnedDevices();
    // Whether a list shows "[None]".
    bool NoInputChosen() const;
    bool NoOutputChosen() const;
    // Selects the program's own port in the list of that direction and opens it in place of
    // what was open in that direction; the other direction stays as it is.
    void ChooseVirtualInput();
    void ChooseMapper();
    void CloseInput();
    void CloseOutput();
    void OpenInput();
    void OpenOutput();

    // Tells the MIDI system the active part's channel, for a system that passes input through
    // itself; what was left away from rest on the channel before is brought back to rest there
    // once the window's events are handled.
    void PassThroughChannelChanged();
    // Passes every queued input event on, channel messages moved to the active part's channel;
    // an event that the MIDI system passed through itself is only reported.
    // An event that cannot go out does not stop the others: the malformed ones are shown
    // together at the end, and the others end it with one error.
    void PassInputThrough();
    // The messages that recall set-ups from now on, here and in a MIDI system that passes input
    // on itself.
    void SetRecallInput(TRecallInput recall);
    TRecallInput RecallInput() const { return m_recall; }
    // Errors for what the input dropped since its last report.
    void ReportMalformedInput();
    void ReportDroppedInput();

    void OutputActivity();
    // A tick of the LED timer: counts both LEDs down, and stops the timer once both are dark.
    void LedTick();

    // All notes off and all sound off on every channel, then reset all controllers and sustain
    // off on every channel; every note and pedal held on the input is forgotten.
    void Panic();
    // The note of the drum note field, on or off, on the active part's channel.
    void TestNote(double noteField, bool on);

    // A note of the window's own keyboard (0-127) starts with the velocity (1-127) or ends, on
    // the active part's channel, tracked as the input's notes are: its end goes to the channel
    // its start went to, and a panic forgets it.
    void PlayNote(std::uint8_t note, std::uint8_t velocity);
    void EndNote(std::uint8_t note);
    // Told of every channel message that arrives on the input, on the input's own channel, and
    // of every panic; nothing detaches the view.
    struct TNoteView {
        std::function<void(std::span<const std::uint8_t> message)> InputMessage;
        std::function<void()> Panicked;
    };
    void SetNoteView(TNoteView view) { m_noteView = std::move(view); }

private:
    std::uint8_t ActiveChannel() const;
    void ChooseOwnPort(QComboBox *list) const;
    // The entry of the program's own port while the MIDI system has none, marked as missing.
    void AddMissingOwnPort(QComboBox *list) const;
    void PassOn(const TMyMidiEvent &event);
    // Whether the event is one of the recall input's; its action is told to the window.
    bool TakeRecall(const TMyMidiEvent &event);
    void ShowInput(const TMyMidiEvent &event) const;
    void PlayOwnNote(std::span<const std::uint8_t> message);
    void SendChannelMoves();

    TMidiInput &m_input;
    TMidiOutput &m_output;
    TMidiDriver &m_driver;
    TModuleEncoder &m_encoder;
    TViews m_views;
    TWindowLinks m_window;
    int m_inCountdown = 0;
    int m_outCountdown = 0;
    // What this window has passed on itself; a MIDI system that passes input on keeps its own.
    TPassThroughTracker m_tracker;
    // The window's own keyboard is an input of its own: its notes never meet the input's.
    TPassThroughTracker m_ownNotes;
    TNoteView m_noteView;
    bool m_channelMovePending = false;
    TRecallInput m_recall;
};
