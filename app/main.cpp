#include "about/AkaiAbout.h"
#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/MessageBoxErrorDisplay.h"
#include "app/QSettingsBackend.h"
#include "app/QuitSignals.h"
#include "app/SettingsStore.h"
#include "editor/FrmMain.h"
#include "platform/QtEventPump.h"
#include "platform/RtMidiDriver.h"
#include "platform/TableVersionSource.h"

#include <QThread>
#include <QTimer>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace {
// A request to end the program that comes while an inner event loop runs (a send pacing its
// messages, a modal window) is put off until the main event loop runs alone: ending the loops
// would cut the waits of the sends short.
constexpr int QuitRetryMs = 50;
constexpr int MainLoopLevel = 1;
} // namespace

int main(int argc, char **argv) {
    const TTableVersionSource versions;
    const TCommandLine commandLine(versions);
    if (const std::optional<TCommandLineRequest> answer = commandLine.Answer(argc, argv))
        return TCommandLine::Finish(*answer);
    TMessageBoxErrorDisplay errorDisplay;
    TApplication app(argc, argv, errorDisplay);
    if (const TCommandLineRequest request = commandLine.Parse(TApplication::arguments());
        request.EndsProgram())
        return TCommandLine::Finish(request);
    try {
        TRtMidiDriver driver;
        TQtEventPump pump;
        TQSettingsBackend backend;
        TSettingsStore store(backend);
        std::unique_ptr<TFrmAkai> window;
        std::unique_ptr<TFrmAbout> about;

        // Signals and the end of the session close the program as its Quit command does, so
        // that the window stores everything when it is destroyed.
        bool quitRequested = false;
        bool retryPending = false;
        std::function<void()> requestQuit = [&] {
            quitRequested = true;
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
            if (window == nullptr || QThread::currentThread()->loopLevel() > MainLoopLevel) {
                if (!retryPending) {
                    retryPending = true;
                    QTimer::singleShot(QuitRetryMs, &app, [&] {
                        retryPending = false;
                        requestQuit();
                    });
                }
                return;
            }
            window->mnQuitClick(nullptr);
        };
        // Caught until the window has been destroyed, so a second signal cannot cut the
        // storing short.
        TQuitSignals quitSignals(requestQuit);

        window = std::make_unique<TFrmAkai>(driver, pump, store);
        try {
            about = std::make_unique<TFrmAbout>(store, versions, [&](TFrmAbout &shown) {
                if (!quitRequested)
                    shown.exec();
            });
        } catch (const std::exception &) {
            // The first-start flag could not be written: the program runs on without its
            // about window.
            app.ShowException(std::current_exception());
        }
        window->SetAboutWindow(about.get());

        if (!quitRequested)
            TApplication::exec();

        window->SetAboutWindow(nullptr);
        about.reset();
        window.reset();
        return 0;
    } catch (const std::exception &) {
        app.ShowException(std::current_exception());
        return 1;
    }
}
