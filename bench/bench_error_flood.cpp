// Floods the built program's MIDI input on a JACK server with 20 000 malformed messages (lone
// end-of-exclusive bytes), as one client of our own on JACK sends them, and then ends the
// program with SIGTERM while its error box is open. Targets:
// - the program's peak resident memory after the malformed flood is at most 1.2 x its peak
//   after a flood of as many well-formed notes, in the same run;
// - the program ends within 2 s of the signal (its error box closed) and exits with 0.
// The program runs as a user starts it, on a settings folder of its own with "In" stored as
// the sending client's port. A JACK server must be running (the dummy driver will do).
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <jack/jack.h>
#include <jack/midiport.h>

#include <atomic>
#include <cstdio>
#include <string>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr int FloodMessages = 20000;
constexpr int MessagesPerCycle = 250;
constexpr double MemoryRatioLimit = 1.2;
constexpr double EndLimitMs = 2000;
constexpr int DeadlineMs = 60000;
// Time for the program to take in what was sent before it is measured.
constexpr int SettleMs = 1000;

// A sending client on JACK itself: each cycle puts up to MessagesPerCycle messages of the
// chosen kind into its output, until the flood has gone out.
class TSender {
public:
    explicit TSender(const std::string &name) {
        m_client = jack_client_open(name.c_str(), JackNoStartServer, nullptr);
        if (m_client == nullptr)
            return;
        m_port = jack_port_register(m_client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        if (m_port == nullptr ||
            jack_set_process_callback(m_client, &TSender::Process, this) != 0 ||
            jack_activate(m_client) != 0) {
            jack_client_close(m_client);
            m_client = nullptr;
        }
    }
    ~TSender() {
        if (m_client != nullptr)
            jack_client_close(m_client);
    }
    TSender(const TSender &) = delete;
    TSender &operator=(const TSender &) = delete;

    bool Ready() const { return m_client != nullptr; }
    QString Port() const { return QString::fromLatin1(jack_port_name(m_port)); }
    bool Connected() const { return jack_port_connected(m_port) > 0; }
    void Flood(bool malformed) {
        m_malformed = malformed;
        m_left = FloodMessages;
    }
    bool Done() const { return m_left.load() == 0; }

private:
    static int Process(jack_nframes_t frames, void *self) {
        auto &sender = *static_cast<TSender *>(self);
        void *buffer = jack_port_get_buffer(sender.m_port, frames);
        jack_midi_clear_buffer(buffer);
        const int left = sender.m_left.load();
        const int now = std::min(left, MessagesPerCycle);
        int sent = 0;
        for (; sent < now; ++sent) {
            const auto frame = static_cast<jack_nframes_t>(sent) * frames / MessagesPerCycle;
            if (sender.m_malformed) {
                const jack_midi_data_t end = 0xF7;
                if (jack_midi_event_write(buffer, frame, &end, 1) != 0)
                    break;
            } else {
                const jack_midi_data_t note[3] = {0x90, static_cast<jack_midi_data_t>(sent % 0x80),
                                                  0x40};
                if (jack_midi_event_write(buffer, frame, note, 3) != 0)
                    break;
            }
        }
        sender.m_left.store(left - sent);
        return 0;
    }

    jack_client_t *m_client = nullptr;
    jack_port_t *m_port = nullptr;
    std::atomic<bool> m_malformed{false};
    std::atomic<int> m_left{0};
};

ino_t Inode(const QString &file) {
    struct stat status {};
    return ::stat(QFile::encodeName(file).constData(), &status) == 0 ? status.st_ino : 0;
}

double PeakResidentMB(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    return 0;
}

struct TResult {
    double PeakMB = 0;
    double EndMs = 0;
    int ExitCode = -1;
};

bool RunFlood(const QString &programPath, bool malformed, TResult &result) {
    TSender sender(QStringLiteral("pultrion-bench-flood-%1").arg(getpid()).toStdString());
    if (!sender.Ready()) {
        std::fprintf(stderr, "the sending client did not open on JACK\n");
        return false;
    }
    QTemporaryDir home;
    const QString config = home.filePath(QStringLiteral("config"));
    const QString storeFile = config + QStringLiteral("/Zorvek/Pultrion.conf");
    QDir().mkpath(config + QStringLiteral("/Zorvek"));
    {
        QSettings planted(storeFile, QSettings::IniFormat);
        planted.setValue(QStringLiteral("Global/In"), sender.Port());
        planted.setValue(QStringLiteral("About/First start"), QStringLiteral("0"));
        planted.sync();
    }
    const ino_t planted = Inode(storeFile);

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(programPath, {});
    if (!program.waitForStarted())
        return false;
    QElapsedTimer clock;
    clock.start();
    // Ready once its input is connected and the about window's flag has been written.
    while ((!sender.Connected() || Inode(storeFile) == planted) &&
           program.state() == QProcess::Running && clock.elapsed() < DeadlineMs)
        QThread::msleep(5);
    if (!sender.Connected() || Inode(storeFile) == planted) {
        std::fprintf(stderr, "the program did not become ready with its input connected\n");
        program.kill();
        program.waitForFinished();
        return false;
    }
    sender.Flood(malformed);
    while (!sender.Done() && clock.elapsed() < DeadlineMs)
        QThread::msleep(5);
    QThread::msleep(SettleMs);
    result.PeakMB = PeakResidentMB(program.processId());

    QElapsedTimer ending;
    ending.start();
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    if (!program.waitForFinished(DeadlineMs))
        return false;
    result.EndMs = static_cast<double>(ending.nsecsElapsed()) / 1e6;
    result.ExitCode = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    return sender.Done();
}
} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QString programPath =
        QCoreApplication::applicationDirPath() + QStringLiteral("/pultrion");
    TResult notes;
    TResult malformed;
    if (!RunFlood(programPath, false, notes) || !RunFlood(programPath, true, malformed)) {
        std::fprintf(stderr, "a flood run failed\n");
        return 2;
    }
    const double ratio = malformed.PeakMB / notes.PeakMB;
    const bool memoryOk = ratio <= MemoryRatioLimit;
    const bool endOk = malformed.EndMs <= EndLimitMs && malformed.ExitCode == 0;
    std::printf("%d well-formed notes: peak resident memory %.1f MB; ended %.0f ms after SIGTERM "
                "(reference)\n",
                FloodMessages, notes.PeakMB, notes.EndMs);
    std::printf("%d malformed messages: peak resident memory %.1f MB, %.2f x the reference "
                "(limit %.1f x): %s\n",
                FloodMessages, malformed.PeakMB, ratio, MemoryRatioLimit,
                memoryOk ? "ok" : "FAILED");
    std::printf("SIGTERM after the malformed flood: ended after %.0f ms with exit code %d (limit "
                "%.0f ms): %s\n",
                malformed.EndMs, malformed.ExitCode, EndLimitMs, endOk ? "ok" : "FAILED");
    return memoryOk && endOk ? 0 : 1;
}
