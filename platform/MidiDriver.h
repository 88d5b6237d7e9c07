#pragma once

#include "platform/CablePacing.h"
#include "platform/MidiErrorCode.h"
#include "platform/MidiOutputError.h"
#include "platform/RecallInput.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>

// A failure of the MIDI system behind the port components. The text is the one of
// MidiOutputErrorText for the code, followed by the detail when there is one.
class EMidiDriverError : public std::runtime_error {
public:
    EMidiDriverError(TMidiErrorCode code, const std::string &detail)
        : std::runtime_error(detail.empty() ? MidiOutputErrorText(code)
                                            : MidiOutputErrorText(code) + ": " + detail),
          Code(code) {}

    TMidiErrorCode Code;
};

// Where an open input delivers what it receives. Called on the driver's own thread (under
// JACK the real-time process thread), so it must neither allocate, nor block, nor throw.
class TMidiInputSink {
public:
    virtual ~TMidiInputSink() = default;
    // One complete message: a channel or system message, or a whole system-exclusive message.
    virtual void MidiReceived(std::span<const std::uint8_t> message) noexcept = 0;
    // One complete message, as received, that the MIDI system has already passed on to the
    // open output itself (see TMidiDriver::SetPassThroughChannel); a channel message went out
    // on channel (0-15).
    virtual void MidiPassedOn(std::span<const std::uint8_t> message,
                              std::uint8_t channel) noexcept {
        static_cast<void>(channel);
        MidiReceived(message);
    }
    // Pieces of input that were no complete message were dropped before they reached the sink.
    virtual void MidiMalformed(std::size_t count) noexcept { static_cast<void>(count); }
};

// An opened device. Destroying it closes the device; once the destructor of an input has
// returned, its sink is never called again.
class TMidiConnection {
public:
    virtual ~TMidiConnection() = default;
    // Whether the device is still there (a USB interface can be pulled while it is open).
    virtual bool IsPresent() = 0;
};

class TMidiOutputConnection : public TMidiConnection {
public:
    // Hands one complete message over to the MIDI system; throws EMidiDriverError.
    virtual void Send(std::span<const std::uint8_t> message) = 0;
    // The same for a message that must not wait behind those sent before (input passed
    // through, a panic): it goes out ahead of them, but never inside a group of them.
    virtual void SendAtOnce(std::span<const std::uint8_t> message) { Send(message); }
    // The messages sent between the two belong together: nothing that the MIDI system passes
    // on from the input stands between them.
    virtual void BeginGroup() {}
    virtual void EndGroup() noexcept {}
    // Nothing goes out for this long after the message sent last: the module takes it in
    // meanwhile. The connection keeps the pause on the wire itself, placing the messages after
    // it at their due times; the sender never waits for it.
    virtual void Pause(std::chrono::microseconds pause) = 0;
    // How many of the messages handed over (Send, SendAtOnce) are out of the connection's queue:
    // gone out, or dropped. Read on the connection owner's thread; the MIDI system's thread
    // counts it up.
    virtual std::uint64_t MessagesOut() const = 0;
    // What waits to go out is dropped, after the message under way and the rest of its group;
    // never waits.
    virtual void DropWaiting() = 0;
    // Whether the messages are paced for a MIDI cable (see TCablePacing).
    virtual bool PacedForCable() const { return false; }
};

namespace MidiDevices {
// The name of the program's own ports in the device lists: the output port in the output
// list, the input port in the input list.
inline constexpr const char *MapperName = "Pultrion virtual port";
// The names under which the program's client and its ports appear in every MIDI system.
inline constexpr const char *DefaultClientName = "Pultrion";
inline constexpr const char *InputPortName = "MIDI in";
inline constexpr const char *OutputPortName = "MIDI out";
} // namespace MidiDevices

// Hears of the ports that come and go for as long as it lives (see TMidiDriver::WatchPorts).
class TPortsWatch {
public:
    virtual ~TPortsWatch() = default;
};

