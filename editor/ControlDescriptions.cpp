/*
 * Derives the spoken name and the tooltip of a control from its object name and sets them on the
 * widgets. Sound parameters bring their own text, other controls take it from the tables here, and
 * the strip's cells have their names parsed. Ranges come from the control bindings, so a tooltip
 * counts as its control does. Describe applies all this to the children of a window, which must
 * have their object names by then.
 */
#include "editor/ControlDescriptions.h"

#include "controls/Knob.h"
#include "controls/Panel.h"
#include "editor/ControlBindings.h"
#include "module/CatalogueMessages.h"
#include "module/SoundParameter.h"

#include <QWidget>

#include <algorithm>
#include <array>

namespace {

// The controls of values that are no sound parameter, with what they send.
struct TDescription {
    // A row with ShowsRange set needs a name that is in the binding table too, as RangeText throws
    // for a control that edits no value.
    const char *ObjectName;
    const char *Name;
    // Stands in brackets at the end of the tooltip.
    const char *Message;
    // A switch or a list shows no range of numbers.
    bool ShowsRange = true;
};

// clang-format off
constexpr std::array<TDescription, 20> Descriptions{{
    {"knMaster",     "Master volume", "system exclusive"},
    {"buReverb",     "Reverb on/off", "system exclusive", false},
    {"cbRevType",    "Reverb type", "system exclusive", false},
    {"buMulti",      "Multi mode", "GM System On/Off and every part", false},
    {"seChannel",    "Channel", "system exclusive"},
    {"seBank",       "Bank", "CC 0 with the program"},
    {"seProgNr",     "Program", "program change"},
    {"knReverb",     "Reverb send", "CC 91"},
    {"knLevel",      "Level", "system exclusive"},
    {"cbDrum1",      "Drum kit 1", "GS system exclusive", false},
    {"cbDrum2",      "Drum kit 2", "GS system exclusive", false},
    {"seDrNote",     "Drum note", "its four drum NRPNs"},
    {"knDrPitch",    "Drum pitch", "NRPN 24/note"},
    {"knDrVol",      "Drum volume", "NRPN 26/note"},
    {"knDrPan",      "Drum pan", "NRPN 28/note"},
    {"knDrRev",      "Drum reverb", "NRPN 29/note"},
    {"buPorta",      "Portamento on/off", "CC 65", false},
    {"SpeedButton1", "Panik", "notes, sounds and sustain off, controllers reset on every channel", false},
    {"buResetAll",   "Reset all", "the module's reset and every part", false},
    {"buTest",       "Test note", "a note on the drum note", false},
}};

// Controls that send nothing of their own.
constexpr std::array<std::pair<const char *, const char *>, 7> Names{{
    {"cbInDev", "MIDI In"},
    {"cbOutDev", "MIDI Out"},
    {"ledIn", "MIDI In activity"},
    {"ledOut", "MIDI Out activity"},
    {"buResetPart", "Reset part"},
    {"paBack", "Pultrion"},
    {"imLogo", "Logo"},
}};
// clang-format on

const TDescription *DescriptionOf(std::string_view objectName) {
    for (const TDescription &description : Descriptions)
        if (objectName == description.ObjectName)
            return &description;
    return nullptr;
}

// The sign is written apart from the digits: -50 is negated to 50 and put behind the minus sign,
// while 7 stays as it is.
QString Number(int value) {
    // A minus sign, not a hyphen.
    return value < 0 ? QStringLiteral("\u2212%1").arg(-value) : QString::number(value);
}

// Lets the std::invalid_argument of ShownRangeOf through, so it may be asked only for bound
// controls.
QString RangeText(std::string_view objectName) {
    const TValueRange range = ControlBindings::ShownRangeOf(objectName);
    return Number(range.Minimum) + QStringLiteral("\u2026") + Number(range.Maximum);
}

QString MessageOf(const TSoundParameter &parameter) {
    // Without a default label, a compiler that checks switches over enumerations can point out a
    // kind added later and not handled here.
    switch (parameter.Kind) {
    case TSoundMessageKind::Controller:
        return QStringLiteral("CC %1").arg(parameter.Number);
    case TSoundMessageKind::Rpn:
        return QStringLiteral("RPN %1/%2").arg(parameter.Number).arg(parameter.Lsb);
    case TSoundMessageKind::Nrpn:
        return QStringLiteral("NRPN %1/%2").arg(parameter.Number).arg(parameter.Lsb);
    }
    // Reached only by a kind that has no case above; the tooltip would then end in empty brackets.
    return {};
}

// "P 3 mute" for the strip's cell "paMute2".
QString StripCellName(const QString &objectName) {
    // Read by hand: a regular expression here would bring in its compiler and its memory for
    // the names of a few cells.
    static constexpr std::array<const char *, 5> Columns{"Part", "Mute", "Chan", "Level", "Prog"};
    const QString prefix = QStringLiteral("pa");
    if (!objectName.startsWith(prefix))
        return {};
    const QStringView rest = QStringView(objectName).mid(prefix.size());
    QString column;
    // No column name is the beginning of another, so at most one matches and their order does not
    // matter.
    for (const char *name : Columns)
        if (rest.startsWith(QLatin1String(name)))
            column = QLatin1String(name);
    const QStringView number = rest.mid(column.size());
    // all_of is true for an empty range, so emptiness is tested separately: "paMute" would
    // otherwise pass, convert to 0 and be called "P 1 mute".
    const bool digits = !number.isEmpty() && std::all_of(number.begin(), number.end(),
                                                         [](QChar c) { return c.isDigit(); });
    if (column.isEmpty() || !digits)
        return {};
    // Cells are numbered from 0 and spoken from 1: "paLevel0" gives "P 1 level".
    const QString part = QStringLiteral("P %1").arg(number.toInt() + 1);
    if (column == QLatin1String("Part"))
        return part;
    if (column == QLatin1String("Mute"))
        return part + QStringLiteral(" mute");
    if (column == QLatin1String("Chan"))
        return part + QStringLiteral(" channel");
    if (column == QLatin1String("Level"))
        return part + QStringLiteral(" level");
    // Only "Prog" is left here, so a column added to the array needs a branch of its own above.
    return part + QStringLiteral(" program");
}

} // namespace

