#pragma once

#include "platform/MidiDriver.h"
#include "platform/MidiEvent.h"
#include "platform/MidiMonitorTap.h"
#include "platform/NotifyEvent.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

class TCrossThreadSignal;
class TMidiInputQueue;

// The MIDI input port component. Device -1 is the program's own input port, which other
// programs connect to; devices 0 .. NumDevs - 1 are the MIDI system's. Events arrive on the MIDI
// system's thread, wait in a queue of fixed size, and are announced on the GUI thread by
// OnMidiInput, once for all that are waiting; the handler takes them with GetMidiEvent.
class TMidiInput : public QObject, private TMidiInputSink {
    Q_OBJECT
public:
    static constexpr int VirtualPortID = -1;
    static constexpr int DefaultSysexBufferSize = 4096;
    static constexpr int DefaultSysexBufferCount = 16;
    static constexpr int DefaultCapacity = 1024;
    // How often an open device is checked for being still there, on a MIDI system that does
    // not tell when a port goes away; on one that does, it is checked then.
    static constexpr int PresenceCheckMs = 1000;
    // Input that the MIDI system has passed on to the output itself is announced no more often
    // (25 times a second).
    static constexpr std::chrono::milliseconds PassedOnNotifyInterval{40};

    // Takes the device list from the driver, which must outlive the component.
    explicit TMidiInput(TMidiDriver &driver, QObject *parent = nullptr);
    ~TMidiInput() override;

    // The devices besides the program's own port.
    int NumDevs() const { return static_cast<int>(m_devices.size()); }
    const QStringList &Devices() const { return m_devices; }
    // Takes the device list from the driver again; the selected device stays selected by its
    // name, also one that is no longer listed.
    void RefreshDevices();
    int DeviceID() const { return m_deviceId; }
    void SetDeviceID(int id);
    QString ProductName() const { return m_productName; }
    void SetProductName(const QString &name);
    // Pending system-exclusive input may take up to SysexBufferSize * SysexBufferCount bytes;
    // one message may fill all of it. Capacity is the number of events the queue holds.
    int SysexBufferSize() const { return m_sysexBufferSize; }
    void SetSysexBufferSize(int size);
    int SysexBufferCount() const { return m_sysexBufferCount; }
    void SetSysexBufferCount(int count);
    int Capacity() const { return m_capacity; }
    void SetCapacity(int capacity);

    // Opens the selected device; a failure leaves it closed and raises nothing.
    void Open();
    // Starts delivering input; does nothing while closed.
    void Start();
    // Stops, releases the queue with whatever is still in it, and closes.
    void Close();
    bool IsOpen() const { return m_connection != nullptr; }
    // The error that tells that the device of that name went away while it was open.
    static QString VanishedText(const QString &name);

    // Every event taken is shown to the monitor while one is attached; null detaches it.
    void SetMonitor(TMidiMonitorTap *monitor) { m_monitor = monitor; }
    TMidiMonitorTap *Monitor() const { return m_monitor; }

    // Events waiting; 0 while closed.
    int MessageCount() const;
    // The oldest waiting event, owned by the caller; null when none is waiting.
    std::unique_ptr<TMyMidiEvent> GetMidiEvent();
    // Input dropped because the queue was full, since the device was opened.
    std::uint64_t DroppedCount() const;
    // Pieces of input dropped because they were no complete message (see SplitMidiMessages),
    // since the device was opened.
    std::uint64_t MalformedCount() const { return m_malformed.load(std::memory_order_relaxed); }
    // While OnOverflow or OnMalformed runs: what was dropped since the one before.
    std::uint64_t NewlyDropped() const { return m_newlyDropped; }
    std::uint64_t NewlyMalformed() const { return m_newlyMalformed; }

    // Raised on the GUI thread when events are waiting.
    TNotifyEvent OnMidiInput;
    // Raised on the GUI thread when input has been dropped since the last time.
    TNotifyEvent OnOverflow;
    // Raised on the GUI thread when malformed input has been dropped since the last time.
    TNotifyEvent OnMalformed;
    int Tag = 0;

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void MidiReceived(std::span<const std::uint8_t> message) noexcept override;
    void MidiPassedOn(std::span<const std::uint8_t> message,
                      std::uint8_t channel) noexcept override;
    void MidiMalformed(std::size_t count) noexcept override;
    void Queue(std::span<const std::uint8_t> message, bool passedOn,
               std::uint8_t passedOnChannel) noexcept;
    // Raises one notification on the GUI thread unless one is pending already.
    void Announce(std::chrono::steady_clock::time_point now, bool passedOn) noexcept;
    void InputWaiting();
    void RefuseWhileOpen(bool changed, const char *property) const;
    void WatchPresence();
    void CheckPresence();

    TMidiDriver &m_driver;
    QStringList m_devices;
    QString m_virtualPortName;
    int m_deviceId = 0;
    QString m_productName;
    int m_sysexBufferSize = DefaultSysexBufferSize;
    int m_sysexBufferCount = DefaultSysexBufferCount;
    int m_capacity = DefaultCapacity;

    TCrossThreadSignal *m_signal;
    std::unique_ptr<TMidiInputQueue> m_queue;
    // Where a system-exclusive message with real-time bytes inside is put together without
    // them; the MIDI system's thread only, while the device is open.
    std::vector<std::uint8_t> m_exclusiveScratch;
    std::unique_ptr<TMidiConnection> m_connection;
    std::atomic<bool> m_started{false};
    std::atomic<bool> m_notifyPending{false};
    // When a notification was last raised, in steady clock ticks; the MIDI system's thread only.
    std::atomic<std::int64_t> m_lastRaised{0};
    std::chrono::steady_clock::time_point m_startTime;
    std::uint64_t m_droppedReported = 0;
    std::uint64_t m_newlyDropped = 0;
    std::atomic<std::uint64_t> m_malformed{0};
    std::uint64_t m_malformedReported = 0;
    std::uint64_t m_newlyMalformed = 0;
    std::unique_ptr<TPortsWatch> m_portsWatch;
    int m_presenceTimer = 0;
    TMidiMonitorTap *m_monitor = nullptr;
};
