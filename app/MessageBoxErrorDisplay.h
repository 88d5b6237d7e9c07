#pragma once

#include "platform/ErrorDisplay.h"

// Shows an error in a message box captioned with the application's title.
class TMessageBoxErrorDisplay : public TErrorDisplay {
public:
    void ShowError(const QString &text) override;
};
