/*
 * Builds widgets that are ready for use: named, placed, coloured and connected to a handler, which
 * is called with the widget itself as the sender. New widgets go to the parent passed in, which
 * owns them from then on. Knobs and spin edits look up their range and default by object name, so
 * that name must be in the binding table, or ShownRangeOf throws. A knob with a display needs the
 * display first, since its place is worked out from it.
 */
#include "editor/ControlFactory.h"

#include "controls/GlyphButton.h"
#include "controls/GroupBox.h"
#include "controls/Knob.h"
#include "controls/PictureLabel.h"
#include "controls/SpinEdit.h"
#include "editor/ControlBindings.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <utility>

namespace ControlFactory {

namespace {

// Value displays: a space, three places, a space; empty places show as spaces. The signed
// mask also takes a sign.
constexpr char SignedMask[] = " ### ; ";
// In a Qt input mask, 0 stands for an optional digit and # for an optional digit or sign; the
// character after the semicolon fills the empty places.
constexpr char UnsignedMask[] = " 000 ; ";

constexpr QRgb ButtonFace = qRgb(192, 192, 192);
// The top of every knob placed by Under, whatever the height of its display.
constexpr int KnobTop = 41;

constexpr QSize ValueDisplaySize(33, 22);
constexpr QSize SpinEditSize(45, 22);
constexpr int KnobSize = 20;

} // namespace

// A size in pixels does not change with the screen's font resolution, so the text keeps its
// proportion to the fixed bounds of the controls.
QFont ArialFont(int pixels, bool bold, bool italic) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

TPicture Glyph(const char *name) {
    const QString path = QStringLiteral(":/glyphs/%1").arg(QLatin1String(name));
    // Both files share the base name: "LAMP_UP" is read from :/glyphs/LAMP_UP.xpm and
    // :/glyphs/LAMP_UP.svg. A pixmap that cannot be loaded is null and raises no error, so a
    // misspelt name shows only on the screen.
    return TPicture(QPixmap(path + QStringLiteral(".xpm"), "XPM"), path + QStringLiteral(".svg"));
}

namespace {

// Dark green up, grey checkered disabled, half lit while pressed, bright green down.
std::vector<TPicture> LampGlyphs() {
    return {Glyph("LAMP_UP"), Glyph("LAMP_DISABLED"), Glyph("LAMP_PRESSED"), Glyph("LAMP_DOWN")};
}

} // namespace

void SetColours(QWidget *widget, const QColor &background, const QColor &text) {
    QPalette colours = widget->palette();
    colours.setColor(QPalette::Base, background);
    colours.setColor(QPalette::Window, background);
    colours.setColor(QPalette::Text, text);
    colours.setColor(QPalette::WindowText, text);
    // A role set without a group is set for the disabled state too, so the greys must come after
    // the colours above, which would otherwise overwrite them.
    colours.setColor(QPalette::Disabled, QPalette::Text, Qt::gray);
    colours.setColor(QPalette::Disabled, QPalette::WindowText, Qt::gray);
    widget->setPalette(colours);
}

void MakeGroup(QGroupBox &group, const char *name, QRect bounds) {
    Named(&group, name, bounds);
}

QGroupBox *Group(QWidget *parent, const char *name, const char *caption, QRect bounds) {
    return Named(new TGroupBox(QString::fromLatin1(caption), parent), name, bounds);
}

QLabel *Label(QWidget *parent, const char *name, const char *caption, QRect bounds) {
    auto *label = Named(new QLabel(QString::fromLatin1(caption), parent), name, bounds);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

QLabel *Picture(QWidget *parent, const char *name, const char *glyph, QRect bounds) {
    auto *picture = Named(new TPictureLabel(Glyph(glyph), parent), name, bounds);
    picture->setAlignment(Qt::AlignCenter);
    return picture;
}

void BindChoice(QComboBox *list, TNotifyEvent change) {
    // The index that the signal brings is dropped; the handler reads the choice from the list. It
    // is called untested, so change must not be empty.
    QObject::connect(list, &QComboBox::activated, list,
                     [list, change = std::move(change)](int) { change(list); });
}

TLED *Led(QWidget *parent, const char *name, TLEDColor color, QRect bounds) {
    auto *led = Named(new TLED(parent), name, bounds);
    led->SetColor(color);
    return led;
}

// The signal clicked is not sent by setChecked, so the program can set the lamp without a report,
// unlike the state of a CheckBox. The handler must not be empty here.
TGlyphButton *Toggle(QWidget *parent, const char *name, QRect bounds, TNotifyEvent click) {
    auto *button = Named(new TGlyphButton(LampGlyphs(), true, parent), name, bounds);
    QObject::connect(button, &QAbstractButton::clicked, button,
                     [button, click = std::move(click)] { click(button); });
    return button;
}

TGlyphButton *PushButton(QWidget *parent, const char *name, std::vector<TPicture> glyphs,
                         QRect bounds, TNotifyEvent click) {
    auto *button = Named(new TGlyphButton(std::move(glyphs), false, parent), name, bounds);
    // A button may come without a handler; it is then left unconnected, as calling an empty one
    // would fail at the click.
    if (click)
        QObject::connect(button, &QAbstractButton::clicked, button,
                         [button, click = std::move(click)] { click(button); });
    return button;
}

QCheckBox *CheckBox(QWidget *parent, const char *name, const char *caption, QRect bounds,
                    TNotifyEvent click) {
    auto *box = Named(new QCheckBox(QString::fromLatin1(caption), parent), name, bounds);
    // A change of the checked state by the program is reported too.
    QObject::connect(box, &QCheckBox::toggled, box,
                     [box, click = std::move(click)](bool) { click(box); });
    return box;
}

QLineEdit *ValueDisplay(QWidget *parent, const char *name, const TValueRange &range,
                        QPoint topLeft) {
    auto *display = Named(new QLineEdit(parent), name, QRect(topLeft, ValueDisplaySize));
    display->setFont(ArialFont(11));
    SetColours(display, Qt::black, Aqua);
    // A range of -50 to 50 gets the signed mask, one of 0 to 127 the unsigned. The mask is set
    // before the text, so that the default is laid out by it.
    display->setInputMask(QLatin1String(range.Minimum < 0 ? SignedMask : UnsignedMask));
    display->setText(QString::number(range.Default));
    return display;
}

TSpinEdit *SpinEdit(QWidget *parent, const char *name, int maxLength, QPoint topLeft,
                    TNotifyEvent change) {
    const TValueRange range = ControlBindings::ShownRangeOf(name);
    auto *spin = Named(new TSpinEdit(parent), name, QRect(topLeft, SpinEditSize));
    spin->setFont(ArialFont(11));
    SetColours(spin, Qt::black, Aqua);
    // Taken after SetColours, so the black field and the aqua digits stay. WindowText goes from
    // aqua to black in every state, which also replaces the grey that SetColours gave it for the
    // disabled one.
    QPalette buttons = spin->palette();
    buttons.setColor(QPalette::Button, ButtonFace);
    buttons.setColor(QPalette::WindowText, Qt::black);
    spin->setPalette(buttons);
    spin->SetMaxLength(maxLength);
    spin->SetMinimum(range.Minimum);
    spin->SetMaximum(range.Maximum);
    spin->SetValue(range.Default);
    // Bound last, so that setting the limits and the default above does not reach the handler.
    spin->OnChange = std::move(change);
    return spin;
}

QPoint Under(const QLineEdit *display) {
    const QRect shown = display->geometry();
    // A display at left 10 and 33 wide puts the knob at 10 + (33 - 20) / 2 = 16, the half pixel
    // being dropped. The point is in the coordinates of the display's parent, so the knob needs
    // the same parent.
    return {shown.left() + (shown.width() - KnobSize) / 2, KnobTop};
}

TKnob *Knob(QWidget *parent, const char *name, QPoint topLeft, QLineEdit *display,
            TNotifyEvent change) {
    const TValueRange range = ControlBindings::ShownRangeOf(name);
    auto *knob = new TKnob(parent);
    knob->setObjectName(QLatin1String(name));
    // The knob is moved but not resized, so the centring done by Under relies on its being
    // KnobSize wide.
    knob->move(topLeft);
    knob->SetMinimum(range.Minimum);
    knob->SetMaximum(range.Maximum);
    knob->SetValue(range.Default);
    knob->SetDefault(range.Default);
    knob->SetDisplay(display);
    knob->OnValueChange = std::move(change);
    return knob;
}

TKnob *KnobWithDisplay(QWidget *parent, const char *knob, const char *display, QPoint displayAt,
                       TNotifyEvent change) {
    // The range is looked up under the knob's name; the display's own name need not be bound.
    QLineEdit *shown =
        ValueDisplay(parent, display, ControlBindings::ShownRangeOf(knob), displayAt);
    return Knob(parent, knob, Under(shown), shown, std::move(change));
}

// The name is a QString, so it can be put together at run time, which Named does not take. The row
// is stored unchanged as the tag, and no event is bound here.
TPanel *Cell(QWidget *parent, const QString &name, int row, QRect bounds, TPanel::TBevel bevel,
             QColor background, QColor text, const QString &caption) {
    auto *cell = new TPanel(parent);
    cell->setObjectName(name);
    cell->setGeometry(bounds);
    cell->SetTag(row);
    cell->SetBevel(bevel);
    cell->SetColor(background);
    cell->SetFontColor(text);
    cell->SetCaption(caption);
    return cell;
}

} // namespace ControlFactory
