/*
 * Watches the mouse events of the part cells through an event filter and turns them into menu and
 * drop requests. A left press notes the cell, a move beyond the drag distance makes it a drag, and
 * the release reports the drop. Presses still reach the cell, so clicking works as before, while
 * the moves and the release of a drag are kept from it.
 */
#include "editor/PartCellGestures.h"

#include "controls/Panel.h"
#include "editor/PartStripPanel.h"
#include "module/PartSlotTable.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>

TPartCellGestures::TPartCellGestures(TPartStripPanel &strip, TEvents events)
    : m_strip(strip), m_events(std::move(events)) {
    for (int row = 0; row < TPartSlotTable::PartCount; ++row)
        m_strip.PartCell(row).installEventFilter(this);
}

TPartCellGestures::~TPartCellGestures() {
    for (int row = 0; row < TPartSlotTable::PartCount; ++row)
        m_strip.PartCell(row).removeEventFilter(this);
}

std::optional<int> TPartCellGestures::RowOf(const QObject *cell) const {
    for (int row = 0; row < TPartSlotTable::PartCount; ++row)
        if (&m_strip.PartCell(row) == cell)
            return row;
    return std::nullopt;
}

// The pressed cell holds the mouse during a drag and receives the release itself, so the target
// has to be found by position.
std::optional<int> TPartCellGestures::RowAt(const QPoint &globalPos) const {
    for (int row = 0; row < TPartSlotTable::PartCount; ++row) {
        const TPanel &cell = m_strip.PartCell(row);
        if (cell.rect().contains(cell.mapFromGlobal(globalPos)))
            return row;
    }
    return std::nullopt;
}

bool TPartCellGestures::eventFilter(QObject *watched, QEvent *event) {
    const std::optional<int> row = RowOf(watched);
    if (!row)
        return false;
    const bool enabled = !m_events.Enabled || m_events.Enabled();
    switch (event->type()) {
    case QEvent::ContextMenu:
        if (enabled && m_events.MenuRequested)
            m_events.MenuRequested(*row, static_cast<QContextMenuEvent *>(event)->globalPos());
        // The event is consumed even while the gestures are disabled, so it does not travel on to
        // the parent.
        return true;
    case QEvent::MouseButtonPress:
        if (enabled)
            Press(*row, *static_cast<QMouseEvent *>(event));
        return false;
    case QEvent::MouseMove:
        Move(*static_cast<QMouseEvent *>(event));
        return m_dragging;
    case QEvent::MouseButtonRelease:
        // A drag is no click, wherever it ends.
        return Release(*static_cast<QMouseEvent *>(event));
    default:
        return false;
    }
}

void TPartCellGestures::Press(int row, const QMouseEvent &event) {
    // A press of any button drops a gesture still open, and only the left one starts a new one.
    EndDrag();
    if (event.button() != Qt::LeftButton)
        return;
    m_pressedRow = row;
    m_pressedAt = event.globalPosition().toPoint();
}

void TPartCellGestures::Move(const QMouseEvent &event) {
    if (!m_pressedRow || !(event.buttons() & Qt::LeftButton))
        return;
    const QPoint at = event.globalPosition().toPoint();
    // The distance is the sum of both axes: with a drag distance of 10, 6 pixels across and 4 down
    // start a drag. Once started, it stays a drag even if the pointer returns.
    if (!m_dragging && (at - m_pressedAt).manhattanLength() >= QApplication::startDragDistance()) {
        m_dragging = true;
        m_strip.PartCell(*m_pressedRow).setCursor(Qt::DragCopyCursor);
    }
}

bool TPartCellGestures::Release(const QMouseEvent &event) {
    if (event.button() != Qt::LeftButton)
        return false;
    // Both values are copied because EndDrag clears them.
    const std::optional<int> from = m_pressedRow;
    const bool dragged = m_dragging;
    EndDrag();
    if (!from || !dragged)
        return false;
    const std::optional<int> to = RowAt(event.globalPosition().toPoint());
    // Asked again here, as the answer may have changed since the press. A refused drop, or one on
    // the starting cell or outside the cells, still counts as a drag and is consumed.
    const bool enabled = !m_events.Enabled || m_events.Enabled();
    if (to && *to != *from && enabled && m_events.Dropped)
        m_events.Dropped(*from, *to, event.modifiers().testFlag(Qt::ControlModifier));
    return true;
}

void TPartCellGestures::EndDrag() {
    if (m_pressedRow && m_dragging)
        m_strip.PartCell(*m_pressedRow).unsetCursor();
    m_pressedRow.reset();
    m_dragging = false;
}
