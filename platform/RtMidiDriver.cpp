#include "platform/RtMidiDriver.h"

#include "platform/AlsaLibrary.h"
#include "platform/AlsaPortSubscribers.h"
#include "platform/DueTimeRule.h"
#include "platform/TimedSender.h"

#include <QObject>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <mutex>
#include <optional>
#include <thread>

namespace {
// Takes the errors of one RtMidi object, on whatever thread RtMidi reports them, and keeps
// the first for ThrowIfFailed.
class TErrorTrap {
public:
    static void Callback(RtMidiError::Type type, const std::string &text, void *trap) {
        static_cast<TErrorTrap *>(trap)->Report(type, text);
    }

    void Attach(RtMidi &object) { object.setErrorCallback(&TErrorTrap::Callback, this); }

    void ThrowIfFailed() {
        const std::lock_guard lock(m_mutex);
        if (!m_error)
            return;
        const EMidiDriverError error(m_error->first, m_error->second);
        m_error.reset();
        throw error;
    }

    bool Failed() {
        const std::lock_guard lock(m_mutex);
        return m_error.has_value();
    }

    void Clear() {
        const std::lock_guard lock(m_mutex);
        m_error.reset();
    }

private:
    void Report(RtMidiError::Type type, const std::string &text) {
        if (type == RtMidiError::DEBUG_WARNING)
            return;
        const std::lock_guard lock(m_mutex);
        if (!m_error)
            m_error.emplace(TRtMidiDriver::ErrorCode(type), text);
    }

    std::mutex m_mutex;
    std::optional<std::pair<TMidiErrorCode, std::string>> m_error;
};

// The names of this program's two clients.
struct TOwnClients {
    std::string Output;
    std::string Input;
};

bool IsCompiled(RtMidi::Api api) {
    std::vector<RtMidi::Api> compiled;
    RtMidi::getCompiledApi(compiled);
    return std::find(compiled.begin(), compiled.end(), api) != compiled.end();
}

// One port of the MIDI system as this program shows it.
struct TPort {
    QString Name;
    unsigned Number;
    // The name as the port library gives it.
    std::string RawName;
};

// The object's ports, skipping those of this program's own clients so that its output can
// never be chosen as its input.
std::vector<TPort> Ports(RtMidi &object, TErrorTrap &trap, bool alsa, const TOwnClients &own) {
    std::vector<std::string> raw;
    const unsigned count = object.getPortCount();
    for (unsigned port = 0; port < count; ++port)
        raw.push_back(object.getPortName(port));
    trap.ThrowIfFailed();
    const QStringList names = TRtMidiDriver::DeviceNames(raw, alsa);
    std::vector<TPort> ports;
    for (unsigned port = 0; port < count; ++port) {
        const QString &name = names.at(port);
        if (!name.startsWith(QString::fromStdString(own.Output + ":")) &&
            !name.startsWith(QString::fromStdString(own.Input + ":")))
            ports.push_back({name, port, raw.at(port)});
    }
    return ports;
}

// Finds a device's port by name and remembers where it was, so that checking on it again
// while nothing has moved takes one look at that place instead of reading every name.
class TPortFinder {
public:
    TPortFinder(bool alsa, const TOwnClients &own, const QString &device)
        : m_alsa(alsa), m_own(own), m_device(device) {}

    std::optional<TPort> Find(RtMidi &object, TErrorTrap &trap) {
        for (const TPort &port : Ports(object, trap, m_alsa, m_own))
            if (port.Name == m_device) {
                m_last = port;
                return port;
            }
        m_last.reset();
        return std::nullopt;
    }

    // The port found last.
    const std::optional<TPort> &Last() const { return m_last; }

