#include "controls/ProgramIcon.h"

#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {
constexpr QRgb BodyColour = qRgb(0, 128, 128);
constexpr QRgb InkColour = qRgb(255, 255, 255);
// Fractions of the icon's size: the transparent border around the body, and the corners'
// radius.
constexpr double BodyMargin = 1.0 / 16;
constexpr double CornerRadius = 1.0 / 6;
// Fraction of the body's side that stays clear around the art.
constexpr double ArtMargin = 1.0 / 10;

bool ColumnHasInk(const QImage &art, int x) {
    for (int y = 0; y < art.height(); ++y)
        if (qAlpha(art.pixel(x, y)) != 0)
            return true;
    return false;
}

// The run of empty columns between two letters that lies nearest the middle of the ink, as
// its first column and width.
struct TGap {
    int First;
    int Width;
};

std::optional<TGap> MiddleGap(const QImage &art, int inkLeft, int inkRight) {
    const int middle = (inkLeft + inkRight) / 2;
    std::optional<TGap> best;
    int x = inkLeft;
    while (x <= inkRight) {
        if (ColumnHasInk(art, x)) {
            ++x;
            continue;
        }
        const int first = x;
        while (x <= inkRight && !ColumnHasInk(art, x))
            ++x;
        const TGap gap{first, x - first};
        const auto distance = [middle](const TGap &g) {
            return std::abs(g.First + g.Width / 2 - middle);
        };
        if (!best || distance(gap) < distance(*best))
            best = gap;
    }
    return best;
}

// The logo's ink in the ink colour, cut at the gap nearest its middle into two rows, each
// centred, the rows as far apart as the letters at the cut. Art without such a gap stays in
// one row.
QImage StackedArt(const QImage &logo) {
    const QImage art = logo.convertToFormat(QImage::Format_ARGB32);
    int inkLeft = 0;
    while (inkLeft < art.width() && !ColumnHasInk(art, inkLeft))
        ++inkLeft;
    int inkRight = art.width() - 1;
    while (inkRight > inkLeft && !ColumnHasInk(art, inkRight))
        --inkRight;
    if (inkLeft >= art.width())
        return {};

    QList<QRect> rows;
    int spacing = 0;
    if (const std::optional<TGap> gap = MiddleGap(art, inkLeft, inkRight)) {
        rows.append(QRect(QPoint(inkLeft, 0), QPoint(gap->First - 1, art.height() - 1)));
        rows.append(QRect(QPoint(gap->First + gap->Width, 0), QPoint(inkRight, art.height() - 1)));
        spacing = gap->Width;
    } else {
        rows.append(QRect(QPoint(inkLeft, 0), QPoint(inkRight, art.height() - 1)));
    }

    int width = 0;
    for (const QRect &row : rows)
        width = std::max(width, row.width());
    const int height =
        static_cast<int>(rows.size()) * art.height() + static_cast<int>(rows.size() - 1) * spacing;
    QImage stacked(width, height, QImage::Format_ARGB32_Premultiplied);
    stacked.fill(Qt::transparent);
    QPainter painter(&stacked);
    int top = 0;
    for (const QRect &row : rows) {
        painter.drawImage(QPoint((width - row.width()) / 2, top), art, row);
        top += art.height() + spacing;
    }
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(stacked.rect(), QColor::fromRgb(InkColour));
    return stacked;
}

// The art fitted into a square of side pixels: enlarged by whole pixels so that its edges stay
// sharp, or reduced smoothly.
QImage FittedArt(const QImage &art, int side) {
    const int artSide = std::max(art.width(), art.height());
    if (artSide <= side) {
        const int factor = side / artSide;
        return art.scaled(art.size() * factor, Qt::KeepAspectRatio, Qt::FastTransformation);
    }
    return art.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}
} // namespace

QImage ProgramIcon::Draw(const QImage &logo, int size) {
    QImage icon(size, size, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);

    const double margin = size * BodyMargin;
    const QRectF body(margin, margin, size - 2 * margin, size - 2 * margin);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgb(BodyColour));
    painter.drawRoundedRect(body, size * CornerRadius, size * CornerRadius);

    const QImage art = StackedArt(logo);
    if (!art.isNull()) {
        const int artSide = static_cast<int>(body.width() * (1 - 2 * ArtMargin));
        const QImage fitted = FittedArt(art, artSide);
        const QPointF topLeft = body.center() - QPointF(fitted.width(), fitted.height()) / 2;
        painter.drawImage(QPoint(static_cast<int>(std::round(topLeft.x())),
                                 static_cast<int>(std::round(topLeft.y()))),
                          fitted);
    }
    return icon.convertToFormat(QImage::Format_ARGB32);
}

// Registering the resources needs the global namespace.
static QImage LoadLogo() {
    Q_INIT_RESOURCE(glyphs);
    return QImage(QStringLiteral(":/glyphs/LOGO.xpm"), "XPM");
}

QIcon ProgramIcon::FromResources() {
    const QImage logo = LoadLogo();
    QIcon icon;
    for (const int size : Sizes)
        icon.addPixmap(QPixmap::fromImage(Draw(logo, size)));
    return icon;
}
