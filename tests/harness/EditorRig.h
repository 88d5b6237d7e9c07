#pragma once

#include "editor/FrmMain.h"
#include "harness/FakeEventPump.h"
#include "platform/RecordingMidiBackend.h"

#include <QStringList>

#include <memory>

namespace Harness {

// The main window as the program runs it, on a fake tick counter, with an output device
// selected and open. What reaches the output is read back with Sent(): every message as
// hexadecimal pairs ("B2 06 45"), and "pause" for every pause after a parameter number.
class TEditorRig {
public:
    TEditorRig();
    ~TEditorRig();

    TFrmAkai &Window() { return *m_window; }

    // A control or strip cell of the window by its component name; fails the test when missing.
    template <class TControl> TControl *Find(const QString &name) const {
        auto *control = m_window->findChild<TControl *>(name);
        if (control == nullptr)
            qFatal("The window has no %s", qPrintable(name));
        return control;
    }

    // Shows the window and waits until it can take mouse and key events.
    bool Show();

    QStringList Sent() const;
    void ClearSent();

    TFakeEventPump Pump;

private:
    TRecordingMidiBackend m_port;
    std::unique_ptr<TFrmAkai> m_window;
};

} // namespace Harness
