/*
 * Reaches the error display by casting the application object; without an application, or one that
 * is no sink, errors are rethrown and withdrawals do nothing.
 */
#include "platform/HandlerErrors.h"

#include <QCoreApplication>

void ShowCurrentError() {
    ShowError(std::current_exception());
}

void ShowError(std::exception_ptr error) {
    auto *sink = dynamic_cast<THandlerErrorSink *>(QCoreApplication::instance());
    if (sink == nullptr)
        std::rethrow_exception(error);
    sink->ShowException(error);
}

void WithdrawShownError(const QString &text) {
    if (auto *sink = dynamic_cast<THandlerErrorSink *>(QCoreApplication::instance()))
        sink->WithdrawError(text);
}
