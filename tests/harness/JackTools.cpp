/*
 * Finds out whether JACK can be reached and makes and lists connections between JACK ports. The
 * two probes build a MIDI driver, see whether it got a client name and let it go again. Port
 * checks, single connections and listings go through RunJackTool, which blocks the calling thread
 * until the tool ends or its deadline passes. JackConnectAtOnce talks to the JACK library
 * directly, without starting a process for each connection.
 */
#include "harness/JackTools.h"

#include "platform/JackMidiDriver.h"
#include "platform/SystemMidiDriver.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>

#include <jack/jack.h>

#include <memory>

namespace Harness {

namespace {
constexpr int ToolDeadlineMs = 5000;
} // namespace

bool JackServerReachable(const QString &client) {
    // Must come before the driver is made, as libjack looks at the variable while it opens a
    // client.
    qputenv("JACK_NO_START_SERVER", "1");
    const TJackMidiDriver probe(client.toStdString());
    return !probe.ClientName().empty();
}

bool ProgramMidiSystemIsJack() {
    qputenv("JACK_NO_START_SERVER", "1");
    const std::unique_ptr<TMidiDriver> probe = CreateSystemMidiDriver(TMidiSystem::Automatic);
    // The cast gives null for a driver of another kind and for a null probe alike, so both count
    // as no JACK.
    const auto *jack = dynamic_cast<const TJackMidiDriver *>(probe.get());
    return jack != nullptr && !jack->ClientName().empty();
}

QString MissingJackTool() {
    for (const char *tool : {"jack_connect", "jack_lsp"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return QString::fromLatin1(tool);
    return QString();
}

bool RunJackTool(const QString &tool, const QStringList &arguments, QString *output) {
    QProcess process;
    process.start(tool, arguments);
    // This is also false when the tool could not be started. After a kill the second wait collects
    // the process before QProcess is destroyed, so a hanging tool can take up to twice the
    // deadline.
    if (!process.waitForFinished(ToolDeadlineMs)) {
        process.kill();
        process.waitForFinished(ToolDeadlineMs);
        return false;
    }
    // Filled before the exit code is looked at, so a tool that fails still hands over its output;
    // after a timeout the caller's string stays untouched.
    if (output)
        *output = QString::fromLocal8Bit(process.readAllStandardOutput());
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool JackPortExists(const QString &port) {
    QString ports;
    // Whole lines are compared, so "synth:in_1" is not found in a listing that has only
    // "synth:in_10".
    return RunJackTool(QStringLiteral("jack_lsp"), {}, &ports) && ports.split('\n').contains(port);
}

bool JackConnect(const QString &from, const QString &to) {
    return RunJackTool(QStringLiteral("jack_connect"), {from, to});
}

bool JackConnectAtOnce(const QList<std::pair<QString, QString>> &connections) {
    const QByteArray name = QStringLiteral("pultrion-patchbay-%1")
                                .arg(QCoreApplication::applicationPid())
                                .toLocal8Bit();
    jack_client_t *client = jack_client_open(name.constData(), JackNoStartServer, nullptr);
    if (client == nullptr)
        return false;
    bool made = true;
    // jack_connect stands left of the &&, so the remaining connections are still tried after one
    // has failed. A connection that exists already counts as failed too, since JACK answers it
    // with EEXIST.
    for (const auto &[from, to] : connections)
        made = jack_connect(client, from.toLocal8Bit().constData(), to.toLocal8Bit().constData()) ==
                   0 &&
               made;
    jack_client_close(client);
    return made;
}

QStringList JackConnections(const QString &port) {
    QString listed;
    if (!RunJackTool(QStringLiteral("jack_lsp"), {QStringLiteral("-c"), port}, &listed))
        return {};
    // The port itself, then each port connected to it, indented.
    QStringList connected;
    for (const QString &line : listed.split('\n'))
        if (line.startsWith(QLatin1Char(' ')))
            connected.append(line.trimmed());
    return connected;
}

} // namespace Harness
