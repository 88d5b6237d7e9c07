/*
 * Checks what the command line of the program asks for, at three levels: the parsed request, the
 * answer given from a raw argc and argv before an application object exists, and the built program
 * run as a child process. In the table-driven tests a _data method fills rows and the method of
 * the same name runs once per row, fetching the columns by name. Most rows hold a line of text
 * that Arguments turns into the list Parse takes. The tests share no state apart from constants:
 * each one builds its own version source, so a row can be added or run alone. Expected messages
 * are compared in full, so a changed wording in the parser has to be changed here too.
 */
#include "app/CommandLine.h"
#include "harness/TestMain.h"
#include "platform/TableVersionSource.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <array>
#include <optional>
#include <vector>

namespace {
// Upper limit for one run of the real program. A run that opened a window and waited for the user
// would reach it and fail instead of hanging the test.
constexpr int ProgramDeadlineMs = 30000;

// Texts that differ from those the default version source gives, so a name or version fixed in the
// parser would show up as a mismatch.
constexpr std::array kOtherTable{
    TVersionEntry{"040704E4", "ProductName", "Other product"},
    TVersionEntry{"040704E4", "ProductVersion", "2.3.4.5"},
    TVersionEntry{"040704E4", "Comments", "Other comment"},
};

// Builds an argument list from a line by cutting at single spaces. An argument can therefore hold
// no space itself, and two spaces in a row would yield an empty argument between them.
QStringList Arguments(const QString &line) {
    // The first element stands for the program's own path, as in argv, and is not an option. The
    // expected messages start with the bare name 'pultrion', not with this path.
    QStringList arguments{QStringLiteral("/usr/bin/pultrion")};
    // Splitting an empty string gives a list with one empty string, not an empty list. Without
    // this check the rows for no arguments would pass an empty positional argument.
    if (!line.isEmpty())
        arguments += line.split(QLatin1Char(' '));
    return arguments;
}

// Second line of the usage errors, appended to the message of the row.
const QString Hint = QStringLiteral("Try 'pultrion --help' for more information.\n");
} // namespace

// Qt Test finds the private slots through the meta-object and pairs each test with its _data slot
// by name, so renaming one of a pair needs the other renamed as well. Q_OBJECT in a source file is
// also why the generated moc file is included at the end.
class TstCommandLine : public QObject {
    Q_OBJECT
private slots:
    void requests_data();
    void requests();
    void midiSystemForTheRun_data();
    void midiSystemForTheRun();
    void sendSetupRequests_data();
    void sendSetupRequests();
    void cablePacingForTheSend_data();
    void cablePacingForTheSend();
    void helpNamesEveryOptionAndTheProgram();
    void versionComesFromTheVersionTexts();
    void answersBeforeTheApplicationWhatEndsTheProgram_data();
    void answersBeforeTheApplicationWhatEndsTheProgram();
    void programEndsWithoutWindow_data();
    void programEndsWithoutWindow();
};

void TstCommandLine::requests_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("ends");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("error");

    // Built from the default version source: the product name, a space, the version and a line
    // break.
    const QString version = QStringLiteral("Pultrion 1.0.0.0\n");
    // Here exitCode is only a filler: it is not compared when the request does not end the
    // program.
    QTest::newRow("nothing starts the editor") << QString() << false << 0 << QString() << QString();
    QTest::newRow("--version") << "--version" << true << 0 << version << QString();
    QTest::newRow("-v") << "-v" << true << 0 << version << QString();
    QTest::newRow("unknown long option")
        << "--bogus" << true << 2 << QString()
        << QStringLiteral("pultrion: Unknown option 'bogus'.\n") + Hint;
    QTest::newRow("unknown short option")
        << "-x" << true << 2 << QString()
        << QStringLiteral("pultrion: Unknown option 'x'.\n") + Hint;
    // Errors are settled before --version is answered, so the output stays empty and the exit code
    // is 2 although a valid option came first.
    QTest::newRow("an unknown option wins over --version")
        << "--version --bogus" << true << 2 << QString()
        << QStringLiteral("pultrion: Unknown option 'bogus'.\n") + Hint;
    QTest::newRow("a value for an option without one")
        << "--version=2" << true << 2 << QString()
        << QStringLiteral("pultrion: Unexpected value after '--version'.\n") + Hint;
    QTest::newRow("an argument the program does not take")
        << "song.mid" << true << 2 << QString()
        << QStringLiteral("pultrion: Unexpected argument 'song.mid'.\n") + Hint;
}

