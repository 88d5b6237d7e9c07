#pragma once

#include <QIcon>
#include <QImage>

#include <array>

// The program's icon, drawn from its logo art: the wordmark in two rows on a rounded square.
// The desktop's icon files and the windows' icon are drawn by the same code.
namespace ProgramIcon {

// The sizes, in pixels, of the square images that make up the icon.
inline constexpr std::array<int, 6> Sizes{16, 32, 48, 64, 128, 256};

// The icon at one size, drawn from logo art that is ink on a transparent background.
QImage Draw(const QImage &logo, int size);

// The icon at every size of Sizes, drawn from the logo among the program's images.
QIcon FromResources();

} // namespace ProgramIcon
