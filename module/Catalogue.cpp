/*
 * Turns part records and module-wide values into MIDI messages and hands them to the encoder. The
 * tables at the top tie each sound parameter to its message kind, numbers and range; the send
 * methods, the range queries and the order of a whole part draw on those same rows. SendPart
 * builds a TSendingSteps and gives it to WalkPart, which fixes the order and calls back into the
 * catalogue's single send methods. Values become bytes through small helpers that either refuse a
 * bad value or leave it above 7F for the encoder to refuse. The flag m_gmEquivalents decides
 * whether the General MIDI equivalents are sent as well.
 */
#include "module/Catalogue.h"

#include "module/AkaiData.h"
#include "module/CatalogueMessages.h"
#include "module/ModuleEncoder.h"
#include "module/PartSteps.h"

#include <array>
#include <stdexcept>
#include <string>

namespace {

using namespace CatalogueMessage;

// The pitch-bend and tuning rows use RPN 0/0, 0/1 and 0/2, so this MSB is common to the three and
// the LSB tells them apart.
constexpr std::uint8_t TuningRpnMsb = 0;
constexpr std::uint8_t SoundNrpnMsb = 1;

constexpr int DataByteMax = 0x7F;
// This note and the next lie inside the drum note range but are left out by HasDrumNrpns, so
// SendDrumNote returns for them without sending.
constexpr int NoteWithoutDrumNrpns1 = 71;
constexpr int NoteWithoutDrumNrpns2 = 89;

constexpr std::uint8_t ChannelVolumeController = 7;
constexpr std::uint8_t BankSelectLsb = 32;
constexpr std::uint8_t GmStandardKitProgram = 0;
constexpr std::size_t UniversalMasterVolumeLength = 8;
constexpr std::size_t UniversalMasterVolumeLsb = 5;
constexpr std::size_t UniversalMasterVolumeMsb = 6;
// The two zero bytes before F7 are places for the volume, low half first. SendMasterVolume copies
// the template and fills them in, so the constant itself stays unchanged.
constexpr std::array<std::uint8_t, UniversalMasterVolumeLength> UniversalMasterVolumeTemplate{
    0xF0, 0x7F, 0x7F, 0x04, 0x01, 0x00, 0x00, 0xF7};

using Kind = TSoundMessageKind;

// clang-format off
constexpr std::array<TSoundParameter, 16> SoundParameterTable{{
    {PartField::Shape,       Kind::Controller, 16,           0,   {-50, 50,  0}, "Shape"},
    {PartField::Tone,        Kind::Controller, 17,           0,   {-50, 50,  0}, "Tone"},
    {PartField::Special,     Kind::Controller, 18,           0,   {-50, 50,  0}, "Special"},
    {PartField::CutOff,      Kind::Nrpn,       SoundNrpnMsb, 32,  {-50, 50,  0}, "Cut-off"},
    {PartField::Resonance,   Kind::Nrpn,       SoundNrpnMsb, 33,  {-50, 50,  0}, "Resonance"},
    {PartField::PitchSens,   Kind::Rpn,        TuningRpnMsb, 0,   {0,   24,  2}, "Pitch-bend sensitivity"},
    {PartField::Fine,        Kind::Rpn,        TuningRpnMsb, 1,   {-50, 50,  0}, "Fine tuning"},
    {PartField::Coarse,      Kind::Rpn,        TuningRpnMsb, 2,   {-24, 24,  0}, "Coarse tuning"},
    {PartField::Attack,      Kind::Nrpn,       SoundNrpnMsb, 99,  {-50, 50,  0}, "Attack"},
    {PartField::Decay,       Kind::Nrpn,       SoundNrpnMsb, 100, {-50, 50,  0}, "Decay"},
    {PartField::Release,     Kind::Nrpn,       SoundNrpnMsb, 102, {-50, 50,  0}, "Release"},
    {PartField::Rate,        Kind::Nrpn,       SoundNrpnMsb, 8,   {-50, 50,  0}, "LFO rate"},
    {PartField::Depth,       Kind::Nrpn,       SoundNrpnMsb, 9,   {-50, 50,  0}, "LFO depth"},
    {PartField::Delay,       Kind::Nrpn,       SoundNrpnMsb, 10,  {-50, 50,  0}, "LFO delay"},
    {PartField::PortaSwitch, Kind::Controller, 65,           0,   {0,   64,  0}, "Portamento"},
    {PartField::PortaTime,   Kind::Controller, 5,            0,   {0,   127, 0}, "Portamento time"},
}};
// clang-format on

struct TFieldRange {
    TPartField Field;
    TValueRange Range;
};

// One row of the table behind RangeOf(TModuleValue): the value and its lowest, highest and default
// setting.
struct TModuleValueRange {
    TModuleValue Value;
    TValueRange Range;
};

// Narrower than what a data byte can carry: with the bias of 64, -50 goes out as 14 and 50 as 114,
// while a byte would reach from -64 to 63.
constexpr int OffsetLimit = 50;
// This limit and the two below are the highest zero-based index, hence the count less one.
constexpr int LastChannel = MidiMessage::ChannelCount - 1;
constexpr int LastProgram = AkaiData::ProgramsPerBank - 1;
constexpr int LastBank = AkaiData::BankCount - 1;
constexpr TValueRange DrumOffsetRange{-OffsetLimit, OffsetLimit, 0};

// The part fields that are no sound parameter, except Index and Block.
// clang-format off
constexpr std::array<TFieldRange, 8> PartFieldRangeTable{{
    {PartField::Muted,      {0,                      1,                     0}},
    {PartField::Channel,    {0,                      LastChannel,           0}},
    {PartField::Program,    {0,                      LastProgram,           0}},
    {PartField::Bank,       {0,                      LastBank,              0}},
    {PartField::Level,      {0,                      DataByteMax,           100}},
    {PartField::ReverbSend, {0,                      DataByteMax,           40}},
    {PartField::DrumMode,   {0,                      TSgPart::DrumKitCount, 0}},
    {PartField::DrumNote,   {TSgPart::FirstDrumNote, TSgPart::LastDrumNote, TSgPart::FirstDrumNote}},
}};

// RangeOf(TModuleValue) throws for a value without a row here, so a new module-wide value needs
// one before its range can be asked for.
constexpr std::array<TModuleValueRange, 4> ModuleValueRangeTable{{
    {TModuleValue::MasterVolume, {0, DataByteMax,                  100}},
    {TModuleValue::ReverbOn,     {0, 1,                            0}},
    {TModuleValue::ReverbType,   {0, AkaiData::ReverbTypeCount - 1, 0}},
    {TModuleValue::MultiMode,    {0, 1,                            0}},
}};
// clang-format on

// A byte of the record as it is: a value above 7F stays above it, so the encoder refuses it.
std::uint8_t RecordData(int value) {
    return static_cast<std::uint8_t>(value);
}

// An offset as value + 64. A stored offset outside -64..63 becomes a byte above 7F (negative
// sums wrap to C0..FF), so the encoder refuses it rather than send a wrong value.
std::uint8_t OffsetData(int value) {
    // -50 becomes 14, 0 becomes 64 and 50 becomes 114. A stored -65 gives -1, which the cast turns
    // into FF.
    return static_cast<std::uint8_t>(value + TParameterCatalogue::OffsetBias);
}

// The field's Signed flag picks the encoding: a signed -3 goes out as 61, an unsigned 3 as 3. A
// field flagged wrongly would be off by 64 on the module.
std::uint8_t FieldData(const TSgPart &part, TPartField field) {
    const int value = part.Get(field);
    return field.Signed ? OffsetData(value) : RecordData(value);
}

std::uint8_t ModuleData(int value, const char *what) {
    // Checked while still an int: after the cast 256 would be 0 and pass for a valid volume.
    if (value < 0 || value > DataByteMax)
        throw EMidiDataError(std::string(what) + " " + std::to_string(value) +
                             " not sent: a data byte is 0..127");
    return static_cast<std::uint8_t>(value);
}

// The index is added to a status byte, so one past 15 would change the kind of message: B0 + 16 is
// C0, a program change on the first channel. Every channel used in a status byte or an RPN or NRPN
// here comes through this check.
std::uint8_t CheckedChannel(int channel) {
    if (channel < 0 || channel >= MidiMessage::ChannelCount)
        throw EMidiDataError("MIDI channel index " + std::to_string(channel) +
                             " not sent: channels are 0..15");
    return static_cast<std::uint8_t>(channel);
}

// Reads Channel whether or not the part is muted; Muted matters to SendPartChannel alone, so a
// muted part's controllers still go to its stored channel.
std::uint8_t PartChannel(const TSgPart &part) {
    return CheckedChannel(part.Get(PartField::Channel));
}

// channel must already be 0..15, as CheckedChannel returns it; nothing is checked again here.
std::uint8_t ControlChange(std::uint8_t channel) {
    return static_cast<std::uint8_t>(MidiMessage::ControlChange + channel);
}

// The encoder would send the two parameter number controllers before it refused the value,
// leaving the parameter selected; a value that fits no data byte is refused here, whole.
std::uint8_t ParameterNumberData(const char *kind, std::uint8_t msb, std::uint8_t lsb,
                                 std::uint8_t data) {
    // A stored offset of -70 arrives here as -6 wrapped to 250 and is refused, before SendRPN or
    // SendNRPN has been called.
    if (data > DataByteMax)
        throw EMidiDataError(std::string(kind) + " " + std::to_string(msb) + "/" +
                             std::to_string(lsb) + " with value " + std::to_string(data) +
                             " not sent: a data byte is 0..127");
    return data;
}

// Carries out WalkPart's steps by calling the matching send method. It holds what the steps do not
// pass along, the part and the mode, and owns neither the part nor the catalogue, so both must
// outlive it; SendPart keeps it on the stack for one walk.
class TSendingSteps : public TPartSteps {
public:
    TSendingSteps(TParameterCatalogue &catalogue, const TSgPart &part, bool multiMode)
        : m_catalogue(catalogue), m_part(part), m_multiMode(multiMode) {}

