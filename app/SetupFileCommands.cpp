#include "app/SetupFileCommands.h"

#include "app/SettingsStore.h"
#include "app/StartUpAndShutdown.h"
#include "editor/FrmMain.h"
#include "module/SetupFile.h"
#include "module/SetupStreamRecorder.h"
#include "module/StandardMidiFile.h"
#include "platform/HandlerErrors.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

namespace {

const QString RecentSection = QStringLiteral("Recent set-ups");
const QString SetupFilter = QStringLiteral("Set-ups (*.pultrion);;All files (*)");
const QString MidiFileFilter = QStringLiteral("MIDI files (*.mid);;All files (*)");

QString RecentName(int position) {
    return QStringLiteral("File%1").arg(position + 1);
}

// A menu takes "&" for the mark of its shortcut letter.
QString MenuText(QString path) {
    return path.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

TSetupFileCommands::TSetupFileCommands(TFrmAkai &window, TStartUpAndShutdown &startUp,
                                       TSettingsStore &store, QMenu *recentMenu,
                                       TNotifyEvent recentChosen)
    : m_window(window), m_startUp(startUp), m_store(store), m_recentMenu(recentMenu),
      m_recentChosen(std::move(recentChosen)) {
    RunHandler([this] { ReadRecent(); });
    ShowRecent();
}

void TSetupFileCommands::Open() {
    const QString path = AskPath(TPathKind::OpenSetup);
    if (!path.isEmpty())
        OpenFile(path);
}

void TSetupFileCommands::OpenFile(const QString &path) {
    const TSetup setup = SetupFile::Read(path);
    Remember(path);
    m_startUp.RecallSetup(setup);
}

void TSetupFileCommands::OpenRecent(const QString &path) {
    try {
        OpenFile(path);
    } catch (const ESetupFileError &error) {
        if (AskToRemove(QString::fromStdString(error.what())))
            Forget(path);
    }
}

bool TSetupFileCommands::AskToRemove(const QString &error) const {
    if (m_removalQuestion)
        return m_removalQuestion(error);
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), error,
                    QMessageBox::NoButton, &m_window);
    const QPushButton *remove =
        box.addButton(QStringLiteral("Remove from list"), QMessageBox::DestructiveRole);
    box.setDefaultButton(box.addButton(QStringLiteral("Keep"), QMessageBox::RejectRole));
    box.exec();
    return box.clickedButton() == remove;
}

void TSetupFileCommands::SaveAs() {
    const QString path = AskPath(TPathKind::SaveSetup);
    if (path.isEmpty())
        return;
    SetupFile::Write(path, m_startUp.CurrentSetup());
    Remember(path);
}

void TSetupFileCommands::ExportMidiFile() {
    const QString path = AskPath(TPathKind::ExportMidiFile);
    if (!path.isEmpty())
        StandardMidiFile::Write(path, SetupStream::Record(m_startUp.CurrentSetup()));
}

QString TSetupFileCommands::AskPath(TPathKind kind) const {
    if (m_pathSource)
        return m_pathSource(kind);
    switch (kind) {
    case TPathKind::OpenSetup:
        return QFileDialog::getOpenFileName(&m_window, QStringLiteral("Open set-up"), {},
                                            SetupFilter);
    case TPathKind::SaveSetup:
        return QFileDialog::getSaveFileName(&m_window, QStringLiteral("Save set-up as"), {},
                                            SetupFilter);
    case TPathKind::ExportMidiFile:
        return QFileDialog::getSaveFileName(&m_window, QStringLiteral("Export as MIDI file"), {},
                                            MidiFileFilter);
    }
    return {};
}

void TSetupFileCommands::Remember(const QString &path) {
    m_recent.removeAll(path);
    m_recent.prepend(path);
    while (m_recent.size() > RecentCount)
        m_recent.removeLast();
    ShowRecent();
    StoreRecent();
}

void TSetupFileCommands::Forget(const QString &path) {
    m_recent.removeAll(path);
    ShowRecent();
    StoreRecent();
}

void TSetupFileCommands::ReadRecent() {
    const TSettingsSession session(m_store);
    m_recent.clear();
    for (int position = 0; position < RecentCount; ++position) {
        const QString path = m_store.ReadString(RecentSection, RecentName(position), {});
        if (!path.isEmpty() && !m_recent.contains(path))
            m_recent.append(path);
    }
}

void TSetupFileCommands::StoreRecent() {
    const TSettingsSession session(m_store);
    m_store.BeginBatch();
    for (int position = 0; position < RecentCount; ++position)
        m_store.WriteString(RecentSection, RecentName(position),
                            position < m_recent.size() ? m_recent.at(position) : QString());
    m_store.CommitBatch();
}

void TSetupFileCommands::ShowRecent() {
    // The entry that was chosen may be the one running now: it goes once its signal returns.
    for (QAction *entry : m_recentMenu->actions()) {
        m_recentMenu->removeAction(entry);
        entry->deleteLater();
    }
    for (const QString &path : m_recent) {
        QAction *entry = m_recentMenu->addAction(MenuText(path));
        entry->setData(path);
        QObject::connect(entry, &QAction::triggered, m_recentMenu,
                         [this, entry] { m_recentChosen(entry); });
    }
    m_recentMenu->setEnabled(!m_recent.isEmpty());
}