void TstCommandLine::requests() {
    QFETCH(QString, line);
    QFETCH(bool, ends);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    QFETCH(QString, error);

    const TTableVersionSource versions;
    // The expected strings separate the two streams: an answer such as the version belongs in
    // Output with an empty Error, and a usage error the other way round.
    const TCommandLineRequest request = TCommandLine(versions).Parse(Arguments(line));
    QCOMPARE(request.EndsProgram(), ends);
    // ExitCode is optional and is read only for a request that ends the program. A failed
    // comparison above has already returned from the test, so the row's value of ends matches the
    // request here.
    if (ends)
        QCOMPARE(*request.ExitCode, exitCode);
    QCOMPARE(request.Output, output);
    QCOMPARE(request.Error, error);
}

void TstCommandLine::sendSetupRequests_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("port");
    // 0 for none.
    QTest::addColumn<int>("wait");
    QTest::addColumn<QString>("error");

    // A file alone is enough: with no --out and no --wait the port stays empty and the wait 0, and
    // the request does not end the program.
    QTest::newRow("a file to the stored output") << "--send-setup song.pultrion"
                                                 << "song.pultrion" << QString() << 0 << QString();
    QTest::newRow("the stored set-up to a port") << "--send-setup - --out Synth"
                                                 << "-"
                                                 << "Synth" << 0 << QString();
    QTest::newRow("waiting for a connection") << "--send-setup - --wait 30"
                                              << "-" << QString() << 30 << QString();
    // Depends on --send-setup. The request then carries the error and no port, although 'Synth'
    // was given and read.
    QTest::newRow("--out alone") << "--out Synth" << QString() << QString() << 0
                                 << QStringLiteral("pultrion: The option '--out' needs "
                                                   "'--send-setup'.\n") +
                                        Hint;
    QTest::newRow("--wait alone") << "--wait 30" << QString() << QString() << 0
                                  << QStringLiteral("pultrion: The option '--wait' needs "
                                                    "'--send-setup'.\n") +
                                         Hint;
    // The %1 stays open here and each row fills it with the text as typed, so the message must
    // quote the user's input and not a converted number.
    const QString waitError =
        QStringLiteral("pultrion: The option '--wait' takes a whole number of seconds from 1 to "
                       "86400, not '%1'.\n") +
        Hint;
    // One below the lowest allowed value; together with 86401 below, one above the highest, this
    // pins both ends of the range from outside.
    QTest::newRow("waiting no time") << "--send-setup - --wait 0" << QString() << QString() << 0
                                     << waitError.arg(QStringLiteral("0"));
    // Fractions are refused, not rounded: 0.5 must neither become 0 nor 1.
    QTest::newRow("waiting for a part of a second")
        << "--send-setup - --wait 0.5" << QString() << QString() << 0
        << waitError.arg(QStringLiteral("0.5"));
    QTest::newRow("waiting longer than a day")
        << "--send-setup - --wait 86401" << QString() << QString() << 0
        << waitError.arg(QStringLiteral("86401"));
    QTest::newRow("no file") << "--send-setup" << QString() << QString() << 0
                             << QStringLiteral("pultrion: Missing value after '--send-setup'.\n") +
                                    Hint;
}

