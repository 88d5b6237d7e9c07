/*
 * Turns the command line into a TCommandLineRequest that either ends the program with texts and an
 * exit code or describes how to run it. Parse does the work on a list without Qt's own options.
 * Answer serves the time before the application object exists: it strips those options itself with
 * WithoutQtOptions, runs the same Parse and passes on only requests that end the program.
 * AsksToSendSetup is a plain scan of the raw arguments, and Finish prints the texts of a request
 * and yields its exit code.
 */
#include "app/CommandLine.h"

#include "platform/MidiDriver.h"
#include "platform/VersionSource.h"
#include "platform/VersionTable.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <string_view>

namespace {
constexpr const char *FallbackProgramName = "pultrion";
// Written without dashes, as the parser wants it. AsksToSendSetup adds them, so the declared
// option and the raw scan cannot drift apart.
constexpr char SendSetupOption[] = "send-setup";

// Cuts the directory off, so "/usr/bin/pultrion" gives "pultrion". The fallback serves an empty
// list and a first argument without a file name.
QString ProgramName(const QStringList &arguments) {
    const QString name = arguments.isEmpty() ? QString() : QFileInfo(arguments.first()).fileName();
    return name.isEmpty() ? QString::fromLatin1(FallbackProgramName) : name;
}

// The mistake may quote what the user typed. Both values go into one arg call, which replaces the
// markers in a single pass, so a "%1" in the quoted text stays as it is.
TCommandLineRequest UsageError(const QString &program, const QString &mistake) {
    return {TCommandLine::UsageErrorExitCode, QString(),
            QStringLiteral("%1: %2\nTry '%1 --help' for more information.\n").arg(program, mistake),
            std::nullopt};
}

// Qt's help text with a usage line of the program's own: it takes options only, and it is
// named as in the error messages, also before the application object exists (Qt's line names
// the path it was started by, and without an application object no program at all).
QString HelpText(const QString &program, const QCommandLineParser &parser) {
    const QString text = parser.helpText();
    // Everything up to the first line break is Qt's usage line. The rest is kept from that break
    // on, so the break also ends the program's own usage line.
    const qsizetype usageEnd = text.indexOf(QLatin1Char('\n'));
    return QStringLiteral("Usage: %1 [options]").arg(program) +
           (usageEnd < 0 ? QStringLiteral("\n") : text.mid(usageEnd));
}

// The options that the application object takes out of the command line for Qt itself, named
// without their dash: with a value that follows, on their own, and with a value after "=".
constexpr std::array<std::string_view, 14> QtOptionsWithValue{
    "platform",        "platformpluginpath",
    "platformtheme",   "plugin",
    "qwindowgeometry", "geometry",
    "qwindowtitle",    "title",
    "qwindowicon",     "icon",
    "display",         "session",
    "style",           "stylesheet"};
constexpr std::array<std::string_view, 6> QtFlags{"reverse", "testability", "widgetcount",
                                                  "nograb",  "dograb",      "sync"};
// The trailing "=" is part of each entry, so "--style=fusion" matches as a prefix and is dropped
// whole. "--platform=x" matches none of the three lists and is left for Parse to reject.
constexpr std::array<std::string_view, 3> QtOptionsJoined{
    "style=", "stylesheet=", "qmljsdebugger="};

template <std::size_t Count>
bool IsOneOf(const std::string &name, const std::array<std::string_view, Count> &names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The command line as the application object leaves it: Qt takes its options with one dash
// or two.
QStringList WithoutQtOptions(const QStringList &arguments) {
    QStringList kept = arguments.mid(0, 1);
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // A bare "--" ends the options: it and everything behind it are kept untouched, even if
        // something there looks like a Qt option.
        if (argument == QLatin1String("--")) {
            kept += arguments.mid(i);
            break;
        }
        const std::string name =
            argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1).toStdString();
        // The dash test has to come first, since the name of an argument without a dash has lost
        // its first letter. A lone "-" has an empty name and is kept, as in "--send-setup -".
        if (!argument.startsWith(QLatin1Char('-')) || name.empty()) {
            kept.append(argument);
        } else if (IsOneOf(name, QtOptionsWithValue)) {
            // Skips the value along with its option: "-platform offscreen --help" leaves only
            // "--help". If the option comes last, the index runs past the end and the loop stops.
            ++i;
        } else if (!IsOneOf(name, QtFlags) &&
                   std::none_of(
                       QtOptionsJoined.begin(), QtOptionsJoined.end(),
                       [&](std::string_view joined) { return name.starts_with(joined); })) {
            kept.append(argument);
        }
    }
    return kept;
}

void Print(const QString &text, std::FILE *stream) {
    if (text.isEmpty())
        return;
    // Converted to the encoding of the locale for the console, and flushed so that the text is out
    // before the caller goes on.
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}
} // namespace

TCommandLine::TCommandLine(const TVersionSource &versions) : m_versions(versions) {}

