#pragma once

#include "app/PartFileCommands.h"
#include "app/SetupFileCommands.h"
#include "app/StartUpAndShutdown.h"
#include "editor/SessionCommands.h"

class TSessionView;
class TSettingsStore;
class TSetupModel;
class TSetupSender;

// The session: the start-up and shutdown of the set-up model, and the set-up files with the
// recent ones, kept in the store. It works on the model and its sender, and asks the windows
// only through their session view.
class TEditorSession final : public TSessionCommands {
public:
    // All must outlive the session.
    TEditorSession(TSessionView &view, TSetupModel &model, TSetupSender &sender,
                   TSettingsStore &store);

    void StartUp() override { m_startUp.StartUp(); }
    void StoreEverything() override { m_startUp.StoreEverything(); }
    void InitParts(bool allParts, bool fromStore) override;
    void RecallSetup(const TSetup &setup) override { m_startUp.RecallSetup(setup); }
    void OpenSetup() override { m_setupFiles.Open(); }
    void SaveSetupAs() override { m_setupFiles.SaveAs(); }
    void ExportMidiFile() override { m_setupFiles.ExportMidiFile(); }
    void OpenRecentSetup(const QString &path) override { m_setupFiles.OpenRecent(path); }
    void ExportPart(const TSgPart::TBlock &part) override { m_partFiles.Export(part); }
    std::optional<TSgPart::TBlock> ImportPart() override { return m_partFiles.Import(); }
    void SaveSetup() override { m_setupFiles.Save(); }
    bool OpenSetupFile(const QString &path) override { return m_setupFiles.OpenAsked(path); }

    TStartUpAndShutdown &StartUpAndShutdown() { return m_startUp; }
    TSetupFileCommands &SetupFiles() { return m_setupFiles; }
    TPartFileCommands &PartFiles() { return m_partFiles; }

private:
    TStartUpAndShutdown m_startUp;
    TSetupFileCommands m_setupFiles;
    TPartFileCommands m_partFiles;
};
