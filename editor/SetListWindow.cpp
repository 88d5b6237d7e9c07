/*
 * Shows a TSetList in a list widget and turns buttons, double clicks and Enter into changes of
 * that list or requests to recall an entry. The TSetList holds the truth: a command changes it
 * first, then ShowEntries rebuilds the widget from it, so widget rows and list rows are the same
 * numbers. A recall only reports the wanted row through OnRecall; the mark moves when ShowRecalled
 * is called. File names come from AskPaths, either from dialogs or from the replaced path source.
 */
#include "editor/SetListWindow.h"

#include "editor/FileDialogs.h"
#include "module/SetListFile.h"
#include "platform/HandlerErrors.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString SetupFilter = QStringLiteral("Set-ups (*.pultrion);;All files (*)");
const QString SetListFilter = QStringLiteral("Set lists (*.pultrion-setlist);;All files (*)");
constexpr QChar RecalledMark = QChar(0x25B6);

} // namespace

TSetListWindow::TSetListWindow(QWidget *parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("FrmSetList"));
    resize(360, 420);

    m_entries = new QListWidget(this);
    m_entries->setObjectName(QStringLiteral("lbEntries"));
    m_entries->setSelectionMode(QAbstractItemView::SingleSelection);
    // Whether a double click activates an entry depends on the style: it recalls here always,
    // and so does Enter on the current entry.
    connect(m_entries, &QListWidget::doubleClicked, this,
            [this](const QModelIndex &index) { Recall(index.row()); });
    m_entries->installEventFilter(this);

    auto *buttons = new QVBoxLayout;
    // The connected lambda holds its own copy of the action, since it runs long after this helper
    // and its references are gone. The clicked handlers run through RunHandler.
    const auto add = [&](const char *name, const char *caption, auto action) {
        QPushButton *button = AddButton(name, QLatin1String(caption));
        connect(button, &QPushButton::clicked, this, [action] { RunHandler(action); });
        buttons->addWidget(button);
    };
    add("buAdd", "&Add...", [this] { AddSetups(); });
    add("buRemove", "&Remove", [this] { RemoveSelected(); });
    add("buMoveUp", "Move &up", [this] { MoveSelected(-1); });
    add("buMoveDown", "Move &down", [this] { MoveSelected(1); });
    buttons->addSpacing(12);
    add("buOpenList", "&Open list...", [this] { AskAndOpenList(); });
    add("buSaveList", "&Save list...", [this] { AskAndSaveList(); });
    buttons->addStretch();

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_entries, 1);
    layout->addLayout(buttons);
    ShowEntries();
}

