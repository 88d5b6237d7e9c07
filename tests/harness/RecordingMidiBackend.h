#pragma once

#include "platform/MidiErrorCode.h"
#include "platform/MidiOutputBackend.h"

#include <QByteArray>
#include <QObject>
#include <QStringList>

#include <chrono>
#include <optional>
#include <vector>

// One entry of the recording: a short or long message as it left, or a marker that a test
// put between them (such as a pause).
struct TRecordedMessage {
    QByteArray Bytes;
    bool Long = false;
    QString Marker;
    std::chrono::steady_clock::time_point Time;
};

// An output port for tests: records every message with its time, and every pause it is asked to
// keep as the marker "pause", and can be made to fail.
class TRecordingMidiBackend : public QObject, public TMidiOutputBackend {
    Q_OBJECT
public:
    explicit TRecordingMidiBackend(QObject *parent = nullptr);

    bool IsOpen() const override { return m_open; }
    void SendShort(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) override;
    void SendLong(std::span<const std::uint8_t> bytes) override;
    void Paused(std::uint32_t ms) override;

    void SetOpen(bool open) { m_open = open; }
    // While set, every send raises the port error of that code and records nothing.
    void FailWith(std::optional<TMidiErrorCode> errorCode) { m_failure = errorCode; }
    // The length of each pause asked for, in milliseconds.
    const std::vector<std::uint32_t> &Pauses() const { return m_pauses; }

    void AddMarker(const QString &marker);
    const std::vector<TRecordedMessage> &Messages() const { return m_messages; }
    // Each entry as hexadecimal pairs ("B2 06 45"), markers as their text.
    QStringList Trace() const;
    void Clear() {
        m_messages.clear();
        m_pauses.clear();
    }

private:
    void Record(QByteArray bytes, bool isLong);

    std::vector<TRecordedMessage> m_messages;
    std::vector<std::uint32_t> m_pauses;
    std::optional<TMidiErrorCode> m_failure;
    bool m_open = true;
};
