/*
 * Builds the sound parameter groups from one layout table and ties each control to its catalogue
 * parameter. The constructor creates the groups, and CreateGroup records a pair of parameter and
 * control for each place. The pairs are then checked against the catalogue and put in its order.
 * From then on both ControlOf lookups and ShowPart work on that one list, and ShowValue alone
 * knows how each kind of control takes a value.
 */
#include "editor/SoundOffsetsPanel.h"

#include "controls/GlyphButton.h"
#include "controls/Knob.h"
#include "controls/SpinEdit.h"
#include "editor/ControlBindings.h"
#include "editor/ControlEvents.h"
#include "editor/ControlFactory.h"
#include "module/Catalogue.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>

#include <algorithm>
#include <stdexcept>
#include <string>

using namespace ControlFactory;

// The constructor picks the groups by index, so their order here must match it. Positions of
// controls and labels are relative to their group box. The number after the display name is the
// text length of a spin edit; knobs and the toggle leave it 0. The control names also select the
// parameter and the change event, so they are more than labels.
const std::array<TSoundOffsetsPanel::TGroupPlace, 5> &TSoundOffsetsPanel::Layout() {
    using enum TKind;
    // clang-format off
    static const std::array<TGroupPlace, 5> layout{{
        {"gbController", " Controller ", {6, 176, 174, 81},
         {{Knob, "knShape", "meShape", 0, {8, 16}},
          {Knob, "knTone", "meTone", 0, {41, 16}},
          {Knob, "knSpecial", "meSpecial", 0, {74, 16}},
          {SpinEdit, "sePorta", nullptr, 3, {113, 16}},
          {Toggle, "buPorta", nullptr, 0, {113, 41}}},
         "laShape", " Shape   Tone   Special    Portamento", {10, 62, 160, 12}},
        {"gbTuning", " Tuning ", {178, 176, 137, 81},
         {{SpinEdit, "sePitchSens", nullptr, 2, {8, 16}},
          {Knob, "knFine", "meFine", 0, {57, 16}},
          {Knob, "knCoarse", "meCoarse", 0, {90, 16}}},
         "laTuning", "Pitch sens.     Fine   Coarse", {8, 62, 125, 12}},
        {"gbEnvelope", " Envelope Offsets", {6, 262, 116, 81},
         {{Knob, "knAttack", "meAttac", 0, {8, 16}},
          {Knob, "knDecay", "meDecay", 0, {41, 16}},
          {Knob, "knRelease", "meRelease", 0, {74, 16}}},
         "laEnvelope", " Attack Decay Release", {12, 62, 100, 12}},
        {"gbLFO", " LFO Offsets", {120, 262, 116, 81},
         {{Knob, "knRate", "meRate", 0, {8, 16}},
          {Knob, "knDepth", "meDepth", 0, {41, 16}},
          {Knob, "knDelay", "meDelay", 0, {74, 16}}},
         "laLFO", "  Rate    Depth  Delay", {10, 62, 100, 12}},
        {"gbFilter", " Filter Offsets", {234, 262, 82, 81},
         {{Knob, "knCutOff", "meCutOff", 0, {8, 16}},
          {Knob, "knReso", "meReso", 0, {41, 16}}},
         "laFilter", "Cut-off  Reso.", {12, 62, 66, 12}},
    }};
    // clang-format on
    return layout;
}

TSoundOffsetsPanel::TSoundOffsetsPanel(QWidget *parent, TControlEvents &events) {
    const std::array<TGroupPlace, 5> &layout = Layout();
    gbController = CreateGroup(parent, layout[0], events);
    // These two are found by the names that the layout's first group gives them; renaming one
    // there means renaming it here, as ShowValue relies on both pointers.
    sePorta = gbController->findChild<TSpinEdit *>(QStringLiteral("sePorta"));
    buPorta = gbController->findChild<TGlyphButton *>(QStringLiteral("buPorta"));
    Label(gbController, "laPortaTime", "on", {141, 41, 20, 19});
    gbTuning = CreateGroup(parent, layout[1], events);
    gbEnvelope = CreateGroup(parent, layout[2], events);
    gbLFO = CreateGroup(parent, layout[3], events);
    gbFilter = CreateGroup(parent, layout[4], events);
    // Only this group starts hidden; SetVisible later shows or hides all five together.
    gbController->hide();

    // In the catalogue's order, each parameter with its one control.
    std::vector<TSoundControl> ordered;
    for (const TSoundParameter &parameter : TParameterCatalogue::SoundParameters()) {
        // Parameters are compared by address, so the bindings must point at the catalogue's own
        // entries. A count of 0 means that the layout lacks a control for the parameter, and 2
        // that two places edit the same one; both stop the construction.
        const auto count =
            std::count_if(m_controls.begin(), m_controls.end(),
                          [&](const TSoundControl &each) { return each.Parameter == &parameter; });
        if (count != 1)
            throw std::logic_error(std::string("The sound parameter ") + parameter.Name + " has " +
                                   std::to_string(count) + " controls");
        ordered.push_back(ControlOf(parameter));
    }
    // Replaced only after the loop, since ControlOf searches the unordered list while the new one
    // is being filled.
    m_controls = std::move(ordered);
}

