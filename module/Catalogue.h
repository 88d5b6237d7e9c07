#pragma once

#include "module/ModuleValue.h"
#include "module/SgPart.h"
#include "module/SoundParameter.h"
#include "module/ValueRange.h"

#include <cstdint>
#include <span>

class TModuleEncoder;
class TPartSteps;

// Every message of the module's parameters, built from a part record or a module-wide value
// and sent through the encoder, and the order in which a whole part goes out.
//
// Values from a record are sent as the record holds them; a message whose value fits no data
// byte is refused whole with EMidiDataError (an RPN or NRPN before any of its three control
// changes). A part whose Channel is above 15 has no status byte: its channel messages throw
// EMidiDataError and send nothing.
class TParameterCatalogue {
public:
    static constexpr int OffsetBias = 64;
    static constexpr std::uint8_t MutedChannelData = 0x7F;
    // Program messages go out on MIDI channel 10 while multi mode is off.
    static constexpr std::uint8_t SingleModeProgramChannel = 9;

    // The rhythm bank that a synthesiser set to GM2 or XG bank select switches a channel to
    // drums on (FluidSynth with synth.midi-bank-select=xg takes 120..127).
    static constexpr std::uint8_t GmRhythmBankMsb = 120;

    explicit TParameterCatalogue(TModuleEncoder &encoder);

    // Whether each message that only the module understands is followed by its General MIDI
    // equivalent, for software synthesisers: the part level as CC 7, the master volume as the
    // universal master volume message, a drum part as the rhythm bank and program 0, and in
    // single mode the part's program on its own channel too. Off, the bytes are the module's
    // alone.
    void SetGmEquivalents(bool on) { m_gmEquivalents = on; }
    bool GmEquivalents() const { return m_gmEquivalents; }

    void SendMasterVolume(int volume);
    void SendReverbSwitch(bool on);
    // index 0..29 of the reverb type list; any other throws std::out_of_range.
    void SendReverbType(int index);
    void SendReset();
    // GM System On when multi mode goes on, GM System Off when it goes off.
    void SendGmMode(bool multiMode);

    // The part's channel, or 0x7F while it is muted.
    void SendPartChannel(const TSgPart &part);
    // The level of this part, whichever part is active.
    void SendPartLevel(const TSgPart &part);
    void SendReverbSend(const TSgPart &part);
    void SendRhythmPart(const TSgPart &part);
    // All notes off, bank select and, for a melodic part only, the program change, on the
    // program channel.
    void SendProgramMessages(const TSgPart &part, bool multiMode);
    // The rhythm-part message, then the program messages.
    void SendProgram(const TSgPart &part, bool multiMode);
    void SendSoundParameter(const TSgPart &part, const TSoundParameter &parameter);
    // field must be one of SoundParameters(); any other throws std::invalid_argument.
    void SendSoundParameter(const TSgPart &part, TPartField field);
    // The four drum NRPNs of note from the part's kit; nothing where HasDrumNrpns is false.
    void SendDrumNote(const TSgPart &part, int note);
    // The whole part, in the order of WalkPart.
    void SendPart(const TSgPart &part, bool multiMode);

    // 0x10 OR Block.
    static std::uint8_t PartAddress(const TSgPart &part);
    static int ProgramChannel(const TSgPart &part, bool multiMode);
    // Whether the part is a drum part (DrumMode 1 or 2) and note one of 27..95 other than 71
    // and 89.
    static bool HasDrumNrpns(const TSgPart &part, int note);
    // The sound parameters of a melodic part, in the order a whole part sends them.
    static std::span<const TSoundParameter> SoundParameters();
    // field must be one of SoundParameters(); any other throws std::invalid_argument.
    static const TSoundParameter &SoundParameterOf(TPartField field);
    // The sound parameter that the field holds; none for any other field.
    static const TSoundParameter *FindSoundParameter(TPartField field);
    // The range of a part field as the record holds it (a channel 0..15, a program 0..127) and
    // its default before any part is loaded; Index and Block, which place a part rather than
    // set it, throw std::invalid_argument.
    static TValueRange RangeOf(TPartField field);
    static TValueRange RangeOf(TDrumField field);
    // A reverb type is its index in the reverb type list; a switch is 0 (off) or 1 (on).
    static TValueRange RangeOf(TModuleValue value);
    // Runs the steps of sending the part whole, in order. Whether the part is melodic is read
    // after the program step, from the part as the earlier steps left it.
    static void WalkPart(const TSgPart &part, TPartSteps &steps);

private:
    void SendGmProgram(const TSgPart &part, std::uint8_t channel);

    TModuleEncoder &m_encoder;
    bool m_gmEquivalents = false;
};
