/*
 * Keeps the entries, the current row and the modified mark in step: Insert, Remove and Move carry
 * the current row along with its entry, while Replace forgets it and clears the mark.
 */
#include "editor/SetList.h"

void TSetList::Replace(const QStringList &entries, const QString &file) {
    m_entries = entries;
    m_current.reset();
    m_file = file;
    m_modified = false;
}

void TSetList::Saved(const QString &file) {
    m_file = file;
    m_modified = false;
}

void TSetList::Insert(const QStringList &paths, int afterRow) {
    if (paths.isEmpty())
        return;
    // The current row shifts when it stands at or past the insertion point: with row 2 current,
    // two paths put in after row 0 land on rows 1 and 2, and the current row becomes 4.
    const int at = IsRow(afterRow) ? afterRow + 1 : Count();
    for (int offset = 0; offset < paths.size(); ++offset)
        m_entries.insert(at + offset, paths.at(offset));
    if (m_current && *m_current >= at)
        *m_current += static_cast<int>(paths.size());
    m_modified = true;
}

void TSetList::Remove(int row) {
    if (!IsRow(row))
        return;
    m_entries.removeAt(row);
    if (m_current == row)
        m_current.reset();
    else if (m_current && *m_current > row)
        --*m_current;
    m_modified = true;
}

bool TSetList::Move(int row, int by) {
    const int to = row + by;
    if (!IsRow(row) || !IsRow(to))
        return false;
    m_entries.swapItemsAt(row, to);
    if (m_current == row)
        m_current = to;
    else if (m_current == to)
        m_current = row;
    m_modified = true;
    return true;
}

void TSetList::SetCurrent(int row) {
    if (IsRow(row))
        m_current = row;
}

std::optional<int> TSetList::Next() const {
    // Without a current entry both directions start at row 0, which IsRow turns into none for an
    // empty list.
    const int row = m_current ? *m_current + 1 : 0;
    return IsRow(row) ? std::optional(row) : std::nullopt;
}

std::optional<int> TSetList::Previous() const {
    const int row = m_current ? *m_current - 1 : 0;
    return IsRow(row) ? std::optional(row) : std::nullopt;
}
