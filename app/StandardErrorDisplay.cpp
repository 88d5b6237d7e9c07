/*
 * Builds each error as one complete line, with line breaks turned into spaces, then writes it in a
 * single call and flushes it.
 */
#include "app/StandardErrorDisplay.h"

#include <QCoreApplication>

#include <cstdio>

void TStandardErrorDisplay::ShowError(const QString &text) {
    QString line = text;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QByteArray bytes =
        (QCoreApplication::applicationName() + QStringLiteral(": ") + line + QLatin1Char('\n'))
            .toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}
