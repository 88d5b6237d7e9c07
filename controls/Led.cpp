/*
 * Paints a lamp from a table of images and can hold back its switching off. SetLedOn either
 * changes the state at once or starts the one-shot timer that ends in DelayedOff. While that timer
 * runs, m_ledOn stays true, so the lamp still reads and paints as lit.
 */
#include "controls/Led.h"

#include "controls/BitCont.h"

#include <QPainter>
#include <QTimer>

namespace {

constexpr int LedWidth = 15;
constexpr int LedHeight = 10;

} // namespace

TLED::TLED(QWidget *parent)
    : QWidget(parent), m_images(TBitmapContainer::Shared()), m_offTimer(new QTimer(this)) {
    resize(LedWidth, LedHeight);
    m_offTimer->setSingleShot(true);
    m_offTimer->setTimerType(Qt::PreciseTimer);
    connect(m_offTimer, &QTimer::timeout, this, &TLED::DelayedOff);
}

void TLED::SetColor(TLEDColor color) {
    m_color = color;
    update();
}

void TLED::SetLedOn(bool on) {
    if (on == m_ledOn) {
        // Switched on again while a delayed switch-off is still waiting: the lamp stays lit.
        if (on)
            m_offTimer->stop();
        return;
    }
    if (m_ledOn && m_delay > 0) {
        // Repeated off requests do not prolong a running wait; only a changed delay restarts it.
        if (!m_offTimer->isActive() || m_offTimer->interval() != m_delay)
            m_offTimer->start(m_delay);
        return;
    }
    m_ledOn = on;
    update();
}

QSize TLED::sizeHint() const {
    return {LedWidth, LedHeight};
}

void TLED::paintEvent(QPaintEvent *) {
    // Green lit is 2 * 1 + 1 = 3, so the enum's order must match the table's.
    const auto index = 2 * static_cast<std::size_t>(m_color) + (m_ledOn ? 1 : 0);
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawPixmap(QPointF(1, 1), m_images.GetBitmap(u"TLed", devicePixelRatioF())[index]);
}

void TLED::DelayedOff() {
    m_offTimer->stop();
    m_ledOn = false;
    update();
}
