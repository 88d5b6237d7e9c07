/*
 * Hands messages to a driver connection and shows a monitor what has really left. Send is the path
 * to the connection for short and long messages: it passes the bytes on, counts them and calls
 * ShowToMonitor, which shows them at once or parks them in m_unseen. ShowMonitorGoneOut releases
 * parked entries later by comparing counts. A device is chosen while closed; Open then starts a
 * watch on its presence, and a device found gone is closed before the error is raised.
 */
#include "platform/MidiOut.h"

#include "platform/MidiBytes.h"
#include "platform/MidiOutputError.h"

#include <QTimerEvent>

#include <algorithm>
#include <array>
#include <string>

TMidiOutput::TMidiOutput(TMidiDriver &driver, QObject *parent)
    : QObject(parent), m_driver(driver), m_devices(driver.OutputDevices()),
      m_mapperName(driver.MapperName()), m_productName(m_mapperName) {}

// Closing may still show messages to an attached monitor, so the monitor has to be detached first
// or outlive this object.
TMidiOutput::~TMidiOutput() {
    Close();
}

void TMidiOutput::SetDeviceID(int id) {
    if (IsOpen()) {
        // Setting the id that is already selected is accepted while open; only a real change
        // raises the error.
        if (id != m_deviceId)
            throw EmidioutputError("Change to DeviceID while device was open");
        return;
    }
    if (id < MapperID || id >= NumDevs())
        throw EmidioutputError("Invalid device ID");
    m_deviceId = id;
    m_productName = id == MapperID ? m_mapperName : m_devices.at(id);
}

void TMidiOutput::RefreshDevices() {
    m_devices = m_driver.OutputDevices();
    // indexOf gives -1 for a name no longer listed, which would read as MapperID; max turns it
    // into 0. Open goes by m_productName, so device 0 is not opened in its place.
    if (m_deviceId != MapperID)
        m_deviceId = std::max(static_cast<int>(m_devices.indexOf(m_productName)), 0);
}

void TMidiOutput::SetProductName(const QString &name) {
    if (IsOpen()) {
        if (name != m_productName)
            throw EmidioutputError("Change to ProductName while device was open");
        return;
    }
    int id = MapperID;
    if (name != m_mapperName) {
        id = static_cast<int>(m_devices.indexOf(name));
        if (id < 0)
            throw EmidioutputError("MIDI output device \"" + name.toStdString() +
                                   "\" is not available.");
    }
    // Set only once the name has been found, so a failed call keeps the earlier selection.
    m_deviceId = id;
    m_productName = name;
}

void TMidiOutput::Open() {
    if (IsOpen())
        return;
    try {
        m_connection =
            m_deviceId == MapperID ? m_driver.OpenMapper() : m_driver.OpenOutput(m_productName);
    } catch (const EMidiDriverError &) {
        // The assignment did not take place, so m_connection stays null and the caller learns of
        // the failure from IsOpen.
        return;
    }
    // MessagesOut adds the connection's own count to this: with 10 handed over before and 3 out
    // since, it gives 13.
    m_outBeforeOpen = m_handedOver;
    WatchPresence();
}

void TMidiOutput::Close() {
    if (!IsOpen())
        return;
    // Needs the connection still in place: without one, MessagesOut counts everything as out, and
    // waiting messages would be shown as sent.
    ShowMonitorGoneOut();
    // What waits is dropped with the device, and the monitor never shows it.
    m_unseen.clear();
    m_connection.reset();
    m_portsWatch.reset();
    if (m_presenceTimer != 0)
        killTimer(m_presenceTimer);
    m_presenceTimer = 0;
}

void TMidiOutput::WatchPresence() {
    m_portsWatch = m_driver.WatchPorts([this] {
        // Queued, so the check runs from the event loop and not inside the driver's callback. If
        // the device has been closed by then, CheckPresence does nothing.
        QMetaObject::invokeMethod(this, &TMidiOutput::CheckPresence, Qt::QueuedConnection);
    });
    if (!m_portsWatch)
        m_presenceTimer = startTimer(PresenceCheckMs);
}

void TMidiOutput::CheckPresence() {
    if (IsOpen() && !m_connection->IsPresent())
        CloseVanished();
}

void TMidiOutput::PutMidiEvent(const TMyMidiEvent &event) {
    if (event.HasExclusiveData())
        PutLong(event.ExclusiveData);
    else
        PutShort(event.StatusByte, event.FirstData, event.SecondData);
}

void TMidiOutput::PutShort(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
    const MidiBytes::TShortMessage message(status, data1, data2);
    Send(message.Bytes());
}

void TMidiOutput::PutLong(std::span<const std::uint8_t> bytes) {
    Send(bytes);
    // Not reached when Send throws. The handler is looked up when the queued call runs, so one
    // detached in the meantime is not called.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (Onmidioutput)
                Onmidioutput(this);
        },
        Qt::QueuedConnection);
}

