#pragma once

#include <QPixmap>
#include <QString>

// One picture in two forms: its pixel art, and the same picture as scalable art for finer
// screens (see FineArt).
class TPicture {
public:
    TPicture() = default;
    // scalableArt: the path of the scalable art; none leaves the pixel art on every screen.
    explicit TPicture(QPixmap pixelArt, QString scalableArt = {});

    const QPixmap &PixelArt() const { return m_pixelArt; }

    // The picture for a screen of this device pixel ratio: where FineArt wants the ratio, the
    // scalable art rendered at it in the pixel art's logical size; otherwise, or when the
    // scalable art cannot be drawn, the pixel art. Kept for the last ratio asked for.
    const QPixmap &For(qreal ratio) const;

private:
    QPixmap m_pixelArt;
    QString m_scalableArt;
    mutable QPixmap m_fine;
    mutable qreal m_fineRatio = 0;
};
