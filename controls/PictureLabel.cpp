/*
 * Paints a label's picture as pixel art or as fine art, chosen at each paint from the device pixel
 * ratio of the moment.
 */
#include "controls/PictureLabel.h"

#include "controls/FineArt.h"

#include <QGuiApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <utility>

TPictureLabel::TPictureLabel(TPicture picture, QWidget *parent)
    : QLabel(parent), m_picture(std::move(picture)) {
    // QLabel derives its size hints from this pixmap, so the layout stays the same whichever form
    // is painted.
    setPixmap(m_picture.PixelArt());
}

const QPixmap &TPictureLabel::Shown() const {
    return m_picture.For(devicePixelRatioF());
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
        // QLabel greys its pixmap when disabled; painting by hand has to do the same.
        picture = labelStyle->generatedIconPixmap(QIcon::Disabled, picture, &option);
    }
    labelStyle->drawItemPixmap(
        &painter, area, QStyle::visualAlignment(QGuiApplication::layoutDirection(), alignment()),
        picture);
}
