#pragma once

#include "module/SgPart.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;
class TSettingsStore;

// The File menu's part files: one part written to a file of its own and read back, with the
// file dialogs opening in the folder last used for part files.
class TPartFileCommands {
public:
    enum class TPathKind { ExportPart, ImportPart };
    // The file the user chose for the command; an empty path cancels it.
    using TPathSource = std::function<QString(TPathKind kind)>;

    // dialogParent is the window that the dialogs open over; both must outlive the unit.
    TPartFileCommands(QWidget &dialogParent, TSettingsStore &store);

    // Asks with file dialogs unless replaced.
    void SetPathSource(TPathSource source) { m_pathSource = std::move(source); }

    void Export(const TSgPart::TBlock &part);
    // The part of the file chosen; none when the user cancels. A file that is no valid part
    // file raises ESetupFileError.
    std::optional<TSgPart::TBlock> Import();

private:
    QString AskPath(TPathKind kind) const;
    QString LastFolder() const;
    void RememberFolder(const QString &path);

    QWidget &m_dialogParent;
    TSettingsStore &m_store;
    TPathSource m_pathSource;
};
