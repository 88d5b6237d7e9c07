/*
 * Passes an error to the running TApplication's ShowException, or rethrows it when the application
 * object is missing or of another class.
 */
#include "app/HandlerErrors.h"

#include "app/Application.h"

void ShowCurrentError() {
    ShowError(std::current_exception());
}

void ShowError(std::exception_ptr error) {
    auto *application = qobject_cast<TApplication *>(QCoreApplication::instance());
    if (application == nullptr)
        std::rethrow_exception(error);
    application->ShowException(error);
}