void TstCommandLine::sendSetupRequests() {
    QFETCH(QString, line);
    QFETCH(QString, file);
    QFETCH(QString, port);
    QFETCH(int, wait);
    QFETCH(QString, error);

    const TTableVersionSource versions;
    const TCommandLineRequest request = TCommandLine(versions).Parse(Arguments(line));
    QCOMPARE(request.Error, error);
    // In these rows a request ends the program exactly when it has an error; a valid send goes on
    // to be carried out.
    QCOMPARE(request.EndsProgram(), !error.isEmpty());
    QCOMPARE(request.SendSetupFile.value_or(QString()), file);
    // Tells an absent file from an empty one, which the comparison through value_or above cannot
    // do. The rows with an error expect no file at all.
    QCOMPARE(request.SendSetupFile.has_value(), !file.isEmpty());
    QCOMPARE(request.OutputPort.value_or(QString()), port);
    QCOMPARE(request.WaitSeconds.value_or(0), wait);
}

void TstCommandLine::cablePacingForTheSend_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("pacing");
    QTest::addColumn<QString>("error");
    // Marks rows where no pacing is expected. It must stay below zero, and the enumerators at zero
    // or above, because the test tells the two apart by sign.
    constexpr int None = -1;
    QTest::newRow("none given") << "--send-setup -" << None << QString();
    // The enumerator is stored as int so that the column needs no meta type of its own; the test
    // converts the parsed value the same way before comparing.
    QTest::newRow("auto") << "--send-setup - --cable-pacing=auto" << int(TCablePacing::Automatic)
                          << QString();
    QTest::newRow("on") << "--send-setup - --cable-pacing=on" << int(TCablePacing::On) << QString();
    // Covers two things at once: the value may follow as an argument of its own, and its case does
    // not matter.
    QTest::newRow("off, value apart, in capitals")
        << "--send-setup - --cable-pacing OFF" << int(TCablePacing::Off) << QString();
    QTest::newRow("unknown pacing")
        << "--send-setup - --cable-pacing=fast" << None
        << QStringLiteral("pultrion: Unknown cable pacing 'fast': use auto, on or off.\n") + Hint;
    // An equals sign with nothing after it counts as a value that is empty, so the message is the
    // one for an unknown pacing, with empty quotes, and not the one for a missing value.
    QTest::newRow("empty pacing")
        << "--send-setup - --cable-pacing=" << None
        << QStringLiteral("pultrion: Unknown cable pacing '': use auto, on or off.\n") + Hint;
    QTest::newRow("without --send-setup")
        << "--cable-pacing=on" << None
        << QStringLiteral("pultrion: The option '--cable-pacing' needs '--send-setup'.\n") + Hint;
}

void TstCommandLine::cablePacingForTheSend() {
    QFETCH(QString, line);
    QFETCH(int, pacing);
    QFETCH(QString, error);
    const TTableVersionSource versions;
    const TCommandLineRequest request = TCommandLine(versions).Parse(Arguments(line));
    QCOMPARE(request.Error, error);
    QCOMPARE(request.EndsProgram(), !error.isEmpty());
    if (!error.isEmpty())
        QCOMPARE(*request.ExitCode, TCommandLine::UsageErrorExitCode);
    // For a row with None this requires the optional to be empty, so leaving the option out stays
    // distinguishable from asking for auto.
    QCOMPARE(request.CablePacing.has_value(), pacing >= 0);
    if (request.CablePacing)
        QCOMPARE(int(*request.CablePacing), pacing);
}