// The connections that other programs have made to the program's own ports, each counted once
// as it is made, for as long as the driver lives; one taken back and made again counts again.
// The connections that the program makes itself to the devices it opens do not count.
struct TOwnPortConnections {
    std::uint64_t ToOutput = 0;
    std::uint64_t ToInput = 0;
};

// What the MIDI system tells of itself, on the GUI thread. Any of them may be empty.
struct TMidiSystemNotifications {
    // The system has stopped: its devices are gone, and the connections to them stay quiet
    // until they are closed. The text tells the user so.
    std::function<void(const QString &text)> Stopped;
    // A port has appeared or gone away.
    std::function<void()> PortsChanged;
    // Two ports have been connected or disconnected.
    std::function<void()> ConnectionsChanged;
    // The system has come up, after it stopped or when it was not there at first: its devices
    // can be opened again.
    std::function<void()> Started;
};

// The MIDI system as the port components see it: devices are known by name.
class TMidiDriver {
public:
    virtual ~TMidiDriver() = default;

    virtual QStringList InputDevices() = 0;
    virtual QStringList OutputDevices() = 0;
    // The name that the device's port has for people to read beside its own (a JACK pretty
    // name); empty when it has none, or the system knows no such names.
    virtual QString PrettyName(const QString &device) {
        static_cast<void>(device);
        return {};
    }
    // The name of output device -1, the program's own output port that other programs can
    // connect to; it is there even when the MIDI system cannot offer such a port.
    virtual QString MapperName() const = 0;

    // Open the named device or throw EMidiDriverError.
    virtual std::unique_ptr<TMidiConnection> OpenInput(const QString &device,
                                                       TMidiInputSink &sink) = 0;
    virtual std::unique_ptr<TMidiOutputConnection> OpenOutput(const QString &device) = 0;
    virtual std::unique_ptr<TMidiOutputConnection> OpenMapper() = 0;
    // The program's own input port, which other programs can connect to, connected to no
    // device by the program.
    virtual std::unique_ptr<TMidiConnection> OpenVirtualInput(TMidiInputSink &sink) = 0;
    // Whether the program's own ports can be opened now: false while no MIDI system is in use.
    virtual bool HasOwnPorts() const { return true; }
    // The name under which other programs find the program's own output port, to connect to it.
    virtual QString MapperAddress() const { return MapperName(); }

    // A system that can pass what its open input receives on to its open output itself, as it
    // arrives, does so on this channel (0-15): channel messages move to it, system messages
    // stay as they are. It hands each such message to the input's sink as passed on. Others
    // ignore the channel.
    virtual void SetPassThroughChannel(std::uint8_t) {}
    // Such a system keeps what recalls set-ups from what it passes on, and hands it to the
    // input's sink as received.
    virtual void SetRecallInput(TRecallInput) {}
    // Such a system forgets which channels the notes and pedals held on the input went out on
    // (after a panic); others have nothing to forget.
    virtual void ForgetHeldInput() {}
    // How the outputs opened from then on are paced; a system that sends each message at once
    // paces none.
    virtual void SetCablePacing(TCablePacing) {}
    // A system that tells nothing of itself never calls them.
    virtual void SetNotifications(TMidiSystemNotifications) {}
    // Whether the system calls PortsChanged and ConnectionsChanged; one that does not is
    // asked for its devices from time to time instead.
    virtual bool TellsOfChanges() const { return false; }
    // A system that tells of its changes calls the handler on the GUI thread after a port has
    // come or gone, for as long as the watch lives; the handler must destroy no watch. One that
    // tells nothing returns null.
    virtual std::unique_ptr<TPortsWatch> WatchPorts(std::function<void()>) { return nullptr; }
    // A system that cannot tell of them answers none. One that tells of its changes counts a
    // connection before it calls ConnectionsChanged; one that does not may look for new
    // connections only when it is asked.
    virtual TOwnPortConnections OwnPortConnections() { return {}; }
    // Whether the system runs, so that its devices can be opened; one that does not run may
    // come up later and then calls Started.
    virtual bool IsRunning() const { return true; }
};
