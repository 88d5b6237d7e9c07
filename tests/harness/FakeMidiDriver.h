#pragma once

#include "platform/MidiDriver.h"

#include <QByteArray>

#include <functional>

#include <map>
#include <optional>
#include <vector>

// A MIDI system for tests: devices are names that the test lists, removes or makes refuse to
// open; input is what the test injects; every message sent is recorded with its device, and
// every pause kept with the number of messages sent before it. A
// send to a device that has been removed fails. The program's own ports are named Mapper, in
// both directions.
class TFakeMidiDriver : public TMidiDriver {
public:
    struct TSentMessage {
        QString Device;
        QByteArray Bytes;
        // Sent inside a group: the message after it belongs with it.
        bool ContinuesGroup = false;
    };

    TFakeMidiDriver(QStringList inputs = {}, QStringList outputs = {});
    ~TFakeMidiDriver() override;

    QStringList InputDevices() override { return Inputs; }
    QStringList OutputDevices() override { return Outputs; }
    QString MapperName() const override { return Mapper; }
    std::unique_ptr<TMidiConnection> OpenInput(const QString &device,
                                               TMidiInputSink &sink) override;
    std::unique_ptr<TMidiOutputConnection> OpenOutput(const QString &device) override;
    std::unique_ptr<TMidiOutputConnection> OpenMapper() override;
    std::unique_ptr<TMidiConnection> OpenVirtualInput(TMidiInputSink &sink) override;
    bool HasOwnPorts() const override { return OwnPorts; }
    // ConnectionsMade. Like a system that tells nothing of its changes, it is asked by the
    // window from time to time.
    TOwnPortConnections OwnPortConnections() override;

    // Delivers one message to the open input of the device on the calling thread, as the
    // MIDI system's thread would; false when that device is not open. It may be called from
    // another thread while the GUI thread opens and closes nothing.
    bool Inject(const QString &device, const std::vector<std::uint8_t> &message);
    bool IsInputOpen(const QString &device) const;
    bool IsOutputOpen(const QString &device) const;
    // What was sent to the device, each message as hexadecimal pairs ("B2 06 45").
    QStringList Trace(const QString &device) const;

    // The devices that are there now.
    QStringList Inputs;
    QStringList Outputs;
    QString Mapper = QString::fromLatin1(MidiDevices::MapperName);
    // Devices whose opening fails (busy, driver error).
    QStringList Refused;
    // While set, every send fails with the port error of that code.
    std::optional<TMidiErrorCode> SendFailure;
    std::vector<TSentMessage> Sent;
    // While set, what the outputs are sent waits in Waiting, as in a queue that the MIDI system
    // empties at its own pace, until the test lets it go out (GoOut).
    bool HoldOutput = false;
    std::vector<TSentMessage> Waiting;
    // Moves the first count messages that wait (all for none) to Sent.
    void GoOut(std::optional<std::size_t> count = std::nullopt);
    // For each pause that an output was asked to keep, how many messages it had been sent then,
    // also those that still wait.
    std::vector<std::size_t> Pauses;
    // Called at each pause, after it has been recorded: a test looks at what the windows show
    // while a stream is being handed over.
    std::function<void()> OnPause;
    // Whether the program's own ports can be opened; while not, opening them fails.
    bool OwnPorts = true;
    // The connections that other programs have made to the program's own ports so far.
    TOwnPortConnections ConnectionsMade;
    // How often the connections have been asked for while the mapper was open.
    int MapperQueries = 0;

private:
    class TInput;
    class TOutput;
    friend class TInput;
    friend class TOutput;

    std::map<QString, TMidiInputSink *> m_openInputs;
    std::map<QString, int> m_openOutputs;
};
