#include "platform/JackMidiDriver.h"

#include "platform/CrossThreadSignal.h"
#include "platform/DueTimeRule.h"
#include "platform/JackMidiClient.h"

#include <algorithm>
#include <optional>

namespace {
EMidiDriverError NotThere(const std::string &device) {
    return EMidiDriverError(TMidiErrorCode::InvalidDevice,
                            "the MIDI device " + device + " is not there");
}

// The port alone is opened: the device that it was connected to until a moment ago must hear
// nothing of what goes out, nor send anything in. Opening a device needs no such wait, as its
// connection is made after the disconnections asked for before.
void LetGoOfClosedDevices(TJackMidiClient &client) {
    if (client.IsAnswering())
        client.AwaitRequests();
}

class TJackInput : public TMidiConnection {
public:
    // Without a device the input port takes what other programs connect to it, and the
    // program connects it to nothing.
    TJackInput(std::shared_ptr<TJackMidiClient> client, std::optional<std::string> device,
               TMidiInputSink &sink)
        : m_client(std::move(client)), m_device(std::move(device)) {
        if (m_device && !m_client->HasPort(*m_device))
            throw NotThere(*m_device);
        if (!m_device)
            LetGoOfClosedDevices(*m_client);
        m_client->SetSink(&sink);
        if (!m_device)
            return;
        m_client->SetInputDevice(*m_device);
        try {
            m_client->Connect(*m_device, m_client->InputPort());
        } catch (const EMidiDriverError &) {
            m_client->SetInputDevice({});
            m_client->SetSink(nullptr);
            throw;
        }
    }

    ~TJackInput() override {
        m_client->SetSink(nullptr);
        if (!m_device)
            return;
        m_client->Disconnect(*m_device, m_client->InputPort());
        m_client->SetInputDevice({});
    }

    TJackInput(const TJackInput &) = delete;
    TJackInput &operator=(const TJackInput &) = delete;

    bool IsPresent() override {
        return m_client->HasStopped() || !m_device || m_client->HasPort(*m_device);
    }

private:
    std::shared_ptr<TJackMidiClient> m_client;
    std::optional<std::string> m_device;
};

// Each message leaves at the frame of its due time, so that the pauses and, paced for a cable,
// the bytes' time on the wire survive on the port to the frame, with nobody waiting for them.
// The due times count from an anchor frame, set anew whenever the output has gone idle.
class TJackOutput : public TMidiOutputConnection {
public:
    // Without a device the output port is opened and connected to nothing.
    TJackOutput(std::shared_ptr<TJackMidiClient> client, std::optional<std::string> device,
                TCablePacing pacing)
        : m_client(std::move(client)), m_device(std::move(device)) {
        if (m_device && !m_client->HasPort(*m_device))
            throw NotThere(*m_device);
        // The program's own port leads to software; a device port to a cable when it is physical.
        m_hardwarePort = m_device && m_client->IsPhysicalPort(*m_device);
        SetCablePacing(pacing);
        if (!m_device)
            LetGoOfClosedDevices(*m_client);
        m_client->OpenOutput();
        m_outBefore = m_client->MessagesOut();
        try {
            if (m_device) {
                m_client->SetOutputDevice(*m_device);
                m_client->Connect(m_client->OutputPort(), *m_device);
            }
        } catch (const EMidiDriverError &) {
            m_client->SetOutputDevice({});
            m_client->CloseOutput();
            throw;
        }
    }

    // The device gets nothing more after the message under way and the rest of its group; the
    // queues are empty before the next output counts what goes out.
    ~TJackOutput() override {
        DropWaiting();
        m_client->AwaitDrop(TJackMidiDriver::CloseDropDeadline);
        m_client->CloseOutput();
        m_client->Drain(TJackMidiDriver::CloseDropDeadline);
        if (!m_device)
            return;
        m_client->Disconnect(m_client->OutputPort(), *m_device);
        m_client->SetOutputDevice({});
    }

    TJackOutput(const TJackOutput &) = delete;
    TJackOutput &operator=(const TJackOutput &) = delete;

    bool IsPresent() override {
        // After an overrun the device counts as gone for the rest of this connection's life, even
        // if the server stops later; nothing clears the flag.
        if (m_overrun)
            return false;
        return m_client->HasStopped() || !m_device || m_client->HasPort(*m_device);
    }

