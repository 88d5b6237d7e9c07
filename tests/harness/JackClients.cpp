/*
 * Runs MIDI clients inside the test process, and a JACK server of the test's own for them to
 * connect to. JACK calls the static Process functions on its own thread, with the object as
 * argument; the receiver gathers events there and the sender writes out what the test has left for
 * it. A mutex in each object guards what the two threads share. The server object works through
 * signals to a detached jackd and through JACK_DEFAULT_SERVER, so it has to be started before the
 * clients that are to use it are made.
 */
#include "harness/JackClients.h"

#include "harness/JackTools.h"
#include "platform/MidiBytes.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <jack/midiport.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

namespace Harness {

namespace {
constexpr int DeadlineMs = 5000;
constexpr auto Poll = std::chrono::milliseconds(1);

// JackNoStartServer makes a missing server give null instead of starting one. No server name is
// passed, so libjack takes the one in JACK_DEFAULT_SERVER.
jack_client_t *OpenClient(const QString &name) {
    return jack_client_open(name.toLocal8Bit().constData(), JackNoStartServer, nullptr);
}
} // namespace

TJackReceiver::TJackReceiver(const QString &name) {
    m_client = OpenClient(name);
    if (!m_client)
        return;
    m_input = jack_port_register(m_client, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    // The name is asked back from JACK, which may have given the client another one when the
    // wanted name was taken.
    m_port = QString::fromLocal8Bit(jack_get_client_name(m_client)) + QStringLiteral(":in");
    m_joining.Bytes.reserve(1 << 17);
    // The callback has to be set before the client is activated. A client that gets only part of
    // the way is closed again, so that IsOpen holds just for one that runs.
    if (!m_input || jack_set_process_callback(m_client, &TJackReceiver::Process, this) != 0 ||
        jack_activate(m_client) != 0) {
        jack_client_close(m_client);
        m_client = nullptr;
    }
}

// Closing the client ends the callbacks while the members they use still exist.
TJackReceiver::~TJackReceiver() {
    if (m_client)
        jack_client_close(m_client);
}

int TJackReceiver::Process(jack_nframes_t frames, void *self) {
    auto &receiver = *static_cast<TJackReceiver *>(self);
    void *buffer = jack_port_get_buffer(receiver.m_input, frames);
    const jack_nframes_t start = jack_last_frame_time(receiver.m_client);
    // Waits for the lock, unlike the sender: the port's buffer holds these events for this cycle
    // only, so a skipped cycle would lose them.
    const std::lock_guard lock(receiver.m_mutex);
    for (jack_nframes_t index = 0; index < jack_midi_get_event_count(buffer); ++index) {
        jack_midi_event_t event;
        if (jack_midi_event_get(&event, buffer, index) != 0 || event.size == 0)
            continue;
        const std::vector<std::uint8_t> bytes(event.buffer, event.buffer + event.size);
        // Only an event that begins with a data byte carries on an open system-exclusive message.
        // "F0 7E 00" followed by "01 F7" becomes one stored event of five bytes with Pieces 2.
        const bool continues = receiver.m_inSysEx && bytes.front() <= MidiBytes::DataMax;
        if (continues) {
            receiver.m_joining.Bytes.insert(receiver.m_joining.Bytes.end(), bytes.begin(),
                                            bytes.end());
            ++receiver.m_joining.Pieces;
        } else {
            receiver.m_joining = {bytes, 0, 1};
        }
        // Set anew for each piece, so the last one's frame remains: a cycle that starts at 48000
        // and an offset of 10 give 48010.
        receiver.m_joining.Frame = start + event.time;
        receiver.m_inSysEx = receiver.m_joining.Bytes.front() == MidiBytes::SysExStart &&
                             receiver.m_joining.Bytes.back() != MidiBytes::SysExEnd;
        // An unfinished message stays in m_joining, also over the end of a cycle, and is not seen
        // by Events until its end has come.
        if (!receiver.m_inSysEx)
            receiver.m_events.push_back(receiver.m_joining);
    }
    return 0;
}

std::vector<TJackEvent> TJackReceiver::Events() const {
    const std::lock_guard lock(m_mutex);
    return m_events;
}

QStringList TJackReceiver::Messages() const {
    QStringList messages;
    for (const TJackEvent &event : Events())
        messages.append(MidiBytes::Hex(event.Bytes));
    return messages;
}

// A message that has only partly arrived is kept, and is stored once its last piece comes.
void TJackReceiver::Clear() {
    const std::lock_guard lock(m_mutex);
    m_events.clear();
}

TJackSender::TJackSender(const QString &name) {
    m_client = OpenClient(name);
    if (!m_client)
        return;
    m_output = jack_port_register(m_client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    m_port = QString::fromLocal8Bit(jack_get_client_name(m_client)) + QStringLiteral(":out");
    if (!m_output || jack_set_process_callback(m_client, &TJackSender::Process, this) != 0 ||
        jack_activate(m_client) != 0) {
        jack_client_close(m_client);
        m_client = nullptr;
    }
}

TJackSender::~TJackSender() {
    if (m_client)
        jack_client_close(m_client);
}

jack_nframes_t TJackSender::SendInOneCycle(
    const std::vector<std::pair<jack_nframes_t, std::vector<std::uint8_t>>> &events) {
    {
        const std::lock_guard lock(m_mutex);
        m_pending = events;
        m_hasPending = true;
        // Reset under the same lock as the events are set; done later, it could wipe out the frame
        // of a cycle that had already sent them.
        m_sentAt = 0;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(DeadlineMs);
    // Process reports the cycle by setting m_sentAt. Without a running cycle, as on a paused
    // server, the wait ends after DeadlineMs with 0.
    while (m_sentAt.load() == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(Poll);
    return m_sentAt.load();
}

int TJackSender::Process(jack_nframes_t frames, void *self) {
    auto &sender = *static_cast<TJackSender *>(self);
    void *buffer = jack_port_get_buffer(sender.m_output, frames);
    // Cleared in every cycle, before any early return, since the buffer is sent whether or not
    // there is something new in it.
    jack_midi_clear_buffer(buffer);
    // The process thread must not wait for the test. When the lock is taken, the events stay
    // pending and go in a later cycle.
    std::unique_lock lock(sender.m_mutex, std::try_to_lock);
    if (!lock.owns_lock() || !sender.m_hasPending)
        return 0;
    // An offset past the end is moved to the last frame: 300 in a cycle of 256 frames becomes 255.
    // Ascending offsets stay ascending this way, as JACK demands.
    for (const auto &[offset, bytes] : sender.m_pending)
        jack_midi_event_write(buffer, std::min(offset, frames - 1), bytes.data(), bytes.size());
    sender.m_hasPending = false;
    // Never 0, which stands for not sent.
    sender.m_sentAt = std::max<jack_nframes_t>(jack_last_frame_time(sender.m_client), 1);
    return 0;
}

TPrivateJackServer::TPrivateJackServer(const QString &name, int period)
    : m_name(name), m_period(period), m_previousServer(qgetenv("JACK_DEFAULT_SERVER")) {}

// The server is ended before its log is removed. An earlier JACK_DEFAULT_SERVER is put back, and
// one that was unset or empty is unset.
TPrivateJackServer::~TPrivateJackServer() {
    Kill();
    QFile::remove(LogPath());
    if (m_previousServer.isEmpty())
        qunsetenv("JACK_DEFAULT_SERVER");
    else
        qputenv("JACK_DEFAULT_SERVER", m_previousServer);
}

bool TPrivateJackServer::Start() {
    QProcess jackd;
    jackd.setProgram(QStringLiteral("jackd"));
    // The dummy driver needs no sound hardware. What stands before "-d" is for the server, what
    // follows "dummy" for the driver; 1024 frames at 48000 make a cycle of about 21 ms.
    jackd.setArguments({"--no-realtime", "-n", m_name, "-d", "dummy", "-r", "48000", "-p",
                        QString::number(m_period)});
    // Detached, it would otherwise hold the test's output open after the test has ended; what
    // it says goes to a file, shown when it does not come up.
    jackd.setStandardOutputFile(QProcess::nullDevice());
    jackd.setStandardErrorFile(LogPath());
    if (!jackd.startDetached(&m_pid))
        return false;
    qputenv("JACK_DEFAULT_SERVER", m_name.toLocal8Bit());
    // A started process does not yet accept clients, so jack_wait waits up to 5 seconds for it.
    // After a failure m_pid stays set, and the destructor still ends the process.
    if (RunJackTool(QStringLiteral("jack_wait"), {"-s", m_name, "-w", "-t", "5"}))
        return true;
    QFile log(LogPath());
    if (log.open(QIODevice::ReadOnly))
        qWarning("jackd -n %s did not come up:\n%s", qPrintable(m_name), log.readAll().constData());
    return false;
}

QString TPrivateJackServer::LogPath() const {
    return QDir::temp().filePath(m_name + QStringLiteral(".jackd.log"));
}

// The check for 0 matters: kill with process id 0 would signal the test's own process group.
void TPrivateJackServer::Pause() {
    if (m_pid != 0)
        ::kill(static_cast<pid_t>(m_pid), SIGSTOP);
}

void TPrivateJackServer::Resume() {
    if (m_pid != 0)
        ::kill(static_cast<pid_t>(m_pid), SIGCONT);
}

namespace {
// Started detached, the server is no child of the test: it is gone once it has ended, even
// before anyone has reaped it.
bool Running(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    // The state letter stands two characters after the last ')', as in "1234 (jackd) S"; searching
    // from the end allows for a name with brackets in it. Z marks a process that has ended but is
    // not reaped.
    return !text.mid(text.lastIndexOf(')') + 2).startsWith('Z');
}

bool EndsWithin(qint64 pid, int milliseconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (Running(pid) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(Poll);
    // Looks once more, so that an end right at the deadline still counts.
    return !Running(pid);
}
} // namespace

// May be called again, as the destructor does after an explicit Kill: m_pid is 0 by then. SIGCONT
// follows SIGTERM because a stopped process handles the termination only once it runs again.
void TPrivateJackServer::Kill() {
    if (m_pid == 0)
        return;
    // Terminated, not killed: a server that has no chance to take itself off the list of
    // servers keeps its place there for good, and the list is short.
    ::kill(static_cast<pid_t>(m_pid), SIGTERM);
    ::kill(static_cast<pid_t>(m_pid), SIGCONT);
    if (!EndsWithin(m_pid, DeadlineMs)) {
        ::kill(static_cast<pid_t>(m_pid), SIGKILL);
        EndsWithin(m_pid, DeadlineMs);
    }
    // A new server of the same name refuses to start while the old one's process id is
    // taken, which it still is while the ended server waits to be reaped.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(DeadlineMs);
    // Signal 0 sends nothing and only tells whether the process id still exists.
    while (::kill(static_cast<pid_t>(m_pid), 0) == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(Poll);
    m_pid = 0;
    // A killed server leaves its shared memory and the semaphores of its clients behind.
    QDir shared(QStringLiteral("/dev/shm"));
    // The name may stand anywhere after "jack" in a file's name, so it must not be part of another
    // running server's name.
    for (const QString &file : shared.entryList({"jack*" + m_name + "*"}, QDir::Files))
        shared.remove(file);
}

} // namespace Harness
