/*
 * Turns raw MIDI messages into short texts, with the names and tables the catalogue sends from, so
 * that both agree. Follow remembers for each channel the parameter number last selected and the
 * bank, and returns that state as it was before the message. Describe needs this context because a
 * data entry or a program change does not say by itself what it refers to. Decode joins the two,
 * so messages must reach it in the order they were sent.
 */
#include "module/MessageDecoder.h"

#include "module/AkaiData.h"
#include "module/Catalogue.h"
#include "module/CatalogueMessages.h"
#include "module/ModuleEncoder.h"
#include "platform/MidiBytes.h"

#include <algorithm>

using namespace CatalogueMessage;

namespace {

// A channel message's status byte splits in two: B3 is kind B0, a control change, on channel index
// 3.
constexpr std::uint8_t KindMask = 0xF0;
constexpr std::uint8_t ChannelMask = 0x0F;
constexpr std::uint8_t NoteOff = 0x80;
constexpr std::uint8_t PolyPressure = 0xA0;
constexpr std::uint8_t ChannelPressure = 0xD0;
constexpr std::uint8_t PitchBend = 0xE0;
constexpr std::uint8_t PortamentoOnFrom = 64;
constexpr std::uint8_t SwitchOnFrom = 64;
// A bend is a 14-bit number from 0 to 16383, and 8192 means no bend.
constexpr int PitchBendCentre = 0x2000;
constexpr int DataBits = 7;
constexpr std::size_t UniversalMasterVolumeLength = 8;
constexpr std::size_t UniversalMasterVolumeMsb = 6;
// The second 7F addresses all devices, so a master volume meant for one device does not match and
// is shown as plain system exclusive.
constexpr std::array<std::uint8_t, 5> UniversalMasterVolumeHeader{0xF0, 0x7F, 0x7F, 0x04, 0x01};

// How a controller's value is shown: as it is, as on or off, or not at all (a command).
enum class TControllerValue : std::uint8_t { Number, Switch, None };

// The controllers that players and sequencers send, by the names that MIDI gives them.
struct TCommonController {
    std::uint8_t Number;
    const char *Name;
    // Decides in CommonControllerText whether the value follows the name as a number, as on or
    // off, or is dropped.
    TControllerValue Value;
};

constexpr auto Valued = TControllerValue::Number;
constexpr auto OnOff = TControllerValue::Switch;
constexpr auto Command = TControllerValue::None;
// clang-format off
constexpr std::array<TCommonController, 24> CommonControllers{{
    {1,   "Modulation",            Valued},
    {2,   "Breath",                Valued},
    {4,   "Foot controller",       Valued},
    {7,   "Volume",                Valued},
    {8,   "Balance",               Valued},
    {10,  "Pan",                   Valued},
    {11,  "Expression",            Valued},
    {12,  "Effect control 1",      Valued},
    {13,  "Effect control 2",      Valued},
    {32,  "Bank select LSB",       Valued},
    {64,  "Sustain",               OnOff},
    {66,  "Sostenuto",             OnOff},
    {67,  "Soft pedal",            OnOff},
    {68,  "Legato",                OnOff},
    {69,  "Hold 2",                OnOff},
    {84,  "Portamento control",    Valued},
    {92,  "Tremolo",               Valued},
    {93,  "Chorus",                Valued},
    {94,  "Celeste",               Valued},
    {95,  "Phaser",                Valued},
    {121, "Reset all controllers", Command},
    {122, "Local control",         OnOff},
    {124, "Omni off",              Command},
    {125, "Omni on",               Command},
}};
// clang-format on

// GS block order: block 0 is the tenth part, blocks 1..9 parts 1..9, the rest one higher.
constexpr int TenthPart = 10;
// Takes the block out of a part address. Its complement leaves the upper half, which is 10 for the
// part addresses 10..1F.
constexpr int PartBlockMask = 0x0F;
// Where a module or GS message holds its address's first byte.
constexpr std::size_t AddressIndex = 6;

QString SelectionName(TMessageDecoder::TSelection selection) {
    // Anything but Rpn reads as NRPN, so a caller must deal with None first, as DataEntry does.
    return selection == TMessageDecoder::TSelection::Rpn ? QStringLiteral("RPN")
                                                         : QStringLiteral("NRPN");
}

QString OnChannel(const QString &text, int channel) {
    // Channels are indexes 0..15 in the code and 1..16 in the text.
    return QStringLiteral("%1 (ch %2)").arg(text).arg(channel + 1);
}

// A signed value as a musician reads it: "+5", "0", "−3".
QString Signed(int value) {
    if (value > 0)
        return QStringLiteral("+%1").arg(value);
    // Uses the typographic minus sign U+2212 and not a hyphen, so a search of the text for "-3"
    // will not find it. The number is negated to keep a second sign out.
    if (value < 0)
        return QStringLiteral("\u2212%1").arg(-value);
    return QStringLiteral("0");
}

QString Part(int channel) {
    // The part number is taken straight from the channel index, without asking which part is set
    // to that channel.
    return QStringLiteral("P %1").arg(channel + 1);
}

// 10 gives part 10, 11 gives 1, 19 gives 9, 1A gives 11 and 1F gives 16. The shift by one from
// block 10 on makes room for the tenth part, which sits at block 0.
int PartNumberOfAddress(std::uint8_t address) {
    const int block = address & PartBlockMask;
    return block == 0 ? TenthPart : block < TenthPart ? block : block + 1;
}

QString PartOfAddress(std::uint8_t address) {
    return QStringLiteral("P %1").arg(PartNumberOfAddress(address));
}

// An offset as it is shown on its control, with its sign: "+5", "0", "−3".
QString Offset(std::uint8_t data) {
    // Undoes the bias that the catalogue adds: 61 reads as −3, 64 as 0. The subtraction is done in
    // int, so data below 64 gives a negative number and does not wrap.
    return Signed(data - TParameterCatalogue::OffsetBias);
}

QString SoundValue(const TSoundParameter &parameter, std::uint8_t data) {
    if (parameter.Field.Signed)
        return Offset(data);
    // Portamento goes out as a controller value of 0 or 64 but is a switch to the player, so it is
    // the one unsigned sound parameter shown as a word.
    if (parameter.Field.Offset == PartField::PortaSwitch.Offset)
        return data >= PortamentoOnFrom ? QStringLiteral("on") : QStringLiteral("off");
    return QString::number(data);
}

QString Named(const TSoundParameter &parameter, int channel, std::uint8_t data) {
    return QStringLiteral("%1 %2 %3")
        .arg(Part(channel), QLatin1String(parameter.Name), SoundValue(parameter, data));
}

// Whether the bytes are a whole message of that kind: its length, its header and its end.
template <std::size_t N>
bool IsMessageOf(std::span<const std::uint8_t> bytes, const std::array<std::uint8_t, N> &header,
                 std::size_t length) {
    // The length is compared first, so a short message is turned down before its header or last
    // byte is read. length must be at least N for that to hold.
    return bytes.size() == length && std::equal(header.begin(), header.end(), bytes.begin()) &&
           bytes.back() == MidiBytes::SysExEnd;
}

bool Is(std::uint8_t a, std::uint8_t b, TModuleAddress address) {
    return a == address.A && b == address.B;
}

// Tries the module-wide addresses first, then the part addresses, and shows the three bytes in hex
// when none fits, so an unknown parameter still yields a text.
QString ModuleParameter(std::uint8_t a, std::uint8_t b, std::uint8_t d) {
    if (Is(a, b, MasterVolumeAddress))
        return QStringLiteral("%1 %2").arg(QLatin1String(Name::MasterVolume)).arg(d);
    // Any value other than 0 reads as on, although the catalogue sends only 0 or 1.
    if (Is(a, b, ReverbSwitchAddress))
        return QLatin1String(d != 0 ? Name::ReverbOn : Name::ReverbOff);
    if (Is(a, b, ReverbTypeAddress))
        return QStringLiteral("%1 %2").arg(QLatin1String(Name::ReverbType),
                                           AkaiData::ReverbTypeName(d));
    // Reset needs its data byte as well as its address; with other data the message falls through
    // to the hex text.
    if (Is(a, b, ResetAddress) && d == ResetData)
        return QLatin1String(Name::Reset);
    // Masking off the block lets one test cover the sixteen part addresses. The muted value is
    // picked out before 1 is added, or 7F would be shown as channel 128.
    if ((a & ~PartBlockMask) == PartAddressBase && b == PartChannelAddress)
        return d == TParameterCatalogue::MutedChannelData
                   ? QStringLiteral("%1 muted").arg(PartOfAddress(a))
                   : QStringLiteral("%1 %2 %3")
                         .arg(PartOfAddress(a), QLatin1String(Name::Channel))
                         .arg(d + 1);
    if ((a & ~PartBlockMask) == PartAddressBase && b == PartLevelAddress)
        return QStringLiteral("%1 %2 %3").arg(PartOfAddress(a), QLatin1String(Name::Level)).arg(d);
    return QStringLiteral("Module parameter %1 %2 %3")
        .arg(MidiBytes::Hex(std::array{a}), MidiBytes::Hex(std::array{b}),
             MidiBytes::Hex(std::array{d}));
}

QString GsDataSet(std::uint8_t a, std::uint8_t b, std::uint8_t d) {
    // Data 0 means melodic; any other value is looked up as a drum kit, just as DrumMode is sent.
    if ((a & ~PartBlockMask) == PartAddressBase && b == RhythmPartAddress)
        return d == 0 ? QStringLiteral("%1 melodic").arg(PartOfAddress(a))
                      : QStringLiteral("%1 %2").arg(PartOfAddress(a), AkaiData::DrumKitName(d));
    return QStringLiteral("GS data set %1 %2 %3")
        .arg(MidiBytes::Hex(std::array{a}), MidiBytes::Hex(std::array{b}),
             MidiBytes::Hex(std::array{d}));
}

// Each form is recognised by length, header and end byte together. A message that is cut short or
// unknown ends at the general text, and the fixed positions below are read only after a match.
QString SystemExclusive(std::span<const std::uint8_t> bytes) {
    if (IsMessageOf(bytes, MidiMessage::ModuleParameterHeader,
                    TModuleEncoder::ModuleParameterLength))
        return ModuleParameter(bytes[6], bytes[7], bytes[8]);
    if (IsMessageOf(bytes, MidiMessage::GsDataSetHeader, TModuleEncoder::GsDataSetLength))
        return GsDataSet(bytes[6], bytes[7], bytes[8]);
    // Only the upper half is shown. The catalogue puts the volume in both halves, so this byte is
    // the 0..127 volume it was given.
    if (IsMessageOf(bytes, UniversalMasterVolumeHeader, UniversalMasterVolumeLength))
        return QStringLiteral("Universal master volume %1").arg(bytes[UniversalMasterVolumeMsb]);
    if (IsMessageOf(bytes, MidiMessage::GmModeHeader, TModuleEncoder::GmModeLength)) {
        // A GM message with another value here leaves the block and is described as plain system
        // exclusive.
        if (bytes[4] == MidiMessage::GmSystemOn)
            return QStringLiteral("GM System On");
        if (bytes[4] == MidiMessage::GmSystemOff)
            return QStringLiteral("GM System Off");
    }
    return QStringLiteral("System exclusive");
}

// A missing data byte reads as 0, so a two-byte program change or a truncated message can be
// handled without testing its length at each use.
std::uint8_t DataAt(std::span<const std::uint8_t> bytes, std::size_t index) {
    return index < bytes.size() ? bytes[index] : 0;
}

QString DataEntry(int channel, std::uint8_t value, const TMessageDecoder::TContext &context) {
    // With no parameter number selected the target is unknown, so just the raw value is given.
    if (context.Selection == TMessageDecoder::TSelection::None)
        return OnChannel(QStringLiteral("Data entry %1").arg(value), channel);
    // None has already returned above, so whatever is not Rpn is Nrpn here.
    const TSoundMessageKind kind = context.Selection == TMessageDecoder::TSelection::Rpn
                                       ? TSoundMessageKind::Rpn
                                       : TSoundMessageKind::Nrpn;
    // A sound parameter must match in kind, MSB and LSB. The kind keeps RPN and NRPN numbers
    // apart, which may otherwise be the same pair.
    for (const TSoundParameter &parameter : TParameterCatalogue::SoundParameters())
        if (parameter.Kind == kind && parameter.Number == context.Msb &&
            parameter.Lsb == context.Lsb)
            return Named(parameter, channel, value);
    // For drums the LSB is the note, so the MSB alone finds the parameter. After NRPN 24/36, value
    // 61 on channel index 9 reads as P 10, drum note, the word for note 36, pitch −3. The drum
    // MSBs 24, 26, 28 and 29 occur in no sound parameter row, so the search above cannot take
    // them.
    if (kind == TSoundMessageKind::Nrpn)
        for (const TDrumNrpn &drum : DrumNrpns)
            if (drum.Msb == context.Msb)
                return QStringLiteral("%1 %2 %3 %4 %5")
                    .arg(Part(channel), QLatin1String(Name::DrumNote),
                         AkaiData::NoteWord(context.Lsb), QLatin1String(drum.Name), Offset(value));
    return OnChannel(QStringLiteral("%1 %2/%3 data %4")
                         .arg(SelectionName(context.Selection))
                         .arg(context.Msb)
                         .arg(context.Lsb)
                         .arg(value),
                     channel);
}

QString CommonControllerText(const TCommonController &common, std::uint8_t value) {
    const QLatin1String name(common.Name);
    switch (common.Value) {
    case TControllerValue::Number:
        return QStringLiteral("%1 %2").arg(name).arg(value);
    case TControllerValue::Switch:
        return QStringLiteral("%1 %2").arg(name, value >= SwitchOnFrom ? QStringLiteral("on")
                                                                       : QStringLiteral("off"));
    // A command carries no value worth showing, so it leaves the switch and the bare name is
    // returned.
    case TControllerValue::None:
        break;
    }
    return name;
}

// These four controllers choose a parameter and change no sound. Follow and ControlChange share
// the test, so what is remembered and what is shown as a selection cannot drift apart.
bool IsParameterNumber(std::uint8_t controller) {
    return controller == MidiMessage::RpnMsb || controller == MidiMessage::NrpnMsb ||
           controller == MidiMessage::RpnLsb || controller == MidiMessage::NrpnLsb;
}

bool IsRegistered(std::uint8_t controller) {
    return controller == MidiMessage::RpnMsb || controller == MidiMessage::RpnLsb;
}

bool IsMsb(std::uint8_t controller) {
    return controller == MidiMessage::RpnMsb || controller == MidiMessage::NrpnMsb;
}

// Goes from the specific to the general: parameter selection, controllers with a text of their
// own, the module's sound parameters, the common controllers, and last the bare number. Only a
// data entry makes use of context.
QString ControlChange(int channel, std::uint8_t controller, std::uint8_t value,
                      const TMessageDecoder::TContext &context) {
    if (IsParameterNumber(controller))
        return OnChannel(
            QStringLiteral("%1 %2 %3")
                .arg(SelectionName(IsRegistered(controller) ? TMessageDecoder::TSelection::Rpn
                                                            : TMessageDecoder::TSelection::Nrpn),
                     IsMsb(controller) ? QStringLiteral("MSB") : QStringLiteral("LSB"))
                .arg(value),
            channel);
    switch (controller) {
    case MidiMessage::DataEntry:
        return DataEntry(channel, value, context);
    case MidiMessage::BankSelect:
        return QStringLiteral("%1 %2 %3").arg(Part(channel), QLatin1String(Name::Bank)).arg(value);
    case MidiMessage::AllNotesOff:
        return QStringLiteral("%1 all notes off").arg(Part(channel));
    case MidiMessage::AllSoundOff:
        return QStringLiteral("%1 all sound off").arg(Part(channel));
    case ReverbSendController:
        return QStringLiteral("%1 %2 %3")
            .arg(Part(channel), QLatin1String(Name::ReverbSend))
            .arg(value);
    default:
        break;
    }
    // The kind must be tested, since Number is the MSB in RPN and NRPN rows. Without it controller
    // 1, Modulation, would match the row of NRPN 1/32 and be named Cut-off.
    for (const TSoundParameter &parameter : TParameterCatalogue::SoundParameters())
        if (parameter.Kind == TSoundMessageKind::Controller && parameter.Number == controller)
            return Named(parameter, channel, value);
    for (const TCommonController &common : CommonControllers)
        if (common.Number == controller)
            return OnChannel(CommonControllerText(common, value), channel);
    return OnChannel(QStringLiteral("Control change %1 value %2").arg(controller).arg(value),
                     channel);
}

} // namespace

