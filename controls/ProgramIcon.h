#pragma once

#include <QByteArray>
#include <QIcon>
#include <QImage>

#include <array>

// The program's icon: a knob over its scale on a rounded square. It is drawn twice, as
// scalable art (ICON.svg) and, for the smallest size, pixel by pixel (ICON16.xpm), where the
// scalable art would blur. The desktop's icon files and the windows' icon are drawn by the
// same code from the same art.
namespace ProgramIcon {

// The sizes, in pixels, of the square images that make up the icon.
inline constexpr std::array<int, 6> Sizes{16, 32, 48, 64, 128, 256};
// The size that is drawn pixel by pixel.
inline constexpr int SmallSize = 16;

// The art, as the program's images hold it.
struct TArt {
    QByteArray Scalable;
    QImage Small;
};
TArt ArtFromResources();

// The icon at one size: the small art at its own size, the scalable art rendered at any other.
// A null image when the art cannot be drawn.
QImage Draw(const TArt &art, int size);

// The icon at every size of Sizes.
QIcon FromResources();

} // namespace ProgramIcon
