#pragma once

#include "controls/MouseButtonEvent.h"
#include "controls/Picture.h"

#include <QPixmap>
#include <QToolButton>

#include <vector>

// A flat button that draws a glyph chosen by its state. A toggle button has four images (up,
// disabled, pressed, down); a push button has one or two (normal and disabled) and shows its
// glyph one pixel lower and to the right while pressed. A missing image falls back to the
// first one. On a finer screen a glyph with scalable art is drawn from it, in the same place.
class TGlyphButton : public QToolButton {
    Q_OBJECT
public:
    enum class TGlyphState { Up, Disabled, Pressed, Down };

    TGlyphButton(std::vector<TPicture> glyphs, bool toggle, QWidget *parent = nullptr);

    TGlyphState GlyphState() const;
    // The pixel art of the state's glyph.
    QPixmap Glyph(TGlyphState state) const;

    // Presses and releases of any mouse button; the button's own click needs the left one.
    TMouseButtonEvent OnMouseDown;
    TMouseButtonEvent OnMouseUp;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    const TPicture *PictureOf(TGlyphState state) const;

    std::vector<TPicture> m_glyphs;
};
