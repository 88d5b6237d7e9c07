#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Where a window's outer frame goes so that it can be reached: where it stands while its title
// bar, the frame's top titleHeight rows, meets one of the screens; otherwise into the screen
// nearest to the title bar, as far as the frame fits there, its top left corner first.
QPoint PlacedOnScreen(const QRect &frame, int titleHeight, const QList<QRect> &screens);

// Moves the window where PlacedOnScreen puts its frame among the screens' available areas. Before
// the window is first shown its frame is not known, so the style's title bar height stands for
// the title bar.
void MoveOntoScreens(QWidget &window);

// A stored coordinate of a window's top left corner, brought into the range that the window
// system places windows in, so that no arithmetic on it can overflow.
int StoredCoordinate(int value);

// The size a resizable window comes up at from its stored width and height: fallback unless
// both are positive, and never smaller than minimum nor larger than the screen's area.
QSize UsableSize(int width, int height, QSize fallback, QSize minimum, QSize screen);
