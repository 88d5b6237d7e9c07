/*
 * Connects an on-screen piano keyboard with the MIDI routing in both directions. Notes pressed on
 * the keyboard go through m_run to PlayNote and EndNote, and messages that the routing hands to
 * its note view come back as lit keys. m_inputNotes keeps, for each note, one bit per channel that
 * sounds it, so a key goes dark only when its last channel ends. The window also docks to its
 * parent's frame when shown, and again when the parent moves or is resized.
 */
#include "editor/AuditionKeyboardWindow.h"

#include "controls/PianoKeyboard.h"
#include "editor/MidiRouting.h"
#include "module/ModuleEncoder.h"
#include "platform/MidiBytes.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace {
QToolButton *OctaveButton(QWidget *parent, const char *name, Qt::ArrowType arrow,
                          const QString &tip) {
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setArrowType(arrow);
    button->setToolTip(tip);
    // The keys of the computer keyboard keep playing after a click.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// Right only for a C, which both ends of the range are as long as it moves by whole octaves: 36
// gives C2 and 96 gives C7.
QString NoteName(int note) {
    return QStringLiteral("C%1").arg(note / TPianoKeyboard::SemitonesPerOctave - 1);
}

// The channel must be 0 to 15 to fit the 16 bits.
std::uint16_t Bit(int channel) {
    return static_cast<std::uint16_t>(1u << channel);
}
} // namespace

TAuditionKeyboardWindow::TAuditionKeyboardWindow(TMidiRouting &routing, TRunner run,
                                                 QWidget *parent)
    : QWidget(parent,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_routing(routing), m_run(std::move(run)), m_keyboard(new TPianoKeyboard(this)),
      m_octaveDown(OctaveButton(this, "buOctaveDown", Qt::LeftArrow,
                                QStringLiteral("One octave down (Left)"))),
      m_octaveUp(OctaveButton(this, "buOctaveUp", Qt::RightArrow,
                              QStringLiteral("One octave up (Right)"))),
      m_range(new QLabel(this)) {
    setObjectName(QStringLiteral("FrmKeyboard"));
    setWindowTitle(QLatin1String(Caption));
    m_keyboard->setObjectName(QStringLiteral("kbKeys"));
    m_range->setObjectName(QStringLiteral("laRange"));

    auto *octaves = new QHBoxLayout;
    octaves->addWidget(m_octaveDown);
    octaves->addWidget(m_range);
    octaves->addWidget(m_octaveUp);
    octaves->addStretch();
    auto *layout = new QVBoxLayout(this);
    // Holds the window at the size its layout asks for, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(octaves);
    layout->addWidget(m_keyboard);
    m_keyboard->setFocus();

    connect(m_octaveDown, &QToolButton::clicked, this, [this] { m_keyboard->ShiftOctave(-1); });
    connect(m_octaveUp, &QToolButton::clicked, this, [this] { m_keyboard->ShiftOctave(1); });
    m_keyboard->OnRangeChange = [this] { ShowRange(); };
    m_keyboard->OnNoteOn = [this](int note, int velocity) {
        // The job captures the note and velocity by reference, so m_run has to finish it before
        // returning.
        m_run([&] {
            m_routing.PlayNote(static_cast<std::uint8_t>(note),
                               static_cast<std::uint8_t>(velocity));
        });
    };
    m_keyboard->OnNoteOff = [this](int note) {
        m_run([&] { m_routing.EndNote(static_cast<std::uint8_t>(note)); });
    };
    m_routing.SetNoteView({[this](std::span<const std::uint8_t> message) { InputMessage(message); },
                           [this] { InputSilenced(); }});
    // OnRangeChange reports later moves only, so the first range is shown by hand.
    ShowRange();
    // The parent must not be null: it is watched here, and Dock reads its frame.
    parent->installEventFilter(this);
}

TAuditionKeyboardWindow::~TAuditionKeyboardWindow() {
    // Nothing is left sounding when the keyboard goes while a note is held.
    m_keyboard->ReleaseAll();
    // Cleared after the release, so that the last note ends still reach the routing. The keyboard
    // is a child widget and is destroyed after this class's own members, so it must not call back
    // into them.
    m_keyboard->OnNoteOn = nullptr;
    m_keyboard->OnNoteOff = nullptr;
    m_keyboard->OnRangeChange = nullptr;
    m_routing.SetNoteView({});
}

void TAuditionKeyboardWindow::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    Dock();
}

bool TAuditionKeyboardWindow::eventFilter(QObject *watched, QEvent *event) {
    // Moves made while this window is hidden can be ignored, since showEvent docks it again.
    if (watched == parentWidget() && isVisible() &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        Dock();
    return QWidget::eventFilter(watched, event);
}

void TAuditionKeyboardWindow::Dock() {
    const QWidget *main = parentWidget();
    const QRect frame = main->frameGeometry();
    const int height = frameGeometry().height();
    int top = frame.bottom() + 1;
    if (const QScreen *screen = main->screen()) {
        const QRect room = screen->availableGeometry();
        // Goes above the parent only if it does not fit below and does fit above; otherwise it
        // stays below. With a parent frame from 200 to 699, a height of 120 and room down to 799,
        // 700 + 120 exceeds 800, so the top becomes 80.
        if (top + height > room.bottom() + 1 && frame.top() - height >= room.top())
            top = frame.top() - height;
    }
    move(frame.left(), top);
}

void TAuditionKeyboardWindow::ShowRange() {
    m_range->setText(NoteName(m_keyboard->LowestNote()) + QStringLiteral(" \u2013 ") +
                     NoteName(m_keyboard->HighestNote()));
    m_octaveDown->setEnabled(m_keyboard->CanShiftDown());
    m_octaveUp->setEnabled(m_keyboard->CanShiftUp());
}

void TAuditionKeyboardWindow::InputMessage(std::span<const std::uint8_t> message) {
    // The second byte becomes an index into m_inputNotes, so anything above the data range is
    // dropped first.
    if (message.size() < 3 || message[1] > MidiBytes::DataMax)
        return;
    const auto kind = static_cast<std::uint8_t>(message[0] & MidiBytes::KindMask);
    const int channel = message[0] & MidiBytes::ChannelMask;
    if (kind == MidiBytes::ControlChange &&
        (message[1] == MidiMessage::AllNotesOff || message[1] == MidiMessage::AllSoundOff)) {
        // Takes away this channel alone; notes that other channels still sound stay lit.
        for (int note = 0; note < NoteCount; ++note) {
            std::uint16_t &channels = m_inputNotes[static_cast<std::size_t>(note)];
            channels = static_cast<std::uint16_t>(channels & ~Bit(channel));
            m_keyboard->SetLit(note, channels != 0);
        }
        return;
    }
    if (kind != MidiBytes::NoteOn && kind != MidiBytes::NoteOff)
        return;
    const int note = message[1];
    std::uint16_t &channels = m_inputNotes[static_cast<std::size_t>(note)];
    // In MIDI a note on with velocity 0 is a note off.
    const bool on = kind == MidiBytes::NoteOn && message[2] != 0;
    // Note 60 on channels 0 and 2 holds the bits 1 + 4 = 5; its end on channel 0 leaves 4, so the
    // key stays lit. A repeated note on sets the same bit again, and a single note off clears it.
    channels = static_cast<std::uint16_t>(on ? channels | Bit(channel) : channels & ~Bit(channel));
    m_keyboard->SetLit(note, channels != 0);
}

void TAuditionKeyboardWindow::InputSilenced() {
    // The bits go along with the lights; a stale bit would keep a key lit after its next note off.
    m_inputNotes.fill(0);
    m_keyboard->ClearLit();
}