void TstCommandLine::helpNamesEveryOptionAndTheProgram() {
    const TTableVersionSource versions;
    // Both spellings must give the same help. The checks look for fragments, so the layout and the
    // descriptions may change freely, but a new option needs its own line here to be covered.
    for (const QString &option : {QStringLiteral("--help"), QStringLiteral("-h")}) {
        const TCommandLineRequest request = TCommandLine(versions).Parse(Arguments(option));
        QVERIFY(request.EndsProgram());
        QCOMPARE(*request.ExitCode, 0);
        QCOMPARE(request.Error, QString());
        // The second argument prints the whole help text on failure, since a plain check would
        // only report that the fragment was not found.
        QVERIFY2(request.Output.startsWith(QStringLiteral("Usage: pultrion [options]\n")),
                 qPrintable(request.Output));
        QVERIFY2(request.Output.contains(
                     QStringLiteral("Editor for a 16-part multi-timbral MIDI sound module")),
                 qPrintable(request.Output));
        QVERIFY2(request.Output.contains(QStringLiteral("-h, --help")), qPrintable(request.Output));
        QVERIFY2(request.Output.contains(QStringLiteral("-v, --version")),
                 qPrintable(request.Output));
        QVERIFY2(request.Output.contains(QStringLiteral("--midi-system <system>")),
                 qPrintable(request.Output));
        QVERIFY2(request.Output.contains(QStringLiteral("--send-setup <file>")),
                 qPrintable(request.Output));
        QVERIFY2(request.Output.contains(QStringLiteral("--out <port>")),
                 qPrintable(request.Output));
        QVERIFY2(request.Output.contains(QStringLiteral("--wait <seconds>")),
                 qPrintable(request.Output));
        QVERIFY2(request.Output.contains(QStringLiteral("--cable-pacing <pacing>")),
                 qPrintable(request.Output));
    }
}

// Unlike the pacing, the MIDI system is accepted without --send-setup, as it also applies to a run
// of the editor.
void TstCommandLine::midiSystemForTheRun_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("system");
    QTest::addColumn<QString>("error");
    constexpr int None = -1;
    QTest::newRow("none given") << QString() << None << QString();
    QTest::newRow("auto") << "--midi-system=auto" << int(TMidiSystem::Automatic) << QString();
    QTest::newRow("alsa") << "--midi-system=alsa" << int(TMidiSystem::Alsa) << QString();
    QTest::newRow("jack") << "--midi-system=jack" << int(TMidiSystem::Jack) << QString();
    QTest::newRow("value apart, in capitals")
        << "--midi-system JACK" << int(TMidiSystem::Jack) << QString();
    QTest::newRow("unknown system")
        << "--midi-system=coremidi" << None
        << QStringLiteral("pultrion: Unknown MIDI system 'coremidi': use auto, alsa or jack.\n") +
               Hint;
    // The option is the last argument, so there is nothing to take as its value; this differs from
    // an empty value after an equals sign.
    QTest::newRow("no value") << "--midi-system" << None
                              << QStringLiteral(
                                     "pultrion: Missing value after '--midi-system'.\n") +
                                     Hint;
}

void TstCommandLine::midiSystemForTheRun() {
    QFETCH(QString, line);
    QFETCH(int, system);
    QFETCH(QString, error);
    const TTableVersionSource versions;
    const TCommandLineRequest request = TCommandLine(versions).Parse(Arguments(line));
    QCOMPARE(request.Error, error);
    QCOMPARE(request.EndsProgram(), !error.isEmpty());
    QCOMPARE(request.MidiSystem.has_value(), system >= 0);
    if (request.MidiSystem)
        QCOMPARE(int(*request.MidiSystem), system);
}

void TstCommandLine::versionComesFromTheVersionTexts() {
    const TTableVersionSource versions(kOtherTable);
    const TCommandLine commandLine(versions);
    // VersionText has no line break; the output of --version is the same text with one added.
    QCOMPARE(commandLine.VersionText(), QStringLiteral("Other product 2.3.4.5"));
    QCOMPARE(commandLine.Parse(Arguments(QStringLiteral("--version"))).Output,
             QStringLiteral("Other product 2.3.4.5\n"));
    // The comment of the version table appears in the help as well, so the description there is
    // not a fixed text either.
    QVERIFY(commandLine.Parse(Arguments(QStringLiteral("--help")))
                .Output.contains(QStringLiteral("Other comment")));
}