    bool StillThere(RtMidi &object, TErrorTrap &trap) {
        // A port's raw name (with its address under ALSA) is unique while the port exists.
        if (m_last && m_last->Number < object.getPortCount() &&
            object.getPortName(m_last->Number) == m_last->RawName)
            return true;
        return Find(object, trap).has_value();
    }

private:
    bool m_alsa;
    TOwnClients m_own;
    QString m_device;
    std::optional<TPort> m_last;
};

EMidiDriverError NotThere(const QString &device) {
    return EMidiDriverError(TMidiErrorCode::InvalidDevice,
                            "the MIDI device " + device.toStdString() + " is not there");
}

// RtMidi opens a port by its position in the port list, which it reads again: when another
// client comes or goes between finding the device and opening it, the position holds another
// port. So the position is looked at again once the port is open, and a port that turns out
// to be another device is closed and the device looked up anew. A device that is gone gives
// the error of a missing device; it never opens another one.
constexpr int OpenAttempts = 5;

bool IsPortAt(RtMidi &object, const TPort &port) {
    return port.Number < object.getPortCount() && object.getPortName(port.Number) == port.RawName;
}

void OpenByName(RtMidi &object, TErrorTrap &trap, TPortFinder &finder, const QString &device,
                const std::string &portName) {
    for (int attempt = 0; attempt < OpenAttempts; ++attempt) {
        const std::optional<TPort> port = finder.Find(object, trap);
        if (!port)
            throw NotThere(device);
        object.openPort(port->Number, portName);
        const bool failed = trap.Failed();
        if (!failed && object.isPortOpen() && IsPortAt(object, *port))
            return;
        // A position that no longer exists fails the opening; that too is a list that moved.
        if (object.isPortOpen())
            object.closePort();
        if (attempt + 1 == OpenAttempts && failed)
            trap.ThrowIfFailed();
        trap.Clear();
    }
    throw NotThere(device);
}

EMidiDriverError AsDriverError(const RtMidiError &error) {
    return EMidiDriverError(TRtMidiDriver::ErrorCode(error.getType()), error.getMessage());
}

EMidiDriverError NoApi() {
    return EMidiDriverError(TMidiErrorCode::NoDevicesFound,
                            "no MIDI system of the port library can be reached");
}

class TRtInput : public TMidiConnection {
public:
    // Opens the device on the given object, or on one of its own when that is null. A null
    // device opens the program's own port instead of connecting to a device.
    TRtInput(RtMidi::Api api, const TOwnClients &own, const std::optional<QString> &device,
             TMidiInputSink &sink, std::unique_ptr<RtMidiIn> input)
        : m_input(std::move(input)) {
        try {
            if (!m_input)
                m_input = std::make_unique<RtMidiIn>(api, own.Input);
        } catch (const RtMidiError &error) {
            throw AsDriverError(error);
        }
        m_trap.Attach(*m_input);
        // RtMidi drops system exclusive, timing clock and active sensing unless told not to.
        m_input->ignoreTypes(false, false, false);
        m_input->setCallback(&TRtInput::Received, &sink);
        if (device) {
            m_finder.emplace(api == RtMidi::LINUX_ALSA, own, *device);
            OpenByName(*m_input, m_trap, *m_finder, *device, MidiDevices::InputPortName);
        } else {
            m_input->openVirtualPort(MidiDevices::InputPortName);
            m_trap.ThrowIfFailed();
        }
    }

    bool IsPresent() override {
        if (m_trap.Failed())
            return false;
        if (!m_finder)
            return true;
        try {
            return m_finder->StillThere(*m_input, m_trap);
        } catch (const EMidiDriverError &) {
            return false;
        }
    }

private:
    static void Received(double, std::vector<unsigned char> *message, void *sink) {
        static_cast<TMidiInputSink *>(sink)->MidiReceived({message->data(), message->size()});
    }

