/*
 * Paints the whole box without the style: dark and light rectangles one pixel apart form the
 * etched frame, then the caption covers part of it.
 */
#include "controls/GroupBox.h"

#include <QPainter>

namespace {
constexpr int CaptionLeft = 8;
}

TGroupBox::TGroupBox(const QString &caption, QWidget *parent) : QGroupBox(caption, parent) {}

int TGroupBox::FrameTop() const {
    return fontMetrics().height() / 2;
}

void TGroupBox::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    // At width 100 the dark outline covers columns 0 to 98 and the light one 1 to 99.
    const QRect frame = rect().adjusted(0, FrameTop(), -1, -1);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(frame.adjusted(0, 0, -1, -1));
    painter.setPen(palette().color(QPalette::Light));
    painter.drawRect(frame.adjusted(1, 1, 0, 0));

    if (title().isEmpty())
        return;
    const QRect caption(CaptionLeft, 0, fontMetrics().horizontalAdvance(title()),
                        fontMetrics().height());
    // Erases the frame behind the text, so it must follow the rectangles.
    painter.fillRect(caption, palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(caption, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, title());
}