    void PartChannel() override { m_catalogue.SendPartChannel(m_part); }
    void Program() override { m_catalogue.SendProgram(m_part, m_multiMode); }
    void PartLevel() override { m_catalogue.SendPartLevel(m_part); }
    void ReverbSend() override { m_catalogue.SendReverbSend(m_part); }
    void SoundParameter(const TSoundParameter &parameter) override {
        m_catalogue.SendSoundParameter(m_part, parameter);
    }
    void DrumNote(int note) override { m_catalogue.SendDrumNote(m_part, note); }
    // The downward sweep has already sent this note once. Sending it again makes the note chosen
    // in the record the last one whose NRPNs go out. If that note is 71 or 89, nothing is sent.
    void CurrentDrumNote() override {
        m_catalogue.SendDrumNote(m_part, m_part.Get(PartField::DrumNote));
    }

private:
    TParameterCatalogue &m_catalogue;
    const TSgPart &m_part;
    bool m_multiMode;
};

} // namespace

// Keeps a reference to the encoder, which must therefore live as long as the catalogue.
TParameterCatalogue::TParameterCatalogue(TModuleEncoder &encoder) : m_encoder(encoder) {}

void TParameterCatalogue::SendMasterVolume(int volume) {
    // Converted before the first send, so a volume outside 0..127 throws with neither message
    // sent.
    const std::uint8_t data = ModuleData(volume, "Master volume");
    m_encoder.SendModuleParameter(MasterVolumeAddress.A, MasterVolumeAddress.B, data);
    if (!m_gmEquivalents)
        return;
    // 0..127 spread over the 14 bits: volume * 129 is volume in both halves.
    std::array<std::uint8_t, UniversalMasterVolumeLength> message = UniversalMasterVolumeTemplate;
    // The same byte goes in both halves: 100 gives 100 * 128 + 100 = 12900, and 127 gives 16383,
    // the full 14-bit scale.
    message[UniversalMasterVolumeLsb] = data;
    message[UniversalMasterVolumeMsb] = data;
    m_encoder.SendSysEx(message, message.size());
}