    TErrorTrap m_trap;
    // Only for a device of the MIDI system; the program's own port is always there.
    std::optional<TPortFinder> m_finder;
    std::unique_ptr<RtMidiIn> m_input;
};

// Whether the port, as RtMidi names it under ALSA ("Client:Port 20:0"), belongs to a kernel
// client of the sequencer: a sound card's or a MIDI interface's port.
bool IsKernelPort(const std::string &rawName) {
    static const QRegularExpression address(QStringLiteral(" (\\d+):\\d+$"));
    const QRegularExpressionMatch match = address.match(QString::fromStdString(rawName));
    return match.hasMatch() && AlsaLibrary::IsKernelClient(match.captured(1).toInt());
}

// A message due now goes out at once on the caller's thread while nothing waits before it;
// one due later (a pause, or a cable still carrying the bytes before) waits for the sender
// thread, so that nobody else waits for it.
class TRtOutput : public TMidiOutputConnection {
public:
    // A null device opens the program's own port instead of connecting to a device. The
    // port opens on the given object, or on one of its own when that is null.
    TRtOutput(RtMidi::Api api, const TOwnClients &own, const std::optional<QString> &device,
              std::unique_ptr<RtMidiOut> output, TCablePacing pacing)
        : m_output(std::move(output)) {
        try {
            if (!m_output)
                m_output = std::make_unique<RtMidiOut>(api, own.Output);
        } catch (const RtMidiError &error) {
            throw AsDriverError(error);
        }
        m_trap.Attach(*m_output);
        if (device) {
            m_finder.emplace(api == RtMidi::LINUX_ALSA, own, *device);
            OpenByName(*m_output, m_trap, *m_finder, *device, MidiDevices::OutputPortName);
        } else {
            m_output->openVirtualPort(MidiDevices::OutputPortName);
            m_trap.ThrowIfFailed();
        }
        const bool hardware = m_finder && api == RtMidi::LINUX_ALSA && m_finder->Last() &&
                              IsKernelPort(m_finder->Last()->RawName);
        m_rule.SetPacedForCable(PacesForCable(pacing, hardware));
        m_sender = std::make_unique<TTimedSender>(
            [this](std::span<const std::uint8_t> message) { SendNow(message); });
    }

    // The device gets nothing more after the message under way and the rest of its group.
    static constexpr std::chrono::milliseconds CloseDropDeadline{1000};

    ~TRtOutput() override {
        m_sender->DropWaiting();
        m_sender->Drain(CloseDropDeadline);
        m_sender.reset();
    }

    TRtOutput(const TRtOutput &) = delete;
    TRtOutput &operator=(const TRtOutput &) = delete;

    bool IsPresent() override {
        if (m_trap.Failed())
            return false;
        if (!m_finder)
            return true;
        try {
            const std::lock_guard lock(m_portMutex);
            return m_finder->StillThere(*m_output, m_trap);
        } catch (const EMidiDriverError &) {
            return false;
        }
    }

    void Send(std::span<const std::uint8_t> message) override {
        // A failure of a message that the sender thread sent is told with the next one.
        m_trap.ThrowIfFailed();
        const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
            TTimedSender::TClock::now().time_since_epoch());
        const std::chrono::microseconds due = m_rule.Schedule(now, message.size());
        const TTimedSender::TClock::time_point at(
            std::chrono::duration_cast<TTimedSender::TClock::duration>(due));
        if (m_sender->Post(message, at, m_inGroup))
            m_trap.ThrowIfFailed();
    }

    void SendAtOnce(std::span<const std::uint8_t> message) override {
        m_trap.ThrowIfFailed();
        if (m_sender->IsIdle())
            Send(message);
        else
            m_sender->PostAtOnce(message);
    }

    void BeginGroup() override { m_inGroup = true; }

    void EndGroup() noexcept override {
        m_inGroup = false;
        m_sender->EndGroup();
    }

    void Pause(std::chrono::microseconds pause) override { m_rule.PauseAfterLast(pause); }
    bool PacedForCable() const override { return m_rule.PacedForCable(); }
    std::uint64_t MessagesOut() const override { return m_sender->MessagesOut(); }

    void DropWaiting() override {
        m_sender->DropWaiting();
        // What is sent after the drop is due at once, not after what was dropped.
        m_rule.Restart();
    }

    // The connections to the program's own port are counted with it, for as long as it is open.
    std::weak_ptr<TAlsaPortSubscribers> Keep(std::unique_ptr<TAlsaPortSubscribers> subscribers) {
        m_subscribers = std::move(subscribers);
        return m_subscribers;
    }

private:
    void SendNow(std::span<const std::uint8_t> message) {
        const std::lock_guard lock(m_portMutex);
        m_output->sendMessage(message.data(), message.size());
    }

