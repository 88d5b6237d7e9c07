/*
 * Renders an SVG into a pixmap for screens above the pixel art's ratio limit, giving a null pixmap
 * when it cannot.
 */
#include "controls/FineArt.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QtMath>

#include <utility>

bool FineArt::Wanted(qreal ratio) {
    return ratio > PixelArtMaximumRatio;
}

QPixmap FineArt::Render(const QString &path, QSize logicalSize, qreal ratio) {
    if (logicalSize.isEmpty() || !Wanted(ratio) || !QFile::exists(path))
        return {};
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return {};
    // Rounded up to whole pixels: 15 logical pixels at 1.5 make 22.5, so 23.
    const QSize pixels(qCeil(logicalSize.width() * ratio), qCeil(logicalSize.height() * ratio));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
    // The painter must let go of the image before it is moved from.
    painter.end();
    QPixmap picture = QPixmap::fromImage(std::move(image));
    picture.setDevicePixelRatio(ratio);
    return picture;
}

bool FineArt::IsFine(const QPixmap &picture) {
    return !picture.isNull() && Wanted(picture.devicePixelRatio());
}
