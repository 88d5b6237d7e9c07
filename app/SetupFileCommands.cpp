/*
 * Keeps the current set-up, its file, the recent list and the stored folders in step. Opening by
 * dialog, by path or from the recent menu ends in OpenFile; Save and SaveAs meet in WriteCurrent.
 * The current path lives in the session view, and an empty one there turns Save into SaveAs.
 * m_recent is the working copy of the list, read from the store once at construction; Remember and
 * Forget change it, then rebuild the menu and rewrite the stored values.
 */
#include "app/SetupFileCommands.h"

#include "app/StartUpAndShutdown.h"
#include "editor/FileDialogs.h"
#include "editor/SessionView.h"
#include "module/SetupFile.h"
#include "module/SetupStreamRecorder.h"
#include "module/StandardMidiFile.h"
#include "platform/HandlerErrors.h"
#include "settings/SettingsStore.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#include <exception>

namespace {

const QString RecentSection = QStringLiteral("Recent set-ups");
const QString SetupFilter = QStringLiteral("Set-ups (*.pultrion);;All files (*)");
const QString MidiFileFilter = QStringLiteral("MIDI files (*.mid);;All files (*)");
const QString SetupSuffix = QStringLiteral("pultrion");
const QString MidiFileSuffix = QStringLiteral("mid");
// The folders last used, one for set-ups and one for MIDI files; a store without them opens
// the dialogs in the working folder.
const QString FolderSection = QStringLiteral("Folders");
const QString SetupFolderKey = QStringLiteral("Set-ups");
const QString MidiFileFolderKey = QStringLiteral("MIDI files");

// Opening and saving share one folder, so a save dialog starts where the last set-up was opened.
const QString &FolderKey(TSetupFileCommands::TPathKind kind) {
    return kind == TSetupFileCommands::TPathKind::ExportMidiFile ? MidiFileFolderKey
                                                                 : SetupFolderKey;
}

// Positions count from 0 and stored names from 1: position 0 is "File1", position 7 is "File8".
QString RecentName(int position) {
    return QStringLiteral("File%1").arg(position + 1);
}

// A menu takes "&" for the mark of its shortcut letter.
QString MenuText(QString path) {
    return path.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

TSetupFileCommands::TSetupFileCommands(QWidget &dialogParent, TStartUpAndShutdown &startUp,
                                       TSettingsStore &store, QMenu *recentMenu,
                                       TNotifyEvent recentChosen, TSessionView &view)
    : m_dialogParent(dialogParent), m_startUp(startUp), m_store(store), m_recentMenu(recentMenu),
      m_recentChosen(std::move(recentChosen)), m_view(view) {
    RunHandler([this] { ReadRecent(); });
    ShowRecent();
}

// The question comes before the file dialog, so changes saved here stay saved even when the user
// then cancels the dialog.
void TSetupFileCommands::Open() {
    if (!SettleUnsavedChanges())
        return;
    const QString path = AskPath(TPathKind::OpenSetup);
    if (!path.isEmpty())
        OpenFile(path);
}

void TSetupFileCommands::OpenFile(const QString &path) {
    // Reading comes first: when it raises, the list, the folder and the current file are still as
    // they were.
    const SetupFile::TContents contents = SetupFile::ReadContents(path);
    Remember(path);
    RememberFolder(TPathKind::OpenSetup, path);
    m_startUp.KeepAsSaved(contents.Setup);
    // The file is the current one also when a send of its set-up fails on the way.
    m_view.SetupFileChanged(path, contents.Name);
    m_startUp.RecallSetup(contents.Setup);
}

bool TSetupFileCommands::OpenAsked(const QString &path) {
    if (!SettleUnsavedChanges())
        return false;
    OpenFile(path);
    return true;
}

// True means that the caller may replace the current set-up. An error raised while saving passes
// through and stops the opening as well.
bool TSetupFileCommands::SettleUnsavedChanges() {
    if (!m_view.SetupModified())
        return true;
    switch (AskUnsaved()) {
    case TUnsavedChoice::Save:
        // SaveAs is called directly because Save drops its result, and a cancelled save dialog has
        // to cancel the opening too.
        if (m_view.SetupFilePath().isEmpty())
            return SaveAs();
        Save();
        return true;
    case TUnsavedChoice::Discard:
        return true;
    case TUnsavedChoice::Cancel:
        break;
    }
    return false;
}

TSetupFileCommands::TUnsavedChoice TSetupFileCommands::AskUnsaved() const {
    if (m_unsavedQuestion)
        return m_unsavedQuestion();
    const QString path = m_view.SetupFilePath();
    const QString text =
        path.isEmpty() ? QStringLiteral("The set-up has unsaved changes. Save them first?")
                       : QStringLiteral("\"%1\" has unsaved changes. Save them first?")
                             .arg(m_view.SetupFileName().isEmpty() ? path : m_view.SetupFileName());
    const QMessageBox::StandardButton answer = QMessageBox::warning(
        &m_dialogParent, QApplication::applicationName(), text,
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    if (answer == QMessageBox::Save)
        return TUnsavedChoice::Save;
    // Whatever is neither Save nor Discard counts as Cancel, so closing the box keeps the set-up
    // open.
    return answer == QMessageBox::Discard ? TUnsavedChoice::Discard : TUnsavedChoice::Cancel;
}

void TSetupFileCommands::OpenRecent(const QString &path) {
    // This stays outside the try block, so an error in saving the current set-up is not taken for
    // a fault of the recent file and does not offer to remove it.
    if (!SettleUnsavedChanges())
        return;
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
                    QMessageBox::NoButton, &m_dialogParent);
    const QPushButton *remove =
        box.addButton(QStringLiteral("Remove from list"), QMessageBox::DestructiveRole);
    // Keep is the default and has the reject role, so both Enter and Escape leave the list alone.
    box.setDefaultButton(box.addButton(QStringLiteral("Keep"), QMessageBox::RejectRole));
    box.exec();
    return box.clickedButton() == remove;
}

void TSetupFileCommands::Save() {
    const QString path = m_view.SetupFilePath();
    if (path.isEmpty()) {
        SaveAs();
        return;
    }
    WriteCurrent(path);
}

bool TSetupFileCommands::SaveAs() {
    // The suffix is added before the test for a cancelled dialog, which relies on an empty path
    // staying empty.
    const QString path = FileDialogs::WithDefaultSuffix(AskPath(TPathKind::SaveSetup), SetupSuffix);
    if (path.isEmpty())
        return false;
    WriteCurrent(path);
    // Comes after the write, so a path that could not be written does not become the folder for
    // the next dialog. Save skips this, as it asks for no path.
    RememberFolder(TPathKind::SaveSetup, path);
    return true;
}

// Under another file name too, the set-up keeps its name, as a copy of it.
void TSetupFileCommands::WriteCurrent(const QString &path) {
    const QString name = m_view.SetupFileName();
    // One copy serves both the file and the saved set-up, so the two cannot differ.
    const TSetup setup = m_startUp.CurrentSetup();
    // The write goes first: if it raises, the set-up keeps its former file and saved state.
    SetupFile::Write(path, setup, name);
    m_startUp.KeepAsSaved(setup);
    m_view.SetupFileChanged(path, name);
    Remember(path);
}

// The export leaves the current file, its saved state and the recent list untouched; only the MIDI
// folder is remembered.
void TSetupFileCommands::ExportMidiFile() {
    const QString path =
        FileDialogs::WithDefaultSuffix(AskPath(TPathKind::ExportMidiFile), MidiFileSuffix);
    if (path.isEmpty())
        return;
    StandardMidiFile::Write(path, SetupStream::Record(m_startUp.CurrentSetup()));
    RememberFolder(TPathKind::ExportMidiFile, path);
}

// A replaced path source answers before the store is read or a dialog is shown.
QString TSetupFileCommands::AskPath(TPathKind kind) const {
    if (m_pathSource)
        return m_pathSource(kind);
    const QString folder = LastFolder(kind);
    switch (kind) {
    case TPathKind::OpenSetup:
        return FileDialogs::AskOpen(&m_dialogParent, QStringLiteral("Open set-up"), folder,
                                    SetupFilter);
    case TPathKind::SaveSetup:
        return FileDialogs::AskSave(&m_dialogParent, QStringLiteral("Save set-up as"), folder,
                                    SetupFilter, SetupSuffix);
    case TPathKind::ExportMidiFile:
        return FileDialogs::AskSave(&m_dialogParent, QStringLiteral("Export as MIDI file"), folder,
                                    MidiFileFilter, MidiFileSuffix);
    }
    return {};
}

QString TSetupFileCommands::LastFolder(TPathKind kind) const {
    try {
        const TSettingsSession session(m_store);
        return m_store.ReadString(FolderSection, FolderKey(kind), {});
    } catch (const std::exception &) {
        // A store that cannot be read leaves the dialog in the working folder.
        return {};
    }
}

// Unlike LastFolder, this lets an error of the store reach the caller.
void TSetupFileCommands::RememberFolder(TPathKind kind, const QString &path) {
    const TSettingsSession session(m_store);
    m_store.BeginBatch();
    m_store.WriteString(FolderSection, FolderKey(kind), FileDialogs::FolderOf(path));
    m_store.CommitBatch();
}

// Removing before prepending moves a known path to the front without a duplicate: A, B, C becomes
// C, A, B when C is used. A ninth path pushes out the one used longest ago. Paths are compared as
// text, so two spellings of one file are two entries.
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
        // Gaps and duplicates in the store close up: File1 = A, File2 empty, File3 = A, File4 = B
        // gives the list A, B.
        if (!path.isEmpty() && !m_recent.contains(path))
            m_recent.append(path);
    }
}

void TSetupFileCommands::StoreRecent() {
    const TSettingsSession session(m_store);
    m_store.BeginBatch();
    // All eight names are written, the unused ones as empty text. With three files, File4 to File8
    // are cleared, so that entries dropped from the list do not come back at the next start.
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
        // The data holds the plain path, since the text has its "&" doubled and cannot be used to
        // open the file.
        entry->setData(path);
        // The lambda uses this object, so it must live as long as an entry can be triggered. The
        // menu as context ends the connection when the menu goes.
        QObject::connect(entry, &QAction::triggered, m_recentMenu,
                         [this, entry] { m_recentChosen(entry); });
    }
    // An empty list greys the menu out, also after the last entry was forgotten.
    m_recentMenu->setEnabled(!m_recent.isEmpty());
}