void TParameterCatalogue::SendReverbSwitch(bool on) {
    m_encoder.SendModuleParameter(ReverbSwitchAddress.A, ReverbSwitchAddress.B, on ? 1 : 0);
}

void TParameterCatalogue::SendReverbType(int index) {
    // Tested before the cast to a byte, as index 256 would otherwise go out as type 0.
    if (index < 0 || index >= AkaiData::ReverbTypeCount)
        throw std::out_of_range("Reverb type " + std::to_string(index) + " does not exist");
    m_encoder.SendModuleParameter(ReverbTypeAddress.A, ReverbTypeAddress.B,
                                  static_cast<std::uint8_t>(index));
}

void TParameterCatalogue::SendReset() {
    m_encoder.SendModuleParameter(ResetAddress.A, ResetAddress.B, ResetData);
}

void TParameterCatalogue::SendGmMode(bool multiMode) {
    m_encoder.SendGmMode(multiMode);
}

std::uint8_t TParameterCatalogue::PartAddress(const TSgPart &part) {
    // OR works as addition while Block is 0..15, so block 3 gives 13. A larger Block would spill
    // into the upper half and address something other than a part.
    return static_cast<std::uint8_t>(PartAddressBase | part.Get(PartField::Block));
}

void TParameterCatalogue::SendPartChannel(const TSgPart &part) {
    // Muting replaces the channel in the message only; the record keeps it. Sending again once
    // Muted is 0 therefore brings the part back to its channel.
    const std::uint8_t data = part.Get(PartField::Muted) != 0
                                  ? MutedChannelData
                                  : RecordData(part.Get(PartField::Channel));
    m_encoder.SendModuleParameter(PartAddress(part), PartChannelAddress, data);
}

