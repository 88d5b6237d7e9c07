#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class TCloseToHide;
class TEditorProgram;
class TErrorDisplay;
class TNsmClient;
class TSessionSettingsBackend;
struct TNsmOpenRequest;

// The program in a managed session: the settings and a set-up file in the session's folder,
// saved when the manager asks, a switch to another folder, the window shown and hidden, and
// the edits since the last save reported as dirty. When the manager can show the window again,
// closing it hides it (the manager ends the program); without that the close quits as ever.
// A switch keeps the MIDI client's name: renaming it would mean a new client, and every
// connection of its ports would be lost. The manager's new client id takes effect at the next
// start, and a notice tells so.
class TNsmSession {
public:
    // The settings file and the set-up file in a session's folder.
    static QString SettingsFile(const QString &folder);
    static QString SetupFile(const QString &folder);
    // Makes the folder when it is missing; an error text when it cannot be made.
    static std::optional<QString> MakeFolder(const QString &folder);

    // All must outlive the session; the backend is the program's store's, clientName the name
    // of the program's MIDI client. Starts listening to the manager.
    TNsmSession(TNsmClient &client, TSessionSettingsBackend &backend, TEditorProgram &program,
                TErrorDisplay &notices, QString folder, QString clientName);
    ~TNsmSession();
    TNsmSession(const TNsmSession &) = delete;
    TNsmSession &operator=(const TNsmSession &) = delete;

private:
    std::optional<QString> Save();
    std::optional<QString> Switch(const TNsmOpenRequest &request);
    void ShowWindow(bool shown);
    void MarkClean();
    void UpdateDirty();

    TNsmClient &m_client;
    TSessionSettingsBackend &m_backend;
    TEditorProgram &m_program;
    TErrorDisplay &m_notices;
    QString m_folder;
    QString m_clientName;
    std::unique_ptr<TCloseToHide> m_closeToHide;
    QMetaObject::Connection m_historyMoved;
    // The history as it was at the last save: its index and the number of edits pushed, so
    // that an edit merged into the latest step, or one after an undo, counts as a change.
    int m_savedStep = 0;
    unsigned long long m_savedPushes = 0;
    bool m_dirty = false;
};
