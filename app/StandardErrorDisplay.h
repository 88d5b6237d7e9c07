#pragma once

#include "platform/ErrorDisplay.h"

// Writes errors to standard error, one line each, behind the application's name: for the
// time when the program is ending and no one may be there to close a message box.
class TStandardErrorDisplay : public TErrorDisplay {
public:
    void ShowError(const QString &text) override;
};
