/*
 * Runs an Xvfb server and looks at other programs' windows on it through an xcb connection. The
 * constructor starts the server, reads the display number it chose and connects, returning early
 * when a step fails. OnThisDisplay gives the environment that brings a program onto this display;
 * WaitForWindowOf then polls until a window of that process fits. It returns nothing without a
 * connection, while the other window methods use the connection unchecked and need a working one.
 */
#include "harness/XDisplay.h"

#include <QFile>
#include <QTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace Harness {

namespace {
constexpr int ServerStartMs = 20000;
constexpr int ServerEndMs = 10000;
// One line in LeakSanitizer's suppression format: leaks with libdbus-1.so in their call stack are
// not reported.
constexpr const char *LeakSuppressions = "leak:libdbus-1.so\n";

// xcb returns replies in memory from malloc, so they must go to free and not to delete.
struct TFree {
    void operator()(void *reply) const { std::free(reply); }
};
template <typename T> using TReply = std::unique_ptr<T, TFree>;
} // namespace

TXDisplay::TXDisplay() {
    QFile suppressions(m_files.filePath(QStringLiteral("lsan.supp")));
    if (!suppressions.open(QIODevice::WriteOnly) || suppressions.write(LeakSuppressions) < 0)
        return;
    // Closing writes out the buffered text, so a program started later finds the file complete.
    suppressions.close();
    // The server writes the number of the display it took once it takes connections.
    m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // With -displayfd the server picks a free display itself and writes its number to descriptor
    // 1, its standard output, which QProcess reads.
    m_server.start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                    QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                    QStringLiteral("1600x1200x24")});
    if (!m_server.waitForStarted(ServerStartMs))
        return;
    QByteArray number;
    const bool told = QTest::qWaitFor(
        [&] {
            // The number may arrive in pieces, so the output is gathered until the line end shows
            // that it is whole.
            m_server.waitForReadyRead(50);
            number += m_server.readAllStandardOutput();
            return number.contains('\n') || m_server.state() != QProcess::Running;
        },
        ServerStartMs);
    // The wait also ends when the server has stopped, so the line end is checked once more.
    if (!told || !number.contains('\n'))
        return;
    // The output "7" with its line end becomes ":7".
    m_display = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
    xcb_connection_t *connection = xcb_connect(m_display.toLatin1().constData(), nullptr);
    // xcb_connect does not return null on failure but an object in an error state, which still has
    // to be disconnected.
    if (xcb_connection_has_error(connection) != 0) {
        xcb_disconnect(connection);
        return;
    }
    m_connection = connection;
}

TXDisplay::~TXDisplay() {
    if (m_connection != nullptr)
        xcb_disconnect(m_connection);
    if (m_server.state() != QProcess::NotRunning) {
        // Asked to end first, so that the server can remove its lock file and socket; it is killed
        // only when it has not ended within ServerEndMs.
        m_server.terminate();
        if (!m_server.waitForFinished(ServerEndMs)) {
            m_server.kill();
            m_server.waitForFinished(ServerEndMs);
        }
    }
}

QProcessEnvironment TXDisplay::OnThisDisplay(QProcessEnvironment environment) const {
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // Without this a toolkit in the program could still find the Wayland session of the user's
    // desktop.
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    const QString suppressions = m_files.filePath(QStringLiteral("lsan.supp"));
    QString leakOptions = environment.value(QStringLiteral("LSAN_OPTIONS"));
    // Options already set are kept, with a colon between: "verbosity=1" becomes
    // "verbosity=1:suppressions=" and the path.
    if (!leakOptions.isEmpty())
        leakOptions += QLatin1Char(':');
    environment.insert(QStringLiteral("LSAN_OPTIONS"),
                       leakOptions + QStringLiteral("suppressions=") + suppressions);
    return environment;
}

// The 0 passed for only_if_exists makes the server create an unknown atom, so NONE comes back only
// when the request failed. Each call waits for the server's answer.
std::uint32_t TXDisplay::Atom(const char *name) {
    const TReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        m_connection,
        xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr));
    return reply ? reply->atom : static_cast<std::uint32_t>(XCB_ATOM_NONE);
}