void TParameterCatalogue::SendPartLevel(const TSgPart &part) {
    m_encoder.SendModuleParameter(PartAddress(part), PartLevelAddress,
                                  RecordData(part.Get(PartField::Level)));
    // The module's message names the part by its block, while CC 7 can name only a channel. The
    // equivalent therefore needs a valid Channel and the module message does not.
    if (m_gmEquivalents)
        m_encoder.SendMidi(ControlChange(PartChannel(part)), ChannelVolumeController,
                           RecordData(part.Get(PartField::Level)));
}

// Sent as a controller on the part's own channel, so unlike the level it has no block address to
// tell apart two parts that share a channel.
void TParameterCatalogue::SendReverbSend(const TSgPart &part) {
    m_encoder.SendMidi(ControlChange(PartChannel(part)), ReverbSendController,
                       RecordData(part.Get(PartField::ReverbSend)));
}

void TParameterCatalogue::SendRhythmPart(const TSgPart &part) {
    // DrumMode goes out as stored: 0 makes the part melodic, 1 or 2 picks the drum kit.
    m_encoder.SendGsDataSet(PartAddress(part), RhythmPartAddress,
                            RecordData(part.Get(PartField::DrumMode)));
}

int TParameterCatalogue::ProgramChannel(const TSgPart &part, bool multiMode) {
    // In single mode the part's channel is ignored. The result is not checked here, so a caller
    // that builds a status byte must pass it through CheckedChannel, as SendProgramMessages does.
    return multiMode ? part.Get(PartField::Channel) : SingleModeProgramChannel;
}

