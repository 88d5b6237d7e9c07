#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace Harness {

// Whether the program's JACK driver reaches a server, with a client of the given name. Also sets
// JACK_NO_START_SERVER, so that no tool or program a test starts ever starts a server of its own.
bool JackServerReachable(const QString &client);
// Whether the program, left to choose its MIDI system, takes a running JACK server here (the
// ALSA sequencer does not open). Sets JACK_NO_START_SERVER too.
bool ProgramMidiSystemIsJack();
// The first of the JACK tools that the real-port tests run that is not installed; empty when
// all of them are.
QString MissingJackTool();

// Runs a JACK tool to its end, within a deadline; true when it ended with exit code 0.
bool RunJackTool(const QString &tool, const QStringList &arguments, QString *output = nullptr);
bool JackPortExists(const QString &port);
bool JackConnect(const QString &from, const QString &to);
// Makes the connections one right after the other, as a patchbay restoring them does, from a
// client of its own; true when each was made.
bool JackConnectAtOnce(const QList<std::pair<QString, QString>> &connections);
// The ports that a port is connected to, from jack_lsp.
QStringList JackConnections(const QString &port);

} // namespace Harness
