/*
 * Colours are kept in the widget's palette, so the getters read back what the setters wrote there.
 * A press and its release work together through m_leftPressed: only a release that follows a left
 * press and lies inside the panel is a click.
 */
#include "controls/Panel.h"

#include <QMouseEvent>

TPanel::TPanel(QWidget *parent) : QLabel(parent) {
    setAlignment(Qt::AlignCenter);
    // Without this the panel would not paint its Window colour.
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
    event->accept();
    if (event->button() == Qt::LeftButton)
        m_leftPressed = true;
    if (OnMouseDown)
        OnMouseDown(this, event->button());
}

void TPanel::mouseReleaseEvent(QMouseEvent *event) {
    event->accept();
    // Leaves m_leftPressed alone, so letting go of the right button during a left press does not
    // cancel the click.
    if (event->button() != Qt::LeftButton)
        return;
    const bool click = m_leftPressed && rect().contains(event->position().toPoint());
    m_leftPressed = false;
    if (click && OnClick)
        OnClick(this);
}