    void Send(std::span<const std::uint8_t> message) override {
        if (m_client->HasStopped()) {
            ++m_discarded;
            return;
        }
        if (message.size() > TJackMidiClient::LongestMessage)
            throw EMidiDriverError(TMidiErrorCode::InvalidParameter,
                                   "a message of " + std::to_string(message.size()) +
                                       " bytes is longer than the " +
                                       std::to_string(TJackMidiClient::LongestMessage) +
                                       " bytes that the JACK MIDI output takes");
        const jack_nframes_t due = DueFrame(message.size());
        if (!m_client->Post(message, m_inGroup, due) &&
            !(m_client->AwaitRoom(message.size(), TimeToLeave(due)) &&
              m_client->Post(message, m_inGroup, due))) {
            // The server has not taken what waits for a long while: it has stalled.
            m_overrun = true;
            throw EMidiDriverError(TMidiErrorCode::DriverError,
                                   "the JACK server takes no MIDI output; a message of " +
                                       std::to_string(message.size()) + " bytes does not fit");
        }
        ++m_posted;
        m_groupPosted = m_inGroup;
        m_lastDue = due;
    }

    void SendAtOnce(std::span<const std::uint8_t> message) override {
        if (m_client->HasStopped()) {
            ++m_discarded;
            return;
        }
        if (m_client->PostAtOnce(message))
            ++m_posted;
        else
            Send(message);
    }

    void BeginGroup() override {
        m_inGroup = true;
        m_groupPosted = false;
    }

    void EndGroup() noexcept override {
        if (m_inGroup && m_groupPosted && !m_client->HasStopped() &&
            !m_client->Post({}, false, m_lastDue))
            m_overrun = true;
        m_inGroup = false;
        m_groupPosted = false;
    }

    void Pause(std::chrono::microseconds pause) override { m_rule.PauseAfterLast(pause); }
    bool PacedForCable() const override { return m_rule.PacedForCable(); }
    void SetCablePacing(TCablePacing pacing) override {
        m_rule.SetPacedForCable(PacesForCable(pacing, m_hardwarePort));
    }

    // A stopped server takes nothing more, and what waited for it counts as dropped.
    std::uint64_t MessagesOut() const override {
        if (m_client->HasStopped())
            return m_posted + m_discarded;
        return m_client->MessagesOut() - m_outBefore + m_discarded;
    }

    void DropWaiting() override {
        m_client->DropWaiting();
        // What is sent after the drop is due at once, not after what was dropped.
        m_rule.Restart();
    }

private:
    static std::int32_t FramesAfter(jack_nframes_t a, jack_nframes_t b) {
        return static_cast<std::int32_t>(b - a);
    }

    jack_nframes_t FrameAt(std::chrono::microseconds time) const {
        constexpr std::int64_t MicrosecondsPerSecond = 1000000;
        // Rounded up: a message is never due before its time.
        const std::int64_t frames =
            (time.count() * m_client->SampleRate() + MicrosecondsPerSecond - 1) /
            MicrosecondsPerSecond;
        return m_anchor + static_cast<jack_nframes_t>(frames);
    }

    jack_nframes_t DueFrame(std::size_t length) {
        const jack_nframes_t earliest = m_client->EarliestDueFrame();
        const bool idle = m_rule.NextFree() == std::chrono::microseconds::min() ||
                          FramesAfter(FrameAt(m_rule.NextFree()), earliest) >= 0;
        if (idle) {
            m_anchor = earliest;
            m_rule.Restart();
        }
        const jack_nframes_t due =
            FrameAt(m_rule.Schedule(std::chrono::microseconds::zero(), length));
        // The frame lies up to one frame after the due time: the next message keeps its whole
        // distance from the frame, not from the time.
        m_rule.LastLeavesAt(TimeOf(due));
        return due;
    }

    // The time of a frame after the anchor, rounded up to the microsecond.
    std::chrono::microseconds TimeOf(jack_nframes_t frame) const {
        constexpr std::int64_t MicrosecondsPerSecond = 1000000;
        const std::int64_t rate = std::max<jack_nframes_t>(1, m_client->SampleRate());
        const std::int64_t frames = FramesAfter(m_anchor, frame);
        return std::chrono::microseconds((frames * MicrosecondsPerSecond + rate - 1) / rate);
    }

    // How long the messages queued up to the due frame take to leave, and the server's stall
    // time on top: a full queue that waits longer belongs to a server that takes nothing.
    std::chrono::microseconds TimeToLeave(jack_nframes_t due) const {
        constexpr std::int64_t MicrosecondsPerSecond = 1000000;
        const std::int64_t frames =
            std::max<std::int32_t>(0, FramesAfter(m_client->EarliestDueFrame(), due));
        return std::chrono::microseconds(frames * MicrosecondsPerSecond /
                                         std::max<jack_nframes_t>(1, m_client->SampleRate())) +
               TJackMidiClient::StallTime;
    }