void TstCommandLine::answersBeforeTheApplicationWhatEndsTheProgram_data() {
    QTest::addColumn<QString>("line");
    // The exit code of the answer; -1 where there is none before the application object.
    QTest::addColumn<int>("exitCode");
    // The command line as the application object leaves it, for the answer to compare with.
    QTest::addColumn<QString>("withoutQt");

    QTest::newRow("--version") << "--version" << 0 << "--version";
    QTest::newRow("-h") << "-h" << 0 << "-h";
    QTest::newRow("nothing") << QString() << -1 << QString();
    // Options meant for Qt are skipped together with their value. If only '-platform' were
    // dropped, 'offscreen' would remain and be refused as an unexpected argument.
    QTest::newRow("a Qt option and its value")
        << "-platform offscreen --version" << 0 << "--version";
    // Mixes one and two dashes, values apart and after an equals sign, and -reverse, which takes
    // no value. Only -v may remain; a value skipped after -reverse by mistake would swallow the
    // next option.
    QTest::newRow("Qt options of every form")
        << "--style fusion -style=fusion -reverse -qwindowtitle T --qmljsdebugger=port:1 -v" << 0
        << "-v";
    // Nothing is left once the Qt options are skipped, which is the same case as no arguments: no
    // answer, and the program goes on to start.
    QTest::newRow("Qt options alone start the program")
        << "-platform offscreen -reverse" << -1 << QString();
    QTest::newRow("an unknown option") << "--bogus" << 2 << "--bogus";
    QTest::newRow("an unknown option after a Qt option")
        << "-platform offscreen --bogus" << 2 << "--bogus";
    QTest::newRow("--out without --send-setup") << "--out x" << 2 << "--out x";
}

void TstCommandLine::answersBeforeTheApplicationWhatEndsTheProgram() {
    QFETCH(QString, line);
    QFETCH(int, exitCode);
    QFETCH(QString, withoutQt);

    const QStringList arguments = Arguments(line);
    // Owns the characters that argv points into. It is filled completely before the first pointer
    // is taken and stays unchanged until Answer has returned.
    std::vector<QByteArray> bytes;
    for (const QString &argument : arguments)
        bytes.push_back(argument.toLocal8Bit());
    // Holds one pointer for each argument and no closing null pointer, so the count passed along
    // is what marks the end.
    std::vector<char *> argv;
    for (QByteArray &argument : bytes)
        argv.push_back(argument.data());

    const TTableVersionSource versions;
    const TCommandLine commandLine(versions);
    const std::optional<TCommandLineRequest> answer =
        commandLine.Answer(static_cast<int>(argv.size()), argv.data());
    // An absent answer maps to -1, the value the rows use for it. An answer that is present must
    // hold an exit code, as it is read without a further check.
    QCOMPARE(answer.has_value() ? *answer->ExitCode : -1, exitCode);
    // The answer must equal what Parse gives for the line with the Qt options removed by hand:
    // '-platform offscreen --bogus' is compared with '--bogus'. This ties the early path to the
    // normal one without repeating the messages in the rows.
    const TCommandLineRequest parsed = commandLine.Parse(Arguments(withoutQt));
    if (answer) {
        QCOMPARE(answer->Output, parsed.Output);
        QCOMPARE(answer->Error, parsed.Error);
    }
}

