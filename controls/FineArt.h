#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

// The controls' pictures for screens with more device pixels to a pixel than their pixel art
// was drawn for. There the pixel art would be doubled, steps and all; the same pictures drawn
// as scalable art and rendered at the screen's ratio keep their edges smooth.
namespace FineArt {

// At this device pixel ratio and below the pixel art is drawn, scaled by the screen.
inline constexpr qreal PixelArtMaximumRatio = 1.5;

// Whether a screen of this device pixel ratio gets the scalable art.
bool Wanted(qreal ratio);

// The scalable picture at path rendered for a device pixel ratio: logicalSize times ratio
// device pixels (rounded up), reporting ratio, so that it is drawn in logicalSize. A null
// pixmap when the picture cannot be read.
QPixmap Render(const QString &path, QSize logicalSize, qreal ratio);

// Whether a pixmap is scalable art rendered for a finer screen rather than pixel art.
bool IsFine(const QPixmap &picture);

} // namespace FineArt
