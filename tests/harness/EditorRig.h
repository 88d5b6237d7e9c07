#pragma once

#include "app/EditorProgram.h"
#include "editor/FrmMain.h"
#include "harness/FakeEventPump.h"
#include "harness/FakeMidiDriver.h"
#include "harness/FindControl.h"
#include "harness/MemorySettingsBackend.h"
#include "settings/SettingsStore.h"

#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QComboBox;

namespace Harness {

// Selects the entry of a device list that shows the device; false when the list has none.
[[nodiscard]] bool SelectDevice(QComboBox *list, const QString &device);

// The main window as the program runs it, on a fake tick counter and a fake MIDI system, with
// an input device and an output device selected in the device lists and opened by a device
// change. What left the program is read back with Sent(): every message as hexadecimal pairs
// ("B2 06 45"), and "pause" for every pause after a parameter number.
class TEditorRig {
public:
    static constexpr const char *InputDevice = "Keys";
    static constexpr const char *OutputDevice = "Synth";
    // The fake MIDI system brings an injected message through the window's event loop to the
    // output in a few turns of that loop: a wait for a pass-through gives up after this, so
    // that a broken pass-through fails each test function soon.
    static constexpr int PassThroughDeadlineMs = 1000;

    TEditorRig();
    // The window on a MIDI system with these devices, its device lists as its creation left
    // them; nothing more is selected or opened.
    TEditorRig(QStringList inputs, QStringList outputs);
    // The window started on what beforeStart leaves in Settings, Driver and Pump, on the
    // devices InputDevice and OutputDevice; nothing more is selected, opened or forgotten, so
    // Sent() begins with the start-up.
    explicit TEditorRig(const std::function<void(TEditorRig &)> &beforeStart);
    ~TEditorRig();

    // Destroys the window, which stores the set-up in Settings; Window() is gone until Start().
    void Stop();
    // Creates the window again on the same store and MIDI system, as the program's next start.
    void Start();

    TFrmAkai &Window() { return m_program->Window(); }
    TSetupFileCommands &SetupFiles() { return m_program->SetupFiles(); }
    TPartFileCommands &PartFiles() { return m_program->PartFiles(); }

    // A control or strip cell of the window by its component name; fails the test when missing.
    template <class TControl> TControl *Find(const QString &name) const {
        return FindControl<TControl>(m_program->Window(), name);
    }

    // Shows the window and waits until it is exposed and active, taking mouse and key events.
    bool Show();

    QStringList Sent() const;
    void ClearSent();
    // Waits until Sent() is the expected stream; empty when it is, otherwise what was expected
    // and what went out (Harness::WaitForMessages).
    [[nodiscard]] QString WaitForSent(const QStringList &expected,
                                      int deadlineMs = PassThroughDeadlineMs) const;

    // Plays one message into the window's input device, as the MIDI system's thread would; it
    // is passed on once the window has handled its events. False when the input is not open.
    bool Inject(const std::vector<std::uint8_t> &message);

    // Its devices are InputDevice and OutputDevice; a test may change them before a device change.
    TFakeMidiDriver Driver;
    TFakeEventPump Pump;
    // What the window reads when it is created and writes when it is destroyed.
    TMemorySettingsBackend Settings;
    TSettingsStore Store{Settings};

private:
    std::unique_ptr<TEditorProgram> m_program;
};

} // namespace Harness