    std::shared_ptr<TJackMidiClient> m_client;
    std::optional<std::string> m_device;
    bool m_hardwarePort = false;
    bool m_overrun = false;
    bool m_inGroup = false;
    bool m_groupPosted = false;
    TDueTimeRule m_rule;
    jack_nframes_t m_anchor = 0;
    jack_nframes_t m_lastDue = 0;
    // The client's count of messages out when the output opened, the messages posted since,
    // and those that a stopped server was not given.
    std::uint64_t m_outBefore = 0;
    std::uint64_t m_posted = 0;
    std::uint64_t m_discarded = 0;
};

class TJackPortsWatch : public TPortsWatch {
public:
    // List iterators stay valid while other entries come and go, so each watch can erase exactly
    // its own.
    TJackPortsWatch(std::list<std::function<void()>> &watchers, std::function<void()> changed)
        : m_watchers(watchers), m_entry(watchers.insert(watchers.end(), std::move(changed))) {}
    ~TJackPortsWatch() override { m_watchers.erase(m_entry); }
    TJackPortsWatch(const TJackPortsWatch &) = delete;
    TJackPortsWatch &operator=(const TJackPortsWatch &) = delete;

private:
    std::list<std::function<void()>> &m_watchers;
    std::list<std::function<void()>>::iterator m_entry;
};
} // namespace

TJackMidiDriver::TJackMidiDriver(std::string clientName)
    : m_clientName(std::move(clientName)),
      m_signal(std::make_unique<TCrossThreadSignal>([this] { Notified(); })) {
    m_serverWatch.setSingleShot(true);
    m_serverWatch.callOnTimeout([this] { LookForServer(); });
    m_portsSettle.setSingleShot(true);
    m_portsSettle.callOnTimeout([this] {
        TellPortsChanged();
        if (++m_portsRetold < PortsSettleRetells)
            m_portsSettle.start(PortsSettleLastTime);
    });
    // No client of this driver is open yet, so one may be tried without asking the probe.
    try {
        OpenClient();
    } catch (const EMidiDriverError &) {
        WatchForServer(FirstServerPause);
    }
}

TJackMidiDriver::~TJackMidiDriver() {
    if (!m_client)
        return;
    // The handler captures this driver, so it is detached before waiting and before any member
    // goes.
    m_client->DetachChangeHandler();
    // The disconnections of the devices closed last keep the client; once they are done, it
    // closes here and now.
    m_client->AwaitRequests();
}

std::string TJackMidiDriver::ClientName() const {
    return m_client && !m_client->HasStopped() ? m_client->Name() : std::string();
}

bool TJackMidiDriver::IsRunning() const {
    return m_client && !m_client->HasStopped();
}

bool TJackMidiDriver::MayOpenClient() const {
    return m_stoppedClient.expired() && m_server.IsUp();
}

std::shared_ptr<TJackMidiClient> TJackMidiDriver::Client() {
    if (m_client && !m_client->HasStopped())
        return m_client;
    // A stopped client is let go when its stop is told (Notified), and not before.
    if (m_client || !MayOpenClient())
        throw EMidiDriverError(TMidiErrorCode::NoDevicesFound, "no JACK server is running");
    return OpenClient();
}

std::shared_ptr<TJackMidiClient> TJackMidiDriver::OpenClient() {
    auto client = TJackMidiClient::Open(m_clientName, MidiDevices::InputPortName,
                                        MidiDevices::OutputPortName, [this](unsigned changes) {
                                            CountConnections(changes);
                                            m_changes.fetch_or(changes);
                                            m_signal->Raise();
                                        });
    client->SetPassThroughChannel(m_passThroughChannel);
    client->SetRecallInput(m_recallInput);
    m_client = std::move(client);
    m_server.MarkInUse();
    m_serverWatch.stop();
    m_serverPause = FirstServerPause;
    return m_client;
}

void TJackMidiDriver::WatchForServer(std::chrono::milliseconds pause) {
    m_serverPause = pause;
    m_serverWatch.start(pause);
}

void TJackMidiDriver::LookForServer() {
    if (m_client)
        return;
    if (MayOpenClient()) {
        try {
            OpenClient();
        } catch (const EMidiDriverError &) {
        }
    }
    if (!m_client) {
        WatchForServer(std::min(2 * m_serverPause, LongestServerPause));
        return;
    }
    if (m_notifications.Started)
        m_notifications.Started();
    TellPortsChanged();
}

