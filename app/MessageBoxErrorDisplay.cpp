/*
 * Shows errors as modal boxes and keeps a list of the open ones, so that another call can close
 * them while exec still runs its event loop.
 */
#include "app/MessageBoxErrorDisplay.h"

#include <QApplication>
#include <QMessageBox>

#include <algorithm>

void TMessageBoxErrorDisplay::ShowError(const QString &text) {
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), text, QMessageBox::Ok,
                    QApplication::activeWindow());
    m_open.emplace_back(&box);
    box.exec();
    // Removed by address, and null pointers with it, not simply the last.
    std::erase_if(m_open, [&](const QPointer<QMessageBox> &open) {
        return open.isNull() || open.data() == &box;
    });
}

void TMessageBoxErrorDisplay::WithdrawError(const QString &text) {
    for (const QPointer<QMessageBox> &box : m_open)
        if (!box.isNull() && box->text().startsWith(text))
            box->done(QMessageBox::Ok);
}