void TParameterCatalogue::SendProgramMessages(const TSgPart &part, bool multiMode) {
    const std::uint8_t channel = CheckedChannel(ProgramChannel(part, multiMode));
    // Notes still sounding are released before the sound changes under them.
    m_encoder.SendMidi(ControlChange(channel), MidiMessage::AllNotesOff, 0);
    // Bank select must come before the program change: in MIDI it only takes effect with the next
    // one on that channel.
    m_encoder.SendMidi(ControlChange(channel), MidiMessage::BankSelect,
                       RecordData(part.Get(PartField::Bank)));
    // A drum part gets no program change here, because its kit was already chosen by the DrumMode
    // value in the rhythm-part message.
    if (part.Get(PartField::DrumMode) == 0)
        m_encoder.SendMidi(static_cast<std::uint8_t>(MidiMessage::ProgramChange + channel),
                           RecordData(part.Get(PartField::Program)), 0);
    if (!m_gmEquivalents)
        return;
    // A melodic part has just sent its bank and program on this channel, so only a drum part still
    // needs the rhythm bank here.
    if (part.Get(PartField::DrumMode) != 0)
        SendGmProgram(part, channel);
    // In single mode the notes play on the part's own channel, not on the program channel.
    const std::uint8_t own = PartChannel(part);
    // In multi mode the two are equal and nothing is repeated. In single mode a part on channel
    // index 0 has own 0 and channel 9, so its program goes out once more on index 0.
    if (own != channel)
        SendGmProgram(part, own);
}

// Sends bank and program in the form a synthesiser expects, on a channel the caller has already
// checked. The part's DrumMode picks the rhythm bank or the stored bank and program.
void TParameterCatalogue::SendGmProgram(const TSgPart &part, std::uint8_t channel) {
    const auto programChange = static_cast<std::uint8_t>(MidiMessage::ProgramChange + channel);
    if (part.Get(PartField::DrumMode) != 0) {
        m_encoder.SendMidi(ControlChange(channel), MidiMessage::BankSelect, GmRhythmBankMsb);
        // Clears the low half of the bank number, so that a value left from earlier cannot combine
        // with the rhythm bank.
        m_encoder.SendMidi(ControlChange(channel), BankSelectLsb, 0);
        // This program change puts the bank selected above into effect; without it the channel
        // would keep its former sound.
        m_encoder.SendMidi(programChange, GmStandardKitProgram, 0);
        return;
    }
    m_encoder.SendMidi(ControlChange(channel), MidiMessage::BankSelect,
                       RecordData(part.Get(PartField::Bank)));
    m_encoder.SendMidi(programChange, RecordData(part.Get(PartField::Program)), 0);
}

void TParameterCatalogue::SendProgram(const TSgPart &part, bool multiMode) {
    // Both calls read DrumMode, so a change of it must go through here for the module to get the
    // matching rhythm setting, bank and program.
    SendRhythmPart(part);
    SendProgramMessages(part, multiMode);
}

std::span<const TSoundParameter> TParameterCatalogue::SoundParameters() {
    // The span views a constant table that lives as long as the program, so callers may keep it.
    return SoundParameterTable;
}

// Linear search over the table. The pointer leads into constant static data: it stays valid and
// must not be freed.
const TSoundParameter *TParameterCatalogue::FindSoundParameter(TPartField field) {
    for (const TSoundParameter &parameter : SoundParameterTable)
        if (parameter.Field == field)
            return &parameter;
    return nullptr;
}

const TSoundParameter &TParameterCatalogue::SoundParameterOf(TPartField field) {
    if (const TSoundParameter *parameter = FindSoundParameter(field))
        return *parameter;
    throw std::invalid_argument("The part field at offset " + std::to_string(field.Offset) +
                                " is no sound parameter");
}

TValueRange TParameterCatalogue::RangeOf(TPartField field) {
    // The sound table is asked first and the other part fields after it. No field stands in both,
    // so the order does not affect the answer.
    if (const TSoundParameter *parameter = FindSoundParameter(field))
        return parameter->Range;
    for (const TFieldRange &other : PartFieldRangeTable)
        if (other.Field == field)
            return other.Range;
    throw std::invalid_argument("The part field at offset " + std::to_string(field.Offset) +
                                " has no range");
}

// The parameter has no name because the drum fields share one range, -50..50 with default 0.
TValueRange TParameterCatalogue::RangeOf(TDrumField) {
    return DrumOffsetRange;
}

TValueRange TParameterCatalogue::RangeOf(TModuleValue value) {
    for (const TModuleValueRange &module : ModuleValueRangeTable)
        if (module.Value == value)
            return module.Range;
    throw std::invalid_argument("The module-wide value " + std::to_string(static_cast<int>(value)) +
                                " has no range");
}

