#pragma once

#include "platform/MidiDriver.h"
#include "platform/MidiEvent.h"
#include "platform/MidiMonitorTap.h"
#include "platform/MidiOutputBackend.h"
#include "platform/NotifyEvent.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <deque>
#include <memory>
#include <optional>
#include <vector>

// The MIDI output port component. Device -1 is the mapper, the program's own output port;
// devices 0 .. NumDevs - 1 are the MIDI system's. The message encoder speaks to it through
// TMidiOutputBackend; Onmidioutput reports each long message handed over.
class TMidiOutput : public QObject, public TMidiOutputBackend {
    Q_OBJECT
public:
    static constexpr int MapperID = -1;
    // How often an open device is checked for being still there, on a MIDI system that does
    // not tell when a port goes away; on one that does, it is checked then.
    static constexpr int PresenceCheckMs = 1000;

    // Takes the device list from the driver, which must outlive the component.
    explicit TMidiOutput(TMidiDriver &driver, QObject *parent = nullptr);
    ~TMidiOutput() override;

    // The devices besides the mapper.
    int NumDevs() const { return static_cast<int>(m_devices.size()); }
    const QStringList &Devices() const { return m_devices; }
    // Takes the device list from the driver again; the selected device stays selected by its
    // name, also one that is no longer listed.
    void RefreshDevices();
    int DeviceID() const { return m_deviceId; }
    void SetDeviceID(int id);
    QString ProductName() const { return m_productName; }
    void SetProductName(const QString &name);

    // Opens the selected device; a failure leaves it closed and raises nothing.
    void Open();
    // Closes the device; nothing more is sent to it, and what waits in its queue after the
    // message under way and the rest of its group is dropped.
    void Close();
    bool IsOpen() const override { return m_connection != nullptr; }
    // The error that tells that the device of that name went away while it was open.
    static QString VanishedText(const QString &name);

    // A short message, or the event's system-exclusive bytes as one long message.
    void PutMidiEvent(const TMyMidiEvent &event);
    // The status byte and the data bytes that it calls for.
    void PutShort(std::uint8_t status, std::uint8_t data1, std::uint8_t data2);
    // Copies the bytes and hands them over; Onmidioutput follows on the GUI thread.
    void PutLong(std::span<const std::uint8_t> bytes);

    void SendShort(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) override;
    void SendLong(std::span<const std::uint8_t> bytes) override;
    void BeginGroup() override;
    void EndGroup() noexcept override;
    void Paused(std::uint32_t ms) override;
    // Whether the open device is paced for a MIDI cable; false while none is open.
    bool PacedForCable() const;

    // How many messages have been handed over since the component was made, and how many of
    // them are out of the device's queue: gone out on the wire, or dropped. Nothing waits while
    // no device is open. Both only grow, also across a change of device.
    std::uint64_t MessagesHandedOver() const { return m_handedOver; }
    std::uint64_t MessagesOut() const;
    bool HasWaiting() const { return MessagesOut() < m_handedOver; }
    // What waits in the open device's queue is dropped, after the message under way and the
    // rest of its group.
    void DropWaiting();

    // Every message handed over, and every pause, is shown to the monitor while one is
    // attached, as it goes out: what waits in the device's queue is shown once it has left
    // (looked at every MonitorPollMs), what goes out at once (input passed through, a panic) at
    // once; what is dropped is not shown. Null detaches it.
    static constexpr int MonitorPollMs = 5;
    void SetMonitor(TMidiMonitorTap *monitor);
    // Shows the monitor what has gone out by now (before input is shown, so that the rows
    // stand in the order of their times).
    void ShowMonitorGoneOut();
    TMidiMonitorTap *Monitor() const { return m_monitor; }
    // Input that the MIDI system has passed on to this port itself, as it went out.
    void ReportPassedOn(std::span<const std::uint8_t> bytes);

    // While it lives, what goes out is input passed through.
    class TPassingThrough {
    public:
        explicit TPassingThrough(TMidiOutput &output) : m_output(output) {
            m_output.m_direction = TMidiDirection::Thru;
        }
        ~TPassingThrough() { m_output.m_direction = TMidiDirection::Out; }
        TPassingThrough(const TPassingThrough &) = delete;
        TPassingThrough &operator=(const TPassingThrough &) = delete;

    private:
        TMidiOutput &m_output;
    };

    // While it lives, what goes out does not wait behind what was sent before (a panic); nor
    // does input passed through.
    class TSendingAtOnce {
    public:
        explicit TSendingAtOnce(TMidiOutput &output) : m_output(output) { ++m_output.m_atOnce; }
        ~TSendingAtOnce() { --m_output.m_atOnce; }
        TSendingAtOnce(const TSendingAtOnce &) = delete;
        TSendingAtOnce &operator=(const TSendingAtOnce &) = delete;

    private:
        TMidiOutput &m_output;
    };

    // Raised on the GUI thread, queued, once for every long message handed over.
    TNotifyEvent Onmidioutput;
    int Tag = 0;

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void Send(std::span<const std::uint8_t> bytes);
    // What the monitor is shown of a message or pause handed over now.
    void ShowToMonitor(TMidiDirection direction, std::span<const std::uint8_t> bytes,
                       std::optional<std::uint32_t> pause, bool atOnce);
    void WatchPresence();
    void CheckPresence();
    // Closes a device that has gone away and raises the error that tells so.
    [[noreturn]] void CloseVanished();

    TMidiDriver &m_driver;
    QStringList m_devices;
    QString m_mapperName;
    int m_deviceId = MapperID;
    QString m_productName;
    std::unique_ptr<TMidiOutputConnection> m_connection;
    std::unique_ptr<TPortsWatch> m_portsWatch;
    int m_presenceTimer = 0;
    TMidiMonitorTap *m_monitor = nullptr;
    TMidiDirection m_direction = TMidiDirection::Out;
    int m_atOnce = 0;
    std::uint64_t m_handedOver = 0;
    // Of those, the ones sent at once, which leave ahead of the queue.
    std::uint64_t m_atOnceHandedOver = 0;
    // A message or pause for the monitor, shown once the messages of the queue up to and with
    // the one it follows have gone out.
    struct TUnseen {
        std::uint64_t QueuedBefore = 0;
        TMidiDirection Direction = TMidiDirection::Out;
        std::vector<std::uint8_t> Bytes;
        std::optional<std::uint32_t> Pause;
    };
    std::deque<TUnseen> m_unseen;
    int m_monitorTimer = 0;
    // The messages handed over before the open device was opened.
    std::uint64_t m_outBeforeOpen = 0;
};
