#pragma once

#include "platform/CablePacing.h"
#include "platform/MidiSystem.h"

#include <QString>
#include <QStringList>

#include <optional>

class TVersionSource;

// What the command line asks of the program. A request to end at once (help, the version, or
// a command line the program does not take) carries the texts to print and the exit code;
// any other request starts the editor.
struct TCommandLineRequest {
    std::optional<int> ExitCode;
    // Text for standard output and for standard error.
    QString Output;
    QString Error;
    // The MIDI system given with --midi-system, for this run only.
    std::optional<TMidiSystem> MidiSystem{};
    // Send this set-up file ("-": the stored set-up) without opening a window, to the stored
    // output or to OutputPort.
    std::optional<QString> SendSetupFile{};
    std::optional<QString> OutputPort{};
    // With SendSetupFile to the program's own port: how long to wait for a program to connect
    // to it before the set-up goes out.
    std::optional<int> WaitSeconds{};
    // With SendSetupFile: the cable pacing of the output instead of the stored one.
    std::optional<TCablePacing> CablePacing{};

    bool EndsProgram() const { return ExitCode.has_value(); }
};

// The program's command line. Every option of the program is declared and read here, and what
// it asks for is handed on in the request.
class TCommandLine {
public:
    static constexpr int UsageErrorExitCode = 2;
    // A day: longer than anyone waits at a console, short enough to count in milliseconds.
    static constexpr int LongestWaitSeconds = 86400;
    // The FILE of --send-setup that stands for the stored set-up.
    static constexpr const char *StoredSetupFile = "-";

    explicit TCommandLine(const TVersionSource &versions);

    // arguments as QCoreApplication::arguments() gives them: the program's name first, the
    // options of Qt itself already taken out by the application object.
    TCommandLineRequest Parse(const QStringList &arguments) const;

    // Help, the version or a usage error for the command line as main() receives it, before
    // the application object exists, so that they need no display: Qt's own options are taken
    // out as the application object takes them. A command line that starts the program has no
    // answer here; Parse reads it once the application object has taken Qt's options out.
    std::optional<TCommandLineRequest> Answer(int argc, char **argv) const;
    // Whether the command line as main() receives it sends a set-up, which opens no window and
    // so needs no display.
    static bool AsksToSendSetup(int argc, char **argv);

    // The product name and version from the program's version texts: "Pultrion 1.0.0.0".
    QString VersionText() const;

    // Prints the texts of a request that ends the program and gives its exit code.
    static int Finish(const TCommandLineRequest &request);

private:
    QString VersionValue(const char *key) const;

    const TVersionSource &m_versions;
};
