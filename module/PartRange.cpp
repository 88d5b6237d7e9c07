/*
 * Corrects a part record in place, taking its limits from TParameterCatalogue. The identity fields
 * and toggles come first, then the plain fields and sound parameters, and last the drum entries.
 * The drum step relies on DrumMode having been corrected before it picks the kit.
 */
#include "module/PartRange.h"

#include "module/Catalogue.h"
#include "module/PartSlotTable.h"
#include "platform/MidiBytes.h"

#include <algorithm>

namespace PartRange {

namespace {

void ClampField(TSgPart &part, TPartField field) {
    const TValueRange range = TParameterCatalogue::RangeOf(field);
    part.Set(field, std::clamp(part.Get(field), range.Minimum, range.Maximum));
}

bool IsSlotNumber(int value) {
    return value >= 0 && value < TPartSlotTable::SlotCount;
}

} // namespace

void BringIntoRange(TSgPart &part, int slot) {
    // Any slot number passes, not just the given one: an index of 5 in a part meant for slot 3 is
    // kept.
    const bool indexValid = IsSlotNumber(part.Get(PartField::Index));
    // Any block whose module address is still a data byte is the module's to take.
    const bool blockValid = TParameterCatalogue::PartAddress(part) <= MidiBytes::DataMax;
    // The table of defaults is built only when needed, and only the field at fault is copied from
    // it, so the rest of the part survives.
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
    // A kit number that is too high becomes 0 rather than the nearest kit, which makes the part
    // melodic and ends the work before the drum entries.
    if (part.Get(PartField::DrumMode) > TSgPart::DrumKitCount)
        part.Set(PartField::DrumMode, 0);

    for (const TPartField field : {PartField::Channel, PartField::Program, PartField::Bank,
                                   PartField::Level, PartField::ReverbSend})
        ClampField(part, field);
    // The portamento switch takes one of two values, so a 1 becomes 64, where clamping could leave
    // a value in between.
    for (const TSoundParameter &parameter : TParameterCatalogue::SoundParameters()) {
        if (parameter.Field == PartField::PortaSwitch)
            part.Set(parameter.Field,
                     part.Get(parameter.Field) != 0 ? PortaSwitchOn : PortaSwitchOff);
        else
            ClampField(part, parameter.Field);
    }

    // The drum note and the entries of the kit in use are shown and sent with a drum part.
    const int kit = part.Get(PartField::DrumMode);
    // Kit 0 has no entries to correct.
    if (kit == 0)
        return;
    ClampField(part, PartField::DrumNote);
    for (int note = TSgPart::FirstDrumNote; note <= TSgPart::LastDrumNote; ++note)
        if (TParameterCatalogue::HasDrumNrpns(part, note))
            ClampDrumEntry(part, kit, note);
}

// Corrects every drum field of one entry. The kit and note are used as given, so the caller must
// pass valid ones.
void ClampDrumEntry(TSgPart &part, int kit, int note) {
    for (const TDrumField field : DrumEntryFields) {
        const TValueRange range = TParameterCatalogue::RangeOf(field);
        part.SetDrum(kit, note, field,
                     std::clamp(part.GetDrum(kit, note, field), range.Minimum, range.Maximum));
    }
}

} // namespace PartRange
