/*
 * Paints a tool button whose picture follows its state and passes mouse presses and releases on to
 * handlers. Each paint takes the state from GlyphState, the picture from PictureOf, and draws it
 * over the frame that the style draws. The mouse overrides run the base class first, so a handler
 * finds the button's state already updated.
 */
#include "controls/GlyphButton.h"

#include <QMouseEvent>
#include <QStyleOptionToolButton>
#include <QStylePainter>

#include <utility>

TGlyphButton::TGlyphButton(std::vector<TPicture> glyphs, bool toggle, QWidget *parent)
    : QToolButton(parent), m_glyphs(std::move(glyphs)) {
    setAutoRaise(true);
    setCheckable(toggle);
    setFocusPolicy(Qt::NoFocus);
}

TGlyphButton::TGlyphState TGlyphButton::GlyphState() const {
    if (!isEnabled())
        return TGlyphState::Disabled;
    // Tested before isDown, so a checked toggle keeps its Down picture while it is pressed again.
    if (isChecked())
        return TGlyphState::Down;
    if (isDown())
        return TGlyphState::Pressed;
    return TGlyphState::Up;
}

QPixmap TGlyphButton::Glyph(TGlyphState state) const {
    const TPicture *picture = PictureOf(state);
    return picture ? picture->PixelArt() : QPixmap();
}

const TPicture *TGlyphButton::PictureOf(TGlyphState state) const {
    if (m_glyphs.empty())
        return nullptr;
    // The enum's order is the order of m_glyphs: with two pictures, Pressed is index 2 and falls
    // back to the first.
    const auto index = static_cast<std::size_t>(state);
    return index < m_glyphs.size() ? &m_glyphs[index] : &m_glyphs.front();
}

void TGlyphButton::paintEvent(QPaintEvent *) {
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // Without icon and text the style draws only the button's frame.
    option.icon = QIcon();
    option.text.clear();
    painter.drawComplexControl(QStyle::CC_ToolButton, option);

    const TPicture *picture = PictureOf(GlyphState());
    if (!picture)
        return;
    const QSize size = picture->PixelArt().size();
    QPoint topLeft((width() - size.width()) / 2, (height() - size.height()) / 2);
    if (!isCheckable() && isDown())
        topLeft += QPoint(1, 1);
    painter.drawPixmap(topLeft, picture->For(devicePixelRatioF()));
}

void TGlyphButton::mousePressEvent(QMouseEvent *event) {
    QToolButton::mousePressEvent(event);
    // Taken for every button, so that the release of any button comes back here too.
    event->accept();
    if (OnMouseDown)
        OnMouseDown(this, event->button());
}

void TGlyphButton::mouseReleaseEvent(QMouseEvent *event) {
    QToolButton::mouseReleaseEvent(event);
    if (OnMouseUp)
        OnMouseUp(this, event->button());
}
