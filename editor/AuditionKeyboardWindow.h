#pragma once

#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <span>

class QLabel;
class QToolButton;
class TMidiRouting;
class TPianoKeyboard;

// The audition keyboard: a tool window that stands docked under the main window's frame and
// follows it when it moves or changes its size. Its piano keyboard plays the active part
// through the routing, as the input does, and shows the notes held on the input lit.
class TAuditionKeyboardWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr const char *Caption = "Keyboard";

    // Runs what the keyboard plays as the window runs a handler that is never held back.
    using TRunner = std::function<void(const std::function<void()> &play)>;

    // The routing must outlive the window; the window docks under its parent.
    TAuditionKeyboardWindow(TMidiRouting &routing, TRunner run, QWidget *parent);
    ~TAuditionKeyboardWindow() override;

    TPianoKeyboard &Keyboard() { return *m_keyboard; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static constexpr int NoteCount = 128;

    // Under the main window's frame, or above it when the screen has no room below.
    void Dock();
    void ShowRange();
    void InputMessage(std::span<const std::uint8_t> message);
    void InputSilenced();

    TMidiRouting &m_routing;
    TRunner m_run;
    TPianoKeyboard *m_keyboard;
    QToolButton *m_octaveDown;
    QToolButton *m_octaveUp;
    QLabel *m_range;
    // Per note: the input channels (one bit each) on which it is held.
    std::array<std::uint16_t, NoteCount> m_inputNotes{};
};