void TJackMidiDriver::TellPortsChanged() {
    for (const std::function<void()> &changed : m_portsWatchers)
        changed();
    if (m_notifications.PortsChanged)
        m_notifications.PortsChanged();
}

QStringList TJackMidiDriver::Devices(unsigned long direction) {
    QStringList names;
    // Asking for the lists never opens a client.
    if (!IsRunning())
        return names;
    for (const std::string &port : m_client->OtherPorts(direction))
        names.append(QString::fromStdString(port));
    return names;
}

QStringList TJackMidiDriver::InputDevices() {
    // JACK names directions from the port's side: a device to receive from is a port that puts
    // out.
    return Devices(JackPortIsOutput);
}

QStringList TJackMidiDriver::OutputDevices() {
    return Devices(JackPortIsInput);
}

QString TJackMidiDriver::PrettyName(const QString &device) {
    if (!IsRunning())
        return {};
    return QString::fromStdString(m_client->PrettyName(device.toStdString()));
}

std::unique_ptr<TMidiConnection> TJackMidiDriver::OpenInput(const QString &device,
                                                            TMidiInputSink &sink) {
    return std::make_unique<TJackInput>(Client(), device.toStdString(), sink);
}

std::unique_ptr<TMidiConnection> TJackMidiDriver::OpenVirtualInput(TMidiInputSink &sink) {
    return std::make_unique<TJackInput>(Client(), std::nullopt, sink);
}

std::unique_ptr<TMidiOutputConnection> TJackMidiDriver::OpenOutput(const QString &device) {
    return std::make_unique<TJackOutput>(Client(), device.toStdString(), m_cablePacing);
}

std::unique_ptr<TMidiOutputConnection> TJackMidiDriver::OpenMapper() {
    return std::make_unique<TJackOutput>(Client(), std::nullopt, m_cablePacing);
}

void TJackMidiDriver::SetPassThroughChannel(std::uint8_t channel) {
    m_passThroughChannel = channel;
    if (m_client)
        m_client->SetPassThroughChannel(channel);
}

void TJackMidiDriver::SetRecallInput(TRecallInput recall) {
    m_recallInput = recall;
    if (m_client)
        m_client->SetRecallInput(recall);
}

void TJackMidiDriver::ForgetHeldInput() {
    if (m_client)
        m_client->ForgetHeldInput();
}

void TJackMidiDriver::SetNotifications(TMidiSystemNotifications notifications) {
    m_notifications = std::move(notifications);
}

std::unique_ptr<TPortsWatch> TJackMidiDriver::WatchPorts(std::function<void()> changed) {
    return std::make_unique<TJackPortsWatch>(m_portsWatchers, std::move(changed));
}

bool TJackMidiDriver::HasOwnPorts() const {
    return m_client && !m_client->HasStopped();
}

QString TJackMidiDriver::MapperAddress() const {
    return m_client ? QString::fromStdString(m_client->OutputPort()) : MapperName();
}

TOwnPortConnections TJackMidiDriver::OwnPortConnections() {
    return {m_outputConnectionsMade.load(), m_inputConnectionsMade.load()};
}

void TJackMidiDriver::CountConnections(unsigned changes) {
    if (changes & TJackMidiClient::OutputListenerConnected)
        m_outputConnectionsMade.fetch_add(1);
    if (changes & TJackMidiClient::InputSourceConnected)
        m_inputConnectionsMade.fetch_add(1);
}

void TJackMidiDriver::Notified() {
    const unsigned changes = m_changes.exchange(0);
    // The stop is told first: a change told before it could ask for the ports, which opens a
    // new client in place of the stopped one, whose stop would then go untold. Only the stop
    // of the client in use counts; it is forgotten, so that it counts once.
    if ((changes & TJackMidiClient::ServerStopped) && m_client && m_client->HasStopped()) {
        m_client->DetachChangeHandler();
        m_stoppedClient = m_client;
        // A client shut out by a server that goes on may open on it again.
        if (!m_client->WasShutOut())
            m_server.MarkGone();
        m_client.reset();
        WatchForServer(FirstServerPause);
        if (m_notifications.Stopped)
            m_notifications.Stopped(QString::fromLatin1(StoppedText));
    }
    if (changes & TJackMidiClient::PortsChanged) {
        TellPortsChanged();
        m_portsRetold = 0;
        m_portsSettle.start(PortsSettleTime);
    }
    if ((changes & TJackMidiClient::ConnectionsChanged) && m_notifications.ConnectionsChanged)
        m_notifications.ConnectionsChanged();
}
