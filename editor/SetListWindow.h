#pragma once

#include "editor/SetList.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QListWidget;
class QPushButton;
class TSettingsStore;

// The set list window: the set-up files of a gig in order, to add, remove, move up and down,
// and to save and open as a set list file. An entry is recalled by a double click or Enter;
// an entry whose file is gone is shown as missing and kept.
class TSetListWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr const char *MissingMark = " (missing)";

    enum class TPathKind { AddSetups, OpenList, SaveList };
    // The files the user chose for the command; none cancels it.
    using TPathSource = std::function<QStringList(TPathKind kind)>;

    explicit TSetListWindow(QWidget *parent = nullptr);

    // Asks with file dialogs unless replaced.
    void SetPathSource(TPathSource source) { m_pathSource = std::move(source); }

    const TSetList &List() const { return m_list; }
    // The row of the entry that the user asked for last.
    int RequestedRow() const { return m_requestedRow; }
    // Told when the user asks for an entry; the window itself is the sender.
    std::function<void(QObject *sender)> OnRecall;

    // Raises ESetListFileError and keeps the list as it was when the file is no set list.
    void OpenList(const QString &path);
    void SaveList(const QString &path);
    // Marks the entry as the one recalled.
    void ShowRecalled(int row);

    // The list opened last, from the store and into it; a list that could not be opened at the
    // start stays stored until another one is opened.
    void Restore(TSettingsStore &store);
    void Store(TSettingsStore &store) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void AddSetups();
    void RemoveSelected();
    void MoveSelected(int by);
    void AskAndOpenList();
    void AskAndSaveList();
    void Recall(int row);
    void ShowEntries();
    void ShowTitle();
    int SelectedRow() const;
    QStringList AskPaths(TPathKind kind) const;
    QPushButton *AddButton(const char *name, const QString &caption);

    TSetList m_list;
    TPathSource m_pathSource;
    QListWidget *m_entries;
    int m_requestedRow = -1;
    QString m_unopenedFile;
    QString m_setupFolder;
    QString m_listFolder;
};
