#include "editor/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <limits>

namespace {

// X11 places windows with 16-bit coordinates; no desktop reaches past them.
constexpr int CoordinateLimit = 32767;

// The square of the shortest distance between the two rectangles; 0 where they meet.
long long SquaredGap(const QRect &a, const QRect &b) {
    const long long dx = std::max({b.left() - a.right(), a.left() - b.right(), 0});
    const long long dy = std::max({b.top() - a.bottom(), a.top() - b.bottom(), 0});
    return dx * dx + dy * dy;
}

// The start of a span of the given length moved into [first, first + room), or first where
// it does not fit.
int Within(int start, int length, int first, int room) {
    return std::max(first, std::min(start, first + room - length));
}

} // namespace

QPoint PlacedOnScreen(const QRect &frame, int titleHeight, const QList<QRect> &screens) {
    const QRect titleBar(frame.topLeft(), QSize(frame.width(), std::max(titleHeight, 1)));
    const QRect *nearest = nullptr;
    long long nearestGap = std::numeric_limits<long long>::max();
    for (const QRect &screen : screens) {
        if (screen.intersects(titleBar))
            return frame.topLeft();
        const long long gap = SquaredGap(titleBar, screen);
        if (gap < nearestGap) {
            nearestGap = gap;
            nearest = &screen;
        }
    }
    if (nearest == nullptr)
        return frame.topLeft();
    return {Within(frame.left(), frame.width(), nearest->left(), nearest->width()),
            Within(frame.top(), frame.height(), nearest->top(), nearest->height())};
}

void MoveOntoScreens(QWidget &window) {
    QList<QRect> screens;
    for (const QScreen *each : QGuiApplication::screens())
        screens.append(each->availableGeometry());
    window.move(PlacedOnScreen(window.frameGeometry(),
                               window.style()->pixelMetric(QStyle::PM_TitleBarHeight), screens));
}

int StoredCoordinate(int value) {
    return std::clamp(value, -CoordinateLimit, CoordinateLimit);
}

QSize UsableSize(int width, int height, QSize fallback, QSize minimum, QSize screen) {
    const QSize stored = width > 0 && height > 0 ? QSize(width, height) : fallback;
    return stored.expandedTo(minimum).boundedTo(screen);
}
