#pragma once

#include "module/Setup.h"
#include "module/SgPart.h"

#include <QString>

#include <optional>

// What the main window asks of the session: the start-up and shutdown, the resets, and the
// File menu's set-up files.
class TSessionCommands {
public:
    virtual void StartUp() = 0;
    // Writes the whole set-up to the store; throws when writing fails.
    virtual void StoreEverything() = 0;
    // All parts: slots 0..16, otherwise only the slot of the active part index; from the store
    // or from the defaults.
    virtual void InitParts(bool allParts, bool fromStore) = 0;
    // Makes the set-up the model's and sends it whole.
    virtual void RecallSetup(const TSetup &setup) = 0;
    virtual void OpenSetup() = 0;
    virtual void SaveSetupAs() = 0;
    virtual void ExportMidiFile() = 0;
    virtual void OpenRecentSetup(const QString &path) = 0;
    // Part files: the part written to the file the user chooses, and the part of the file the
    // user chooses, none when cancelled; a file that is no valid part file raises
    // ESetupFileError.
    virtual void ExportPart(const TSgPart::TBlock &part) = 0;
    virtual std::optional<TSgPart::TBlock> ImportPart() = 0;
    // Writes the current set-up to its file, or asks for one as SaveSetupAs when it has none.
    virtual void SaveSetup() = 0;
    // Opens the set-up file as Open does, after asking whether to save unsaved changes; false
    // when the user cancelled. A file that is no valid set-up raises ESetupFileError.
    virtual bool OpenSetupFile(const QString &path) = 0;

protected:
    ~TSessionCommands() = default;
};