// The filter sits on the list widget, which has the focus when Enter is pressed. Returning true
// consumes the key, so the widget does not act on it as well.
bool TSetListWindow::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_entries && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            RunHandler([this] { Recall(SelectedRow()); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QPushButton *TSetListWindow::AddButton(const char *name, const QString &caption) {
    auto *button = new QPushButton(caption, this);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    return button;
}

void TSetListWindow::OpenList(const QString &path) {
    // The file is read before Replace is entered, so an exception from Read leaves the list, the
    // unopened file and the folder untouched.
    m_list.Replace(SetListFile::Read(path), path);
    m_unopenedFile.clear();
    m_listFolder = FileDialogs::FolderOf(path);
    ShowEntries();
}

void TSetListWindow::SaveList(const QString &path) {
    // Writing comes first: if it throws, the list keeps its old file name and its modified mark.
    SetListFile::Write(path, m_list.Entries());
    m_list.Saved(path);
    m_unopenedFile.clear();
    m_listFolder = FileDialogs::FolderOf(path);
    ShowTitle();
}

void TSetListWindow::ShowRecalled(int row) {
    m_list.SetCurrent(row);
    ShowEntries();
}

void TSetListWindow::Restore(TSettingsStore &store) {
    const QString path = store.ReadString(SettingsKey::Global, SettingsKey::SetList, {});
    if (path.isEmpty())
        return;
    // Noted before the attempt, because OpenList clears it only on success. If OpenList throws,
    // the path remains here for Store to write back.
    m_unopenedFile = path;
    OpenList(path);
}

void TSetListWindow::Store(TSettingsStore &store) const {
    // The list's own file wins over the one that failed to open. With neither, an empty string is
    // written, which Restore takes as no list.
    const QString &file = m_list.File().isEmpty() ? m_unopenedFile : m_list.File();
    store.WriteString(SettingsKey::Global, SettingsKey::SetList, file);
}

void TSetListWindow::AddSetups() {
    const QStringList paths = AskPaths(TPathKind::AddSetups);
    if (paths.isEmpty())
        return;
    m_setupFolder = FileDialogs::FolderOf(paths.constLast());
    // Read before the insertion, as it decides both where the paths go and which row is selected
    // afterwards. With row 1 selected, three paths become rows 2 to 4 and row 4 is selected; with
    // no selection (-1) they go to the end and the last row is selected.
    const int after = SelectedRow();
    m_list.Insert(paths, after);
    ShowEntries();
    m_entries->setCurrentRow(after >= 0 ? after + static_cast<int>(paths.size())
                                        : m_list.Count() - 1);
}

void TSetListWindow::RemoveSelected() {
    const int row = SelectedRow();
    if (row < 0)
        return;
    m_list.Remove(row);
    ShowEntries();
    // Selects the entry that moved up into the gap, or the new last one: removing row 3 of four
    // entries selects row 2. For an emptied list this gives -1, which is no selection.
    m_entries->setCurrentRow(std::min(row, m_list.Count() - 1));
}

void TSetListWindow::MoveSelected(int by) {
    const int row = SelectedRow();
    // Move also refuses the -1 of an empty selection, so no separate check is needed here.
    if (!m_list.Move(row, by))
        return;
    ShowEntries();
    m_entries->setCurrentRow(row + by);
}

void TSetListWindow::AskAndOpenList() {
    const QStringList paths = AskPaths(TPathKind::OpenList);
    if (!paths.isEmpty())
        OpenList(paths.constFirst());
}

void TSetListWindow::AskAndSaveList() {
    const QStringList paths = AskPaths(TPathKind::SaveList);
    if (paths.isEmpty())
        return;
    // The suffix is applied here too, so that a path from a replaced source gets the same
    // treatment as one from the dialog.
    SaveList(
        FileDialogs::WithDefaultSuffix(paths.constFirst(), QLatin1String(SetListFile::Suffix)));
}

void TSetListWindow::Recall(int row) {
    if (row < 0 || row >= m_list.Count())
        return;
    // Set before the call, because the handler is given only the sender and reads the row through
    // RequestedRow. The range check above covers the -1 that Enter passes when no entry is
    // selected.
    m_requestedRow = row;
    if (OnRecall)
        OnRecall(this);
}

void TSetListWindow::ShowEntries() {
    // Must be read before clear, which drops the selection. It is put back by row number, not by
    // entry, so the callers that shift entries set the row themselves afterwards.
    const int selected = SelectedRow();
    m_entries->clear();
    for (int row = 0; row < m_list.Count(); ++row) {
        const QString &path = m_list.Entries().at(row);
        const QFileInfo file(path);
        // The number is filled in first, so a file name that contains a place marker such as %1 is
        // not itself replaced. Whether the file exists is checked at each rebuild, so the missing
        // mark is as old as the last one.
        QString text = QStringLiteral("%1. %2").arg(row + 1).arg(file.completeBaseName());
        if (!file.isFile())
            text += QLatin1String(MissingMark);
        if (m_list.Current() == row)
            text = RecalledMark + QLatin1Char(' ') + text;
        auto *item = new QListWidgetItem(text, m_entries);
        item->setToolTip(QDir::toNativeSeparators(path));
    }
    if (selected >= 0 && selected < m_list.Count())
        m_entries->setCurrentRow(selected);
    ShowTitle();
}

void TSetListWindow::ShowTitle() {
    const QString name = m_list.File().isEmpty() ? QStringLiteral("Set list")
                                                 : QFileInfo(m_list.File()).completeBaseName();
    // Qt shows the [*] as the modified mark when setWindowModified is given true, so it has to
    // stay in the title. Both arguments go in with one call, which leaves any % in the list's name
    // alone.
    setWindowTitle(QStringLiteral("%1[*] — %2").arg(name, QApplication::applicationName()));
    setWindowModified(m_list.Modified());
}

int TSetListWindow::SelectedRow() const {
    return m_entries->currentRow();
}

QStringList TSetListWindow::AskPaths(TPathKind kind) const {
    if (m_pathSource)
        return m_pathSource(kind);
    auto *parent = const_cast<TSetListWindow *>(this);
    switch (kind) {
    case TPathKind::AddSetups:
        return QFileDialog::getOpenFileNames(parent, QStringLiteral("Add set-ups"), m_setupFolder,
                                             SetupFilter);
    case TPathKind::OpenList: {
        const QString path = FileDialogs::AskOpen(parent, QStringLiteral("Open set list"),
                                                  m_listFolder, SetListFilter);
        return path.isEmpty() ? QStringList() : QStringList{path};
    }
    case TPathKind::SaveList: {
        const QString path =
            FileDialogs::AskSave(parent, QStringLiteral("Save set list"), m_listFolder,
                                 SetListFilter, QLatin1String(SetListFile::Suffix));
        return path.isEmpty() ? QStringList() : QStringList{path};
    }
    }
    return {};
}
