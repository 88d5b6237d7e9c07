/*
 * Plays the MIDI system in memory. Opening a device checks the test's lists, enters it in the
 * driver's maps and hands out a connection that takes the entry out again when destroyed. A send
 * goes through the connection into the driver's shared Sent list, or into Waiting while HoldOutput
 * is set, from where GoOut moves it on. Input takes the other way: Inject looks up the sink that
 * was registered at opening and calls it directly.
 */
#include "harness/FakeMidiDriver.h"

#include "platform/MidiBytes.h"

#include <algorithm>

namespace {
void RefuseIf(bool refused, const QString &device) {
    if (refused)
        throw EMidiDriverError(TMidiErrorCode::DriverError, "cannot open " + device.toStdString());
}
} // namespace

class TFakeMidiDriver::TInput : public TMidiConnection {
public:
    // The connection keeps a reference to the driver and uses it even in its destructor, so the
    // driver must outlive it. OpenInput and OpenVirtualInput have already entered the sink in
    // m_openInputs.
    TInput(TFakeMidiDriver &driver, QString device, bool virtualPort)
        : m_driver(driver), m_device(device), m_virtualPort(virtualPort) {}
    // Frees the name: a second opening of the same input is refused until this has run.
    ~TInput() override { m_driver.m_openInputs.erase(m_device); }
    bool IsPresent() override { return m_virtualPort || m_driver.Inputs.contains(m_device); }

private:
    TFakeMidiDriver &m_driver;
    QString m_device;
    bool m_virtualPort;
};

class TFakeMidiDriver::TOutput : public TMidiOutputConnection {
public:
    TOutput(TFakeMidiDriver &driver, QString device, bool mapper)
        : m_driver(driver), m_device(device), m_mapper(mapper) {
        // Outputs are counted rather than refused when opened twice. The entry goes with the last
        // connection, because IsOutputOpen asks only whether the key is there and a count left at
        // 0 would read as open.
        ++m_driver.m_openOutputs[m_device];
    }
    // Closing drops what waits, as a change of output does.
    ~TOutput() override {
        DropWaiting();
        if (--m_driver.m_openOutputs[m_device] == 0)
            m_driver.m_openOutputs.erase(m_device);
    }
    bool IsPresent() override { return m_mapper || m_driver.Outputs.contains(m_device); }
    void Send(std::span<const std::uint8_t> message) override {
        // Both failures throw before anything is recorded, so a failed send leaves Sent, Waiting
        // and the count of messages handed over as they were. A missing device is reported ahead
        // of SendFailure.
        if (!IsPresent())
            throw EMidiDriverError(TMidiErrorCode::InvalidDevice,
                                   m_device.toStdString() + " is gone");
        if (m_driver.SendFailure)
            throw EMidiDriverError(*m_driver.SendFailure, std::string());
        // The bytes are copied, since the span need not stay valid after the call.
        TSentMessage sent{m_device,
                          QByteArray(reinterpret_cast<const char *>(message.data()),
                                     static_cast<qsizetype>(message.size())),
                          m_inGroup};
        ++m_handedOver;
        if (m_driver.HoldOutput)
            m_driver.Waiting.push_back(std::move(sent));
        else
            m_driver.Sent.push_back(std::move(sent));
    }
    void BeginGroup() override { m_inGroup = true; }
    // Send marks each message of a group as continued, as it cannot know which is the last. Here
    // the mark comes off the newest waiting message, provided it belongs to this device.
    void EndGroup() noexcept override {
        m_inGroup = false;
        if (!m_driver.Waiting.empty() && m_driver.Waiting.back().Device == m_device)
            m_driver.Waiting.back().ContinuesGroup = false;
    }
    // Counts what has left the queue: with 5 messages handed over and 2 of them still waiting, it
    // gives 3.
    std::uint64_t MessagesOut() const override {
        return m_handedOver - static_cast<std::uint64_t>(std::count_if(
                                  m_driver.Waiting.begin(), m_driver.Waiting.end(),
                                  [this](const TSentMessage &m) { return m.Device == m_device; }));
    }
    // The rest of a group that has begun to go out goes out; the rest is dropped.
    void DropWaiting() override {
        // When the last message in Sent is marked as continued, its group has been cut in two and
        // must be completed. With waiting marks true, false, false, the loop passes the first
        // message and the step after it takes the second, which ends the group; both go to Sent
        // and the third is dropped. With no group under way, kept stays at the beginning and
        // nothing is moved.
        auto kept = m_driver.Waiting.begin();
        const bool groupUnderWay = !m_driver.Sent.empty() && m_driver.Sent.back().ContinuesGroup;
        while (groupUnderWay && kept != m_driver.Waiting.end() && kept->ContinuesGroup)
            ++kept;
        if (groupUnderWay && kept != m_driver.Waiting.end())
            ++kept;
        m_driver.Sent.insert(m_driver.Sent.end(), m_driver.Waiting.begin(), kept);
        std::erase_if(m_driver.Waiting,
                      [this](const TSentMessage &m) { return m.Device == m_device; });
    }
    void Pause(std::chrono::microseconds) override {
        // Recorded before OnPause runs, so the callback finds its own pause already in the list.
        m_driver.Pauses.push_back(m_driver.Sent.size() + m_driver.Waiting.size());
        if (m_driver.OnPause)
            m_driver.OnPause();
    }

private:
    TFakeMidiDriver &m_driver;
    QString m_device;
    bool m_mapper;
    bool m_inGroup = false;
    std::uint64_t m_handedOver = 0;
};

