#include "platform/HandlerErrors.h"

#include <QCoreApplication>

void ShowCurrentError() {
    auto *sink = dynamic_cast<THandlerErrorSink *>(QCoreApplication::instance());
    if (sink == nullptr)
        throw;
    sink->ShowException(std::current_exception());
}
