#pragma once

#include <QPixmap>
#include <QWidget>

class QTimer;
class TBitmapContainer;

enum class TLEDColor { Red, Green, Blue, Yellow };

// A small lamp, 15 x 10 pixels, lit or dark in one of four colours. The one-pixel margin
// around the 13 x 8 image is not painted and shows the parent's background. On a finer screen
// the image is the lamp's scalable art, in the same 13 x 8 pixels.
class TLED : public QWidget {
    Q_OBJECT
public:
    explicit TLED(QWidget *parent = nullptr);

    TLEDColor Color() const { return m_color; }
    void SetColor(TLEDColor color);

    bool LedOn() const { return m_ledOn; }
    void SetLedOn(bool on);

    // When above 0, switching off takes effect this many milliseconds later.
    int Delay() const { return m_delay; }
    void SetDelay(int milliseconds) { m_delay = milliseconds; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void DelayedOff();

    // Holds the LED table: for each colour the dark image, then the lit one.
    const TBitmapContainer &m_images;
    TLEDColor m_color = TLEDColor::Red;
    bool m_ledOn = false;
    int m_delay = 0;
    QTimer *m_offTimer;
};
