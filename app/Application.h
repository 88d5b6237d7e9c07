#pragma once

#include "platform/HandlerErrors.h"

#include <QApplication>

class TErrorDisplay;

// The application object. Every exception that escapes an event handler ends here and is
// shown by the error display; the program then goes on.
class TApplication : public QApplication, public THandlerErrorSink {
    Q_OBJECT
public:
    TApplication(int &argc, char **argv, TErrorDisplay &errorDisplay);

    bool notify(QObject *receiver, QEvent *event) override;

    void ShowException(std::exception_ptr error) override;
    void WithdrawError(const QString &text) override;
    void SetErrorDisplay(TErrorDisplay &errorDisplay);

private:
    TErrorDisplay *m_errorDisplay;
};
