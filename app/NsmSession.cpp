#include "app/NsmSession.h"

#include "app/EditorProgram.h"
#include "app/NsmClient.h"
#include "app/SessionSettingsBackend.h"
#include "module/SetupFile.h"

#include <QDir>
#include <QUndoStack>

#include <exception>
#include <utility>

TNsmSession::TNsmSession(TNsmClient &client, TSessionSettingsBackend &backend,
                         TEditorProgram &program, QString folder)
    : m_client(client), m_backend(backend), m_program(program), m_folder(std::move(folder)) {
    MarkClean();
    QObject::connect(&m_program.Window().EditSteps(), &QUndoStack::indexChanged,
                     &m_program.Window(), [this] { UpdateDirty(); });
    m_client.Listen({[this](const TNsmOpenRequest &request) { return Switch(request); },
                     [this] { return Save(); }, [this](bool shown) { ShowWindow(shown); }});
    m_client.ReportGuiShown(true);
}

QString TNsmSession::SettingsFile(const QString &folder) {
    return QDir(folder).filePath(QStringLiteral("Pultrion.conf"));
}

QString TNsmSession::SetupFile(const QString &folder) {
    return QDir(folder).filePath(QStringLiteral("Pultrion.pultrion"));
}

std::optional<QString> TNsmSession::MakeFolder(const QString &folder) {
    if (QDir().mkpath(folder))
        return std::nullopt;
    return QStringLiteral("Could not make the session folder \"%1\"").arg(folder);
}

std::optional<QString> TNsmSession::Save() {
    try {
        m_program.Session().StoreEverything();
        if (!m_backend.Save())
            return m_backend.FailureReason();
        SetupFile::Write(SetupFile(m_folder),
                         m_program.Session().StartUpAndShutdown().CurrentSetup());
    } catch (const std::exception &error) {
        return QString::fromLocal8Bit(error.what());
    }
    MarkClean();
    return std::nullopt;
}

std::optional<QString> TNsmSession::Switch(const TNsmOpenRequest &request) {
    if (const std::optional<QString> error = MakeFolder(request.Path))
        return error;
    m_backend.MoveTo(SettingsFile(request.Path));
    m_folder = request.Path;
    m_program.Session().InitParts(true, true);
    MarkClean();
    m_client.ReportGuiShown(m_program.Window().isVisible());
    return std::nullopt;
}

void TNsmSession::ShowWindow(bool shown) {
    m_program.Window().setVisible(shown);
    m_client.ReportGuiShown(shown);
}

void TNsmSession::MarkClean() {
    m_savedStep = m_program.Window().EditSteps().index();
    m_dirty = false;
    m_client.ReportDirty(false);
}

void TNsmSession::UpdateDirty() {
    const bool dirty = m_program.Window().EditSteps().index() != m_savedStep;
    if (dirty == m_dirty)
        return;
    m_dirty = dirty;
    m_client.ReportDirty(dirty);
}
