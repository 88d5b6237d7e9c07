#include "controls/PictureLabel.h"

#include "controls/FineArt.h"

#include <QGuiApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <utility>

TPictureLabel::TPictureLabel(const QPixmap &pixelArt, QString scalableArt, QWidget *parent)
    : QLabel(parent), m_scalableArt(std::move(scalableArt)) {
    setPixmap(pixelArt);
}

QPixmap TPictureLabel::Shown() const {
    const qreal ratio = devicePixelRatioF();
    if (!FineArt::Wanted(ratio))
        return pixmap();
    if (ratio != m_fineRatio) {
        m_fine = FineArt::Render(m_scalableArt, pixmap().size(), ratio);
        m_fineRatio = ratio;
    }
    return m_fine.isNull() ? pixmap() : m_fine;
}

void TPictureLabel::paintEvent(QPaintEvent *event) {
    QPixmap picture = Shown();
    if (!FineArt::IsFine(picture)) {
        QLabel::paintEvent(event);
        return;
    }
    // Placed as the label places its own pixmap.
    QPainter painter(this);
    drawFrame(&painter);
    QRect area = contentsRect();
    area.adjust(margin(), margin(), -margin(), -margin());
    QStyle *labelStyle = style();
    if (!isEnabled()) {
        QStyleOption option;
        option.initFrom(this);
        picture = labelStyle->generatedIconPixmap(QIcon::Disabled, picture, &option);
    }
    labelStyle->drawItemPixmap(
        &painter, area, QStyle::visualAlignment(QGuiApplication::layoutDirection(), alignment()),
        picture);
}
