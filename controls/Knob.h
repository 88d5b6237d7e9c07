#pragma once

#include "platform/NotifyEvent.h"

#include <QMetaObject>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QStringView>
#include <QWidget>

#include <cstdint>

class QLabel;
class QPainter;
class QTimer;
class TBitmapContainer;

// A rotary control, 20 x 20 pixels, holding one integer in Minimum..Maximum, shown as a dark
// spot on a dial painted over the parent's background. A vertical left-button drag changes the
// value by one per pixel, a right click restores Default, a wheel notch steps it by one. The
// value is written into a linked display box (a line edit, or a label as a caption), and a
// number typed into a linked line edit becomes the value; in it, Up and Down step the value by
// one and Page Up and Page Down by PageStep, as wheel notches do. OnValueChange fires after every
// change of Value, whatever caused it; inside it Value is already new while the display still
// shows the old text.
class TKnob : public QWidget {
    Q_OBJECT
public:
    static constexpr int PageStep = 10;

    explicit TKnob(QWidget *parent = nullptr);
    ~TKnob() override;

    int Minimum() const { return m_minimum; }
    void SetMinimum(int minimum);
    int Maximum() const { return m_maximum; }
    void SetMaximum(int maximum);
    int Value() const { return m_value; }
    // Clamps to Minimum, then to Maximum; fires OnValueChange only when the stored value
    // changes.
    void SetValue(int value);
    int Default() const { return m_default; }
    // Also moves Value to the new default.
    void SetDefault(int value);

    // Not owned; the link ends by itself when the display is destroyed.
    QWidget *Display() const { return m_display; }
    void SetDisplay(QWidget *display);

    // Shows a yellow label with the value under the knob while the value changes.
    bool ShowLabel() const { return m_showLabel; }
    void SetShowLabel(bool show) { m_showLabel = show; }

    TNotifyEvent OnValueChange;

    // What moved the value: the program, a drag, a wheel notch, a right click to the default or
    // a number typed into the display.
    enum class TChangeCause : std::uint8_t { Program, Drag, Wheel, Default, Typed };
    struct TChange {
        TChangeCause Cause = TChangeCause::Program;
        int ValueBefore = 0;
        // The same for every change of one drag, and for every change typed into the display
        // until it is left; another for the next drag or typing.
        unsigned Gesture = 0;
    };
    // Inside OnValueChange: the change that it reports.
    const TChange &Change() const { return m_change; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    // Draws the spot for the current value with the painter's composition mode.
    virtual void DrawSpot(QPainter &painter);

    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    // The linked display's step keys.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FinishChange(bool rewriteDisplay);
    void SetValueBy(int steps);
    void UpdateDisplay();
    void DisplayChanged();
    QLabel &ValueLabel();
    void ShowValueLabel();
    void UpdateValueLabel();
    void HideValueLabel();

    // The knob's image under key for the screen it is on: pixel art, or scalable art on a finer
    // screen.
    const QPixmap &Picture(QStringView key) const;

    const TBitmapContainer &m_images;
    // Pixel art on every screen: outside its disc the dial is not drawn.
    const QPixmap &m_mask;
    QPoint m_spotCorner{8, 4};

    int m_minimum = 0;
    int m_maximum = 100;
    int m_value = 50;
    int m_default = 50;
    QPointer<QWidget> m_display;
    QMetaObject::Connection m_displayConnection;
    QMetaObject::Connection m_editingFinishedConnection;
    bool m_showLabel = false;

    // Stands on the active window while shown, so it can reach outside the knob; the knob takes
    // it back when it is destroyed.
    QPointer<QLabel> m_valueLabel;
    bool m_valueLabelShown = false;
    QTimer *m_hideTimer;

public:
    // Sets the value for a user's action, reporting the action as the change's cause.
    void SetValueFor(TChangeCause cause, int value);

private:
    TChangeCause m_cause = TChangeCause::Program;
    TChange m_change;
    unsigned m_gesture = 0;

    bool m_dragging = false;
    int m_lastY = 0;
    int m_wheelRemainder = 0;
};
