/*
 * Turns a field name written in a test row into the part record's field through one fixed table.
 */
#include "harness/PartFields.h"

#include <QtGlobal>

#include <map>

namespace Harness {

TPartField PartFieldNamed(const QString &name) {
    // Built on the first call and kept for later ones. The keys match exactly, case included:
    // "CutOff" is found, "Cutoff" is not.
    static const std::map<QString, TPartField> fields{
        {"Index", PartField::Index},         {"Block", PartField::Block},
        {"Muted", PartField::Muted},         {"Channel", PartField::Channel},
        {"Program", PartField::Program},     {"Bank", PartField::Bank},
        {"Level", PartField::Level},         {"ReverbSend", PartField::ReverbSend},
        {"DrumMode", PartField::DrumMode},   {"Shape", PartField::Shape},
        {"Tone", PartField::Tone},           {"Special", PartField::Special},
        {"PortaTime", PartField::PortaTime}, {"PortaSwitch", PartField::PortaSwitch},
        {"CutOff", PartField::CutOff},       {"Resonance", PartField::Resonance},
        {"PitchSens", PartField::PitchSens}, {"Fine", PartField::Fine},
        {"Coarse", PartField::Coarse},       {"Attack", PartField::Attack},
        {"Decay", PartField::Decay},         {"Release", PartField::Release},
        {"Rate", PartField::Rate},           {"Depth", PartField::Depth},
        {"Delay", PartField::Delay},         {"DrumNote", PartField::DrumNote},
    };
    const auto field = fields.find(name);
    // Checked before the iterator is read, as end() has no entry behind it. qFatal ends the
    // program, so no caller has to handle a missing field.
    if (field == fields.end())
        qFatal("The part record has no field %s", qPrintable(name));
    return field->second;
}

} // namespace Harness
