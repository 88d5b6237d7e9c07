#include "harness/JackTools.h"

#include "platform/JackMidiDriver.h"
#include "platform/SystemMidiDriver.h"

#include <QRegularExpression>
#include <QStandardPaths>

#include <memory>

namespace Harness {

namespace {
constexpr int ToolDeadlineMs = 5000;
} // namespace

bool JackServerReachable(const QString &client) {
    qputenv("JACK_NO_START_SERVER", "1");
    const TJackMidiDriver probe(client.toStdString());
    return !probe.ClientName().empty();
}

bool ProgramMidiSystemIsJack() {
    qputenv("JACK_NO_START_SERVER", "1");
    const std::unique_ptr<TMidiDriver> probe = CreateSystemMidiDriver(TMidiSystem::Automatic);
    const auto *jack = dynamic_cast<const TJackMidiDriver *>(probe.get());
    return jack != nullptr && !jack->ClientName().empty();
}

QString MissingJackTool() {
    for (const char *tool : {"jack_midi_dump", "jack_connect", "jack_lsp", "stdbuf"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return QString::fromLatin1(tool);
    return QString();
}

bool RunJackTool(const QString &tool, const QStringList &arguments, QString *output) {
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(ToolDeadlineMs)) {
        process.kill();
        process.waitForFinished(ToolDeadlineMs);
        return false;
    }
    if (output)
        *output = QString::fromLocal8Bit(process.readAllStandardOutput());
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool JackPortExists(const QString &port) {
    QString ports;
    return RunJackTool(QStringLiteral("jack_lsp"), {}, &ports) && ports.split('\n').contains(port);
}

bool JackConnect(const QString &from, const QString &to) {
    return RunJackTool(QStringLiteral("jack_connect"), {from, to});
}

TJackDump::TJackDump(QString client) : m_client(std::move(client)) {}

TJackDump::~TJackDump() {
    Stop();
}

bool TJackDump::Start() {
    // Line-buffered, so that each message can be read as soon as it is printed.
    m_process.start(QStringLiteral("stdbuf"), {"-oL", "jack_midi_dump", m_client});
    return m_process.waitForStarted(ToolDeadlineMs);
}

void TJackDump::Stop() {
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(ToolDeadlineMs)) {
        m_process.kill();
        m_process.waitForFinished(ToolDeadlineMs);
    }
}

// Lines look like "   0: b2 06 45 control change (channel  2): ...".
QStringList TJackDump::Messages() {
    m_output += QString::fromLocal8Bit(m_process.readAllStandardOutput());
    const QRegularExpression line(QStringLiteral("^\\s*\\d+:((?: [0-9a-f]{2})+)(?: |$)"));
    QStringList messages;
    for (const QString &text : m_output.split('\n')) {
        const auto match = line.match(text);
        if (match.hasMatch())
            messages.append(match.captured(1).trimmed().toUpper());
    }
    return messages;
}

} // namespace Harness
