#pragma once

#include "app/EditorSession.h"
#include "editor/FrmMain.h"

#include <memory>

class TEventPump;
class TMidiDriver;
class TSettingsStore;

// The editor put together: the main window with its model and sender, and the session that
// starts it from the store and stores it again. Creating it restores the stored set-up and
// sends it; destroying it stores the set-up.
class TEditorProgram {
public:
    // The driver, the pump and the store must outlive the program.
    TEditorProgram(TMidiDriver &driver, TEventPump &pump, TSettingsStore &store);
    ~TEditorProgram();
    TEditorProgram(const TEditorProgram &) = delete;
    TEditorProgram &operator=(const TEditorProgram &) = delete;

    TFrmAkai &Window() { return *m_window; }
    TEditorSession &Session() { return *m_session; }
    TSetupFileCommands &SetupFiles() { return m_session->SetupFiles(); }
    TPartFileCommands &PartFiles() { return m_session->PartFiles(); }

private:
    // The window goes first: destroying it stores the set-up through the session.
    std::unique_ptr<TEditorSession> m_session;
    std::unique_ptr<TFrmAkai> m_window;
};