std::optional<std::uint32_t> TXDisplay::Cardinal(TWindow window, std::uint32_t property) {
    const TReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, property, XCB_ATOM_CARDINAL, 0, 1),
        nullptr));
    // The request asks for one unit of 32 bits. A property that is absent or of another type comes
    // back with length 0.
    if (!reply || xcb_get_property_value_length(reply.get()) < 4)
        return std::nullopt;
    std::uint32_t value = 0;
    std::memcpy(&value, xcb_get_property_value(reply.get()), sizeof value);
    return value;
}

std::optional<TXDisplay::TWindow> TXDisplay::WaitForWindowOf(qint64 pid, TKind kind,
                                                             const QString &title, int timeoutMs) {
    if (m_connection == nullptr)
        return std::nullopt;
    const std::uint32_t pidAtom = Atom("_NET_WM_PID");
    const TWindow root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    std::optional<TWindow> found;
    // The result of the wait can be dropped, as found stays empty when the time runs out.
    static_cast<void>(QTest::qWaitFor(
        [&] {
            // Only direct children of the root are looked at. That finds top-level windows as long
            // as no window manager puts them into frames of its own.
            const TReply<xcb_query_tree_reply_t> tree(
                xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, root), nullptr));
            if (!tree)
                return false;
            const xcb_window_t *children = xcb_query_tree_children(tree.get());
            for (int index = 0; index < xcb_query_tree_children_length(tree.get()); ++index) {
                // An empty optional never equals a number, so windows without a process id are
                // passed over.
                if (Cardinal(children[index], pidAtom) == static_cast<std::uint32_t>(pid) &&
                    Is(children[index], kind, title)) {
                    found = children[index];
                    return true;
                }
            }
            return false;
        },
        timeoutMs));
    return found;
}

bool TXDisplay::Is(TWindow window, TKind kind, const QString &title) {
    if (!IsMapped(window))
        return false;
    // Any type is accepted, as programs store the name as STRING or in other encodings. The length
    // counts units of 4 bytes, so at most 1024 bytes are read and a longer title cannot match.
    const TReply<xcb_get_property_reply_t> name(xcb_get_property_reply(
        m_connection,
        xcb_get_property(m_connection, 0, window, XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 0, 256),
        nullptr));
    if (!name || QByteArray(static_cast<const char *>(xcb_get_property_value(name.get())),
                            xcb_get_property_value_length(name.get())) != title.toUtf8())
        return false;
    const TReply<xcb_get_property_reply_t> type(xcb_get_property_reply(
        m_connection,
        xcb_get_property(m_connection, 0, window, Atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 0, 1),
        nullptr));
    if (!type || xcb_get_property_value_length(type.get()) < 4)
        return false;
    // A window may list several types in order of preference; only the first is fetched and
    // compared.
    std::uint32_t first = 0;
    std::memcpy(&first, xcb_get_property_value(type.get()), sizeof first);
    return first ==
           Atom(kind == TKind::Main ? "_NET_WM_WINDOW_TYPE_NORMAL" : "_NET_WM_WINDOW_TYPE_DIALOG");
}

bool TXDisplay::IsMapped(TWindow window) {
    const TReply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
        m_connection, xcb_get_window_attributes(m_connection, window), nullptr));
    // Viewable means that the window and all its ancestors are mapped.
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

// Asks the program to close the window, as a window manager does for its close button. The program
// handles the request itself and may keep the window open, so a caller cannot take it as gone on
// return.
void TXDisplay::Close(TWindow window) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = Atom("WM_PROTOCOLS");
    event.data.data32[0] = Atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    // With an empty event mask the server delivers the event to the client that created the
    // window.
    xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char *>(&event));
    // No reply is awaited here, so without the flush the request could stay in xcb's buffer.
    xcb_flush(m_connection);
}

} // namespace Harness
