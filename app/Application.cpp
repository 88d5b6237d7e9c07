#include "app/Application.h"

#include "controls/ProgramIcon.h"
#include "platform/CountedError.h"
#include "platform/ErrorDisplay.h"

#include <QByteArray>

#include <exception>

namespace {
// Chooses Qt's own event dispatcher unless the user chose one: the editor wakes some 150 times
// a second while MIDI flows (the activity LEDs' 10 ms timer and the input), and each wake-up
// costs less there than in the GLib one. Must run before the application object is built.
int &WithOwnEventDispatcher(int &argc) {
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", QByteArrayLiteral("1"));
    return argc;
}
} // namespace

TApplication::TApplication(int &argc, char **argv, TErrorDisplay &errorDisplay)
    : QApplication(WithOwnEventDispatcher(argc), argv), m_errorDisplay(&errorDisplay) {
    setApplicationName(QStringLiteral("Pultrion"));
    // Every window shows the program's icon; the desktop finds its entry by this name, which is
    // the AppStream id that the entry and the icon files are named after.
    setWindowIcon(ProgramIcon::FromResources());
    setDesktopFileName(QStringLiteral("com.zorvek.Pultrion"));
}

bool TApplication::notify(QObject *receiver, QEvent *event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowException(std::current_exception());
        return true;
    }
}

void TApplication::ShowException(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const ECountedError &e) {
        m_errorDisplay->ShowCountedError(QString::fromUtf8(e.what()),
                                         QString::fromStdString(e.MorePhrase()), e.Count());
    } catch (const std::exception &e) {
        m_errorDisplay->ShowError(QString::fromUtf8(e.what()));
    } catch (...) {
        m_errorDisplay->ShowError(QStringLiteral("Unknown error"));
    }
}

void TApplication::WithdrawError(const QString &text) {
    m_errorDisplay->WithdrawError(text);
}

void TApplication::SetErrorDisplay(TErrorDisplay &errorDisplay) {
    m_errorDisplay = &errorDisplay;
}
