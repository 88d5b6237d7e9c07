/*
 * Builds the window first, then the session on its model and sender, and calls FormCreate only
 * once the window knows its session.
 */
#include "app/EditorProgram.h"

TEditorProgram::TEditorProgram(TMidiDriver &driver, TEventPump &pump, TSettingsStore &store)
    : m_window(std::make_unique<TFrmAkai>(driver, pump)) {
    m_session =
        std::make_unique<TEditorSession>(*m_window, m_window->Model(), m_window->Sender(), store);
    m_window->SetSession(m_session.get());
    m_window->FormCreate(m_window.get());
}

TEditorProgram::~TEditorProgram() {
    m_window.reset();
}
