#pragma once

#include "controls/Led.h"
#include "controls/Panel.h"
#include "controls/Picture.h"
#include "module/ValueRange.h"
#include "platform/NotifyEvent.h"

#include <QComboBox>
#include <QFont>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QString>

#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QWidget;
class TGlyphButton;
class TKnob;
class TSpinEdit;

// The main window's controls as it draws them: named, placed, in its fonts and colours, with
// their events bound. Ranges and defaults come from the binding table.
namespace ControlFactory {

inline constexpr QRgb Aqua = qRgb(0, 255, 255);
inline constexpr QSize ToggleSize(25, 19);
inline constexpr QSize ButtonSize(25, 22);

QFont ArialFont(int pixels, bool bold = false, bool italic = false);
// The glyph of that name: its pixel art and its scalable art.
TPicture Glyph(const char *name);

template <class TWidget> TWidget *Named(TWidget *widget, const char *name, QRect bounds) {
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(bounds);
    return widget;
}

void SetColours(QWidget *widget, const QColor &background, const QColor &text);
// A group box that is one of the window's own: the group as the widget itself.
void MakeGroup(QGroupBox &group, const char *name, QRect bounds);
QGroupBox *Group(QWidget *parent, const char *name, const char *caption, QRect bounds);
QLabel *Label(QWidget *parent, const char *name, const char *caption, QRect bounds);
// The glyph of that name centred in bounds, drawn from its scalable art on finer screens.
QLabel *Picture(QWidget *parent, const char *name, const char *glyph, QRect bounds);
// Only a choice of the user is a change; the program selects entries without one.
void BindChoice(QComboBox *list, TNotifyEvent change);
TLED *Led(QWidget *parent, const char *name, TLEDColor color, QRect bounds);
// A lamp that stays down when clicked.
TGlyphButton *Toggle(QWidget *parent, const char *name, QRect bounds, TNotifyEvent click);
TGlyphButton *PushButton(QWidget *parent, const char *name, std::vector<TPicture> glyphs,
                         QRect bounds, TNotifyEvent click);
// A change of the checked state by the program is reported too.
QCheckBox *CheckBox(QWidget *parent, const char *name, const char *caption, QRect bounds,
                    TNotifyEvent click);
// The display of a knob whose range takes negative values also takes a sign.
QLineEdit *ValueDisplay(QWidget *parent, const char *name, const TValueRange &range,
                        QPoint topLeft);
TSpinEdit *SpinEdit(QWidget *parent, const char *name, int maxLength, QPoint topLeft,
                    TNotifyEvent change);
// Where a knob stands centred under its value display.
QPoint Under(const QLineEdit *display);
// The range and value are applied before the event is bound, so creating a knob reports
// nothing.
TKnob *Knob(QWidget *parent, const char *name, QPoint topLeft, QLineEdit *display,
            TNotifyEvent change);
// A knob centred under a value display of its own.
TKnob *KnobWithDisplay(QWidget *parent, const char *knob, const char *display, QPoint displayAt,
                       TNotifyEvent change);
TPanel *Cell(QWidget *parent, const QString &name, int row, QRect bounds, TPanel::TBevel bevel,
             QColor background, QColor text, const QString &caption);

} // namespace ControlFactory