void TParameterCatalogue::SendSoundParameter(const TSgPart &part,
                                             const TSoundParameter &parameter) {
    // Channel and data are worked out before the switch, so a bad channel throws before the
    // encoder is called.
    const std::uint8_t channel = PartChannel(part);
    const std::uint8_t data = FieldData(part, parameter.Field);
    switch (parameter.Kind) {
    case TSoundMessageKind::Controller:
        // Number is the controller itself and Lsb goes unused. A value above 7F is left for the
        // encoder, since a single message cannot be left half sent.
        m_encoder.SendMidi(ControlChange(channel), parameter.Number, data);
        break;
    case TSoundMessageKind::Rpn:
        m_encoder.SendRPN(channel, parameter.Number, parameter.Lsb,
                          ParameterNumberData("RPN", parameter.Number, parameter.Lsb, data));
        break;
    // For example, a signed cut-off of -3 goes out as NRPN 1/32 with data 61.
    case TSoundMessageKind::Nrpn:
        m_encoder.SendNRPN(channel, parameter.Number, parameter.Lsb,
                           ParameterNumberData("NRPN", parameter.Number, parameter.Lsb, data));
        break;
    }
}

void TParameterCatalogue::SendSoundParameter(const TSgPart &part, TPartField field) {
    // The lookup throws for an unsuitable field before anything is sent.
    SendSoundParameter(part, SoundParameterOf(field));
}

bool TParameterCatalogue::HasDrumNrpns(const TSgPart &part, int note) {
    // The upper limit matters as much as the lower: SendDrumNote passes this value to GetDrum as
    // the kit, so a DrumMode beyond the known kits must stop here.
    const int drumMode = part.Get(PartField::DrumMode);
    return drumMode >= 1 && drumMode <= TSgPart::DrumKitCount && note >= TSgPart::FirstDrumNote &&
           note <= TSgPart::LastDrumNote && note != NoteWithoutDrumNrpns1 &&
           note != NoteWithoutDrumNrpns2;
}

void TParameterCatalogue::SendDrumNote(const TSgPart &part, int note) {
    if (!HasDrumNrpns(part, note))
        return;
    const std::uint8_t channel = PartChannel(part);
    // DrumMode serves as the kit number as it stands, counted from 1.
    const int kit = part.Get(PartField::DrumMode);
    // The cast loses nothing, because HasDrumNrpns has already limited note to 27..95.
    const auto lsb = static_cast<std::uint8_t>(note);
    // The MSB names the drum parameter and the LSB the note: pitch -3 for note 36 goes out as NRPN
    // 24/36 with data 61. Each value is checked as its turn comes, so an earlier one may already
    // be sent when a later one throws.
    for (const TDrumNrpn &nrpn : DrumNrpns)
        m_encoder.SendNRPN(channel, nrpn.Msb, lsb,
                           ParameterNumberData("NRPN", nrpn.Msb, lsb,
                                               OffsetData(part.GetDrum(kit, note, nrpn.Field))));
}

// Knows the order but not what a step does, so it sends nothing itself. Another TPartSteps can
// follow the same sequence for a different purpose.
void TParameterCatalogue::WalkPart(const TSgPart &part, TPartSteps &steps) {
    steps.PartChannel();
    steps.Program();
    steps.PartLevel();
    steps.ReverbSend();
    if (part.Get(PartField::DrumMode) == 0) {
        for (const TSoundParameter &parameter : SoundParameterTable)
            steps.SoundParameter(parameter);
        return;
    }
    // Visits 95 down to 27, including 71 and 89; leaving those two out is up to the step, as
    // SendDrumNote does.
    for (int note = TSgPart::LastDrumNote; note >= TSgPart::FirstDrumNote; --note)
        steps.DrumNote(note);
    steps.CurrentDrumNote();
}

// An exception from a step ends the walk and passes to the caller. Messages of the earlier steps
// have been sent by then and are not taken back.
void TParameterCatalogue::SendPart(const TSgPart &part, bool multiMode) {
    TSendingSteps steps(*this, part, multiMode);
    WalkPart(part, steps);
}
