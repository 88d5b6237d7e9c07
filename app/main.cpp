#include "about/AkaiAbout.h"
#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/EditorProgram.h"
#include "app/ErrorFloodLimiter.h"
#include "app/MessageBoxErrorDisplay.h"
#include "app/NsmClient.h"
#include "app/NsmSession.h"
#include "app/QuitRequest.h"
#include "app/QuitSignals.h"
#include "app/SessionSettingsBackend.h"
#include "app/SetupSendCommand.h"
#include "app/StandardErrorDisplay.h"
#include "app/StartUpAndShutdown.h"
#include "editor/FrmMain.h"
#include "platform/MidiSystemError.h"
#include "platform/QtEventPump.h"
#include "platform/SwitchableMidiDriver.h"
#include "platform/SystemMidiDriver.h"
#include "platform/TableVersionSource.h"
#include "settings/QSettingsBackend.h"
#include "settings/SettingsStore.h"

#include <QFileInfo>
#include <QtGlobal>

#include <chrono>

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

int main(int argc, char **argv) {
    const TTableVersionSource versions;
    const TCommandLine commandLine(versions);
    if (const std::optional<TCommandLineRequest> answer = commandLine.Answer(argc, argv))
        return TCommandLine::Finish(*answer);
    TMessageBoxErrorDisplay messageBoxes;
    TStandardErrorDisplay standardError;
    TErrorFloodLimiter errorDisplay(messageBoxes);
    if (TCommandLine::AsksToSendSetup(argc, argv) && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication app(argc, argv, errorDisplay);
    const TCommandLineRequest request = commandLine.Parse(TApplication::arguments());
    if (request.EndsProgram())
        return TCommandLine::Finish(request);
    if (request.SendSetupFile) {
        // No window is opened: errors go to standard error.
        app.SetErrorDisplay(standardError);
        try {
            TQtEventPump pump;
            // A signal stops the send after the message under way, and the program ends as a
            // shell reports a job that the signal ended.
            TQuitSignals quitSignals([&pump] { pump.RequestStop(); });
            const std::unique_ptr<TMidiDriver> driver = CreateSystemMidiDriver();
            TQSettingsBackend backend;
            TSettingsStore store(backend);
            driver->SetCablePacing(
                request.CablePacing.value_or(TStartUpAndShutdown::StoredCablePacing(store)));
            const int exitCode =
                TSetupSendCommand(*driver, pump, store)
                    .Run(*request.SendSetupFile, request.OutputPort, request.WaitSeconds);
            if (exitCode != 0 && quitSignals.ReceivedSignal() != 0)
                return TSetupSendCommand::SignalExitCodeBase + quitSignals.ReceivedSignal();
            return exitCode;
        } catch (const std::exception &) {
            app.ShowException(std::current_exception());
            return TSetupSendCommand::FailureExitCode;
        }
    }
    try {
        TQtEventPump pump;
        TQSettingsBackend userBackend;
        TSettingsStore userStore(userBackend);
        // In a managed session the session manager names the MIDI client, and the set-up,
        // the devices and the window are kept in the session's folder: the handshake runs
        // before anything is read or opened.
        std::unique_ptr<TNsmClient> nsm;
        std::optional<TNsmOpenRequest> session;
        std::unique_ptr<TSessionSettingsBackend> sessionBackend;
        if (const QString nsmUrl = qEnvironmentVariable("NSM_URL"); !nsmUrl.isEmpty()) {
            constexpr std::chrono::seconds HandshakeTimeout(10);
            nsm = std::make_unique<TNsmClient>(nsmUrl, standardError);
            session = nsm->Handshake(QStringLiteral("Pultrion"),
                                     QFileInfo(QString::fromLocal8Bit(argv[0])).fileName(),
                                     HandshakeTimeout);
            if (!session && !nsm->Refusal().isEmpty()) {
                // The manager shows its refusal; no window waits for an answer.
                app.SetErrorDisplay(standardError);
                throw std::runtime_error("The session manager refused the program: " +
                                         nsm->Refusal().toStdString());
            }
            if (!session)
                throw std::runtime_error("The session manager at " + nsmUrl.toStdString() +
                                         " did not open a session");
            if (const std::optional<QString> error = TNsmSession::MakeFolder(session->Path)) {
                nsm->ReplyOpen(error);
                // The manager shows the error; no window waits for an answer.
                app.SetErrorDisplay(standardError);
                throw std::runtime_error(error->toStdString());
            }
            sessionBackend =
                std::make_unique<TSessionSettingsBackend>(TNsmSession::SettingsFile(session->Path));
        }
        const std::string clientName =
            session ? session->ClientId.toStdString() : MidiDevices::DefaultClientName;
        TSettingsStore sessionStore(
            sessionBackend ? static_cast<TSettingsBackend &>(*sessionBackend) : userBackend);
        TSettingsStore &store = sessionBackend ? sessionStore : userStore;
        // Given on the command line, the system holds for this run and is not stored.
        const TMidiSystem system =
            request.MidiSystem.value_or(TStartUpAndShutdown::StoredMidiSystem(store));
        TSwitchableMidiDriver driver([&clientName](TMidiSystem chosen) {
            return CreateSystemMidiDriver(chosen, clientName);
        });
        try {
            driver.Select(system);
        } catch (const EMidiSystemError &) {
            app.ShowException(std::current_exception());
        }
        std::unique_ptr<TEditorProgram> program;
        std::unique_ptr<TFrmAbout> about;
        std::unique_ptr<TNsmSession> nsmSession;

        // Signals and the end of the session close the program as its Quit command does, so
        // that the window stores everything when it is destroyed. Caught until the window has
        // been destroyed, so a second signal cannot cut the storing short.
        TQuitRequest quitRequest(pump, errorDisplay, standardError);
        TQuitSignals quitSignals([&] { quitRequest.Request(); });

        program = std::make_unique<TEditorProgram>(driver, pump, store);
        TFrmAkai *window = &program->Window();
        bool storeFailed = false;
        window->OnStoreFailed = [&storeFailed](QObject *) { storeFailed = true; };
        window->SetMidiSystems(&driver);
        quitRequest.SetWindow(window);
        try {
            about = std::make_unique<TFrmAbout>(userStore, versions, [&](TFrmAbout &shown) {
                if (!quitRequest.Requested())
                    shown.exec();
            });
        } catch (const std::exception &) {
            // The first-start flag could not be written: the program runs on without its
            // about window.
            app.ShowException(std::current_exception());
        }
        window->SetAboutWindow(about.get());
        if (nsm) {
            nsmSession = std::make_unique<TNsmSession>(
                *nsm, *sessionBackend, *program, standardError, session->Path, session->ClientId);
            nsm->ReplyOpen(std::nullopt);
        }

        if (!quitRequest.Requested())
            TApplication::exec();

        quitRequest.SetWindow(nullptr);
        window->SetAboutWindow(nullptr);
        about.reset();
        nsmSession.reset();
        program.reset();
        // The set-up of this run is lost: a caller (a session manager, a script) must know.
        return storeFailed ? 1 : 0;
    } catch (const std::exception &) {
        app.ShowException(std::current_exception());
        return 1;
    }
}
