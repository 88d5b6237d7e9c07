#pragma once

#include "controls/MouseButtonEvent.h"
#include "platform/NotifyEvent.h"

#include <QColor>
#include <QLabel>

// A panel with a centred caption, a background and a text colour, a one-pixel bevel and a tag.
// It reports a press of any mouse button and a click (left button pressed and released over
// the panel). One that takes the keyboard's focus shows it, and Space or Enter click it; Up
// and Plus press it as the right button does, Down and Minus as the left one.
class TPanel : public QLabel {
    Q_OBJECT
public:
    enum class TBevel { None, Raised, Lowered };

    explicit TPanel(QWidget *parent = nullptr);

    int Tag() const { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }

    QString Caption() const { return text(); }
    void SetCaption(const QString &caption) { setText(caption); }

    QColor Color() const;
    void SetColor(const QColor &color);
    QColor FontColor() const;
    void SetFontColor(const QColor &color);

    TBevel Bevel() const { return m_bevel; }
    void SetBevel(TBevel bevel);

    // Off by default.
    void SetTakesFocus(bool takes);

    TNotifyEvent OnClick;
    TMouseButtonEvent OnMouseDown;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int m_tag = 0;
    TBevel m_bevel = TBevel::None;
    bool m_leftPressed = false;
};
