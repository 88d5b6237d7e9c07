#include "app/HandlerErrors.h"

#include "app/Application.h"

void ShowCurrentError() {
    auto *application = qobject_cast<TApplication *>(QCoreApplication::instance());
    if (application == nullptr)
        throw;
    application->ShowException(std::current_exception());
}
