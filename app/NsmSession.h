#pragma once

#include <QString>

#include <optional>

class TEditorProgram;
class TNsmClient;
class TSessionSettingsBackend;
struct TNsmOpenRequest;

// The program in a managed session: the settings and a set-up file in the session's folder,
// saved when the manager asks, a switch to another folder, the window shown and hidden, and
// the edits since the last save reported as dirty.
class TNsmSession {
public:
    // The settings file and the set-up file in a session's folder.
    static QString SettingsFile(const QString &folder);
    static QString SetupFile(const QString &folder);
    // Makes the folder when it is missing; an error text when it cannot be made.
    static std::optional<QString> MakeFolder(const QString &folder);

    // All must outlive the session; the backend is the program's store's. Starts listening to
    // the manager.
    TNsmSession(TNsmClient &client, TSessionSettingsBackend &backend, TEditorProgram &program,
                QString folder);

private:
    std::optional<QString> Save();
    std::optional<QString> Switch(const TNsmOpenRequest &request);
    void ShowWindow(bool shown);
    void MarkClean();
    void UpdateDirty();

    TNsmClient &m_client;
    TSessionSettingsBackend &m_backend;
    TEditorProgram &m_program;
    QString m_folder;
    int m_savedStep = 0;
    bool m_dirty = false;
};
