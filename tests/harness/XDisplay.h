#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <optional>

struct xcb_connection_t;

namespace Harness {

// An X server of the test's own (Xvfb on a free display, no window manager) for the built
// program to show its windows on, and what a window manager does with them: whether a window
// is mapped, and its close button (the WM_DELETE_WINDOW message of the window's protocols).
class TXDisplay {
public:
    using TWindow = std::uint32_t;

    // Starts the server and connects to it; IsReady tells whether that worked.
    TXDisplay();
    ~TXDisplay();
    TXDisplay(const TXDisplay &) = delete;
    TXDisplay &operator=(const TXDisplay &) = delete;

    bool IsReady() const { return m_connection != nullptr; }
    // The environment with the program's windows on this display. The X platform's D-Bus
    // library leaks a buffer when there is no session bus, as on a test machine: the leak
    // check of a sanitized build passes over that library.
    QProcessEnvironment OnThisDisplay(QProcessEnvironment environment) const;

    enum class TKind { Main, Dialog };
    // The process's mapped top-level window of the kind with the title, within the timeout.
    std::optional<TWindow> WaitForWindowOf(qint64 pid, TKind kind, const QString &title,
                                           int timeoutMs);
    bool IsMapped(TWindow window);
    // As a window manager's close button does.
    void Close(TWindow window);

private:
    std::optional<std::uint32_t> Cardinal(TWindow window, std::uint32_t property);
    std::uint32_t Atom(const char *name);
    bool Is(TWindow window, TKind kind, const QString &title);

    QTemporaryDir m_files;
    QProcess m_server;
    QString m_display;
    xcb_connection_t *m_connection = nullptr;
};

} // namespace Harness