// The checks run in a fixed order and the first hit decides: syntax errors, stray arguments, help,
// version, then the values. So "--help --wait 0" prints the help, while "--help extra" is a usage
// error.
TCommandLineRequest TCommandLine::Parse(const QStringList &arguments) const {
    QCommandLineParser parser;
    parser.setApplicationDescription(VersionValue("Comments"));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Displays help on commandline options."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Displays version information."));
    const QCommandLineOption midiSystem(
        QStringLiteral("midi-system"),
        QStringLiteral("The MIDI system for this run: auto, alsa or jack."),
        QStringLiteral("system"));
    const QCommandLineOption sendSetup(
        QLatin1String(SendSetupOption),
        QStringLiteral("Sends the set-up file (- for the stored set-up) to the module without "
                       "opening a window, and exits."),
        QStringLiteral("file"));
    const QCommandLineOption out(
        QStringLiteral("out"),
        QStringLiteral("The MIDI output that --send-setup sends to, instead of the stored one."),
        QStringLiteral("port"));
    const QCommandLineOption wait(
        QStringLiteral("wait"),
        QStringLiteral("With --send-setup to \"%1\": waits up to the seconds given for a program "
                       "to connect to that port, then sends. Other outputs do not wait.")
            .arg(QLatin1String(MidiDevices::MapperName)),
        QStringLiteral("seconds"));
    const QCommandLineOption cablePacing(
        QStringLiteral("cable-pacing"),
        QStringLiteral("How --send-setup paces the output for a MIDI cable, instead of the stored "
                       "choice: auto (hardware ports only), on or off."),
        QStringLiteral("pacing"));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(sendSetup);
    parser.addOption(out);
    parser.addOption(wait);
    parser.addOption(cablePacing);
    parser.addOption(midiSystem);

    const QString program = ProgramName(arguments);
    // parse only reports a failure, such as an unknown option or a missing value. process would
    // print and exit by itself, which would bypass the request and Finish.
    if (!parser.parse(arguments))
        return UsageError(program, parser.errorText());
    if (const QStringList extra = parser.positionalArguments(); !extra.isEmpty())
        return UsageError(program, QStringLiteral("Unexpected argument '%1'.").arg(extra.first()));
    if (parser.isSet(help))
        return {0, HelpText(program, parser), QString()};
    if (parser.isSet(version))
        return {0, VersionText() + QLatin1Char('\n'), QString()};
    TCommandLineRequest request;
    if (parser.isSet(midiSystem)) {
        const QString given = parser.value(midiSystem);
        // An empty result means the text is no known system. Without the option the field also
        // stays empty, but then this branch is not entered and no error arises.
        request.MidiSystem = MidiSystem::FromText(given);
        if (!request.MidiSystem)
            return UsageError(program, QStringLiteral("Unknown MIDI system '%1': use auto, "
                                                      "alsa or jack.")
                                           .arg(given));
    }
    // These three only shape a sending run, so "--out X" alone is an error. The option
    // --midi-system is not in the list and may also stand alone when the editor starts.
    for (const QCommandLineOption *needsSendSetup : {&out, &wait, &cablePacing})
        if (parser.isSet(*needsSendSetup) && !parser.isSet(sendSetup))
            return UsageError(program, QStringLiteral("The option '--%1' needs '--send-setup'.")
                                           .arg(needsSendSetup->names().constFirst()));
    if (parser.isSet(wait)) {
        bool number = false;
        const QString given = parser.value(wait);
        request.WaitSeconds = given.toInt(&number);
        // Text that is no whole number, such as "1.5", clears the number flag; 0 and 86401 fail
        // the range test. In the message the user's text is filled in last, so a percent sign in
        // it is not taken for a marker.
        if (!number || *request.WaitSeconds < 1 || *request.WaitSeconds > LongestWaitSeconds)
            return UsageError(program, QStringLiteral("The option '--wait' takes a whole number "
                                                      "of seconds from 1 to %1, not '%2'.")
                                           .arg(LongestWaitSeconds)
                                           .arg(given));
    }
    if (parser.isSet(cablePacing)) {
        const QString given = parser.value(cablePacing);
        request.CablePacing = CablePacing::FromText(given);
        if (!request.CablePacing)
            return UsageError(program, QStringLiteral("Unknown cable pacing '%1': use auto, on "
                                                      "or off.")
                                           .arg(given));
    }
    // Passed on as typed: the file is not opened or checked here, and "-" gets no special
    // treatment.
    if (parser.isSet(sendSetup))
        request.SendSetupFile = parser.value(sendSetup);
    if (parser.isSet(out))
        request.OutputPort = parser.value(out);
    // ExitCode is still empty here, so EndsProgram is false and the program goes on.
    return request;
}

// Because the same Parse runs here and later, a bad command line gets the same message it would
// get once the application object exists.
std::optional<TCommandLineRequest> TCommandLine::Answer(int argc, char **argv) const {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const TCommandLineRequest request = Parse(WithoutQtOptions(arguments));
    if (request.EndsProgram())
        return request;
    return std::nullopt;
}

// Accepts "--send-setup" and "--send-setup=file". The "=" in the prefix test keeps a longer option
// name with the same beginning from matching. The value is not looked at.
bool TCommandLine::AsksToSendSetup(int argc, char **argv) {
    const std::string option = std::string("--") + SendSetupOption;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        if (argument == option || argument.starts_with(option + '='))
            return true;
    }
    return false;
}

QString TCommandLine::VersionText() const {
    return VersionValue("ProductName") + QLatin1Char(' ') + VersionValue("ProductVersion");
}

// A missing text becomes an empty string, so help and version output get shorter instead of
// failing.
QString TCommandLine::VersionValue(const char *key) const {
    return m_versions.Value(QString::fromLatin1(ProgramVersionBlock), QString::fromLatin1(key))
        .value_or(QString());
}

// A request without an exit code gives 0.
int TCommandLine::Finish(const TCommandLineRequest &request) {
    Print(request.Output, stdout);
    Print(request.Error, stderr);
    return request.ExitCode.value_or(0);
}
