/*
 * Exports and imports a single part through a file the user picks, and keeps that file's folder in
 * the settings store as the start of the next dialog. An empty path means that none was chosen and
 * ends the command with nothing done. The folder is remembered after the file call has returned,
 * so an exception from it leaves the old one.
 */
#include "app/PartFileCommands.h"

#include "editor/FileDialogs.h"
#include "module/PartFile.h"
#include "settings/SettingsStore.h"

#include <exception>

namespace {

const QString PartFilter = QStringLiteral("Parts (*.pultrion-part);;All files (*)");
const QString PartSuffix = QStringLiteral("pultrion-part");
const QString FolderSection = QStringLiteral("Folders");
const QString PartFolderKey = QStringLiteral("Parts");

} // namespace

TPartFileCommands::TPartFileCommands(QWidget &dialogParent, TSettingsStore &store)
    : m_dialogParent(dialogParent), m_store(store) {}

void TPartFileCommands::Export(const TSgPart::TBlock &part) {
    // The suffix is added before the test for an empty path, so WithDefaultSuffix must leave an
    // empty path empty.
    const QString path = FileDialogs::WithDefaultSuffix(AskPath(TPathKind::ExportPart), PartSuffix);
    if (path.isEmpty())
        return;
    PartFile::Write(path, part);
    RememberFolder(path);
}

std::optional<TSgPart::TBlock> TPartFileCommands::Import() {
    const QString path = AskPath(TPathKind::ImportPart);
    if (path.isEmpty())
        return std::nullopt;
    const TSgPart::TBlock part = PartFile::Read(path);
    RememberFolder(path);
    return part;
}

QString TPartFileCommands::AskPath(TPathKind kind) const {
    // A path source, when set, replaces the dialogs, and the stored folder is then not read.
    if (m_pathSource)
        return m_pathSource(kind);
    const QString folder = LastFolder();
    if (kind == TPathKind::ImportPart)
        return FileDialogs::AskOpen(&m_dialogParent, QStringLiteral("Import part"), folder,
                                    PartFilter);
    return FileDialogs::AskSave(&m_dialogParent, QStringLiteral("Export part"), folder, PartFilter,
                                PartSuffix);
}

QString TPartFileCommands::LastFolder() const {
    try {
        const TSettingsSession session(m_store);
        return m_store.ReadString(FolderSection, PartFolderKey, {});
    } catch (const std::exception &) {
        // A store that cannot be read leaves the dialog in the working folder.
        return {};
    }
}

void TPartFileCommands::RememberFolder(const QString &path) {
    // Held until the return, so that the batch begins and is committed within one session.
    const TSettingsSession session(m_store);
    m_store.BeginBatch();
    m_store.WriteString(FolderSection, PartFolderKey, FileDialogs::FolderOf(path));
    m_store.CommitBatch();
}
