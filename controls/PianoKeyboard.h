#pragma once

#include <QWidget>

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>

// A piano keyboard of five octaves and the C above them, to play notes with the mouse and,
// while it has the focus, with two rows of the computer keyboard, as trackers do: Z S X D C V
// G B H N J M from the second C shown, Q 2 W 3 E R 5 T 6 Y 7 U from the octave above it. The
// left and right arrow keys and ShiftOctave move the range by octaves.
//
// A press of the left mouse button sounds softest at the top of a key and loudest at its front
// edge. A note sounds while the mouse or a key holds it, and ends once the last of them lets go;
// losing the focus or being hidden lets go of everything. Key repeat plays nothing.
//
// Notes played elsewhere are shown lit (SetLit), in a colour of their own.
class TPianoKeyboard : public QWidget {
    Q_OBJECT
public:
    static constexpr int OctaveCount = 5;
    static constexpr int SemitonesPerOctave = 12;
    static constexpr int KeyCount = OctaveCount * SemitonesPerOctave + 1;
    static constexpr int NoteCount = 128;
    static constexpr int WhiteKeyWidth = 14;
    static constexpr int WhiteKeyLength = 127;
    static constexpr int BlackKeyWidth = 9;
    static constexpr int BlackKeyLength = 85;
    static constexpr int FirstLowestNote = 36;
    // The range moves in whole octaves between the lowest note 0 and this one, so that its
    // top stays inside the MIDI note range.
    static constexpr int HighestLowestNote = 60;
    static constexpr int SoftestVelocity = 1;
    static constexpr int LoudestVelocity = 127;
    // Keys of the computer keyboard know no touch.
    static constexpr int ComputerKeyVelocity = 100;

    explicit TPianoKeyboard(QWidget *parent = nullptr);

    // A note of the keyboard starts (velocity 1 to 127) or ends.
    std::function<void(int note, int velocity)> OnNoteOn;
    std::function<void(int note)> OnNoteOff;
    // The range of notes shown has moved.
    std::function<void()> OnRangeChange;

    int LowestNote() const { return m_lowestNote; }
    int HighestNote() const { return m_lowestNote + KeyCount - 1; }
    // Moves the range by whole octaves, up for positive ones, as far as it goes. Notes held
    // stay held, and end as they started.
    void ShiftOctave(int octaves);
    bool CanShiftDown() const { return m_lowestNote > 0; }
    bool CanShiftUp() const { return m_lowestNote < HighestLowestNote; }

    void SetLit(int note, bool lit);
    void ClearLit();
    bool IsLit(int note) const;
    // Whether the mouse or a key holds the note here.
    bool IsDown(int note) const;
    // Ends every note held here.
    void ReleaseAll();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // What holds a note: the mouse, or a key of the computer keyboard by its key code.
    static constexpr int MouseHolder = -1;

    static bool IsBlack(int note);
    QRect KeyRect(int note) const;
    std::optional<int> NoteAt(QPoint point) const;
    int VelocityAt(int note, QPoint point) const;
    // The note that a key of the computer keyboard plays in the range shown.
    std::optional<int> ComputerKeyNote(int key) const;
    void Press(int holder, int note, int velocity);
    void Release(int holder);
    void PaintKey(QPainter &painter, int note) const;

    int m_lowestNote = FirstLowestNote;
    // The note that each mouse button or key holds.
    std::map<int, int> m_held;
    // How many of them hold each note.
    std::array<std::uint8_t, NoteCount> m_holders{};
    std::bitset<NoteCount> m_lit;
};
