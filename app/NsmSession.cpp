/*
 * Ties the running program to the session manager: requests become a save, a switch of folder or a
 * shown or hidden window, and moves in the undo history go back as dirty or clean. Save and Switch
 * return an error text or nothing, which the client sends as the reply, and on success both take a
 * new baseline with MarkClean for UpdateDirty to compare against. A failed save leaves the
 * baseline alone, so the edits still count as unsaved.
 */
#include "app/NsmSession.h"

#include "app/EditorProgram.h"
#include "app/NsmClient.h"
#include "app/SessionSettingsBackend.h"
#include "module/SetupFile.h"
#include "platform/ErrorDisplay.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QUndoStack>

#include <exception>
#include <functional>
#include <utility>

// Turns the window system's close of a window (its close button, the window manager) into a
// hide. A close from the program itself, as quitting closes every window, is let through.
class TCloseToHide : public QObject {
public:
    TCloseToHide(QWidget &window, std::function<void()> hidden)
        : m_window(window), m_hidden(std::move(hidden)) {
        m_window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        // Qt marks events that come from the window system as spontaneous; a close() called by the
        // program is not, and goes on to the window.
        if (watched != &m_window || event->type() != QEvent::Close || !event->spontaneous())
            return false;
        // Ignoring the event refuses the close, and returning true below keeps it from the
        // window's own handler.
        event->ignore();
        m_window.hide();
        m_hidden();
        return true;
    }

private:
    QWidget &m_window;
    std::function<void()> m_hidden;
};

TNsmSession::TNsmSession(TNsmClient &client, TSessionSettingsBackend &backend,
                         TEditorProgram &program, TErrorDisplay &notices, QString folder,
                         QString clientName)
    : m_client(client), m_backend(backend), m_program(program), m_notices(notices),
      m_folder(std::move(folder)), m_clientName(std::move(clientName)) {
    // Listening starts last, because Listen may run a handler at once, and that needs the baseline
    // and the close filter in place.
    MarkClean();
    // Disconnected when the session goes: the history goes later, with the window, and
    // clears itself on the way.
    m_historyMoved = QObject::connect(&m_program.Window().EditSteps(), &QUndoStack::indexChanged,
                                      &m_program.Window(), [this] { UpdateDirty(); });
    if (m_client.ManagerHasOptionalGui()) {
        m_closeToHide = std::make_unique<TCloseToHide>(m_program.Window(),
                                                       [this] { m_client.ReportGuiShown(false); });
        // A hidden main window is no reason to end when another window is closed last.
        QApplication::setQuitOnLastWindowClosed(false);
    }
    m_client.Listen({[this](const TNsmOpenRequest &request) { return Switch(request); },
                     [this] { return Save(); }, [this](bool shown) { ShowWindow(shown); }});
    m_client.ReportGuiShown(true);
}

TNsmSession::~TNsmSession() {
    QObject::disconnect(m_historyMoved);
}

QString TNsmSession::SettingsFile(const QString &folder) {
    return QDir(folder).filePath(QStringLiteral("Pultrion.conf"));
}

QString TNsmSession::SetupFile(const QString &folder) {
    return QDir(folder).filePath(QStringLiteral("Pultrion.pultrion"));
}

std::optional<QString> TNsmSession::MakeFolder(const QString &folder) {
    // Missing parent folders are made too, and a folder that exists already counts as success.
    if (QDir().mkpath(folder))
        return std::nullopt;
    return QStringLiteral("Could not make the session folder \"%1\"").arg(folder);
}

std::optional<QString> TNsmSession::Save() {
    // An exception becomes the error text here, so that the manager gets its answer and nothing is
    // thrown through the event loop that called the handler.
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
    // Comes before any change, so that on failure the session stays whole in its old folder.
    if (const std::optional<QString> error = MakeFolder(request.Path))
        return error;
    m_backend.MoveTo(SettingsFile(request.Path));
    m_folder = request.Path;
    if (request.ClientId != m_clientName)
        m_notices.ShowError(
            QStringLiteral("The MIDI client keeps the name \"%1\" until the program is started "
                           "again as \"%2\"")
                .arg(m_clientName, request.ClientId));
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
    // Both numbers are needed. Saved at index 5 after 12 pushes, an undo gives index 4, which is
    // dirty, and a redo gives 5 and 12, clean again; an undo and a new edit give 5 and 13, which
    // the index alone would miss.
    m_savedStep = m_program.Window().EditSteps().index();
    m_savedPushes = m_program.Window().EditPushCount();
    m_dirty = false;
    m_client.ReportDirty(false);
}

void TNsmSession::UpdateDirty() {
    const bool dirty = m_program.Window().EditSteps().index() != m_savedStep ||
                       m_program.Window().EditPushCount() != m_savedPushes;
    // The manager hears of changes of state, not of every step in the history.
    if (dirty == m_dirty)
        return;
    m_dirty = dirty;
    m_client.ReportDirty(dirty);
}
