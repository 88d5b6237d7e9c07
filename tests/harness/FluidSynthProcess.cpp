/*
 * Runs FluidSynth as a child process and talks to its shell. Commands go in through standard
 * input, while answers and dumped MIDI events come back through one log file, which ReadOutput
 * splits into m_lines. Command is the base of the queries: Channel searches its answer, and
 * Controllers uses it to bring the dump up to date before it searches all lines kept.
 */
#include "harness/FluidSynthProcess.h"

#include "harness/JackTools.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

namespace Harness {

namespace {
constexpr int StartDeadlineMs = 10000;
constexpr int AnswerDeadlineMs = 5000;
constexpr int QuitDeadlineMs = 5000;
const QString Program = QStringLiteral("fluidsynth");
const QString AnswerEnd = QStringLiteral("answer-end-%1");
const QString ControllerDump = QStringLiteral("event_post_cc ");
} // namespace

QString TFluidSynthProcess::Missing() {
    if (QStandardPaths::findExecutable(Program).isEmpty())
        return QStringLiteral("fluidsynth is not installed");
    if (!QFileInfo::exists(QLatin1String(SoundFont)))
        return QStringLiteral("timgm6mb-soundfont is not installed");
    return {};
}

TFluidSynthProcess::TFluidSynthProcess(const QString &client) {
    // Into a file, which takes every line at once: a full pipe would hold FluidSynth's MIDI
    // thread in its dump while this process waits in a send of its own.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_output.setFileName(m_folder.filePath(QStringLiteral("fluidsynth.log")));
    m_process.setStandardOutputFile(m_output.fileName());
    m_process.start(Program,
                    {QStringLiteral("--midi-driver=jack"), QStringLiteral("--audio-driver=jack"),
                     QStringLiteral("--dump"), QStringLiteral("-o"),
                     QStringLiteral("midi.jack.id=") + client, QStringLiteral("-o"),
                     QStringLiteral("audio.jack.id=") + client, QStringLiteral("-o"),
                     QStringLiteral("midi.autoconnect=0"), QStringLiteral("-o"),
                     QStringLiteral("synth.midi-bank-select=xg"), QStringLiteral("-o"),
                     QStringLiteral("shell.prompt="), QLatin1String(SoundFont)});
    // Leaving early keeps m_port empty, which is what makes IsReady false; the same happens when
    // the port does not appear within the deadline.
    if (!m_process.waitForStarted() || !m_output.open(QIODevice::ReadOnly))
        return;
    const QString port = client + QStringLiteral(":midi_00");
    if (QTest::qWaitFor([&] { return JackPortExists(port); }, StartDeadlineMs))
        m_port = port;
}

TFluidSynthProcess::~TFluidSynthProcess() {
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Asks the shell to quit and kills the process only when it takes longer than the deadline.
    // Waiting for its end here means that it no longer writes when the folder with the log is
    // removed.
    m_process.write("quit\n");
    if (!m_process.waitForFinished(QuitDeadlineMs)) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

void TFluidSynthProcess::ReadOutput() {
    // The file may end in the middle of a line. That rest stays in m_partial as bytes until its
    // line end arrives, so a character of several bytes is not decoded in halves.
    m_partial += m_output.readAll();
    for (qsizetype end = m_partial.indexOf('\n'); end >= 0; end = m_partial.indexOf('\n')) {
        m_lines.append(QString::fromUtf8(m_partial.left(end)).trimmed());
        m_partial.remove(0, end + 1);
    }
}

QStringList TFluidSynthProcess::Command(const QString &command) {
    // The shell answers in order: the echo after the command marks the end of its answer.
    const QString end = AnswerEnd.arg(++m_commands);
    // Takes in what was written earlier, so that the answer starts after it.
    ReadOutput();
    const qsizetype from = m_lines.size();
    m_process.write((command + QStringLiteral("\necho ") + end + QLatin1Char('\n')).toUtf8());
    if (!QTest::qWaitFor(
            [&] {
                ReadOutput();
                return m_lines.indexOf(end, from) >= 0;
            },
            AnswerDeadlineMs))
        return {};
    return m_lines.mid(from, m_lines.indexOf(end, from) - from);
}

QString TFluidSynthProcess::Channel(int channel) {
    // The comma after the number keeps channel 1 from matching channel 10. From "chan 9, sfont 1,
    // bank 128, preset 0, Standard" the capture leaves "bank 128, preset 0, Standard".
    const QRegularExpression line(
        QStringLiteral("^chan %1, sfont \\d+, (bank \\d+, preset \\d+, .*)$").arg(channel));
    for (const QString &answer : Command(QStringLiteral("channels -verbose"))) {
        const QRegularExpressionMatch match = line.match(answer);
        if (match.hasMatch())
            return match.captured(1);
    }
    return {};
}

QStringList TFluidSynthProcess::Controllers() {
    // The dump is held back in FluidSynth's output buffer until the shell answers a command.
    Command(QStringLiteral("echo"));
    // Gathered from all lines since the start, not only from the last answer, so a second call
    // returns the earlier events again.
    QStringList controllers;
    for (const QString &line : m_lines)
        if (line.startsWith(ControllerDump))
            controllers.append(line.mid(ControllerDump.size()));
    return controllers;
}

} // namespace Harness
