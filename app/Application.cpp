#include "app/Application.h"

#include "platform/ErrorDisplay.h"

#include <exception>

TApplication::TApplication(int &argc, char **argv, TErrorDisplay &errorDisplay)
    : QApplication(argc, argv), m_errorDisplay(&errorDisplay) {
    setApplicationName(QStringLiteral("Pultrion"));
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
    } catch (const std::exception &e) {
        m_errorDisplay->ShowError(QString::fromUtf8(e.what()));
    } catch (...) {
        m_errorDisplay->ShowError(QStringLiteral("Unknown error"));
    }
}

void TApplication::SetErrorDisplay(TErrorDisplay &errorDisplay) {
    m_errorDisplay = &errorDisplay;
}
