/*
 * Blocks in a critical message box over the active window until it is closed.
 */
#include "app/MessageBoxErrorDisplay.h"

#include <QApplication>
#include <QMessageBox>

void TMessageBoxErrorDisplay::ShowError(const QString &text) {
    QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationName(), text);
}
