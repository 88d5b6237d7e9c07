#pragma once

#include <QString>

class QWidget;

// The file dialogs of the window's commands: each opens in the folder last used for its kind
// of file, and a name to write gets its kind's suffix when none is typed.
namespace FileDialogs {

// The path with ".suffix" added when its name has no suffix of its own ("song1").
QString WithDefaultSuffix(const QString &path, const QString &suffix);
// The folder of a chosen file, to open the next dialog of its kind in.
QString FolderOf(const QString &path);

// The file to read; empty when cancelled.
QString AskOpen(QWidget *parent, const QString &title, const QString &folder,
                const QString &filter);
// The file to write, with the default suffix when none is typed; the dialog asks before it
// replaces a file of that name. Empty when cancelled.
QString AskSave(QWidget *parent, const QString &title, const QString &folder, const QString &filter,
                const QString &suffix);

} // namespace FileDialogs
