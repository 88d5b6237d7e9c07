/*
 * Paints the monitor's table itself instead of going through an item delegate for each cell.
 * paintEvent walks the rows in the exposed area; PaintRow fills the highlight and adds the cells
 * to one of two glyph runs, which are drawn after the last row, followed by the focus frame. Cells
 * that a run cannot take are drawn directly as text.
 */
#include "editor/MidiMonitorView.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>

#include <algorithm>

namespace {
constexpr int CellMargin = 3;

Qt::Alignment HorizontalAlignment(const QModelIndex &index) {
    // Without an alignment from the model the cell is left-aligned; the vertical part is masked
    // off, as PaintRow centres the text itself.
    const QVariant alignment = index.data(Qt::TextAlignmentRole);
    return alignment.isValid() ? alignment.value<Qt::Alignment>() & Qt::AlignHorizontal_Mask
                               : Qt::AlignLeft;
}
} // namespace

TMidiMonitorView::TMidiMonitorView(QWidget *parent) : QTableView(parent) {}

int TMidiMonitorView::PageRows() const {
    const int rowHeight = std::max(verticalHeader()->defaultSectionSize(), 1);
    // Rounded up to count a row that shows only in part: a height of 205 with rows of 20 gives 224
    // / 20 = 11. The lower bound of 1 keeps the division from being by zero.
    return (viewport()->height() + rowHeight - 1) / rowHeight;
}

void TMidiMonitorView::resizeEvent(QResizeEvent *event) {
    QTableView::resizeEvent(event);
    emit PageRowsChanged(PageRows());
}

void TMidiMonitorView::paintEvent(QPaintEvent *event) {
    const int rows = model() ? model()->rowCount(rootIndex()) : 0;
    if (rows == 0)
        return;
    QPainter painter(viewport());
    const QRect area = event->rect();
    const int first = std::max(rowAt(area.top()), 0);
    const int below = rowAt(area.bottom());
    // rowAt gives -1 below the last row, so an area reaching past the table ends at its last row.
    const int last = below < 0 ? rows - 1 : below;
    m_plain.Begin(font());
    // A glyph run is drawn with one pen, so selected text, which has its own colour, needs a
    // second run.
    m_selected.Begin(font());
    for (int row = first; row <= last; ++row)
        PaintRow(painter, row);
    const QPalette &colours = palette();
    // Drawn only after PaintRow has filled the backgrounds, or the highlight would cover the
    // glyphs.
    if (!m_plain.IsEmpty()) {
        painter.setPen(colours.text().color());
        painter.drawGlyphRun({}, m_plain.Run());
    }
    if (!m_selected.IsEmpty()) {
        painter.setPen(colours.highlightedText().color());
        painter.drawGlyphRun({}, m_selected.Run());
    }
    PaintFocus(painter);
}

void TMidiMonitorView::PaintRow(QPainter &painter, int row) {
    const int top = rowViewportPosition(row);
    const int height = rowHeight(row);
    const bool selected = selectionModel() && selectionModel()->isRowSelected(row, rootIndex());
    const QPalette &colours = palette();
    if (selected)
        painter.fillRect(QRect(0, top, viewport()->width(), height), colours.highlight());
    TGlyphRunBuilder &run = selected ? m_selected : m_plain;
    // Centres the font's height in the row: with top 40, row height 20, font height 14 and ascent
    // 11, the baseline is 40 + 3 + 11 = 54.
    const qreal baseline = top + (height - run.Height()) / 2 + run.Ascent();
    for (int column = 0; column < model()->columnCount(rootIndex()); ++column) {
        if (isColumnHidden(column))
            continue;
        const QModelIndex index = model()->index(row, column, rootIndex());
        const QString text = index.data().toString();
        const Qt::Alignment horizontal = HorizontalAlignment(index);
        const QRect cell(columnViewportPosition(column) + CellMargin, top,
                         columnWidth(column) - 2 * CellMargin, height);
        // A refused text has left nothing in the run, so drawing it below does not paint any part
        // twice.
        if (run.Add(text, cell.left(), cell.width(), baseline, horizontal))
            continue;
        painter.setPen(selected ? colours.highlightedText().color() : colours.text().color());
        painter.drawText(cell, horizontal | Qt::AlignVCenter | Qt::TextSingleLine, text);
    }
}

void TMidiMonitorView::PaintFocus(QPainter &painter) {
    const QModelIndex current = currentIndex();
    if (!hasFocus() || !current.isValid())
        return;
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = visualRect(current);
    // Some styles draw the focus frame only when this state is set.
    focus.state |= QStyle::State_KeyboardFocusChange;
    focus.backgroundColor = palette().color(
        selectionModel()->isSelected(current) ? QPalette::Highlight : QPalette::Base);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
}
