#include "platform/RtMidiDriver.h"

#include "platform/DeadlineThread.h"

#include <QRegularExpression>

#include <algorithm>
#include <mutex>
#include <optional>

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

private:
    void Report(RtMidiError::Type type, const std::string &text) {
        if (type == RtMidiError::DEBUG_WARNING)
            return;
        const std::lock_guard lock(m_mutex);
        if (!m_error)
            m_error.emplace(type, text);
    }

    std::mutex m_mutex;
    std::optional<std::pair<int, std::string>> m_error;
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

// The names of the object's ports, skipping those of this program's own clients so that its
// output can never be chosen as its input. Each name comes with RtMidi's port number.
std::vector<std::pair<QString, unsigned>> Ports(RtMidi &object, TErrorTrap &trap, bool alsa,
                                                const TOwnClients &own) {
    std::vector<std::string> raw;
    const unsigned count = object.getPortCount();
    for (unsigned port = 0; port < count; ++port)
        raw.push_back(object.getPortName(port));
    trap.ThrowIfFailed();
    const QStringList names = TRtMidiDriver::DeviceNames(raw, alsa);
    std::vector<std::pair<QString, unsigned>> ports;
    for (unsigned port = 0; port < count; ++port) {
        const QString &name = names.at(port);
        if (!name.startsWith(QString::fromStdString(own.Output + ":")) &&
            !name.startsWith(QString::fromStdString(own.Input + ":")))
            ports.emplace_back(name, port);
    }
    return ports;
}

std::optional<unsigned> FindPort(RtMidi &object, TErrorTrap &trap, bool alsa,
                                 const TOwnClients &own, const QString &device) {
    for (const auto &[name, port] : Ports(object, trap, alsa, own))
        if (name == device)
            return port;
    return std::nullopt;
}

EMidiDriverError NotThere(const QString &device) {
    return EMidiDriverError(RtMidiError::INVALID_DEVICE,
                            "the MIDI device " + device.toStdString() + " is not there");
}

EMidiDriverError AsDriverError(const RtMidiError &error) {
    return EMidiDriverError(error.getType(), error.getMessage());
}

EMidiDriverError NoApi() {
    return EMidiDriverError(RtMidiError::NO_DEVICES_FOUND,
                            "neither the ALSA sequencer nor a JACK server can be reached");
}

class TRtInput : public TMidiConnection {
public:
    TRtInput(RtMidi::Api api, const TOwnClients &own, const QString &device, TMidiInputSink &sink)
        : m_alsa(api == RtMidi::LINUX_ALSA), m_own(own), m_device(device) {
        try {
            m_input = std::make_unique<RtMidiIn>(api, own.Input);
        } catch (const RtMidiError &error) {
            throw AsDriverError(error);
        }
        m_trap.Attach(*m_input);
        // RtMidi drops system exclusive, timing clock and active sensing unless told not to.
        m_input->ignoreTypes(false, false, false);
        m_input->setCallback(&TRtInput::Received, &sink);
        const auto port = FindPort(*m_input, m_trap, m_alsa, m_own, device);
        if (!port)
            throw NotThere(device);
        m_input->openPort(*port, TRtMidiDriver::InputPortName);
        m_trap.ThrowIfFailed();
        if (!m_input->isPortOpen())
            throw NotThere(device);
    }

    bool IsPresent() override {
        try {
            return !m_trap.Failed() &&
                   FindPort(*m_input, m_trap, m_alsa, m_own, m_device).has_value();
        } catch (const EMidiDriverError &) {
            return false;
        }
    }

private:
    static void Received(double, std::vector<unsigned char> *message, void *sink) {
        static_cast<TMidiInputSink *>(sink)->MidiReceived({message->data(), message->size()});
    }

    TErrorTrap m_trap;
    bool m_alsa;
    TOwnClients m_own;
    QString m_device;
    std::unique_ptr<RtMidiIn> m_input;
};

class TRtOutput : public TMidiOutputConnection {
public:
    // A null device opens the program's own port instead of connecting to a device.
    TRtOutput(RtMidi::Api api, const TOwnClients &own, std::optional<QString> device)
        : m_jack(api == RtMidi::UNIX_JACK), m_alsa(api == RtMidi::LINUX_ALSA), m_own(own),
          m_device(std::move(device)) {
        try {
            m_output = std::make_unique<RtMidiOut>(api, own.Output);
        } catch (const RtMidiError &error) {
            throw AsDriverError(error);
        }
        m_trap.Attach(*m_output);
        if (m_device) {
            const auto port = FindPort(*m_output, m_trap, m_alsa, m_own, *m_device);
            if (!port)
                throw NotThere(*m_device);
            m_output->openPort(*port, TRtMidiDriver::OutputPortName);
        } else {
            m_output->openVirtualPort(TRtMidiDriver::OutputPortName);
        }
        m_trap.ThrowIfFailed();
        if (!m_output->isPortOpen() && m_device)
            throw NotThere(*m_device);
        // RtMidi's JACK output waits for room in its buffer without end, and once the server
        // has stopped none comes; so its sends run where a deadline can end the wait.
        if (m_jack)
            m_sender = std::make_unique<TDeadlineThread>();
    }

