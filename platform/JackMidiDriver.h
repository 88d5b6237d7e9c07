#pragma once

#include "platform/JackServerProbe.h"
#include "platform/MidiDriver.h"

#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>

class TCrossThreadSignal;
class TJackMidiClient;

// The MIDI system on a JACK server, through libjack: one client with one MIDI input port and
// one MIDI output port, which other programs and the user's own connections see for the whole
// run. Opening a device connects the port of its direction to the device's port and closing
// it disconnects them; the mapper and the virtual input are the ports themselves, connected to
// nothing by the program. While both directions are open, the client passes its input on to its
// output itself, in the same process cycle.
//
// The client opens with the driver when a server runs. When the server stops, Stopped is
// raised once; the connections of the stopped client report themselves present, take sends
// without a word and wait to be closed. While no client is open, the driver looks for a
// server from time to time, more seldom the longer none comes (TJackServerProbe, which does
// not call into libjack); once one is up and the stopped client is closed, a new client opens
// and Started is raised. libjack keeps the server of its clients in state of the whole
// process: a client opened while another one of a server that went away is still open, or on
// a server that is going away, leaves that state to crash the next closing.
class TJackMidiDriver : public TMidiDriver {
public:
    static constexpr const char *StoppedText =
        "The JACK server has stopped; MIDI input and output are closed.";
    // Closing the output drops what waits in its queue after the message under way and the rest
    // of its group; a server that does not take them within this long is not waited for.
    static constexpr std::chrono::milliseconds CloseDropDeadline{1000};
    // While no client is open, a server is looked for after the first pause, and then after
    // pauses twice as long each time, up to the longest.
    static constexpr std::chrono::milliseconds FirstServerPause{250};
    static constexpr std::chrono::milliseconds LongestServerPause{1000};
    // The graph that libjack reads follows the server's notices of ports within a cycle or
    // two: that long after the last notice, and again PortsSettleLastTime later for servers
    // with long periods, the ports are told to have changed, so that what was asked at the
    // notice is asked again.
    static constexpr std::chrono::milliseconds PortsSettleTime{250};
    static constexpr int PortsSettleRetells = 2;
    static constexpr std::chrono::milliseconds PortsSettleLastTime{750};

    // Must be created on the GUI thread and outlive every connection and watch that it hands out.
    explicit TJackMidiDriver(std::string clientName = MidiDevices::DefaultClientName);
    ~TJackMidiDriver() override;
    TJackMidiDriver(const TJackMidiDriver &) = delete;
    TJackMidiDriver &operator=(const TJackMidiDriver &) = delete;

    // The name of the client open now, as the server gave it; empty when none is.
    std::string ClientName() const;

    QStringList InputDevices() override;
    QStringList OutputDevices() override;
    QString PrettyName(const QString &device) override;
    QString MapperName() const override { return QString::fromLatin1(MidiDevices::MapperName); }
    std::unique_ptr<TMidiConnection> OpenInput(const QString &device,
                                               TMidiInputSink &sink) override;
    std::unique_ptr<TMidiOutputConnection> OpenOutput(const QString &device) override;
    std::unique_ptr<TMidiOutputConnection> OpenMapper() override;
    std::unique_ptr<TMidiConnection> OpenVirtualInput(TMidiInputSink &sink) override;
    // While a client is open.
    bool HasOwnPorts() const override;
    QString MapperAddress() const override;
    void SetPassThroughChannel(std::uint8_t channel) override;
    void SetRecallInput(TRecallInput recall) override;
    void ForgetHeldInput() override;
    void SetCablePacing(TCablePacing pacing) override { m_cablePacing = pacing; }
    void SetNotifications(TMidiSystemNotifications notifications) override;
    bool TellsOfChanges() const override { return true; }
    std::unique_ptr<TPortsWatch> WatchPorts(std::function<void()> changed) override;
    // Each connect notice of the server for one of the client's ports counts.
    TOwnPortConnections OwnPortConnections() override;
    bool IsRunning() const override;

private:
    // The client open now, opening one when there is none and a server is up; throws
    // EMidiDriverError.
    std::shared_ptr<TJackMidiClient> Client();
    std::shared_ptr<TJackMidiClient> OpenClient();
    // Whether a client may open now: a server is up, and the client of the one before is gone.
    bool MayOpenClient() const;
    QStringList Devices(unsigned long direction);
    void Notified();
    // On the server's thread, as it tells of a change.
    void CountConnections(unsigned changes);
    void LookForServer();
    void TellPortsChanged();
    void WatchForServer(std::chrono::milliseconds pause);

    std::string m_clientName;
    std::uint8_t m_passThroughChannel = 0;
    TCablePacing m_cablePacing = TCablePacing::Automatic;
    TRecallInput m_recallInput;
    TMidiSystemNotifications m_notifications;
    std::list<std::function<void()>> m_portsWatchers;
    std::atomic<unsigned> m_changes{0};
    std::atomic<std::uint64_t> m_outputConnectionsMade{0};
    std::atomic<std::uint64_t> m_inputConnectionsMade{0};
    std::unique_ptr<TCrossThreadSignal> m_signal;
    TJackServerProbe m_server;
    QTimer m_serverWatch;
    QTimer m_portsSettle;
    int m_portsRetold = 0;
    std::chrono::milliseconds m_serverPause = FirstServerPause;
    // The client of a server that has stopped, until the last of its users has let it go.
    std::weak_ptr<TJackMidiClient> m_stoppedClient;
    // Declared last: destroyed first, so that its callbacks end before what they use goes.
    std::shared_ptr<TJackMidiClient> m_client;
};