TFakeMidiDriver::TFakeMidiDriver(QStringList inputs, QStringList outputs)
    : Inputs(std::move(inputs)), Outputs(std::move(outputs)) {}

TFakeMidiDriver::~TFakeMidiDriver() = default;

std::unique_ptr<TMidiConnection> TFakeMidiDriver::OpenInput(const QString &device,
                                                            TMidiInputSink &sink) {
    // An input has one sink per name, so opening it again while it is open fails like a busy
    // device.
    RefuseIf(!Inputs.contains(device) || Refused.contains(device) || m_openInputs.contains(device),
             device);
    m_openInputs[device] = &sink;
    return std::make_unique<TInput>(*this, device, false);
}

std::unique_ptr<TMidiConnection> TFakeMidiDriver::OpenVirtualInput(TMidiInputSink &sink) {
    RefuseIf(!OwnPorts || Refused.contains(Mapper) || m_openInputs.contains(Mapper), Mapper);
    m_openInputs[Mapper] = &sink;
    return std::make_unique<TInput>(*this, Mapper, true);
}

std::unique_ptr<TMidiOutputConnection> TFakeMidiDriver::OpenOutput(const QString &device) {
    RefuseIf(!Outputs.contains(device) || Refused.contains(device), device);
    return std::make_unique<TOutput>(*this, device, false);
}

std::unique_ptr<TMidiOutputConnection> TFakeMidiDriver::OpenMapper() {
    RefuseIf(!OwnPorts || Refused.contains(Mapper), Mapper);
    return std::make_unique<TOutput>(*this, Mapper, true);
}

void TFakeMidiDriver::GoOut(std::optional<std::size_t> count) {
    // More than there is means all: a count of 10 with 3 waiting moves 3. The oldest go first,
    // whatever their device, and keep their order.
    const std::size_t n = std::min(count.value_or(Waiting.size()), Waiting.size());
    Sent.insert(Sent.end(), Waiting.begin(), Waiting.begin() + static_cast<std::ptrdiff_t>(n));
    Waiting.erase(Waiting.begin(), Waiting.begin() + static_cast<std::ptrdiff_t>(n));
}

TOwnPortConnections TFakeMidiDriver::OwnPortConnections() {
    if (IsOutputOpen(Mapper))
        ++MapperQueries;
    return ConnectionsMade;
}

bool TFakeMidiDriver::Inject(const QString &device, const std::vector<std::uint8_t> &message) {
    const auto input = m_openInputs.find(device);
    if (input == m_openInputs.end())
        return false;
    input->second->MidiReceived(message);
    return true;
}

bool TFakeMidiDriver::IsInputOpen(const QString &device) const {
    return m_openInputs.contains(device);
}

bool TFakeMidiDriver::IsOutputOpen(const QString &device) const {
    return m_openOutputs.contains(device);
}

QStringList TFakeMidiDriver::Trace(const QString &device) const {
    QStringList trace;
    // Messages that still wait are not in the trace; they appear once they have moved to Sent.
    for (const auto &message : Sent)
        if (message.Device == device)
            trace.append(
                MidiBytes::Hex({reinterpret_cast<const std::uint8_t *>(message.Bytes.constData()),
                                static_cast<std::size_t>(message.Bytes.size())}));
    return trace;
}
