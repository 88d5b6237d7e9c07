/*
 * Looks up what a control edits by its object name, in one constant table. Find is the base:
 * ShownRangeOf and SoundParameterOf go through it and then ask the parameter catalogue about the
 * bound value. Ranges leave here in the numbers the user sees, with the row's offset added to what
 * the catalogue gives.
 */
#include "editor/ControlBindings.h"

#include "module/Catalogue.h"

#include <array>
#include <stdexcept>
#include <string>

namespace ControlBindings {

namespace {

constexpr int ShownFromOne = 1;

// clang-format off
constexpr std::array<TControlBinding, 32> Bindings{{
    {"knMaster",    TModuleValue::MasterVolume},
    {"buReverb",    TModuleValue::ReverbOn},
    {"cbRevType",   TModuleValue::ReverbType},
    {"buMulti",     TModuleValue::MultiMode},
    {"seChannel",   PartField::Channel,     ShownFromOne},
    {"seBank",      PartField::Bank},
    {"seProgNr",    PartField::Program,     ShownFromOne},
    {"knReverb",    PartField::ReverbSend},
    {"knLevel",     PartField::Level},
    {"cbDrum1",     PartField::DrumMode},
    {"cbDrum2",     PartField::DrumMode},
    {"knShape",     PartField::Shape},
    {"knTone",      PartField::Tone},
    {"knSpecial",   PartField::Special},
    {"sePorta",     PartField::PortaTime},
    {"buPorta",     PartField::PortaSwitch},
    {"sePitchSens", PartField::PitchSens},
    {"knFine",      PartField::Fine},
    {"knCoarse",    PartField::Coarse},
    {"seDrNote",    PartField::DrumNote},
    {"knDrPitch",   TDrumField::Pitch},
    {"knDrVol",     TDrumField::Volume},
    {"knDrPan",     TDrumField::Pan},
    {"knDrRev",     TDrumField::ReverbSend},
    {"knAttack",    PartField::Attack},
    {"knDecay",     PartField::Decay},
    {"knRelease",   PartField::Release},
    {"knRate",      PartField::Rate},
    {"knDepth",     PartField::Depth},
    {"knDelay",     PartField::Delay},
    {"knCutOff",    PartField::CutOff},
    {"knReso",      PartField::Resonance},
}};
// clang-format on

TValueRange Shown(TValueRange held, int shownAboveHeld) {
    // The default moves along with the bounds: held 0 to 127 with default 0 and an offset of 1
    // gives 1 to 128 with default 1.
    return {held.Minimum + shownAboveHeld, held.Maximum + shownAboveHeld,
            held.Default + shownAboveHeld};
}

} // namespace

std::span<const TControlBinding> All() {
    return Bindings;
}

const TControlBinding *Find(std::string_view objectName) {
    // Object names are unique in the table, though a value may have two controls, as DrumMode has;
    // so a search by name is unambiguous and a search by value would not be.
    for (const TControlBinding &binding : Bindings)
        if (objectName == binding.ObjectName)
            return &binding;
    return nullptr;
}

TValueRange ShownRangeOf(std::string_view objectName) {
    const TControlBinding *binding = Find(objectName);
    if (binding == nullptr)
        throw std::invalid_argument("The control " + std::string(objectName) + " edits no value");
    // The lambda is compiled for each type of TBoundValue, so RangeOf must accept a type newly
    // added there.
    const TValueRange held =
        std::visit([](auto value) { return TParameterCatalogue::RangeOf(value); }, binding->Value);
    return Shown(held, binding->ShownAboveHeld);
}

const TSoundParameter *SoundParameterOf(std::string_view objectName) {
    const TControlBinding *binding = Find(objectName);
    if (binding == nullptr)
        return nullptr;
    // Drum fields and module values give null here. A part field gets whatever the catalogue
    // finds, so callers must test the result.
    const auto *field = std::get_if<TPartField>(&binding->Value);
    return field != nullptr ? TParameterCatalogue::FindSoundParameter(*field) : nullptr;
}

} // namespace ControlBindings