    ~TRtOutput() override {
        // A send that never returned still uses the RtMidi object: it stays with that send.
        if (m_sender && m_sender->GivenUp())
            static_cast<void>(m_output.release());
    }

    bool IsPresent() override {
        if (m_trap.Failed() || (m_sender && m_sender->GivenUp()))
            return false;
        if (!m_device)
            return true;
        try {
            return FindPort(*m_output, m_trap, m_alsa, m_own, *m_device).has_value();
        } catch (const EMidiDriverError &) {
            return false;
        }
    }

    void Send(std::span<const std::uint8_t> message) override {
        if (m_jack && message.size() > TRtMidiDriver::JackLongestMessage)
            throw EMidiDriverError(RtMidiError::INVALID_PARAMETER,
                                   "a message of " + std::to_string(message.size()) +
                                       " bytes is longer than the " +
                                       std::to_string(TRtMidiDriver::JackLongestMessage) +
                                       " bytes that a JACK MIDI output takes at once");
        if (m_sender) {
            RtMidiOut *output = m_output.get();
            std::vector<std::uint8_t> bytes(message.begin(), message.end());
            const bool sent = m_sender->Run(
                [output, bytes = std::move(bytes)] {
                    output->sendMessage(bytes.data(), bytes.size());
                },
                TRtMidiDriver::JackSendDeadline);
            if (!sent)
                throw EMidiDriverError(RtMidiError::DRIVER_ERROR,
                                       "the JACK server takes no more MIDI; has it stopped?");
        } else {
            m_output->sendMessage(message.data(), message.size());
        }
        m_trap.ThrowIfFailed();
    }

private:
    TErrorTrap m_trap;
    bool m_jack;
    bool m_alsa;
    TOwnClients m_own;
    std::optional<QString> m_device;
    std::unique_ptr<RtMidiOut> m_output;
    std::unique_ptr<TDeadlineThread> m_sender;
};

template <class TPort>
QStringList ListDevices(RtMidi::Api api, const std::string &client, const TOwnClients &own) {
    if (api == RtMidi::UNSPECIFIED)
        return {};
    try {
        TErrorTrap trap;
        TPort lister(api, client);
        trap.Attach(lister);
        QStringList names;
        for (const auto &port : Ports(lister, trap, api == RtMidi::LINUX_ALSA, own))
            names.append(port.first);
        return names;
    } catch (const RtMidiError &) {
        return {};
    } catch (const EMidiDriverError &) {
        return {};
    }
}
} // namespace

TRtMidiDriver::TRtMidiDriver(std::vector<RtMidi::Api> apis, std::string clientName)
    : m_clientName(std::move(clientName)) {
    for (const RtMidi::Api api : apis) {
        if (!IsCompiled(api))
            continue;
        try {
            // The JACK API constructs without a server and only warns; the warning then
            // comes again, to the trap, from the first call that needs the server. An input
            // probes: RtMidi's JACK output leaks its buffer at each attempt without a server.
            TErrorTrap trap;
            RtMidiIn probe(api, m_clientName);
            trap.Attach(probe);
            probe.getPortCount();
            if (probe.getCurrentApi() == api && !trap.Failed()) {
                m_api = api;
                return;
            }
        } catch (const RtMidiError &) {
        }
    }
}

QStringList TRtMidiDriver::InputDevices() {
    return ListDevices<RtMidiIn>(m_api, InputClientName(),
                                 TOwnClients{OutputClientName(), InputClientName()});
}

QStringList TRtMidiDriver::OutputDevices() {
    return ListDevices<RtMidiOut>(m_api, OutputClientName(),
                                  TOwnClients{OutputClientName(), InputClientName()});
}

std::unique_ptr<TMidiConnection> TRtMidiDriver::OpenInput(const QString &device,
                                                          TMidiInputSink &sink) {
    if (m_api == RtMidi::UNSPECIFIED)
        throw NoApi();
    return std::make_unique<TRtInput>(m_api, TOwnClients{OutputClientName(), InputClientName()},
                                      device, sink);
}

std::unique_ptr<TMidiOutputConnection> TRtMidiDriver::OpenOutput(const QString &device) {
    if (m_api == RtMidi::UNSPECIFIED)
        throw NoApi();
    return std::make_unique<TRtOutput>(m_api, TOwnClients{OutputClientName(), InputClientName()},
                                       device);
}

std::unique_ptr<TMidiOutputConnection> TRtMidiDriver::OpenMapper() {
    if (m_api == RtMidi::UNSPECIFIED)
        throw NoApi();
    return std::make_unique<TRtOutput>(m_api, TOwnClients{OutputClientName(), InputClientName()},
                                       std::nullopt);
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
