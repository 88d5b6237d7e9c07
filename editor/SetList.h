#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The set-up files of a gig in the order they are played, and the one recalled last. An entry
// whose file is gone stays in its place: the list is the musician's, not the disk's.
class TSetList {
public:
    const QStringList &Entries() const { return m_entries; }
    int Count() const { return static_cast<int>(m_entries.size()); }
    // The entry recalled last; none before the first recall and after it was removed.
    std::optional<int> Current() const { return m_current; }
    // The file that the list was opened from or saved to; empty for a new list.
    const QString &File() const { return m_file; }
    // Whether entries were added, removed or moved since it was opened or saved.
    bool Modified() const { return m_modified; }

    void Replace(const QStringList &entries, const QString &file);
    void Saved(const QString &file);
    // The paths go in after the row, or at the end when it is no entry's.
    void Insert(const QStringList &paths, int afterRow);
    void Remove(int row);
    // Moves the entry one place up (-1) or down (+1); false when it stands at that end.
    bool Move(int row, int by);
    void SetCurrent(int row);

    // The entry after the current one (the first before any recall), the one before it (the
    // first before any recall); none past either end.
    std::optional<int> Next() const;
    std::optional<int> Previous() const;

private:
    bool IsRow(int row) const { return row >= 0 && row < Count(); }

    QStringList m_entries;
    std::optional<int> m_current;
    QString m_file;
    bool m_modified = false;
};
