/*
 * Loads the controls' pixel art and hand cursors from compiled-in resources and hands them out by
 * key or number. The constructor fills the pixel art once; images for finer screens are made on
 * the first request for a ratio and kept beside it. Both sets have the same layout, so one lookup
 * serves them, and an image without usable scalable art holds its pixel art in the finer set.
 * Callers get views into the container's own arrays, valid only while it lives.
 */
#include "controls/BitCont.h"

#include "controls/FineArt.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace {

constexpr char ContainerName[] = "ToolBitmapContainer";

// Dark lamps sit at even places and the lit one follows, so LampKeys can name a lamp by its index:
// GLEDON is 3, GREEN_ON. Reordering this table means changing those indexes too.
constexpr std::array<const char *, TBitmapContainer::LedTableSize> LedResources = {
    "RED_OFF", "RED_ON", "GREEN_OFF", "GREEN_ON", "BLUE_OFF", "BLUE_ON", "YELLOW_OFF", "YELLOW_ON"};

// Loaded under these names and found under the same keys.
constexpr std::array<const char *, TBitmapContainer::NamedBitmapCount> NamedResources = {
    "NEWTHUMB",  "NEWTHUMB_GRAY", "NEWTHUMB_MASK", "KNOB",     "KNOB_MASK",
    "KNOB_SPOT", "MIDI",          "MIDI_IN",       "MIDI_OUT", "MIDI_STOP"};

// The named images drawn as scalable art too; every lamp of the LED table is.
constexpr std::array<const char *, 2> ScalableNamedResources = {"KNOB", "KNOB_SPOT"};

// Keys for single lamps of the LED table; blue and yellow lamps are reached only through it.
constexpr std::array<std::pair<const char *, std::size_t>, 4> LampKeys = {
    {{"RLEDON", 1}, {"RLEDOFF", 0}, {"GLEDON", 3}, {"GLEDOFF", 2}}};

struct TCursorResource {
    int Number;
    const char *Name;
    int HotX;
    int HotY;
};

constexpr std::array<TCursorResource, 3> CursorResources = {
    {{TBitmapContainer::PointHandCursor, "PointHand", 5, 0},
     {TBitmapContainer::FadeHandCursor, "FadeHand", 7, 0},
     {TBitmapContainer::MoveHandCursor, "MoveHand", 0, 0}}};

// A resource that cannot be loaded gives a null pixmap rather than an error, and its place in the
// tables stays, so the other indexes hold.
QPixmap LoadResource(const char *name) {
    return QPixmap(QStringLiteral(":/controls/%1.xpm").arg(QLatin1String(name)), "XPM");
}

// The scalable art of name at ratio, in the size of its pixel art; the pixel art itself when the
// scalable art cannot be drawn.
QPixmap LoadScalableResource(const char *name, const QPixmap &pixelArt, qreal ratio) {
    QPixmap fine = FineArt::Render(QStringLiteral(":/controls/%1.svg").arg(QLatin1String(name)),
                                   pixelArt.size(), ratio);
    return fine.isNull() ? pixelArt : fine;
}

// Compares the text, since equal literals need not share an address.
bool HasScalableArt(const char *name) {
    return std::any_of(ScalableNamedResources.begin(), ScalableNamedResources.end(),
                       [name](const char *scalable) { return std::strcmp(name, scalable) == 0; });
}

} // namespace

TBitmapContainer::TBitmapContainer(QObject *owner) : QObject(owner) {
    // The resources live in a static library; without this reference the linker drops them.
    Q_INIT_RESOURCE(controls);

    for (const TCursorResource &cursor : CursorResources)
        m_cursors.emplace(cursor.Number,
                          QCursor(LoadResource(cursor.Name), cursor.HotX, cursor.HotY));
    // FindOrCreate searches by this name; without it every call would add another container.
    setObjectName(QLatin1String(ContainerName));
    for (std::size_t i = 0; i < LedTableSize; ++i)
        m_pixelArt.LedTable[i] = LoadResource(LedResources[i]);
    for (std::size_t i = 0; i < NamedBitmapCount; ++i)
        m_pixelArt.Named[i] = LoadResource(NamedResources[i]);
}

TBitmapContainer &TBitmapContainer::FindOrCreate(QObject &owner) {
    auto *found = owner.findChild<TBitmapContainer *>(QLatin1String(ContainerName),
                                                      Qt::FindDirectChildrenOnly);
    if (found)
        return *found;
    return *new TBitmapContainer(&owner);
}

TBitmapContainer &TBitmapContainer::Shared() {
    QCoreApplication *application = QCoreApplication::instance();
    if (!application)
        throw std::logic_error("The bitmap container needs the application object");
    return FindOrCreate(*application);
}

std::span<const QPixmap> TBitmapContainer::GetBitmap(QStringView key) const {
    return Find(m_pixelArt, key);
}

std::span<const QPixmap> TBitmapContainer::GetBitmap(QStringView key, qreal ratio) const {
    return Find(FineArt::Wanted(ratio) ? FineImages(ratio) : m_pixelArt, key);
}

// The spans point into images, so it must be a set the container keeps, not a temporary.
std::span<const QPixmap> TBitmapContainer::Find(const TImages &images, QStringView key) {
    if (key == QLatin1String("TLed"))
        return images.LedTable;
    for (const auto &[lampKey, index] : LampKeys) {
        if (key == QLatin1String(lampKey))
            return {&images.LedTable[index], 1};
    }
    for (std::size_t i = 0; i < NamedBitmapCount; ++i) {
        if (key == QLatin1String(NamedResources[i]))
            return {&images.Named[i], 1};
    }
    return {};
}

// The ratio is matched exactly, so 1.25 and 1.5 each get a full set. Sets are never dropped, and a
// map does not move its entries when it grows, so spans given out for one ratio survive the
// arrival of another. No lock guards the map although the method is const, so calls must stay on
// one thread.
const TBitmapContainer::TImages &TBitmapContainer::FineImages(qreal ratio) const {
    const auto found = m_fineArt.find(ratio);
    if (found != m_fineArt.end())
        return found->second;
    TImages fine;
    for (std::size_t i = 0; i < LedTableSize; ++i)
        fine.LedTable[i] = LoadScalableResource(LedResources[i], m_pixelArt.LedTable[i], ratio);
    for (std::size_t i = 0; i < NamedBitmapCount; ++i) {
        const QPixmap &pixelArt = m_pixelArt.Named[i];
        fine.Named[i] = HasScalableArt(NamedResources[i])
                            ? LoadScalableResource(NamedResources[i], pixelArt, ratio)
                            : pixelArt;
    }
    return m_fineArt.emplace(ratio, std::move(fine)).first->second;
}

QCursor TBitmapContainer::Cursor(int number) const {
    const auto found = m_cursors.find(number);
    return found == m_cursors.end() ? QCursor(Qt::ArrowCursor) : found->second;
}