    // Declared before the port: RtMidi reports to it until the port is gone.
    TErrorTrap m_trap;
    // Only for a device of the MIDI system; the program's own port is always there.
    std::optional<TPortFinder> m_finder;
    std::unique_ptr<RtMidiOut> m_output;
    std::shared_ptr<TAlsaPortSubscribers> m_subscribers;
    // The port is used by the sender thread and by the thread of the connection's owner.
    std::mutex m_portMutex;
    TDueTimeRule m_rule;
    bool m_inGroup = false;
    std::unique_ptr<TTimedSender> m_sender;
};

} // namespace

// Listing ports takes an object of the port library, which is a client of the MIDI system of
// its own. The object that listed a direction's ports is kept for a while and taken over by the
// device opened next in that direction, so that a start-up that lists and then opens costs one
// client per direction, not two.
struct TRtMidiDriver::TSpares {
    // Declared first, destroyed last: the spare objects report to it until they go.
    TErrorTrap Trap;
    std::unique_ptr<RtMidiIn> Input;
    std::unique_ptr<RtMidiOut> Output;
    QTimer Expiry;
    // Closing a client may wait for the MIDI system; expired spares close here, away from the
    // GUI thread.
    std::thread Closer;

    TSpares() {
        Expiry.setSingleShot(true);
        Expiry.setInterval(TRtMidiDriver::SpareLifetimeMs);
        QObject::connect(&Expiry, &QTimer::timeout, [this] { CloseSpares(); });
    }

    ~TSpares() {
        if (Closer.joinable())
            Closer.join();
    }

    TSpares(const TSpares &) = delete;
    TSpares &operator=(const TSpares &) = delete;

    void Touch() { Expiry.start(); }

    void CloseSpares() {
        if (!Input && !Output)
            return;
        if (Closer.joinable())
            Closer.join();
        Closer = std::thread([input = std::move(Input), output = std::move(Output)]() mutable {
            input.reset();
            output.reset();
        });
    }
};

template <class TObject>
QStringList TRtMidiDriver::List(std::unique_ptr<TObject> &spare, const std::string &client) {
    if (m_api == RtMidi::UNSPECIFIED)
        return {};
    try {
        if (!spare) {
            spare = std::make_unique<TObject>(m_api, client);
            m_spares->Trap.Attach(*spare);
        }
        m_spares->Touch();
        QStringList names;
        for (const TPort &port : Ports(*spare, m_spares->Trap, m_api == RtMidi::LINUX_ALSA,
                                       TOwnClients{OutputClientName(), InputClientName()}))
            names.append(port.Name);
        return names;
    } catch (const RtMidiError &) {
        spare.reset();
        return {};
    } catch (const EMidiDriverError &) {
        spare.reset();
        return {};
    }
}

TRtMidiDriver::TRtMidiDriver(std::vector<RtMidi::Api> apis, std::string clientName)
    : m_clientName(std::move(clientName)), m_spares(std::make_unique<TSpares>()) {
    AlsaLibrary::Quieten();
    for (const RtMidi::Api api : apis) {
        if (!IsCompiled(api))
            continue;
        if (api == RtMidi::LINUX_ALSA && !AlsaLibrary::SequencerOpens())
            continue;
        try {
            // An API that does not initialise throws, or reports to the trap from the first
            // call that needs it; asked for an API that it was not built with, RtMidi takes
            // another one, so the API in use is checked too.
            auto probe = std::make_unique<RtMidiIn>(api, InputClientName());
            m_spares->Trap.Attach(*probe);
            probe->getPortCount();
            if (probe->getCurrentApi() == api && !m_spares->Trap.Failed()) {
                m_api = api;
                // The probe lists the inputs next, or opens one.
                m_spares->Input = std::move(probe);
                m_spares->Touch();
                return;
            }
            probe.reset();
            m_spares->Trap.Clear();
        } catch (const RtMidiError &) {
        }
    }
}

TRtMidiDriver::~TRtMidiDriver() = default;

QStringList TRtMidiDriver::InputDevices() {
    return List(m_spares->Input, InputClientName());
}

QStringList TRtMidiDriver::OutputDevices() {
    return List(m_spares->Output, OutputClientName());
}

