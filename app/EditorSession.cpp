/*
 * Wires the session's parts together: m_startUp has to be built first because m_setupFiles is
 * handed it, while m_partFiles needs only the parent window and the store.
 */
#include "app/EditorSession.h"

#include "editor/SessionView.h"

TEditorSession::TEditorSession(TSessionView &view, TSetupModel &model, TSetupSender &sender,
                               TSettingsStore &store)
    : m_startUp(view, model, sender, store),
      m_setupFiles(view.DialogParent(), m_startUp, store, &view.RecentSetupsMenu(),
                   view.RecentSetupChosen(), view),
      m_partFiles(view.DialogParent(), store) {}

void TEditorSession::InitParts(bool allParts, bool fromStore) {
    m_startUp.InitParts(allParts, fromStore);
}