// Updates the state of the message's channel and returns a copy from before the update. The stream
// 99 = 24, 98 = 36, 6 = 61 leaves Nrpn 24/36 in place by the time the data entry comes, which is
// what DataEntry needs to name it.
TMessageDecoder::TContext TMessageDecoder::Follow(std::span<const std::uint8_t> bytes) {
    // System messages belong to no channel, though the low half of F0 would pass for channel index
    // 0. They leave the state alone and get an empty context.
    if (bytes.empty() || bytes[0] >= MidiBytes::SysExStart)
        return {};
    TContext &state = m_channels[bytes[0] & ChannelMask];
    // The copy must be taken here, as state is a reference and the lines below write through it.
    const TContext before = state;
    if ((bytes[0] & KindMask) != MidiMessage::ControlChange)
        return before;
    const std::uint8_t controller = DataAt(bytes, 1);
    const std::uint8_t value = DataAt(bytes, 2);
    if (IsParameterNumber(controller)) {
        // The latest selecting controller sets the kind, while the other half of the number keeps
        // its earlier value until its own controller arrives.
        state.Selection = IsRegistered(controller) ? TSelection::Rpn : TSelection::Nrpn;
        (IsMsb(controller) ? state.Msb : state.Lsb) = value;
    } else if (controller == MidiMessage::BankSelect) {
        // Only kept for later: the next program change on this channel needs it to find the
        // program's name.
        state.Bank = value;
    }
    return before;
}