namespace ControlDescriptions {

// The sources are tried from the parameter's own name down to the parsed cell name, and the first
// that knows the control wins. For buPorta the parameter's name is therefore spoken, if the
// catalogue has one, and not the "Portamento on/off" of the table.
QString NameOf(std::string_view objectName) {
    if (const TSoundParameter *parameter = ControlBindings::SoundParameterOf(objectName))
        return QLatin1String(parameter->Name);
    if (const TDescription *description = DescriptionOf(objectName))
        return QLatin1String(description->Name);
    for (const auto &[name, text] : Names)
        if (objectName == name)
            return QLatin1String(text);
    // A string view need not end in a null character, so its length is passed along.
    return StripCellName(QString::fromUtf8(objectName.data(), qsizetype(objectName.size())));
}

QString ToolTipOf(std::string_view objectName) {
    if (const TSoundParameter *parameter = ControlBindings::SoundParameterOf(objectName)) {
        // The portamento switch has no range worth showing, so even as a sound parameter it goes
        // on to the table, whose row gives "Portamento on/off (CC 65)".
        const bool isSwitch = parameter->Field == PartField::PortaSwitch;
        if (!isSwitch)
            return QStringLiteral("%1 %2 (%3)")
                .arg(QLatin1String(parameter->Name), RangeText(objectName), MessageOf(*parameter));
    }
    const TDescription *description = DescriptionOf(objectName);
    // Controls listed only in Names and the cells of the strip end here: they have a spoken name
    // but no tooltip.
    if (description == nullptr)
        return {};
    if (!description->ShowsRange)
        return QStringLiteral("%1 (%2)").arg(QLatin1String(description->Name),
                                             QLatin1String(description->Message));
    return QStringLiteral("%1 %2 (%3)")
        .arg(QLatin1String(description->Name), RangeText(objectName),
             QLatin1String(description->Message));
}

void Describe(QWidget &window) {
    // findChildren goes down through all levels, so controls inside group boxes are reached as
    // well; the window itself is not among them.
    for (QWidget *control : window.findChildren<QWidget *>()) {
        const std::string name = control->objectName().toStdString();
        const QString spoken = NameOf(name);
        // Widgets that are not known by name, such as the inner parts of a control, keep what they
        // have.
        if (spoken.isEmpty())
            continue;
        control->setAccessibleName(spoken);
        const QString tip = ToolTipOf(name);
        // An empty tip is not set, so a tooltip that the control already has is kept.
        if (!tip.isEmpty())
            control->setToolTip(tip);
        // A value display is named after its knob, as in "Level value", and shares the knob's
        // tooltip.
        if (const auto *knob = qobject_cast<const TKnob *>(control); knob && knob->Display()) {
            knob->Display()->setAccessibleName(spoken + QStringLiteral(" value"));
            knob->Display()->setToolTip(tip);
        }
    }
}

} // namespace ControlDescriptions
