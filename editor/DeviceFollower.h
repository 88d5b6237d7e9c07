#pragma once

#include <QString>

#include <memory>

class QObject;
class TDeviceWatcher;
class THandlerQueue;
class TMidiDriver;
class TMidiInput;
class TMidiOutput;
class TMidiRouting;
class TSetupSender;

// The devices while the program runs: the lists follow the MIDI system, a selected device that
// comes back is opened again, and the whole set-up goes out again to a module that may have
// missed it, as it does to every program that connects to the program's own output port. What
// the MIDI system tells waits, as an edit does, until the handler that runs has returned.
class TDeviceFollower {
public:
    // All must outlive the follower; noMidiSystemText is withdrawn once a system comes up.
    TDeviceFollower(TMidiDriver &driver, TMidiInput &input, TMidiOutput &output,
                    TMidiRouting &routing, THandlerQueue &handlers, TSetupSender &sender,
                    QString noMidiSystemText, QObject *parent);
    ~TDeviceFollower();
    TDeviceFollower(const TDeviceFollower &) = delete;
    TDeviceFollower &operator=(const TDeviceFollower &) = delete;

    // The lists show what the MIDI system has now.
    void Accept();
    // The MIDI system has stopped: both devices close, and the text is shown once.
    void MidiSystemStopped(const QString &text);
    // The MIDI system has come up: what told of its absence is closed, and the selected
    // devices open again as they are listed, the output with the whole set-up.
    void MidiSystemStarted();
    void DevicesChanged();
    // Sends the whole set-up to the open output, after the connections made so far have been
    // told that it goes out.
    void SendSetUp();
    // The whole set-up begins to go out: the connections made so far hear it.
    void SetUpSending();

private:
    // Another program has connected to the program's own output port: the whole set-up goes
    // out. While "MIDI Out" shows "[None]", the port is chosen first.
    void ListenerConnected();
    // Another program has connected to the program's own input port: while "MIDI In" shows
    // "[None]", that port is chosen, so that what it plays is taken.
    void SourceConnected();

    TMidiDriver &m_driver;
    TMidiInput &m_input;
    TMidiOutput &m_output;
    TMidiRouting &m_routing;
    THandlerQueue &m_handlers;
    TSetupSender &m_sender;
    QString m_noMidiSystemText;
    std::unique_ptr<TDeviceWatcher> m_watcher;
};
