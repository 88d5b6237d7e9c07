#include "module/PartRange.h"

#include "module/Catalogue.h"
#include "module/PartSlotTable.h"
#include "platform/MidiBytes.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace PartRange {

namespace {

// Channel and program are shown one higher than they are held.
constexpr int ShownOffset = 1;

void ClampField(TSgPart &part, TPartField field, int minimum, int maximum) {
    part.Set(field, std::clamp(part.Get(field), minimum, maximum));
}

void ClampToControl(TSgPart &part, TPartField field, std::string_view control,
                    int shownOffset = 0) {
    const TControlRange range = TParameterCatalogue::RangeOf(control);
    ClampField(part, field, range.Minimum - shownOffset, range.Maximum - shownOffset);
}

bool IsSlotNumber(int value) {
    return value >= 0 && value < TPartSlotTable::SlotCount;
}

} // namespace

void BringIntoRange(TSgPart &part, int slot) {
    const bool indexValid = IsSlotNumber(part.Get(PartField::Index));
    // Any block whose module address is still a data byte is the module's to take.
    const bool blockValid = TParameterCatalogue::PartAddress(part) <= MidiBytes::DataMax;
    if (!indexValid || !blockValid) {
        TPartSlotTable defaults;
        defaults.Default(slot);
        if (!indexValid)
            part.Set(PartField::Index, defaults.Slot(slot).Get(PartField::Index));
        if (!blockValid)
            part.Set(PartField::Block, defaults.Slot(slot).Get(PartField::Block));
    }
    if (part.Get(PartField::Muted) != 0)
        part.Set(PartField::Muted, 1);
    if (part.Get(PartField::DrumMode) > TSgPart::DrumKitCount)
        part.Set(PartField::DrumMode, 0);

    ClampToControl(part, PartField::Channel, "seChannel", ShownOffset);
    ClampToControl(part, PartField::Program, "seProgNr", ShownOffset);
    ClampToControl(part, PartField::Bank, "seBank");
    ClampToControl(part, PartField::Level, "knLevel");
    ClampToControl(part, PartField::ReverbSend, "knReverb");
    for (const TSoundParameter &parameter : TParameterCatalogue::SoundParameters()) {
        if (parameter.Field.Offset == PartField::PortaSwitch.Offset)
            part.Set(parameter.Field,
                     part.Get(parameter.Field) != 0 ? PortaSwitchOn : PortaSwitchOff);
        else
            ClampField(part, parameter.Field, parameter.Minimum, parameter.Maximum);
    }

    // The drum note and the entries of the kit in use are shown and sent with a drum part.
    const int kit = part.Get(PartField::DrumMode);
    if (kit == 0)
        return;
    ClampToControl(part, PartField::DrumNote, "seDrNote");
    for (int note = TSgPart::FirstDrumNote; note <= TSgPart::LastDrumNote; ++note)
        if (TParameterCatalogue::HasDrumNrpns(part, note))
            ClampDrumEntry(part, kit, note);
}

void ClampDrumEntry(TSgPart &part, int kit, int note) {
    constexpr std::array<std::pair<TDrumField, std::string_view>, 4> knobs{{
        {TDrumField::Pitch, "knDrPitch"},
        {TDrumField::Volume, "knDrVol"},
        {TDrumField::Pan, "knDrPan"},
        {TDrumField::ReverbSend, "knDrRev"},
    }};
    for (const auto &[field, knob] : knobs) {
        const TControlRange range = TParameterCatalogue::RangeOf(knob);
        part.SetDrum(kit, note, field,
                     std::clamp(part.GetDrum(kit, note, field), range.Minimum, range.Maximum));
    }
}

} // namespace PartRange
