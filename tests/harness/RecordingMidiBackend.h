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

// An output port for tests: records every message with its time, can be made to fail, and
// can hold back its completion reports until the test delivers them.
class TRecordingMidiBackend : public QObject, public TMidiOutputBackend {
    Q_OBJECT
public:
    explicit TRecordingMidiBackend(QObject *parent = nullptr);

    bool IsOpen() const override { return m_open; }
    void SendShort(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) override;
    void SendLong(std::span<const std::uint8_t> bytes) override;
    void SetCompletionHandler(std::function<void()> handler) override;

    void SetOpen(bool open) { m_open = open; }
    // While set, every send raises the port error of that code and records nothing.
    void FailWith(std::optional<TMidiErrorCode> errorCode) { m_failure = errorCode; }
    // While held, completion reports wait for DeliverCompletion; otherwise each one is
    // posted to the GUI thread as the message is recorded.
    void HoldCompletions(bool hold) { m_hold = hold; }
    int HeldCompletions() const { return m_held; }
    // Delivers the oldest held completion report, if any, at once.
    void DeliverCompletion();

    void AddMarker(const QString &marker);
    const std::vector<TRecordedMessage> &Messages() const { return m_messages; }
    // Each entry as hexadecimal pairs ("B2 06 45"), markers as their text.
    QStringList Trace() const;
    void Clear() { m_messages.clear(); }

private:
    void Record(QByteArray bytes, bool isLong);

    std::vector<TRecordedMessage> m_messages;
    std::function<void()> m_completion;
    std::optional<TMidiErrorCode> m_failure;
    bool m_open = true;
    bool m_hold = false;
    int m_held = 0;
};
