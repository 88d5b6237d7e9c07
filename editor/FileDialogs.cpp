#include "editor/FileDialogs.h"

#include <QFileDialog>
#include <QFileInfo>

namespace FileDialogs {

QString WithDefaultSuffix(const QString &path, const QString &suffix) {
    const QFileInfo file(path);
    if (path.isEmpty() || !file.suffix().isEmpty() || file.fileName().isEmpty())
        return path;
    // "song1." has an empty suffix typed on purpose only rarely; it gets the default one.
    const QString stem = path.endsWith(QLatin1Char('.')) ? path.chopped(1) : path;
    return stem + QLatin1Char('.') + suffix;
}

QString FolderOf(const QString &path) {
    return QFileInfo(path).absolutePath();
}

QString AskOpen(QWidget *parent, const QString &title, const QString &folder,
                const QString &filter) {
    return QFileDialog::getOpenFileName(parent, title, folder, filter);
}

QString AskSave(QWidget *parent, const QString &title, const QString &folder, const QString &filter,
                const QString &suffix) {
    QFileDialog dialog(parent, title, folder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The dialog adds the suffix before it checks for a file to replace.
    dialog.setDefaultSuffix(suffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return WithDefaultSuffix(dialog.selectedFiles().front(), suffix);
}

} // namespace FileDialogs
