/*
 * Hands the form's open, save, export and recent set-up commands to the session.
 */
#include "editor/FrmMain.h"

#include "editor/SessionCommands.h"

#include <QAction>

void TFrmAkai::mnOpenSetupClick(QObject *) {
    m_session->OpenSetup();
}

void TFrmAkai::mnSaveSetupClick(QObject *) {
    m_session->SaveSetupAs();
}

void TFrmAkai::mnExportMidiClick(QObject *) {
    m_session->ExportMidiFile();
}

void TFrmAkai::mnRecentSetupClick(QObject *sender) {
    // The cast gives null for a null sender or one that is no QAction, and nothing is opened.
    if (const auto *entry = qobject_cast<const QAction *>(sender))
        m_session->OpenRecentSetup(entry->data().toString());
}
