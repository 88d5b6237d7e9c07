/*
 * Carries MIDI input from the driver's thread to handlers on the GUI thread. On the driver's side
 * each received piece is split into complete messages, stamped with the time since Start and
 * pushed into the queue, after which Announce raises the signal unless one is pending. On the GUI
 * side InputWaiting answers the signal, and a handler drains the queue through GetMidiEvent. The
 * two sides share the queue and a few atomics, and m_started is the gate that keeps the driver's
 * side off them. The device is selected and the buffers are sized before Open, and nothing is
 * queued until Start.
 */
#include "platform/MidiIn.h"

#include "platform/CrossThreadSignal.h"
#include "platform/MidiBytes.h"
#include "platform/MidiInputError.h"
#include "platform/MidiInputQueue.h"
#include "platform/MidiMessageSplitter.h"

#include <QTimerEvent>

#include <algorithm>

#include <exception>
#include <string>

namespace {
void RequirePositive(int value, const char *property) {
    if (value < 1)
        throw EMidiInputError(std::string(property) + " must be at least 1");
}

// Queues the complete messages of one received event, all with the event's time stamp.
class TQueueFeed : public TMidiInputSink {
public:
    TQueueFeed(TMidiInputQueue &queue, std::int32_t timeStamp, bool passedOn,
               std::uint8_t passedOnChannel)
        : m_queue(queue), m_timeStamp(timeStamp), m_passedOn(passedOn),
          m_passedOnChannel(passedOnChannel) {}

    void MidiReceived(std::span<const std::uint8_t> message) noexcept override {
        m_queue.Push(message, m_timeStamp, m_passedOn, m_passedOnChannel);
    }

private:
    TMidiInputQueue &m_queue;
    std::int32_t m_timeStamp;
    bool m_passedOn;
    std::uint8_t m_passedOnChannel;
};
} // namespace

TMidiInput::TMidiInput(TMidiDriver &driver, QObject *parent)
    : QObject(parent), m_driver(driver), m_devices(driver.InputDevices()),
      m_virtualPortName(driver.MapperName()),
      m_signal(new TCrossThreadSignal([this] { InputWaiting(); }, this)) {
    if (!m_devices.isEmpty())
        m_productName = m_devices.front();
}

// Closing comes first because the driver's thread may call into this object until its connection
// is destroyed, and the members it uses must still exist then.
TMidiInput::~TMidiInput() {
    Close();
}

void TMidiInput::RefuseWhileOpen(bool changed, const char *property) const {
    if (IsOpen() && changed)
        throw EMidiInputError(std::string("Change to ") + property + " while device was open");
}

void TMidiInput::SetDeviceID(int id) {
    RefuseWhileOpen(id != m_deviceId, "DeviceID");
    if (IsOpen())
        return;
    if (id < VirtualPortID || id >= NumDevs())
        throw EMidiInputError("Invalid device ID");
    m_deviceId = id;
    m_productName = id == VirtualPortID ? m_virtualPortName : m_devices.at(id);
}

// Open passes the name to the driver and uses the number only to choose the own port and to check
// the range, so a vanished device keeps its name while its number falls back to 0: with "B"
// selected and only "A" listed now, indexOf gives -1, the number becomes 0, and Open still asks
// for "B".
void TMidiInput::RefreshDevices() {
    m_devices = m_driver.InputDevices();
    if (m_deviceId != VirtualPortID)
        m_deviceId = std::max(static_cast<int>(m_devices.indexOf(m_productName)), 0);
}

void TMidiInput::SetProductName(const QString &name) {
    RefuseWhileOpen(name != m_productName, "ProductName");
    if (IsOpen())
        return;
    const bool virtualPort = name == m_virtualPortName;
    const int id = virtualPort ? VirtualPortID : static_cast<int>(m_devices.indexOf(name));
    if (!virtualPort && id < 0)
        throw EMidiInputError("MIDI input device \"" + name.toStdString() + "\" is not available.");
    m_deviceId = id;
    m_productName = name;
}

