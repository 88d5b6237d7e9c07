/*
 * Turns a label into a clickable, coloured panel that can also be worked from the keyboard.
 * Colours live in the widget's palette, not in fields. A left press calls OnMouseDown at once and
 * sets m_leftPressed, which the release checks before calling OnClick, so one full click reaches
 * both handlers. Keys call the same handlers directly and leave m_leftPressed alone.
 */
#include "controls/Panel.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

TPanel::TPanel(QWidget *parent) : QLabel(parent) {
    setAlignment(Qt::AlignCenter);
    // Without this a plain label would not paint its Window colour, and SetColor would not show.
    setAutoFillBackground(true);
}

QColor TPanel::Color() const {
    return palette().color(QPalette::Window);
}

void TPanel::SetColor(const QColor &color) {
    QPalette colours = palette();
    colours.setColor(QPalette::Window, color);
    setPalette(colours);
}

QColor TPanel::FontColor() const {
    return palette().color(QPalette::WindowText);
}

void TPanel::SetFontColor(const QColor &color) {
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, color);
    setPalette(colours);
}

void TPanel::SetBevel(TBevel bevel) {
    m_bevel = bevel;
    switch (bevel) {
    case TBevel::None:
        setFrameStyle(QFrame::NoFrame);
        break;
    case TBevel::Raised:
        setFrameStyle(QFrame::Panel | QFrame::Raised);
        break;
    case TBevel::Lowered:
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        break;
    }
    setLineWidth(1);
}

void TPanel::mousePressEvent(QMouseEvent *event) {
    // Accepting keeps the press from the parent and brings the matching release here.
    event->accept();
    if (event->button() == Qt::LeftButton)
        m_leftPressed = true;
    if (OnMouseDown)
        OnMouseDown(this, event->button());
}

void TPanel::mouseReleaseEvent(QMouseEvent *event) {
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    // The release arrives here even when the pointer has left the panel, so the position decides
    // whether it is a click.
    const bool click = m_leftPressed && rect().contains(event->position().toPoint());
    // Cleared before the handler runs, so OnClick never sees a press still pending.
    m_leftPressed = false;
    if (click && OnClick)
        OnClick(this);
}

void TPanel::SetTakesFocus(bool takes) {
    setFocusPolicy(takes ? Qt::StrongFocus : Qt::NoFocus);
}

void TPanel::keyPressEvent(QKeyEvent *event) {
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        if (OnClick)
            OnClick(this);
        return;
    case Qt::Key_Up:
    case Qt::Key_Plus:
        event->accept();
        if (OnMouseDown)
            OnMouseDown(this, Qt::RightButton);
        return;
    case Qt::Key_Down:
    case Qt::Key_Minus:
        event->accept();
        if (OnMouseDown)
            OnMouseDown(this, Qt::LeftButton);
        return;
    default:
        QLabel::keyPressEvent(event);
    }
}

void TPanel::paintEvent(QPaintEvent *event) {
    // The label goes first so that the focus frame lies on top of it.
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    QStylePainter painter(this);
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    // One pixel in on each side, clear of the one-pixel bevel.
    focus.rect = rect().adjusted(1, 1, -1, -1);
    focus.backgroundColor = Color();
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
}