std::unique_ptr<TMidiConnection> TRtMidiDriver::OpenInput(const QString &device,
                                                          TMidiInputSink &sink) {
    if (m_api == RtMidi::UNSPECIFIED)
        throw NoApi();
    return std::make_unique<TRtInput>(m_api, TOwnClients{OutputClientName(), InputClientName()},
                                      device, sink, std::move(m_spares->Input));
}

std::unique_ptr<TMidiConnection> TRtMidiDriver::OpenVirtualInput(TMidiInputSink &sink) {
    if (m_api == RtMidi::UNSPECIFIED)
        throw NoApi();
    return std::make_unique<TRtInput>(m_api, TOwnClients{OutputClientName(), InputClientName()},
                                      std::nullopt, sink, std::move(m_spares->Input));
}

std::unique_ptr<TMidiOutputConnection> TRtMidiDriver::OpenOutput(const QString &device) {
    if (m_api == RtMidi::UNSPECIFIED)
        throw NoApi();
    return std::make_unique<TRtOutput>(m_api, TOwnClients{OutputClientName(), InputClientName()},
                                       device, std::move(m_spares->Output), m_cablePacing);
}

std::unique_ptr<TMidiOutputConnection> TRtMidiDriver::OpenMapper() {
    if (m_api == RtMidi::UNSPECIFIED)
        throw NoApi();
    auto mapper =
        std::make_unique<TRtOutput>(m_api, TOwnClients{OutputClientName(), InputClientName()},
                                    std::nullopt, std::move(m_spares->Output), m_cablePacing);
    if (m_api == RtMidi::LINUX_ALSA)
        m_mapperSubscribers = mapper->Keep(
            TAlsaPortSubscribers::Find(OutputClientName(), MidiDevices::OutputPortName));
    return mapper;
}

QString TRtMidiDriver::MapperAddress() const {
    return QString::fromStdString(OutputClientName() + ":" + MidiDevices::OutputPortName);
}

TOwnPortConnections TRtMidiDriver::OwnPortConnections() {
    if (const std::shared_ptr<TAlsaPortSubscribers> subscribers = m_mapperSubscribers.lock())
        m_mapperConnectionsMade += static_cast<std::uint64_t>(subscribers->NewSubscribers());
    return {m_mapperConnectionsMade, 0};
}

TMidiErrorCode TRtMidiDriver::ErrorCode(RtMidiError::Type type) {
    switch (type) {
    case RtMidiError::WARNING:
    case RtMidiError::DEBUG_WARNING:
        return TMidiErrorCode::Warning;
    case RtMidiError::UNSPECIFIED:
        return TMidiErrorCode::Unspecified;
    case RtMidiError::NO_DEVICES_FOUND:
        return TMidiErrorCode::NoDevicesFound;
    case RtMidiError::INVALID_DEVICE:
        return TMidiErrorCode::InvalidDevice;
    case RtMidiError::MEMORY_ERROR:
        return TMidiErrorCode::MemoryError;
    case RtMidiError::INVALID_PARAMETER:
        return TMidiErrorCode::InvalidParameter;
    case RtMidiError::INVALID_USE:
        return TMidiErrorCode::InvalidUse;
    case RtMidiError::DRIVER_ERROR:
        return TMidiErrorCode::DriverError;
    case RtMidiError::SYSTEM_ERROR:
        return TMidiErrorCode::SystemError;
    case RtMidiError::THREAD_ERROR:
        return TMidiErrorCode::ThreadError;
    }
    return TMidiErrorCode::Unrecognised;
}

QStringList TRtMidiDriver::DeviceNames(const std::vector<std::string> &portNames,
                                       bool alsaAddresses) {
    const QRegularExpression address(QStringLiteral("\\s+\\d+:\\d+$"));
    QStringList names;
    for (const auto &portName : portNames) {
        QString name = QString::fromStdString(portName);
        if (alsaAddresses)
            name.remove(address);
        const QString plain = name;
        for (int repeat = 2; names.contains(name); ++repeat)
            name = plain + QStringLiteral(" (%1)").arg(repeat);
        names.append(name);
    }
    return names;
}
