#include "controls/PianoKeyboard.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <utility>

namespace {
constexpr int WhiteKeysPerOctave = 7;
constexpr int WhiteKeyCount = TPianoKeyboard::OctaveCount * WhiteKeysPerOctave + 1;

// Per semitone of the octave: whether its key is black, and the white key that it stands on or
// right of, counted from the octave's C.
constexpr std::array<bool, TPianoKeyboard::SemitonesPerOctave> BlackSemitones{
    false, true, false, true, false, false, true, false, true, false, true, false};
constexpr std::array<int, TPianoKeyboard::SemitonesPerOctave> WhiteKeyOfSemitone{0, 0, 1, 1, 2, 3,
                                                                                 3, 4, 4, 5, 5, 6};
constexpr std::array<int, WhiteKeysPerOctave> SemitoneOfWhiteKey{0, 2, 4, 5, 7, 9, 11};

// Q 2 W 3 E R 5 T 6 Y 7 U play the octave above the one of Z S X D C V G B H N J M.
constexpr std::array<std::pair<int, int>, 2 * TPianoKeyboard::SemitonesPerOctave> ComputerKeys{{
    {Qt::Key_Z, 0},  {Qt::Key_S, 1},  {Qt::Key_X, 2},  {Qt::Key_D, 3},  {Qt::Key_C, 4},
    {Qt::Key_V, 5},  {Qt::Key_G, 6},  {Qt::Key_B, 7},  {Qt::Key_H, 8},  {Qt::Key_N, 9},
    {Qt::Key_J, 10}, {Qt::Key_M, 11}, {Qt::Key_Q, 12}, {Qt::Key_2, 13}, {Qt::Key_W, 14},
    {Qt::Key_3, 15}, {Qt::Key_E, 16}, {Qt::Key_R, 17}, {Qt::Key_5, 18}, {Qt::Key_T, 19},
    {Qt::Key_6, 20}, {Qt::Key_Y, 21}, {Qt::Key_7, 22}, {Qt::Key_U, 23},
}};
// Z plays the second C shown, so that both rows stay inside the range.
constexpr int ComputerKeysFrom = TPianoKeyboard::SemitonesPerOctave;

// Keys that play a note with one of these held belong to shortcuts.
constexpr Qt::KeyboardModifiers ShortcutModifiers =
    Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::KeypadModifier;

const QColor PressedWhite(255, 176, 64);
const QColor PressedBlack(200, 110, 0);
const QColor LitWhite(140, 190, 255);
const QColor LitBlack(30, 90, 190);
const QColor LabelColor(110, 110, 110);
constexpr int LabelPointSize = 6;
constexpr int LabelMargin = 2;
} // namespace

TPianoKeyboard::TPianoKeyboard(QWidget *parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(sizeHint());
}

QSize TPianoKeyboard::sizeHint() const {
    // The outline of the last key is drawn one pixel beyond its width and length.
    return {WhiteKeyCount * WhiteKeyWidth + 1, WhiteKeyLength + 1};
}

void TPianoKeyboard::ShiftOctave(int octaves) {
    const int lowest =
        std::clamp(m_lowestNote + octaves * SemitonesPerOctave, 0, HighestLowestNote);
    if (lowest == m_lowestNote)
        return;
    m_lowestNote = lowest;
    update();
    if (OnRangeChange)
        OnRangeChange();
}

void TPianoKeyboard::SetLit(int note, bool lit) {
    if (note < 0 || note >= NoteCount || m_lit.test(static_cast<std::size_t>(note)) == lit)
        return;
    m_lit.set(static_cast<std::size_t>(note), lit);
    update();
}

void TPianoKeyboard::ClearLit() {
    if (m_lit.none())
        return;
    m_lit.reset();
    update();
}

bool TPianoKeyboard::IsLit(int note) const {
    return note >= 0 && note < NoteCount && m_lit.test(static_cast<std::size_t>(note));
}

bool TPianoKeyboard::IsDown(int note) const {
    return note >= 0 && note < NoteCount && m_holders[static_cast<std::size_t>(note)] > 0;
}

void TPianoKeyboard::ReleaseAll() {
    // A note's end may handle window events, and they may press or release keys.
    while (!m_held.empty())
        Release(m_held.begin()->first);
}

bool TPianoKeyboard::IsBlack(int note) {
    return BlackSemitones[static_cast<std::size_t>(note % SemitonesPerOctave)];
}

QRect TPianoKeyboard::KeyRect(int note) const {
    const int offset = note - m_lowestNote;
    const int whiteKey = offset / SemitonesPerOctave * WhiteKeysPerOctave +
                         WhiteKeyOfSemitone[static_cast<std::size_t>(offset % SemitonesPerOctave)];
    if (!IsBlack(note))
        return {whiteKey * WhiteKeyWidth, 0, WhiteKeyWidth, WhiteKeyLength};
    // A black key stands over the line between its white key and the next.
    return {(whiteKey + 1) * WhiteKeyWidth - BlackKeyWidth / 2, 0, BlackKeyWidth, BlackKeyLength};
}

