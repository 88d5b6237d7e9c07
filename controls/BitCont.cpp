/*
 * Loads the LED, thumb, knob, MIDI and cursor images from the compiled-in XPM resources once, in
 * the constructor, and afterwards only hands them out by key or number. Callers get the container
 * through Shared or FindOrCreate, which keep one per owner as its named child. Bitmap lookups
 * return views into the container's own arrays, so a view must not outlive the owner.
 */
#include "controls/BitCont.h"

#include <QCoreApplication>

#include <stdexcept>
#include <utility>

namespace {

constexpr char ContainerName[] = "ToolBitmapContainer";

// Each colour takes two entries, off before on, and the indices in LampKeys rely on this order:
// GLEDON is 3, GREEN_ON.
constexpr std::array<const char *, TBitmapContainer::LedTableSize> LedResources = {
    "RED_OFF", "RED_ON", "GREEN_OFF", "GREEN_ON", "BLUE_OFF", "BLUE_ON", "YELLOW_OFF", "YELLOW_ON"};

// Loaded under these names and found under the same keys.
constexpr std::array<const char *, TBitmapContainer::NamedBitmapCount> NamedResources = {
    "NEWTHUMB",  "NEWTHUMB_GRAY", "NEWTHUMB_MASK", "KNOB",     "KNOB_MASK",
    "KNOB_SPOT", "MIDI",          "MIDI_IN",       "MIDI_OUT", "MIDI_STOP"};

// Keys for single lamps of the LED table; blue and yellow lamps are reached only through it.
constexpr std::array<std::pair<const char *, std::size_t>, 4> LampKeys = {
    {{"RLEDON", 1}, {"RLEDOFF", 0}, {"GLEDON", 3}, {"GLEDOFF", 2}}};

// HotX and HotY are the pixel of the image, counted from its top left corner, that marks the
// pointer position.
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

QPixmap LoadResource(const char *name) {
    return QPixmap(QStringLiteral(":/controls/%1.xpm").arg(QLatin1String(name)), "XPM");
}

} // namespace

TBitmapContainer::TBitmapContainer(QObject *owner) : QObject(owner) {
    // The resources live in a static library; without this reference the linker drops them.
    Q_INIT_RESOURCE(controls);

    for (const TCursorResource &cursor : CursorResources)
        m_cursors.emplace(cursor.Number,
                          QCursor(LoadResource(cursor.Name), cursor.HotX, cursor.HotY));
    // FindOrCreate searches by this name; without it every call would add another container to the
    // owner.
    setObjectName(QLatin1String(ContainerName));
    for (std::size_t i = 0; i < LedTableSize; ++i)
        m_ledTable[i] = LoadResource(LedResources[i]);
    for (std::size_t i = 0; i < NamedBitmapCount; ++i)
        m_named[i] = LoadResource(NamedResources[i]);
}

// Only direct children count, so a container deeper in the owner's tree is not reused. A new one
// belongs to the owner, which deletes it.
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

// TLed gives the whole lamp table, other known keys a span of one, and an unknown key an empty
// span, so check the size before indexing. Keys are case-sensitive.
std::span<const QPixmap> TBitmapContainer::GetBitmap(QStringView key) const {
    if (key == QLatin1String("TLed"))
        return m_ledTable;
    for (const auto &[lampKey, index] : LampKeys) {
        if (key == QLatin1String(lampKey))
            return {&m_ledTable[index], 1};
    }
    for (std::size_t i = 0; i < NamedBitmapCount; ++i) {
        if (key == QLatin1String(NamedResources[i]))
            return {&m_named[i], 1};
    }
    return {};
}

// An unknown number gives the standard arrow.
QCursor TBitmapContainer::Cursor(int number) const {
    const auto found = m_cursors.find(number);
    return found == m_cursors.end() ? QCursor(Qt::ArrowCursor) : found->second;
}