void TstCommandLine::programEndsWithoutWindow_data() {
    // A list instead of a line, as it goes to the process unchanged; the program path is not part
    // of it.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("platform");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QByteArray>("error");

    // No display and no platform: help and the version are answered without either.
    QTest::newRow("--version") << QStringList{QStringLiteral("--version")} << QString() << 0
                               << QByteArray("Pultrion 1.0.0.0\n") << QByteArray();
    // Holds just the first line of the help, which the test recognises by its 'Usage:' start and
    // compares as a prefix.
    QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << QString() << 0
                            << QByteArray("Usage: pultrion [options]\n") << QByteArray();
    QTest::newRow("Qt's own options are left to Qt")
        << QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen"),
                       QStringLiteral("-v")}
        << QString() << 0 << QByteArray("Pultrion 1.0.0.0\n") << QByteArray();
    // A usage error needs no display either.
    QTest::newRow("unknown option")
        << QStringList{QStringLiteral("--bogus")} << QString() << 2 << QByteArray()
        << QByteArray("pultrion: Unknown option 'bogus'.\n"
                      "Try 'pultrion --help' for more information.\n");
    QTest::newRow("unknown option after a Qt option")
        << QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen"),
                       QStringLiteral("--bogus")}
        << QString() << 2 << QByteArray()
        << QByteArray("pultrion: Unknown option 'bogus'.\n"
                      "Try 'pultrion --help' for more information.\n");
    // A wrong value is reported before anything is sent, so this row needs no MIDI output.
    QTest::newRow("unknown cable pacing of a send")
        << QStringList{QStringLiteral("--send-setup"), QStringLiteral("-"),
                       QStringLiteral("--cable-pacing=fast")}
        << QString() << 2 << QByteArray()
        << QByteArray("pultrion: Unknown cable pacing 'fast': use auto, on or off.\n"
                      "Try 'pultrion --help' for more information.\n");
}

// The real program prints, ends by itself with the exit code and writes no settings: it never
// got as far as the editor's window. Help is compared by its first line.
void TstCommandLine::programEndsWithoutWindow() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, platform);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, output);
    QFETCH(QByteArray, error);

    // Declared before the process, so it is destroyed after it: a program still running when a
    // check fails is killed first, and then its directory is removed.
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Both locations lead into the temporary directory, so the user's own settings are neither
    // read nor changed, and anything the program writes there can be seen at the end.
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    // Sockets of the user's session, such as that of a Wayland compositor, are looked up in this
    // directory; in an empty one there are none to find.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    // Keeps the JACK library from launching a server for the sake of the test.
    environment.insert(QStringLiteral("JACK_NO_START_SERVER"), QStringLiteral("1"));
    // The test itself may run on a desktop or with a platform chosen by variable, and the child
    // would inherit both. Removing them makes a run that needs a display fail.
    for (const QString &variable : {QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY"),
                                    QStringLiteral("QT_QPA_PLATFORM")})
        environment.remove(variable);
    if (!platform.isEmpty())
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    program.setProcessEnvironment(environment);
    // Expects the program in the same directory as the test executable. The path comes from the
    // application object, which has to exist by now.
    program.start(QCoreApplication::applicationDirPath() + QStringLiteral("/pultrion"), arguments);
    QVERIFY(program.waitForStarted());
    QVERIFY2(program.waitForFinished(ProgramDeadlineMs), "the program did not end by itself");
    // Comes before the exit code, which means nothing after a crash.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    // Compared in full, so even a single warning from Qt on this stream fails the row.
    QCOMPARE(program.readAllStandardError(), error);
    QCOMPARE(program.exitCode(), exitCode);
    // Reading empties the buffer, so the text is kept for the two comparisons that follow.
    const QByteArray printed = program.readAllStandardOutput();
    // For the help this compares only its first 26 bytes. Where no output is expected it compares
    // nothing, and the full comparison below is what requires the output to be empty.
    QCOMPARE(printed.left(output.size()), output);
    if (!output.startsWith("Usage:"))
        QCOMPARE(printed, output);
    // The test does not create this directory itself, so its existence would mean that the program
    // had stored something.
    QVERIFY(!QDir(home.filePath(QStringLiteral("config"))).exists());
}

// The harness runs the test class and its result becomes the exit code of the test program.
int main(int argc, char **argv) {
    return Harness::RunTests<TstCommandLine>(argc, argv);
}

#include "tst_command_line.moc"
