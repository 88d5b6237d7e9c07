/*
 * Takes the place of a MIDI output and keeps what is sent in one list with the time of each entry.
 * Messages and markers are appended to the same list, so Trace shows them in the order of the
 * calls. While a failure code is set, both send methods throw before they record, but pauses and
 * markers still go in.
 */
#include "harness/RecordingMidiBackend.h"

#include "platform/MidiBytes.h"
#include "platform/MidiOutputError.h"

TRecordingMidiBackend::TRecordingMidiBackend(QObject *parent) : QObject(parent) {}

void TRecordingMidiBackend::SendShort(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
    if (m_failure)
        throw EmidioutputError::FromCode(*m_failure);
    QByteArray bytes(1, static_cast<char>(status));
    // Only the data bytes that the status calls for are kept: a program change sent as C0, 05, 00
    // is recorded as C0 05.
    const int count = MidiBytes::DataByteCount(status);
    if (count > 0)
        bytes.append(static_cast<char>(data1));
    if (count > 1)
        bytes.append(static_cast<char>(data2));
    Record(bytes, false);
}

void TRecordingMidiBackend::SendLong(std::span<const std::uint8_t> bytes) {
    if (m_failure)
        throw EmidioutputError::FromCode(*m_failure);
    Record(QByteArray(reinterpret_cast<const char *>(bytes.data()),
                      static_cast<qsizetype>(bytes.size())),
           true);
}

// Nothing is waited for here: the length goes to m_pauses, and the marker in the list carries
// none.
void TRecordingMidiBackend::Paused(std::uint32_t ms) {
    m_pauses.push_back(ms);
    AddMarker(QStringLiteral("pause"));
}

void TRecordingMidiBackend::AddMarker(const QString &marker) {
    m_messages.push_back({QByteArray(), false, marker, std::chrono::steady_clock::now()});
}

QStringList TRecordingMidiBackend::Trace() const {
    QStringList trace;
    for (const auto &message : m_messages) {
        // A marker is known by its text being non-empty; its Bytes are empty.
        if (!message.Marker.isEmpty()) {
            trace.append(message.Marker);
            continue;
        }
        const auto *data = reinterpret_cast<const std::uint8_t *>(message.Bytes.constData());
        trace.append(MidiBytes::Hex({data, static_cast<std::size_t>(message.Bytes.size())}));
    }
    return trace;
}

void TRecordingMidiBackend::Record(QByteArray bytes, bool isLong) {
    m_messages.push_back({std::move(bytes), isLong, QString(), std::chrono::steady_clock::now()});
}