std::optional<int> TMessageDecoder::ChannelOf(std::span<const std::uint8_t> bytes) {
    // A first byte below 80 is data and one from F0 up is a system message; neither carries a
    // channel.
    if (bytes.empty() || bytes[0] < NoteOff || bytes[0] >= MidiBytes::SysExStart)
        return std::nullopt;
    return bytes[0] & ChannelMask;
}

// Gives the part as a number from 1. A channel message yields its channel plus one; a module or GS
// message yields the part its address names, so address byte 10 gives 10.
std::optional<int> TMessageDecoder::PartOf(std::span<const std::uint8_t> bytes) {
    if (const std::optional<int> channel = ChannelOf(bytes))
        return *channel + 1;
    // The match on the whole message comes before the address byte is read, so a shorter message
    // is never indexed. Module-wide addresses such as the master volume have another upper half
    // and give no part.
    const bool partAddressed =
        (IsMessageOf(bytes, MidiMessage::ModuleParameterHeader,
                     TModuleEncoder::ModuleParameterLength) ||
         IsMessageOf(bytes, MidiMessage::GsDataSetHeader, TModuleEncoder::GsDataSetLength)) &&
        (bytes[AddressIndex] & ~PartBlockMask) == PartAddressBase;
    if (partAddressed)
        return PartNumberOfAddress(bytes[AddressIndex]);
    return std::nullopt;
}