void TMidiOutput::Send(std::span<const std::uint8_t> bytes) {
    if (!IsOpen())
        throw EmidioutputError("MIDI Output device not open");
    try {
        const bool atOnce = m_atOnce > 0 || m_direction == TMidiDirection::Thru;
        if (atOnce)
            m_connection->SendAtOnce(bytes);
        else
            m_connection->Send(bytes);
        // Counted only after the connection has taken the bytes, and before ShowToMonitor, whose
        // queue position includes this message.
        ++m_handedOver;
        if (atOnce)
            ++m_atOnceHandedOver;
        ShowToMonitor(m_direction, bytes, std::nullopt, atOnce);
    } catch (const EMidiDriverError &error) {
        // A device still present has only refused this message and stays open; one that is gone is
        // closed.
        if (m_connection->IsPresent())
            throw EmidioutputError(error.what());
        CloseVanished();
    }
}

QString TMidiOutput::VanishedText(const QString &name) {
    return "MIDI output Device " + name + " is no longer available; it has been closed";
}

void TMidiOutput::CloseVanished() {
    const QString name = m_productName;
    Close();
    throw EmidioutputError(VanishedText(name).toStdString());
}

void TMidiOutput::SendShort(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
    PutShort(status, data1, data2);
}

void TMidiOutput::SendLong(std::span<const std::uint8_t> bytes) {
    PutLong(bytes);
}

void TMidiOutput::BeginGroup() {
    if (IsOpen())
        m_connection->BeginGroup();
}

void TMidiOutput::EndGroup() noexcept {
    // The device may have been closed since BeginGroup, for instance by a Send that found it gone.
    if (IsOpen())
        m_connection->EndGroup();
}

void TMidiOutput::Paused(std::uint32_t ms) {
    if (IsOpen())
        m_connection->Pause(std::chrono::milliseconds(ms));
    // A pause is not counted as a message, so its entry carries the count of the message before it
    // and is shown right after it.
    ShowToMonitor(TMidiDirection::Out, {}, ms, false);
}

void TMidiOutput::SetMonitor(TMidiMonitorTap *monitor) {
    m_monitor = monitor;
    if (m_monitor == nullptr)
        m_unseen.clear();
}

void TMidiOutput::ShowToMonitor(TMidiDirection direction, std::span<const std::uint8_t> bytes,
                                std::optional<std::uint32_t> pause, bool atOnce) {
    if (m_monitor == nullptr)
        return;
    // What goes out at once leaves within a cycle, ahead of the queue.
    const std::uint64_t queued = m_handedOver - m_atOnceHandedOver;
    // Shown directly only when nothing is parked and nothing waits; otherwise it would overtake
    // earlier entries.
    if (atOnce || (m_unseen.empty() && MessagesOut() >= m_handedOver)) {
        if (pause)
            m_monitor->PauseSeen(*pause);
        else
            m_monitor->MessageSeen(direction, bytes);
        return;
    }
    // With 10 handed over, 2 of them at once, the entry waits for 8 queued messages to go out.
    m_unseen.push_back({queued, direction, {bytes.begin(), bytes.end()}, pause});
    if (m_monitorTimer == 0)
        m_monitorTimer = startTimer(MonitorPollMs, Qt::PreciseTimer);
}

void TMidiOutput::ShowMonitorGoneOut() {
    const std::uint64_t out = MessagesOut();
    // Messages sent at once are subtracted in full, even those not out yet, so the result can lag
    // but not run ahead; the test keeps the unsigned difference from wrapping. With 2 at once, 9
    // out gives 7 and 10 out gives 8.
    const std::uint64_t queuedOut = out > m_atOnceHandedOver ? out - m_atOnceHandedOver : 0;
    while (!m_unseen.empty() && m_unseen.front().QueuedBefore <= queuedOut) {
        // Taken off the list before the monitor is called, so a call back into this object does
        // not meet the same entry again.
        const TUnseen unseen = std::move(m_unseen.front());
        m_unseen.pop_front();
        if (m_monitor == nullptr)
            continue;
        if (unseen.Pause)
            m_monitor->PauseSeen(*unseen.Pause);
        else
            m_monitor->MessageSeen(unseen.Direction, unseen.Bytes);
    }
    // Close and SetMonitor can empty the list and leave the timer running; its next tick ends it
    // here.
    if (m_unseen.empty() && m_monitorTimer != 0) {
        killTimer(m_monitorTimer);
        m_monitorTimer = 0;
    }
}

std::uint64_t TMidiOutput::MessagesOut() const {
    return IsOpen() ? m_outBeforeOpen + m_connection->MessagesOut() : m_handedOver;
}

void TMidiOutput::DropWaiting() {
    if (IsOpen())
        m_connection->DropWaiting();
}

bool TMidiOutput::PacedForCable() const {
    return IsOpen() && m_connection->PacedForCable();
}

void TMidiOutput::ReportPassedOn(std::span<const std::uint8_t> bytes) {
    // Parked messages that have left come first. The reported bytes did not go through Send and
    // are not counted.
    ShowMonitorGoneOut();
    if (m_monitor)
        m_monitor->MessageSeen(TMidiDirection::Thru, bytes);
}

void TMidiOutput::timerEvent(QTimerEvent *event) {
    if (event->timerId() == m_presenceTimer)
        CheckPresence();
    else if (event->timerId() == m_monitorTimer)
        ShowMonitorGoneOut();
}
