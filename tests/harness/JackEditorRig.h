#pragma once

#include "app/EditorProgram.h"
#include "editor/FrmMain.h"
#include "harness/FindControl.h"
#include "harness/MemorySettingsBackend.h"
#include "platform/JackMidiDriver.h"
#include "platform/QtEventPump.h"
#include "settings/SettingsStore.h"

#include <QMap>
#include <QString>
#include <QVariant>

#include <memory>
#include <string>

namespace Harness {

// The main window as the program runs it on a JACK server: on the program's JACK driver (a
// client of the given name) and the real event pump, started on what the store in memory
// holds.
class TJackEditorRig {
public:
    // Input that a client plays reaches a client that listens in a few JACK cycles (21 ms each
    // at 1024 frames), a little later on a loaded machine: a wait for a pass-through gives up
    // after this, so that a broken pass-through fails each test function soon.
    static constexpr int PassThroughDeadlineMs = 2000;

    explicit TJackEditorRig(const std::string &clientName,
                            const QMap<QString, QVariant> &stored = {});
    ~TJackEditorRig();
    TJackEditorRig(const TJackEditorRig &) = delete;
    TJackEditorRig &operator=(const TJackEditorRig &) = delete;

    TFrmAkai &Window() { return m_program->Window(); }
    TSetupFileCommands &SetupFiles() { return m_program->SetupFiles(); }

    // A control or strip cell of the window by its component name; fails the test when missing.
    template <class TControl> TControl *Find(const QString &name) const {
        return FindControl<TControl>(m_program->Window(), name);
    }

    // Selects both devices in their lists ("[None]" for none) and runs one device change;
    // false when a list does not show its device within ListDeadlineMs.
    static constexpr int ListDeadlineMs = 2000;
    [[nodiscard]] bool ChooseDevices(const QString &input, const QString &output);
    void ClickPanic();
    // Whether the window has sent all it meant to: no progress window, the output LED dark,
    // nothing waiting in the output's queue.
    bool Idle();
    // Ends the program as its Quit does once the event loop has ended: the window stores the
    // set-up and lets what is queued go out (or drops it once a stop was requested) before it
    // goes. Window() is gone from then on.
    void Quit();

    TJackMidiDriver Driver;
    TQtEventPump Pump;
    TMemorySettingsBackend Settings;
    TSettingsStore Store{Settings};

private:
    std::unique_ptr<TEditorProgram> m_program;
};

} // namespace Harness
