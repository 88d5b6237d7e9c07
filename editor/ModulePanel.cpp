/*
 * Builds the module group at fixed pixel positions and copies the model's module-wide values into
 * its controls. The constructor creates each control under a fixed name and asks the events object
 * for the handler of that same name. Show then goes one way, from model to controls, and leaves
 * the device lists and lamps alone.
 */
#include "editor/ModulePanel.h"

#include "controls/GlyphButton.h"
#include "controls/Knob.h"
#include "controls/Led.h"
#include "editor/ControlBindings.h"
#include "editor/ControlEvents.h"
#include "editor/ControlFactory.h"
#include "editor/DeviceComboBox.h"
#include "model/SetupModel.h"
#include "module/AkaiData.h"

#include <QLabel>
#include <QLineEdit>

using namespace ControlFactory;

namespace {

// The list type is a parameter because the device lists are TDeviceComboBox while the reverb list
// is a plain QComboBox. One name serves both the widget and its handler, so the two cannot drift
// apart.
template <class TList>
TList *DropDown(QWidget *parent, const char *name, QRect bounds, TControlEvents &events) {
    auto *list = Named(new TList(parent), name, bounds);
    BindChoice(list, events.Change(name));
    return list;
}

} // namespace

TModulePanel::TModulePanel(QWidget *parent, TControlEvents &events)
    : TGroupBox(QStringLiteral(" Module "), parent) {
    MakeGroup(*this, "gbModule", {6, 4, 309, 81});
    laIn = Label(this, "laIn", "MIDI In:", {8, 14, 42, 18});
    cbInDev = DropDown<TDeviceComboBox>(this, "cbInDev", {50, 14, 100, 18}, events);
    ledIn = Led(this, "ledIn", TLEDColor::Green, {155, 16, 15, 13});
    laOut = Label(this, "laOut", "MIDI Out: ", {8, 35, 42, 18});
    cbOutDev = DropDown<TDeviceComboBox>(this, "cbOutDev", {50, 35, 100, 18}, events);
    ledOut = Led(this, "ledOut", TLEDColor::Red, {155, 39, 15, 10});
    Label2 = Label(this, "Label2", "Reverb:", {8, 56, 42, 18});
    cbRevType = DropDown<QComboBox>(this, "cbRevType", {50, 56, 100, 18}, events);
    // The entries stand in the order of the model's reverb type, since Show uses that number
    // directly as the list index.
    cbRevType->addItems(AkaiData::ReverbTypeNames());
    buReverb = Toggle(this, "buReverb", {{153, 56}, ToggleSize}, events.Change("buReverb"));
    laSystem = Label(this, "laSystem", "on/off", {180, 56, 26, 19});
    Label1 = Label(this, "Label1", "Master:", {209, 55, 32, 22});
    // The master knob stands left of its display.
    meMaster = ValueDisplay(this, "meMaster", ControlBindings::ShownRangeOf("knMaster"), {266, 55});
    // The display has to exist before the knob, which takes it as an argument.
    knMaster = Knob(this, "knMaster", {242, 56}, meMaster, events.Change("knMaster"));
    SpeedButton1 = PushButton(this, "SpeedButton1", {Glyph("CROSS"), Glyph("CROSS_DISABLED")},
                              {{212, 12}, ButtonSize}, events.Change("SpeedButton1"));
    buResetAll = PushButton(this, "buResetAll", {Glyph("LIGHTNING")}, {{245, 12}, ButtonSize},
                            events.Change("buResetAll"));
    buMulti = Toggle(this, "buMulti", {{278, 12}, ButtonSize}, events.Change("buMulti"));
    Label3 = Label(this, "Label3", "Panik    Reset     Multi", {213, 35, 90, 12});
}

void TModulePanel::Show(const TSetupModel &model) {
    buMulti->setChecked(model.MultiMode());
    cbRevType->setCurrentIndex(model.ReverbType());
    buReverb->setChecked(model.ReverbOn());
    knMaster->SetValue(model.MasterVolume());
}
