#pragma once

#include <QString>

// Where errors that escape an event handler are shown to the user.
class TErrorDisplay {
public:
    virtual ~TErrorDisplay() = default;
    virtual void ShowError(const QString &text) = 0;
};
