#pragma once

#include <QCursor>
#include <QObject>
#include <QPixmap>
#include <QStringView>

#include <array>
#include <cstddef>
#include <map>
#include <span>

// The images that the controls draw and the hand cursors they show, loaded once per run. One
// instance, named "ToolBitmapContainer", is owned by the application object; the first knob or
// LED creates it and every later one finds it. Controls refer to its images and never free them.
// The knob's dial and spot and the LED lamps also have scalable art for finer screens.
class TBitmapContainer : public QObject {
    Q_OBJECT
public:
    // Numbers of the hand cursors in the container's cursor table.
    static constexpr int PointHandCursor = 5;
    static constexpr int FadeHandCursor = 6;
    static constexpr int MoveHandCursor = 7;

    // For each TLEDColor in its order, the dark image and then the lit one.
    static constexpr std::size_t LedTableSize = 8;
    static constexpr std::size_t NamedBitmapCount = 10;

    explicit TBitmapContainer(QObject *owner);

    // The container among owner's children, created with owner as its owner when there is none.
    static TBitmapContainer &FindOrCreate(QObject &owner);
    // The application object's container.
    static TBitmapContainer &Shared();

    // The image stored under key, compared case-sensitively; "TLed" gives the whole LED table.
    // An unknown key gives an empty span.
    std::span<const QPixmap> GetBitmap(QStringView key) const;
    // The images under key for a screen of this device pixel ratio: where FineArt wants the
    // ratio, the key's scalable art rendered at it, each image the size of its pixel art in
    // logical pixels; otherwise, or for a key without scalable art, GetBitmap(key). Rendered on
    // the first call for a ratio and kept.
    std::span<const QPixmap> GetBitmap(QStringView key, qreal ratio) const;

    // The cursor registered under number; the arrow cursor for a number without one.
    QCursor Cursor(int number) const;

private:
    struct TImages {
        std::array<QPixmap, LedTableSize> LedTable;
        std::array<QPixmap, NamedBitmapCount> Named;
    };
    static std::span<const QPixmap> Find(const TImages &images, QStringView key);
    const TImages &FineImages(qreal ratio) const;

    TImages m_pixelArt;
    mutable std::map<qreal, TImages> m_fineArt;
    std::map<int, QCursor> m_cursors;
};
