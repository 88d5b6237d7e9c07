/*
 * Turns the icon's two pieces of art into images and gathers them in a QIcon. ArtFromResources
 * loads the art, Draw makes one size of it, and FromResources does both for the whole list of
 * sizes.
 */
#include "controls/ProgramIcon.h"

#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

QImage ProgramIcon::Draw(const TArt &art, int size) {
    if (size == SmallSize)
        return art.Small.size() == QSize(size, size)
                   ? art.Small.convertToFormat(QImage::Format_ARGB32)
                   : QImage();
    // An empty or unreadable SVG leaves the renderer invalid, which gives the null image.
    QSvgRenderer renderer(art.Scalable);
    if (!renderer.isValid())
        return {};
    QImage icon(size, size, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    renderer.render(&painter, QRectF(0, 0, size, size));
    // The painter has to let go of the image before it is converted.
    painter.end();
    return icon.convertToFormat(QImage::Format_ARGB32);
}

// Registering the resources needs the global namespace.
static void LoadResources() {
    Q_INIT_RESOURCE(glyphs);
}

ProgramIcon::TArt ProgramIcon::ArtFromResources() {
    LoadResources();
    QFile scalable(QStringLiteral(":/glyphs/ICON.svg"));
    TArt art;
    // If the file does not open, Scalable stays empty and Draw returns null images for the larger
    // sizes.
    if (scalable.open(QIODevice::ReadOnly))
        art.Scalable = scalable.readAll();
    art.Small = QImage(QStringLiteral(":/glyphs/ICON16.xpm"), "XPM");
    return art;
}

QIcon ProgramIcon::FromResources() {
    const TArt art = ArtFromResources();
    QIcon icon;
    for (const int size : Sizes)
        icon.addPixmap(QPixmap::fromImage(Draw(art, size)));
    return icon;
}
