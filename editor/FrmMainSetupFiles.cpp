#include "editor/FrmMain.h"

#include "app/SetupFileCommands.h"

#include <QAction>

void TFrmAkai::mnOpenSetupClick(QObject *) {
    m_setupFiles->Open();
}

void TFrmAkai::mnSaveSetupClick(QObject *) {
    m_setupFiles->SaveAs();
}

void TFrmAkai::mnExportMidiClick(QObject *) {
    m_setupFiles->ExportMidiFile();
}

void TFrmAkai::mnRecentSetupClick(QObject *sender) {
    if (const auto *entry = qobject_cast<const QAction *>(sender))
        m_setupFiles->OpenRecent(entry->data().toString());
}