void TMidiInput::SetSysexBufferSize(int size) {
    RefuseWhileOpen(size != m_sysexBufferSize, "SysexBufferSize");
    RequirePositive(size, "SysexBufferSize");
    m_sysexBufferSize = size;
}

void TMidiInput::SetSysexBufferCount(int count) {
    RefuseWhileOpen(count != m_sysexBufferCount, "SysexBufferCount");
    RequirePositive(count, "SysexBufferCount");
    m_sysexBufferCount = count;
}

void TMidiInput::SetCapacity(int capacity) {
    RefuseWhileOpen(capacity != m_capacity, "Capacity");
    RequirePositive(capacity, "Capacity");
    m_capacity = capacity;
}

void TMidiInput::Open() {
    if (IsOpen() || m_deviceId < VirtualPortID || m_deviceId >= NumDevs())
        return;
    const std::size_t exclusiveBytes =
        static_cast<std::size_t>(m_sysexBufferSize) * static_cast<std::size_t>(m_sysexBufferCount);
    // Queue, scratch space and counters are ready before the connection is opened, since the
    // driver's thread may call in from then on and must not allocate.
    m_queue =
        std::make_unique<TMidiInputQueue>(static_cast<std::size_t>(m_capacity), exclusiveBytes);
    m_exclusiveScratch.assign(exclusiveBytes, 0);
    m_droppedReported = 0;
    m_malformed.store(0);
    m_malformedReported = 0;
    try {
        m_connection = m_deviceId == VirtualPortID ? m_driver.OpenVirtualInput(*this)
                                                   : m_driver.OpenInput(m_productName, *this);
    } catch (const EMidiDriverError &) {
        m_queue.reset();
        return;
    }
    WatchPresence();
}

void TMidiInput::Start() {
    if (!IsOpen() || m_started.load())
        return;
    // The start time is written before the flag: the driver's thread reads the flag with acquire,
    // so once it sees true it also sees this time.
    m_startTime = std::chrono::steady_clock::now();
    m_started.store(true);
}

void TMidiInput::Close() {
    if (!IsOpen())
        return;
    m_started.store(false);
    // Once the connection is gone its thread no longer calls in, so the queue can go.
    m_connection.reset();
    m_queue.reset();
    m_notifyPending.store(false);
    m_portsWatch.reset();
    if (m_presenceTimer != 0)
        killTimer(m_presenceTimer);
    m_presenceTimer = 0;
}

void TMidiInput::WatchPresence() {
    m_portsWatch = m_driver.WatchPorts([this] {
        // Queued because CheckPresence may close the input and so destroy the watch, which the
        // watch's own handler must not do. A call still queued after Close finds the input closed
        // and returns.
        QMetaObject::invokeMethod(this, &TMidiInput::CheckPresence, Qt::QueuedConnection);
    });
    if (!m_portsWatch)
        m_presenceTimer = startTimer(PresenceCheckMs);
}

int TMidiInput::MessageCount() const {
    return IsOpen() ? static_cast<int>(m_queue->Count()) : 0;
}

std::unique_ptr<TMyMidiEvent> TMidiInput::GetMidiEvent() {
    if (!IsOpen())
        return nullptr;
    auto event = std::make_unique<TMyMidiEvent>();
    if (!m_queue->Take(*event))
        return nullptr;
    if (m_monitor) {
        // The bytes of a short message may lie in this holder, so what the monitor is shown lasts
        // only for the call.
        MidiBytes::TShortMessage holder(0, 0, 0);
        m_monitor->MessageSeen(TMidiDirection::In, MidiBytes::EventBytes(*event, holder));
    }
    return event;
}

std::uint64_t TMidiInput::DroppedCount() const {
    return IsOpen() ? m_queue->Dropped() : 0;
}

void TMidiInput::MidiReceived(std::span<const std::uint8_t> bytes) noexcept {
    Queue(bytes, false, 0);
}

void TMidiInput::MidiPassedOn(std::span<const std::uint8_t> bytes, std::uint8_t channel) noexcept {
    Queue(bytes, true, channel);
}

void TMidiInput::MidiMalformed(std::size_t count) noexcept {
    if (!m_started.load(std::memory_order_acquire) || count == 0)
        return;
    m_malformed.fetch_add(count, std::memory_order_relaxed);
    Announce(std::chrono::steady_clock::now(), false);
}

