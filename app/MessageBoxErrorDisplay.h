#pragma once

#include "platform/ErrorDisplay.h"

#include <QPointer>

#include <vector>

class QMessageBox;

// Shows an error in a message box captioned with the application's title.
class TMessageBoxErrorDisplay : public TErrorDisplay {
public:
    void ShowError(const QString &text) override;
    // Closes every open box whose text begins with the text.
    void WithdrawError(const QString &text) override;

private:
    // The boxes open now, the innermost last.
    std::vector<QPointer<QMessageBox>> m_open;
};