QString TMessageDecoder::Decode(std::span<const std::uint8_t> bytes) {
    // Follow runs as the argument, before Describe starts. Decoding messages out of order would
    // leave the wrong parameter or bank for the ones after them.
    return Describe(bytes, Follow(bytes));
}

// Works from its arguments alone and changes no state, so a message kept with the context Follow
// returned can be described again later with the same text.
QString TMessageDecoder::Describe(std::span<const std::uint8_t> bytes, TContext context) {
    if (bytes.empty())
        return {};
    const std::uint8_t status = bytes[0];
    // F0 is tested before the range above it, because only system exclusive has contents to look
    // into; the other system messages are shown by their status byte.
    if (status == MidiBytes::SysExStart)
        return SystemExclusive(bytes);
    if (status >= MidiBytes::SysExStart)
        return QStringLiteral("System message %1").arg(MidiBytes::Hex(bytes.first(1)));
    const int channel = status & ChannelMask;
    const std::uint8_t data1 = DataAt(bytes, 1);
    const std::uint8_t data2 = DataAt(bytes, 2);
    switch (status & KindMask) {
    case NoteOff:
        return OnChannel(
            QStringLiteral("Note off %1 velocity %2").arg(AkaiData::NoteWord(data1)).arg(data2),
            channel);
    case MidiMessage::NoteOn:
        return OnChannel(
            QStringLiteral("Note on %1 velocity %2").arg(AkaiData::NoteWord(data1)).arg(data2),
            channel);
    case PolyPressure:
        return OnChannel(QStringLiteral("Poly pressure"), channel);
    case MidiMessage::ControlChange:
        return ControlChange(channel, data1, data2, context);
    case MidiMessage::ProgramChange:
        // The same program number can mean different sounds in different banks, so the bank
        // remembered for this channel goes into the lookup.
        return QStringLiteral("%1 %2 %3")
            .arg(Part(channel), QLatin1String(Name::Program),
                 AkaiData::ProgramName(context.Bank, data1));
    case ChannelPressure:
        return OnChannel(QStringLiteral("Channel pressure"), channel);
    // The second data byte holds the upper seven bits: bytes 00 50 make 80 * 128 = 10240, which is
    // shown as +2048, and 00 40 is the centre, shown as 0.
    case PitchBend:
        // Centred on 0: −8192 is the lowest bend, +8191 the highest.
        return OnChannel(QStringLiteral("Pitch bend %1")
                             .arg(Signed((data2 << DataBits | data1) - PitchBendCentre)),
                         channel);
    // Reached when the first byte is below 80, since the cases above cover the kinds 80 to E0.
    // Such bytes have no status to go by, so the text is empty.
    default:
        return {};
    }
}