void TMidiInput::Queue(std::span<const std::uint8_t> bytes, bool passedOn,
                       std::uint8_t passedOnChannel) noexcept {
    if (!m_started.load(std::memory_order_acquire) || bytes.empty())
        return;
    const auto now = std::chrono::steady_clock::now();
    // Milliseconds since Start, kept to 32 bits: the stamp turns negative after 2^31 ms, about
    // 24.8 days, and comes back to 0 after 2^32 ms, about 49.7 days.
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - m_startTime);
    TQueueFeed feed(*m_queue,
                    static_cast<std::int32_t>(static_cast<std::uint32_t>(elapsed.count())),
                    passedOn, passedOnChannel);
    const TMidiSplitCounts counts = SplitMidiMessages(bytes, feed, m_exclusiveScratch);
    if (counts.Malformed > 0)
        m_malformed.fetch_add(counts.Malformed, std::memory_order_relaxed);
    // Announced even when nothing was queued, since InputWaiting also reports dropped and
    // malformed input.
    Announce(now, passedOn);
}

void TMidiInput::Announce(std::chrono::steady_clock::time_point now, bool passedOn) noexcept {
    // What the MIDI system has passed on itself only lights the LED: it is announced with the
    // next notification once one has been raised of late.
    const std::int64_t ticks = now.time_since_epoch().count();
    // With a notification raised at 0 ms, passed-on messages at 10 and 30 ms are only queued; one
    // at 40 ms raises the next, and its handler finds all three. Other input skips this test, and
    // whatever is waiting is then announced along with it.
    if (passedOn && ticks - m_lastRaised.load(std::memory_order_relaxed) <
                        std::chrono::steady_clock::duration(PassedOnNotifyInterval).count())
        return;
    // Pairs with the fence in InputWaiting: either the GUI thread sees this event or this
    // thread sees that no notification is pending and raises one.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (!m_notifyPending.exchange(true)) {
        m_lastRaised.store(ticks, std::memory_order_relaxed);
        m_signal->Raise();
    }
}

void TMidiInput::InputWaiting() {
    // The flag is cleared before the queue is looked at. Cleared afterwards, it would swallow the
    // notification for an event that came in after the handler had taken its last one.
    m_notifyPending.store(false);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (!IsOpen())
        return;
    // Each notification runs even when one before it fails, so that an error about dropped
    // input never holds back the input that did arrive.
    std::exception_ptr failure;
    const auto raise = [&](const TNotifyEvent &event) {
        if (!event)
            return;
        try {
            event(this);
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    };
    if (MessageCount() > 0)
        raise(OnMidiInput);
    // A handler may have closed the input meanwhile.
    if (IsOpen()) {
        const std::uint64_t dropped = m_queue->Dropped();
        if (dropped != m_droppedReported) {
            // The counts are running totals: with 3 reported and 5 dropped by now, NewlyDropped
            // gives 2. The total is noted before the handler runs, so a handler that throws does
            // not get the same drops again.
            m_newlyDropped = dropped - m_droppedReported;
            m_droppedReported = dropped;
            raise(OnOverflow);
        }
    }
    if (IsOpen()) {
        const std::uint64_t malformed = m_malformed.load(std::memory_order_relaxed);
        if (malformed != m_malformedReported) {
            m_newlyMalformed = malformed - m_malformedReported;
            m_malformedReported = malformed;
            raise(OnMalformed);
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}

void TMidiInput::timerEvent(QTimerEvent *event) {
    if (event->timerId() == m_presenceTimer)
        CheckPresence();
}

QString TMidiInput::VanishedText(const QString &name) {
    return "MIDI Input Device " + name + " is no longer available; it has been closed";
}

void TMidiInput::CheckPresence() {
    if (!IsOpen() || m_connection->IsPresent())
        return;
    const QString name = m_productName;
    // Closed before the throw, so whoever catches the error finds the component closed, and a
    // later check returns at once.
    Close();
    throw EMidiInputError(VanishedText(name).toStdString());
}
