#pragma once

#include "platform/NotifyEvent.h"

#include <QString>
#include <QStringList>

#include <functional>

class QMenu;
class QWidget;
class TSessionView;
class TSettingsStore;
class TStartUpAndShutdown;

// The File menu's set-up files: opening one as the current set-up, saving the current one,
// the list of the files used last, kept in the settings, and the export as a MIDI file.
class TSetupFileCommands {
public:
    static constexpr int RecentCount = 8;

    enum class TPathKind { OpenSetup, SaveSetup, ExportMidiFile };
    // The file the user chose for the command; an empty path cancels it.
    using TPathSource = std::function<QString(TPathKind kind)>;
    // Shows why a recent set-up did not open and asks whether to take it off the list.
    using TRemovalQuestion = std::function<bool(const QString &error)>;
    // What to do with unsaved changes before another set-up opens.
    enum class TUnsavedChoice { Save, Discard, Cancel };
    using TUnsavedQuestion = std::function<TUnsavedChoice()>;

    // recentMenu lists the recent files; choosing one reports its action to recentChosen,
    // with the file's path as the action's data.
    // dialogParent is the window that the dialogs open over.
    // view keeps the current file and its modified mark.
    TSetupFileCommands(QWidget &dialogParent, TStartUpAndShutdown &startUp, TSettingsStore &store,
                       QMenu *recentMenu, TNotifyEvent recentChosen, TSessionView &view);

    // Asks with file dialogs unless replaced.
    void SetPathSource(TPathSource source) { m_pathSource = std::move(source); }
    // Asks with a message box unless replaced.
    void SetRemovalQuestion(TRemovalQuestion question) { m_removalQuestion = std::move(question); }
    // Asks with a message box unless replaced.
    void SetUnsavedQuestion(TUnsavedQuestion question) { m_unsavedQuestion = std::move(question); }

    // Each open asks first what to do with unsaved changes.
    void Open();
    // A file that is no valid set-up changes nothing and raises ESetupFileError.
    void OpenFile(const QString &path);
    // OpenFile after the question; false when the user cancelled.
    bool OpenAsked(const QString &path);
    // A recent set-up that no longer opens is shown with its error, and taken off the list
    // when the user asks for it.
    void OpenRecent(const QString &path);
    // Writes the current file; SaveAs when there is none.
    void Save();
    // False when the user cancelled the dialog.
    bool SaveAs();
    // The whole set-up stream as a MIDI file that a sequencer can play to recall the set-up.
    void ExportMidiFile();

    QStringList RecentFiles() const { return m_recent; }

private:
    QString AskPath(TPathKind kind) const;
    // Writes the current set-up with its name to the file, which becomes the current one and the
    // saved set-up that compare switches to.
    void WriteCurrent(const QString &path);
    // Saves, or lets the changes go, as the user chooses; false to leave the set-up open.
    bool SettleUnsavedChanges();
    TUnsavedChoice AskUnsaved() const;
    bool AskToRemove(const QString &error) const;
    QString LastFolder(TPathKind kind) const;
    void RememberFolder(TPathKind kind, const QString &path);
    void Remember(const QString &path);
    void Forget(const QString &path);
    void ReadRecent();
    void StoreRecent();
    void ShowRecent();

    QWidget &m_dialogParent;
    TStartUpAndShutdown &m_startUp;
    TSettingsStore &m_store;
    QMenu *m_recentMenu;
    TNotifyEvent m_recentChosen;
    TPathSource m_pathSource;
    TRemovalQuestion m_removalQuestion;
    TUnsavedQuestion m_unsavedQuestion;
    QStringList m_recent;
    TSessionView &m_view;
};
