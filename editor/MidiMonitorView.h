#pragma once

#include "editor/GlyphRunBuilder.h"

#include <QTableView>

// The MIDI monitor's table: a table view that paints the rows in view itself, each cell as one
// line of plain text and all of them as one run of glyphs, so that an update under a flood,
// where every row on screen is new, costs little more than the pixels it sets. Selecting,
// scrolling and the header are the table view's own.
class TMidiMonitorView : public QTableView {
    Q_OBJECT
public:
    explicit TMidiMonitorView(QWidget *parent = nullptr);

    // How many rows fit in the view, the last one in part.
    int PageRows() const;

signals:
    void PageRowsChanged(int rows);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void PaintRow(QPainter &painter, int row);
    void PaintFocus(QPainter &painter);

    TGlyphRunBuilder m_plain;
    TGlyphRunBuilder m_selected;
};