QGroupBox *TSoundOffsetsPanel::CreateGroup(QWidget *parent, const TGroupPlace &place,
                                           TControlEvents &events) {
    QGroupBox *group = Group(parent, place.Name, place.Caption, place.Bounds);
    for (const TPlace &control : place.Controls) {
        QWidget *created = CreateControl(group, control, events);
        const TSoundParameter *parameter = ControlBindings::SoundParameterOf(control.Control);
        // Catches a control name in the layout that the bindings do not know, before a null
        // parameter can enter the list.
        if (parameter == nullptr)
            throw std::logic_error(std::string("The control ") + control.Control +
                                   " edits no sound parameter");
        m_controls.push_back({parameter, created});
    }
    Label(group, place.LabelName, place.LabelText, place.LabelBounds);
    return group;
}

QWidget *TSoundOffsetsPanel::CreateControl(QGroupBox *group, const TPlace &place,
                                           TControlEvents &events) {
    switch (place.Kind) {
    case TKind::Knob:
        return KnobWithDisplay(group, place.Control, place.Display, place.At,
                               events.Change(place.Control));
    case TKind::SpinEdit:
        return SpinEdit(group, place.Control, place.MaxLength, place.At,
                        events.Change(place.Control));
    case TKind::Toggle:
        return Toggle(group, place.Control, {place.At, ToggleSize}, events.Change(place.Control));
    }
    // Reached only by a value outside the enumeration, as each case returns.
    throw std::logic_error("No such kind of control");
}

const TSoundOffsetsPanel::TSoundControl &
TSoundOffsetsPanel::ControlOf(const TSoundParameter &parameter) const {
    // The match is by address: pass a reference to the catalogue's own entry, since a copy with
    // equal contents is not found and throws.
    for (const TSoundControl &control : m_controls)
        if (control.Parameter == &parameter)
            return control;
    throw std::logic_error(std::string("The window has no control for ") + parameter.Name);
}

const TSoundOffsetsPanel::TSoundControl &
TSoundOffsetsPanel::ControlOf(const QObject *control) const {
    for (const TSoundControl &sound : m_controls)
        if (sound.Control == control)
            return sound;
    // The error text reads the object's name, so the control must not be null.
    throw std::logic_error("The control " + control->objectName().toStdString() +
                           " edits no sound parameter");
}

void TSoundOffsetsPanel::ShowValue(const TSoundControl &control, int value) {
    if (auto *knob = qobject_cast<TKnob *>(control.Control))
        knob->SetValue(value);
    else if (auto *spin = qobject_cast<TSpinEdit *>(control.Control))
        spin->SetValue(value);
    else if (auto *button = qobject_cast<QAbstractButton *>(control.Control))
        button->setChecked(value != 0);
    // The button's new state is read back after it was set: a value of 0 raises it and disables
    // the time, while 1 or 127 presses it and enables the time. The time's value is set
    // separately, so it is shown even while disabled and the order of the controls in ShowPart
    // does not matter.
    if (control.Control == buPorta)
        sePorta->setEnabled(buPorta->isChecked());
}

void TSoundOffsetsPanel::ShowPart(const TSgPart &part) {
    for (const TSoundControl &control : m_controls)
        ShowValue(control, part.Get(control.Parameter->Field));
}

void TSoundOffsetsPanel::SetVisible(bool visible) {
    for (QGroupBox *group : {gbController, gbTuning, gbLFO, gbEnvelope, gbFilter})
        group->setVisible(visible);
}