std::optional<int> TPianoKeyboard::NoteAt(QPoint point) const {
    for (int note = m_lowestNote; note <= HighestNote(); ++note)
        if (IsBlack(note) && KeyRect(note).contains(point))
            return note;
    if (point.x() < 0 || point.y() < 0 || point.y() >= WhiteKeyLength)
        return std::nullopt;
    const int whiteKey = point.x() / WhiteKeyWidth;
    if (whiteKey >= WhiteKeyCount)
        return std::nullopt;
    return m_lowestNote + whiteKey / WhiteKeysPerOctave * SemitonesPerOctave +
           SemitoneOfWhiteKey[static_cast<std::size_t>(whiteKey % WhiteKeysPerOctave)];
}

int TPianoKeyboard::VelocityAt(int note, QPoint point) const {
    const QRect key = KeyRect(note);
    const int depth = std::clamp(point.y() - key.top(), 0, key.height() - 1);
    return SoftestVelocity + depth * (LoudestVelocity - SoftestVelocity) / (key.height() - 1);
}

std::optional<int> TPianoKeyboard::ComputerKeyNote(int key) const {
    const auto found = std::find_if(ComputerKeys.begin(), ComputerKeys.end(),
                                    [key](const auto &entry) { return entry.first == key; });
    if (found == ComputerKeys.end())
        return std::nullopt;
    return m_lowestNote + ComputerKeysFrom + found->second;
}

void TPianoKeyboard::Press(int holder, int note, int velocity) {
    // Kept before the note goes out: sending it may handle window events.
    m_held[holder] = note;
    update();
    if (m_holders[static_cast<std::size_t>(note)]++ == 0 && OnNoteOn)
        OnNoteOn(note, velocity);
}

void TPianoKeyboard::Release(int holder) {
    const auto held = m_held.find(holder);
    if (held == m_held.end())
        return;
    const int note = held->second;
    m_held.erase(held);
    update();
    if (--m_holders[static_cast<std::size_t>(note)] == 0 && OnNoteOff)
        OnNoteOff(note);
}

void TPianoKeyboard::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    Release(MouseHolder);
    const QPoint point = event->position().toPoint();
    if (const std::optional<int> note = NoteAt(point))
        Press(MouseHolder, *note, VelocityAt(*note, point));
}

void TPianoKeyboard::mouseMoveEvent(QMouseEvent *event) {
    if ((event->buttons() & Qt::LeftButton) == 0) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    // Sliding over the keys plays each one that the mouse comes to.
    const QPoint point = event->position().toPoint();
    const std::optional<int> note = NoteAt(point);
    const auto held = m_held.find(MouseHolder);
    const std::optional<int> heldNote =
        held == m_held.end() ? std::nullopt : std::optional<int>(held->second);
    if (note == heldNote)
        return;
    Release(MouseHolder);
    if (note)
        Press(MouseHolder, *note, VelocityAt(*note, point));
}

void TPianoKeyboard::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    Release(MouseHolder);
}

void TPianoKeyboard::keyPressEvent(QKeyEvent *event) {
    const std::optional<int> note = ComputerKeyNote(event->key());
    const bool octaveKey = event->key() == Qt::Key_Left || event->key() == Qt::Key_Right;
    if ((!note && !octaveKey) || (event->modifiers() & ShortcutModifiers) != 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    if (event->isAutoRepeat())
        return;
    if (octaveKey)
        ShiftOctave(event->key() == Qt::Key_Left ? -1 : 1);
    else if (!m_held.contains(event->key()))
        Press(event->key(), *note, ComputerKeyVelocity);
}

void TPianoKeyboard::keyReleaseEvent(QKeyEvent *event) {
    if (!m_held.contains(event->key())) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    event->accept();
    // A repeating key sends releases of its own while it is still held down.
    if (!event->isAutoRepeat())
        Release(event->key());
}

void TPianoKeyboard::focusOutEvent(QFocusEvent *event) {
    ReleaseAll();
    QWidget::focusOutEvent(event);
}

void TPianoKeyboard::hideEvent(QHideEvent *event) {
    ReleaseAll();
    QWidget::hideEvent(event);
}

void TPianoKeyboard::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    for (int note = m_lowestNote; note <= HighestNote(); ++note)
        if (!IsBlack(note))
            PaintKey(painter, note);
    for (int note = m_lowestNote; note <= HighestNote(); ++note)
        if (IsBlack(note))
            PaintKey(painter, note);
}

void TPianoKeyboard::PaintKey(QPainter &painter, int note) const {
    const bool black = IsBlack(note);
    QColor fill = black ? Qt::black : Qt::white;
    if (IsDown(note))
        fill = black ? PressedBlack : PressedWhite;
    else if (IsLit(note))
        fill = black ? LitBlack : LitWhite;
    const QRect key = KeyRect(note);
    painter.setPen(Qt::black);
    painter.setBrush(fill);
    painter.drawRect(key);
    if (note % SemitonesPerOctave != 0)
        return;
    // Each C is named, in the numbering where note 60 is C4.
    QFont label = font();
    label.setPointSize(LabelPointSize);
    painter.setFont(label);
    painter.setPen(LabelColor);
    painter.drawText(key.adjusted(0, 0, 0, -LabelMargin), Qt::AlignHCenter | Qt::AlignBottom,
                     QStringLiteral("C%1").arg(note / SemitonesPerOctave - 1));
}
