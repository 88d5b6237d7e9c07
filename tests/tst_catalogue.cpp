/*
 * Checks the exact bytes into which the parameter catalogue turns part records and module-wide
 * values. A test takes a slot from TCatalogueRig, writes fields into its record, calls a Send
 * method and compares the port's trace, where a message is a string of hex bytes and a pause is
 * the word "pause". Setting a field sends nothing by itself, and the record takes values outside
 * their range, so the checks on them happen at sending. The whole-part tests rest on WalkPart,
 * which fixes the order of the steps.
 */
#include "harness/EncoderRig.h"
#include "harness/PartFields.h"
#include "harness/PartStreams.h"
#include "harness/TestMain.h"
#include "module/Catalogue.h"
#include "module/PartSlotTable.h"
#include "module/PartSteps.h"

#include <QTest>

#include <cstddef>
#include <map>
#include <span>
#include <stdexcept>

using Harness::DefaultDrumPartHead;
using Harness::TEncoderRig;

namespace {

// Joins an encoder with a recording port, the catalogue under test and a table of slots. Rig has
// to stay the first member: Catalogue is constructed from Rig.Encoder, and members are constructed
// in the order of their declaration.
struct TCatalogueRig {
    TEncoderRig Rig;
    TParameterCatalogue Catalogue{Rig.Encoder};
    TPartSlotTable Slots;

    // A slot with its defaults, as it stands after a reset.
    TSgPart &Defaulted(int slot) {
        // The caller gets a reference and not a copy, so a field set later is in the same record
        // that goes to the catalogue. The defaults depend on the slot: slot 3 starts on channel
        // index 3, and slot 9 starts as a drum part with kit 1.
        Slots.Default(slot);
        return Slots.Slot(slot);
    }
    QStringList Trace() const { return Rig.Port.Trace(); }
};

// Tallies for streams that are too long to write out; a drum part alone makes more than a thousand
// entries.
struct TCounts {
    int Long = 0;
    int Short = 0;
    int Pauses = 0;
};

// Counts from index from up to, but not including, index to. A stream shorter than to ends the
// loop early, so missing messages show as a low count and not as a read past the end.
TCounts Count(const std::vector<TRecordedMessage> &messages, std::size_t from, std::size_t to) {
    TCounts counts;
    for (std::size_t i = from; i < to && i < messages.size(); ++i) {
        // A pause is an entry of its own among the messages and is known by its marker, so it is
        // sorted out first. A short entry with any other marker is not counted.
        if (messages[i].Marker == QLatin1String("pause"))
            ++counts.Pauses;
        else if (messages[i].Long)
            ++counts.Long;
        else if (messages[i].Marker.isEmpty())
            ++counts.Short;
    }
    return counts;
}

// Sets the four values in the order in which their NRPNs go out: 18 for pitch, 1A for volume, 1C
// for pan and 1D for reverb. The values are offsets around 0 and are stored unchecked, which lets
// a test plant one that cannot be sent.
void SetEntry(TSgPart &part, int kit, int note, int pitch, int volume, int pan, int reverb) {
    part.SetDrum(kit, note, TDrumField::Pitch, pitch);
    part.SetDrum(kit, note, TDrumField::Volume, volume);
    part.SetDrum(kit, note, TDrumField::Pan, pan);
    part.SetDrum(kit, note, TDrumField::ReverbSend, reverb);
}

// A melodic part on channel index 2 whose every sound value differs, so that a mixed-up field
// shows in the bytes.
void MakeDistinctMelodicPart(TSgPart &part) {
    part.Set(PartField::Program, 5);
    part.Set(PartField::Bank, 1);
    part.Set(PartField::Level, 90);
    part.Set(PartField::ReverbSend, 33);
    part.Set(PartField::Shape, -10);
    part.Set(PartField::Tone, 11);
    part.Set(PartField::Special, -22);
    part.Set(PartField::CutOff, 5);
    part.Set(PartField::Resonance, -5);
    part.Set(PartField::PitchSens, 12);
    part.Set(PartField::Fine, 20);
    part.Set(PartField::Coarse, -24);
    part.Set(PartField::Attack, 1);
    part.Set(PartField::Decay, 2);
    part.Set(PartField::Release, 3);
    part.Set(PartField::Rate, -1);
    part.Set(PartField::Depth, -2);
    part.Set(PartField::Delay, -3);
    part.Set(PartField::PortaSwitch, 64);
    part.Set(PartField::PortaTime, 100);
}

// Records the steps of a walk by name; its program step can turn the part melodic, as an
// editor that clamps a value might change the part while it is being sent.
class TRecordingSteps : public TPartSteps {
public:
    // The part must be the same record that WalkPart gets. With another one, the change made in
    // Program would not reach the walk.
    explicit TRecordingSteps(TSgPart &part) : m_part(part) {}

    void PartChannel() override { Steps.append("channel"); }
    void Program() override {
        Steps.append("program");
        // DrumMode 0 means a melodic part. The change comes before the walk reaches either sound
        // parameters or drum notes, so it can still decide which of the two follow.
        if (MakeMelodicAtProgram)
            m_part.Set(PartField::DrumMode, 0);
    }
    void PartLevel() override { Steps.append("level"); }
    void ReverbSend() override { Steps.append("reverb"); }
    void SoundParameter(const TSoundParameter &parameter) override {
        Steps.append(QString::fromLatin1(parameter.Name));
    }
    void DrumNote(int note) override { Steps.append(QString::number(note)); }
    void CurrentDrumNote() override { Steps.append("current"); }

    QStringList Steps;
    bool MakeMelodicAtProgram = false;

private:
    TSgPart &m_part;
};

} // namespace

class TstCatalogue : public QObject {
    Q_OBJECT
private slots:
    void moduleWideMessages();
    void moduleWideValuesOutsideTheirRangeAreRefused();
    void partChannelMessage_data();
    void partChannelMessage();
    void levelMessageCarriesItsOwnPartsLevel();
    void reverbSendController();
    void rhythmPartAndProgramMessages_data();
    void rhythmPartAndProgramMessages();
    void soundParameterMessages_data();
    void soundParameterMessages();
    void soundParameterTable();
    void fieldThatIsNoSoundParameterIsRefused();
    void partFieldRanges_data();
    void partFieldRanges();
    void drumAndModuleWideRanges();
    void drumNrpnsComeFromTheKitOfTheDrumMode();
    void notesWithoutDrumNrpns_data();
    void notesWithoutDrumNrpns();
    void wholeMelodicPartStream();
    void wholeDrumPartStream();
    void wholePartCounts_data();
    void wholePartCounts();
    void damagedDrumModeSendsNoSoundAndNoDrumNotes();
    void walkPartOrder();
    void channelAboveFifteenIsRefused();
    void recordValuesThatFitNoDataByteAreRefused_data();
    void recordValuesThatFitNoDataByteAreRefused();
    void damagedDrumEntryValueIsRefusedWhole();
};

void TstCatalogue::moduleWideMessages() {
    TCatalogueRig rig;
    // The value is the last byte before F7: 100 is 64 in hex, 20 is 14 and 29 is 1D. Both ends of
    // each range are sent, so a limit that is one too narrow would throw here.
    rig.Catalogue.SendMasterVolume(100);
    rig.Catalogue.SendMasterVolume(0);
    rig.Catalogue.SendMasterVolume(127);
    rig.Catalogue.SendReverbSwitch(true);
    rig.Catalogue.SendReverbSwitch(false);
    rig.Catalogue.SendReverbType(20);
    rig.Catalogue.SendReverbType(0);
    rig.Catalogue.SendReverbType(29);
    rig.Catalogue.SendReset();
    // These are the universal General MIDI messages, in which off is 02. The reverb switch above
    // uses 01 and 00 instead.
    rig.Catalogue.SendGmMode(true);
    rig.Catalogue.SendGmMode(false);
    QCOMPARE(rig.Trace(), QStringList({
                              "F0 47 10 42 5D 40 00 04 64 F7",
                              "F0 47 10 42 5D 40 00 04 00 F7",
                              "F0 47 10 42 5D 40 00 04 7F F7",
                              "F0 47 10 42 5D 40 00 06 01 F7",
                              "F0 47 10 42 5D 40 00 06 00 F7",
                              "F0 47 10 42 5D 40 01 30 14 F7",
                              "F0 47 10 42 5D 40 01 30 00 F7",
                              "F0 47 10 42 5D 40 01 30 1D F7",
                              "F0 47 10 42 5D 40 00 7F 00 F7",
                              "F0 7E 7F 09 01 F7",
                              "F0 7E 7F 09 02 F7",
                          }));
}

void TstCatalogue::moduleWideValuesOutsideTheirRangeAreRefused() {
    TCatalogueRig rig;
    QVERIFY_THROWS_EXCEPTION(EMidiDataError, rig.Catalogue.SendMasterVolume(128));
    QVERIFY_THROWS_EXCEPTION(EMidiDataError, rig.Catalogue.SendMasterVolume(-1));
    // The low byte of 256 is 00, so a check made after narrowing to a byte would let it through as
    // volume 0.
    QVERIFY_THROWS_EXCEPTION(EMidiDataError, rig.Catalogue.SendMasterVolume(256));
    // A reverb type of 30 would fit a data byte; it is refused because the types end at 29. That
    // is why the exception differs from the one for the volume.
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, rig.Catalogue.SendReverbType(30));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, rig.Catalogue.SendReverbType(-1));
    // A refused value must leave no part of its message on the port.
    QVERIFY(rig.Trace().isEmpty());
}

void TstCatalogue::partChannelMessage_data() {
    QTest::addColumn<int>("slot");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("muted");
    QTest::addColumn<QString>("expected");

    // The byte after 40 is 10 hex ORed with the block of the part. Slot 0 has block 1 and gives
    // 11, slot 3 has block 4 and gives 14, and slot 9 has block 0 and gives 10. Block 16 sets a
    // bit that is already set, so slot 16 gives 10 as well. The byte after 02 is the channel
    // index, or 7F for a muted part.
    QTest::newRow("muted part of block 1") << 0 << 0 << 1 << "F0 47 10 42 5D 40 11 02 7F F7";
    QTest::newRow("muted part keeps 7F whatever its channel")
        << 0 << 12 << 1 << "F0 47 10 42 5D 40 11 02 7F F7";
    QTest::newRow("unmuted part sends its channel")
        << 0 << 5 << 0 << "F0 47 10 42 5D 40 11 02 05 F7";
    QTest::newRow("last channel") << 3 << 15 << 0 << "F0 47 10 42 5D 40 14 02 0F F7";
    QTest::newRow("slot 9 is block 0") << 9 << 9 << 0 << "F0 47 10 42 5D 40 10 02 09 F7";
    QTest::newRow("slot 10 is block 10") << 10 << 10 << 0 << "F0 47 10 42 5D 40 1A 02 0A F7";
    QTest::newRow("single-mode part: block 16 ORs to 10")
        << 16 << 0 << 0 << "F0 47 10 42 5D 40 10 02 00 F7";
}

void TstCatalogue::partChannelMessage() {
    QFETCH(int, slot);
    QFETCH(int, channel);
    QFETCH(int, muted);
    QFETCH(QString, expected);

    TCatalogueRig rig;
    // The defaults have to come first, as they would overwrite the channel and the mute set below.
    TSgPart &part = rig.Defaulted(slot);
    part.Set(PartField::Channel, channel);
    part.Set(PartField::Muted, muted);
    rig.Catalogue.SendPartChannel(part);
    QCOMPARE(rig.Trace(), QStringList{expected});
    // The trace shows only the bytes, so the kind of message is checked on the recorded entry.
    QVERIFY(rig.Rig.Port.Messages().front().Long);
}

void TstCatalogue::levelMessageCarriesItsOwnPartsLevel() {
    TCatalogueRig rig;
    TSgPart &active = rig.Defaulted(0);
    TSgPart &other = rig.Defaulted(3);
    active.Set(PartField::Level, 20);
    other.Set(PartField::Level, 77);
    // The other part is sent while slot 0 holds a different level. Were the level taken from the
    // wrong record, 14 (20) would stand where 4D (77) is expected.
    rig.Catalogue.SendPartLevel(other);
    rig.Catalogue.SendPartLevel(active);
    other.Set(PartField::Level, 0);
    rig.Catalogue.SendPartLevel(other);
    other.Set(PartField::Level, 127);
    rig.Catalogue.SendPartLevel(other);
    QCOMPARE(rig.Trace(), QStringList({
                              "F0 47 10 42 5D 40 14 19 4D F7",
                              "F0 47 10 42 5D 40 11 19 14 F7",
                              "F0 47 10 42 5D 40 14 19 00 F7",
                              "F0 47 10 42 5D 40 14 19 7F F7",
                          }));
}

void TstCatalogue::reverbSendController() {
    TCatalogueRig rig;
    TSgPart &part = rig.Defaulted(3);
    // The first call sends plain defaults: channel index 3 in the status B3 and a send of 40,
    // which is 28 in hex. A controller finds its part by channel and not by block, so after the
    // change to channel index 15 the same part goes out on BF.
    rig.Catalogue.SendReverbSend(part);
    part.Set(PartField::ReverbSend, 127);
    part.Set(PartField::Channel, 15);
    rig.Catalogue.SendReverbSend(part);
    QCOMPARE(rig.Trace(), QStringList({"B3 5B 28", "BF 5B 7F"}));
}

void TstCatalogue::rhythmPartAndProgramMessages_data() {
    QTest::addColumn<int>("slot");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("bank");
    QTest::addColumn<int>("program");
    QTest::addColumn<int>("drumMode");
    QTest::addColumn<bool>("multiMode");
    QTest::addColumn<QStringList>("expected");

    // The long message names the part by its block, carries the drum mode and ends in a checksum
    // that fills the sum of the bytes from 40 on up to a multiple of 128. Here 40, 10, 15 and 01
    // add up to 66 hex, which is 102, and 128 - 102 = 26 is 1A. Then come all notes off (7B) and
    // the bank, and for a melodic part the program.
    QTest::newRow("default slot 9, kit 1: no program change")
        << 9 << 9 << 0 << 9 << 1 << true
        << QStringList{"F0 41 10 42 12 40 10 15 01 1A F7", "B9 7B 00", "B9 00 00"};
    // Program 3 is in the record but is not sent: a drum part gets no program change, only its
    // mode 02 and its bank.
    QTest::newRow("drum kit 2 on its own channel")
        << 5 << 5 << 1 << 3 << 2 << true
        << QStringList{"F0 41 10 42 12 40 16 15 02 13 F7", "B5 7B 00", "B5 00 01"};
    QTest::newRow("melodic part in multi mode")
        << 2 << 2 << 1 << 25 << 0 << true
        << QStringList{"F0 41 10 42 12 40 13 15 00 18 F7", "B2 7B 00", "B2 00 01", "C2 19"};
    QTest::newRow("drum part made melodic again sends its stored bank and program")
        << 9 << 9 << 1 << 9 << 0 << true
        << QStringList{"F0 41 10 42 12 40 10 15 00 1B F7", "B9 7B 00", "B9 00 01", "C9 09"};
    // The record says channel index 4, yet the short messages go out on B9 and C9: in single mode
    // the channel of the record does not count for them.
    QTest::newRow("single mode: program messages on channel index 9")
        << 16 << 4 << 1 << 127 << 0 << false
        << QStringList{"F0 41 10 42 12 40 10 15 00 1B F7", "B9 7B 00", "B9 00 01", "C9 7F"};
    QTest::newRow("multi mode part in single mode also uses channel index 9")
        << 0 << 0 << 0 << 0 << 0 << false
        << QStringList{"F0 41 10 42 12 40 11 15 00 1A F7", "B9 7B 00", "B9 00 00", "C9 00"};
    QTest::newRow("single-mode drum part")
        << 16 << 3 << 0 << 0 << 1 << false
        << QStringList{"F0 41 10 42 12 40 10 15 01 1A F7", "B9 7B 00", "B9 00 00"};
}

void TstCatalogue::rhythmPartAndProgramMessages() {
    QFETCH(int, slot);
    QFETCH(int, channel);
    QFETCH(int, bank);
    QFETCH(int, program);
    QFETCH(int, drumMode);
    QFETCH(bool, multiMode);
    QFETCH(QStringList, expected);

    TCatalogueRig rig;
    TSgPart &part = rig.Defaulted(slot);
    part.Set(PartField::Channel, channel);
    part.Set(PartField::Bank, bank);
    part.Set(PartField::Program, program);
    part.Set(PartField::DrumMode, drumMode);
    rig.Catalogue.SendProgram(part, multiMode);
    QCOMPARE(rig.Trace(), expected);

    // The trace grows over calls, so it is cleared first. SendProgramMessages sends the same
    // stream without the leading long message, hence the rest of the same list.
    rig.Rig.Port.Clear();
    rig.Catalogue.SendProgramMessages(part, multiMode);
    QCOMPARE(rig.Trace(), expected.mid(1));
}

void TstCatalogue::soundParameterMessages_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("value");
    QTest::addColumn<QStringList>("expected");

    // Both helpers give the four entries of one numbered parameter: high byte of the number, low
    // byte, value, pause. NRPNs here have the high byte 01 and RPNs 00. The status is fixed at B0,
    // so a row that uses a helper must have channel 0.
    const auto nrpn = [](const char *lsb, const char *value) {
        return QStringList{"B0 63 01", QStringLiteral("B0 62 %1").arg(lsb),
                           QStringLiteral("B0 06 %1").arg(value), "pause"};
    };
    const auto rpn = [](const char *lsb, const char *value) {
        return QStringList{"B0 65 00", QStringLiteral("B0 64 %1").arg(lsb),
                           QStringLiteral("B0 06 %1").arg(value), "pause"};
    };

    // An offset is sent with 64 added: -10 becomes 54, which is 36 in hex, -50 becomes 0E and 50
    // becomes 72. PitchSens, PortaSwitch and PortaTime go out unchanged, so a PitchSens of 24 is
    // simply 18.
    QTest::newRow("Shape -10 on channel index 2") << "Shape" << 2 << -10 << QStringList{"B2 10 36"};
    QTest::newRow("Shape -50") << "Shape" << 0 << -50 << QStringList{"B0 10 0E"};
    QTest::newRow("Shape 0") << "Shape" << 0 << 0 << QStringList{"B0 10 40"};
    QTest::newRow("Shape 50") << "Shape" << 0 << 50 << QStringList{"B0 10 72"};
    QTest::newRow("Tone") << "Tone" << 0 << 1 << QStringList{"B0 11 41"};
    QTest::newRow("Special") << "Special" << 15 << -1 << QStringList{"BF 12 3F"};
    QTest::newRow("CutOff 5") << "CutOff" << 0 << 5 << nrpn("20", "45");
    QTest::newRow("Resonance") << "Resonance" << 0 << -5 << nrpn("21", "3B");
    QTest::newRow("PitchSens as it is") << "PitchSens" << 0 << 24 << rpn("00", "18");
    QTest::newRow("Fine") << "Fine" << 0 << 20 << rpn("01", "54");
    QTest::newRow("Coarse -24") << "Coarse" << 0 << -24 << rpn("02", "28");
    QTest::newRow("Coarse 24") << "Coarse" << 0 << 24 << rpn("02", "58");
    QTest::newRow("Attack") << "Attack" << 0 << 1 << nrpn("63", "41");
    QTest::newRow("Decay") << "Decay" << 0 << 2 << nrpn("64", "42");
    QTest::newRow("Release") << "Release" << 0 << 3 << nrpn("66", "43");
    QTest::newRow("Rate") << "Rate" << 0 << -50 << nrpn("08", "0E");
    QTest::newRow("Depth") << "Depth" << 0 << 50 << nrpn("09", "72");
    QTest::newRow("Delay") << "Delay" << 0 << 0 << nrpn("0A", "40");
    QTest::newRow("PortaSwitch on") << "PortaSwitch" << 0 << 64 << QStringList{"B0 41 40"};
    QTest::newRow("PortaSwitch off") << "PortaSwitch" << 0 << 0 << QStringList{"B0 41 00"};
    QTest::newRow("PortaTime as it is") << "PortaTime" << 0 << 127 << QStringList{"B0 05 7F"};
}

void TstCatalogue::soundParameterMessages() {
    QFETCH(QString, field);
    QFETCH(int, channel);
    QFETCH(int, value);
    QFETCH(QStringList, expected);

    TCatalogueRig rig;
    TSgPart &part = rig.Defaulted(0);
    part.Set(PartField::Channel, channel);
    part.Set(Harness::PartFieldNamed(field), value);
    rig.Catalogue.SendSoundParameter(part, Harness::PartFieldNamed(field));
    QCOMPARE(rig.Trace(), expected);
}

void TstCatalogue::soundParameterTable() {
    // Record field, name, minimum, maximum and default of every sound parameter, in the order
    // a whole melodic part sends them.
    const QStringList expected{
        "Shape Shape -50 50 0",          "Tone Tone -50 50 0",
        "Special Special -50 50 0",      "CutOff Cut-off -50 50 0",
        "Resonance Resonance -50 50 0",  "PitchSens Pitch-bend sensitivity 0 24 2",
        "Fine Fine tuning -50 50 0",     "Coarse Coarse tuning -24 24 0",
        "Attack Attack -50 50 0",        "Decay Decay -50 50 0",
        "Release Release -50 50 0",      "Rate LFO rate -50 50 0",
        "Depth LFO depth -50 50 0",      "Delay LFO delay -50 50 0",
        "PortaSwitch Portamento 0 64 0", "PortaTime Portamento time 0 127 0",
    };
    const std::span<const TSoundParameter> table = TParameterCatalogue::SoundParameters();
    // The sizes are compared before the loop, which uses the same index for both lists.
    QCOMPARE(table.size(), std::size_t(expected.size()));
    for (std::size_t n = 0; n < table.size(); ++n) {
        const TSoundParameter &parameter = table[n];
        // The first word of a row is the name of the record's field, which can differ from the
        // parameter's own name, as CutOff does from Cut-off. No field name holds a space, so the
        // cut at the first one is enough.
        const QString fieldName = expected[int(n)].section(QLatin1Char(' '), 0, 0);
        QCOMPARE(parameter.Field, Harness::PartFieldNamed(fieldName));
        QCOMPARE(QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(fieldName, QString::fromLatin1(parameter.Name))
                     .arg(parameter.Range.Minimum)
                     .arg(parameter.Range.Maximum)
                     .arg(parameter.Range.Default),
                 expected[int(n)]);
        // Addresses are compared and not contents: both lookups have to lead to the table's own
        // entry, not to an equal one elsewhere.
        QCOMPARE(TParameterCatalogue::FindSoundParameter(parameter.Field), &parameter);
        QCOMPARE(&TParameterCatalogue::SoundParameterOf(parameter.Field), &parameter);
    }
}

void TstCatalogue::fieldThatIsNoSoundParameterIsRefused() {
    TCatalogueRig rig;
    TSgPart &part = rig.Defaulted(0);
    // Level is a proper field of a part but has a message of its own and is not in the table. The
    // wrong field is refused with std::invalid_argument, unlike a wrong value, which gives
    // EMidiDataError.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                             rig.Catalogue.SendSoundParameter(part, PartField::Level));
    QVERIFY(rig.Trace().isEmpty());
}

void TstCatalogue::partFieldRanges_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("defaultValue");
    QTest::addColumn<bool>("soundParameter");

    // Channels and programs as the record holds them, one lower than they are shown.
    QTest::newRow("Channel") << "Channel" << 0 << 15 << 0 << false;
    QTest::newRow("Program") << "Program" << 0 << 127 << 0 << false;
    QTest::newRow("Level") << "Level" << 0 << 127 << 100 << false;
    QTest::newRow("ReverbSend") << "ReverbSend" << 0 << 127 << 40 << false;
    QTest::newRow("Bank") << "Bank" << 0 << 1 << 0 << false;
    QTest::newRow("DrumNote") << "DrumNote" << 27 << 95 << 27 << false;
    QTest::newRow("Muted") << "Muted" << 0 << 1 << 0 << false;
    QTest::newRow("DrumMode") << "DrumMode" << 0 << 2 << 0 << false;
    QTest::newRow("a sound parameter") << "Coarse" << -24 << 24 << 0 << true;
    QTest::newRow("PitchSens") << "PitchSens" << 0 << 24 << 2 << true;
}

// The ranges and defaults that the window's controls take, by the field that they edit.
void TstCatalogue::partFieldRanges() {
    QFETCH(QString, field);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, defaultValue);
    QFETCH(bool, soundParameter);

    const TPartField partField = Harness::PartFieldNamed(field);
    const TValueRange range = TParameterCatalogue::RangeOf(partField);
    QCOMPARE(range.Minimum, minimum);
    QCOMPARE(range.Maximum, maximum);
    // This is the default of the range, not of every slot: Channel has 0 here, while a defaulted
    // slot 3 starts on channel index 3.
    QCOMPARE(range.Default, defaultValue);
    QCOMPARE(TParameterCatalogue::FindSoundParameter(partField) != nullptr, soundParameter);
    // Index and Block place a part; they are set by no control.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, TParameterCatalogue::RangeOf(PartField::Index));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, TParameterCatalogue::RangeOf(PartField::Block));
}

void TstCatalogue::drumAndModuleWideRanges() {
    // The loop runs over the list of drum fields, so a field added there is covered too. The
    // parentheses around the expected range keep the commas inside its braces from splitting the
    // arguments of the macro.
    for (const TDrumField field : DrumEntryFields)
        QCOMPARE(TParameterCatalogue::RangeOf(field), (TValueRange{-50, 50, 0}));
    QCOMPARE(TParameterCatalogue::RangeOf(TModuleValue::MasterVolume), (TValueRange{0, 127, 100}));
    QCOMPARE(TParameterCatalogue::RangeOf(TModuleValue::ReverbType), (TValueRange{0, 29, 0}));
    QCOMPARE(TParameterCatalogue::RangeOf(TModuleValue::ReverbOn), (TValueRange{0, 1, 0}));
    QCOMPARE(TParameterCatalogue::RangeOf(TModuleValue::MultiMode), (TValueRange{0, 1, 0}));
}

void TstCatalogue::drumNrpnsComeFromTheKitOfTheDrumMode() {
    TCatalogueRig rig;
    TSgPart &part = rig.Defaulted(4);
    // Note 36 gets different values in the two kits, so a byte read from the wrong kit shows at
    // once.
    SetEntry(part, 1, 36, 1, 2, 3, 4);
    SetEntry(part, 2, 36, -50, 0, 50, -1);

    // Mode 2 reads kit 2, whose -50, 0, 50 and -1 go out as 0E, 40, 72 and 3F. The 24 after each
    // 62 is note 36 in hex, and B4 comes from the default channel of slot 4.
    part.Set(PartField::DrumMode, 2);
    rig.Catalogue.SendDrumNote(part, 36);
    QCOMPARE(rig.Trace(), QStringList({
                              "B4 63 18",
                              "B4 62 24",
                              "B4 06 0E",
                              "pause",
                              "B4 63 1A",
                              "B4 62 24",
                              "B4 06 40",
                              "pause",
                              "B4 63 1C",
                              "B4 62 24",
                              "B4 06 72",
                              "pause",
                              "B4 63 1D",
                              "B4 62 24",
                              "B4 06 3F",
                              "pause",
                          }));

    rig.Rig.Port.Clear();
    // Only the mode changes and no entry is written again. The stream now carries kit 1's 1, 2, 3
    // and 4 as 41 to 44.
    part.Set(PartField::DrumMode, 1);
    rig.Catalogue.SendDrumNote(part, 36);
    QCOMPARE(rig.Trace(), QStringList({
                              "B4 63 18",
                              "B4 62 24",
                              "B4 06 41",
                              "pause",
                              "B4 63 1A",
                              "B4 62 24",
                              "B4 06 42",
                              "pause",
                              "B4 63 1C",
                              "B4 62 24",
                              "B4 06 43",
                              "pause",
                              "B4 63 1D",
                              "B4 62 24",
                              "B4 06 44",
                              "pause",
                          }));
}

void TstCatalogue::notesWithoutDrumNrpns_data() {
    QTest::addColumn<int>("drumMode");
    QTest::addColumn<int>("note");
    QTest::addColumn<bool>("sent");

    // Notes 71 and 89 lie inside the range of 27 to 95 but have no NRPNs. The rows for 70, 72, 88
    // and 90 pin each gap down to that one note.
    QTest::newRow("lowest note") << 1 << 27 << true;
    QTest::newRow("highest note") << 2 << 95 << true;
    QTest::newRow("70") << 1 << 70 << true;
    QTest::newRow("71") << 1 << 71 << false;
    QTest::newRow("71 of kit 2") << 2 << 71 << false;
    QTest::newRow("72") << 1 << 72 << true;
    QTest::newRow("88") << 2 << 88 << true;
    QTest::newRow("89") << 2 << 89 << false;
    QTest::newRow("90") << 2 << 90 << true;
    QTest::newRow("below the kit") << 1 << 26 << false;
    QTest::newRow("above the kit") << 1 << 96 << false;
    QTest::newRow("melodic part") << 0 << 36 << false;
    // Mode 3 is neither melodic nor one of the two kits, so there is no kit to read an entry from.
    QTest::newRow("damaged drum mode") << 3 << 36 << false;
}

void TstCatalogue::notesWithoutDrumNrpns() {
    QFETCH(int, drumMode);
    QFETCH(int, note);
    QFETCH(bool, sent);

    TCatalogueRig rig;
    TSgPart &part = rig.Defaulted(9);
    part.Set(PartField::DrumMode, drumMode);
    QCOMPARE(TParameterCatalogue::HasDrumNrpns(part, note), sent);
    // Sending a note without NRPNs is not an error. It sends nothing, so callers need not ask
    // HasDrumNrpns first.
    rig.Catalogue.SendDrumNote(part, note);
    const TCounts counts = Count(rig.Rig.Port.Messages(), 0, rig.Rig.Port.Messages().size());
    // Four fields at three messages each make 12, and each field ends in one pause.
    QCOMPARE(counts.Short, sent ? 12 : 0);
    QCOMPARE(counts.Pauses, sent ? 4 : 0);
    // The second message carries the note as the low byte of the number, so note 95 gives "B9 62
    // 5F". Every note that is sent is at least 27 and so has two hex digits; toUpper matches the
    // capitals of the trace.
    if (sent)
        QCOMPARE(rig.Trace().at(1), QStringLiteral("B9 62 %1").arg(note, 2, 16).toUpper());
}

void TstCatalogue::wholeMelodicPartStream() {
    TCatalogueRig rig;
    TSgPart &part = rig.Defaulted(2);
    MakeDistinctMelodicPart(part);
    // The stream runs through channel, rhythm part and program, level and reverb send, then the 16
    // sound parameters in the order of their table. Each numbered parameter sends its full number,
    // even where the high byte is the same as before: 63 01 comes for Cut-off and again for
    // Resonance.
    rig.Catalogue.SendPart(part, true);
    QCOMPARE(rig.Trace(), QStringList({
                              "F0 47 10 42 5D 40 13 02 02 F7",
                              "F0 41 10 42 12 40 13 15 00 18 F7",
                              "B2 7B 00",
                              "B2 00 01",
                              "C2 05",
                              "F0 47 10 42 5D 40 13 19 5A F7",
                              "B2 5B 21",
                              "B2 10 36",
                              "B2 11 4B",
                              "B2 12 2A",
                              "B2 63 01",
                              "B2 62 20",
                              "B2 06 45",
                              "pause",
                              "B2 63 01",
                              "B2 62 21",
                              "B2 06 3B",
                              "pause",
                              "B2 65 00",
                              "B2 64 00",
                              "B2 06 0C",
                              "pause",
                              "B2 65 00",
                              "B2 64 01",
                              "B2 06 54",
                              "pause",
                              "B2 65 00",
                              "B2 64 02",
                              "B2 06 28",
                              "pause",
                              "B2 63 01",
                              "B2 62 63",
                              "B2 06 41",
                              "pause",
                              "B2 63 01",
                              "B2 62 64",
                              "B2 06 42",
                              "pause",
                              "B2 63 01",
                              "B2 62 66",
                              "B2 06 43",
                              "pause",
                              "B2 63 01",
                              "B2 62 08",
                              "B2 06 3F",
                              "pause",
                              "B2 63 01",
                              "B2 62 09",
                              "B2 06 3E",
                              "pause",
                              "B2 63 01",
                              "B2 62 0A",
                              "B2 06 3D",
                              "pause",
                              "B2 41 40",
                              "B2 05 64",
                          }));
}

void TstCatalogue::wholeDrumPartStream() {
    TCatalogueRig rig;
    TSgPart &part = rig.Defaulted(9);
    // The entries sit where a mistake would show: at both ends of the sweep (95 and 27), on the
    // current note 40, on the skipped notes 71 and 89, and in kit 2, which must not appear while
    // the part is on kit 1.
    SetEntry(part, 1, 95, 1, -1, 10, -10);
    SetEntry(part, 2, 95, 9, 9, 9, 9);
    SetEntry(part, 1, 27, 50, -50, 0, 5);
    SetEntry(part, 1, 40, 2, 3, 4, 5);
    SetEntry(part, 1, 71, 7, 7, 7, 7);
    SetEntry(part, 1, 89, 8, 8, 8, 8);
    // The current note is sent once more after the sweep, so note 40 appears twice in the stream.
    part.Set(PartField::DrumNote, 40);
    rig.Catalogue.SendPart(part, true);

    const QStringList trace = rig.Trace();
    // The head has six entries and note 95 (5F) has sixteen. The 23rd is the first entry of note
    // 94, which shows that nothing comes between two notes.
    QCOMPARE(trace.mid(0, 23), DefaultDrumPartHead() + QStringList({
                                                           "B9 63 18",
                                                           "B9 62 5F",
                                                           "B9 06 41",
                                                           "pause",
                                                           "B9 63 1A",
                                                           "B9 62 5F",
                                                           "B9 06 3F",
                                                           "pause",
                                                           "B9 63 1C",
                                                           "B9 62 5F",
                                                           "B9 06 4A",
                                                           "pause",
                                                           "B9 63 1D",
                                                           "B9 62 5F",
                                                           "B9 06 36",
                                                           "pause",
                                                           "B9 63 18",
                                                       }));
    // A note takes 16 entries, so the last 32 are note 27 (1B), where the sweep ends, and then the
    // current note 40 (28).
    QCOMPARE(trace.mid(trace.size() - 32),
             QStringList({
                 "B9 63 18", "B9 62 1B", "B9 06 72", "pause",    "B9 63 1A", "B9 62 1B", "B9 06 0E",
                 "pause",    "B9 63 1C", "B9 62 1B", "B9 06 40", "pause",    "B9 63 1D", "B9 62 1B",
                 "B9 06 45", "pause",    "B9 63 18", "B9 62 28", "B9 06 42", "pause",    "B9 63 1A",
                 "B9 62 28", "B9 06 43", "pause",    "B9 63 1C", "B9 62 28", "B9 06 44", "pause",
                 "B9 63 1D", "B9 62 28", "B9 06 45", "pause",
             }));

    // The sweep: every note from 95 down to 27 but 89 and 71, four NRPNs each, then note 40.
    QStringList expectedNotes;
    for (int note = 95; note >= 27; --note)
        if (note != 89 && note != 71)
            for (int i = 0; i < 4; ++i)
                expectedNotes.append(QString::number(note));
    for (int i = 0; i < 4; ++i)
        expectedNotes.append("40");
    QStringList sentNotes;
    // Each NRPN has exactly one message with controller 62, whose data byte is the note. The
    // prefix is six characters long, so mid(6) leaves the hex number alone.
    for (const QString &entry : trace)
        if (entry.startsWith("B9 62 "))
            sentNotes.append(QString::number(entry.mid(6).toInt(nullptr, 16)));
    QCOMPARE(sentNotes, expectedNotes);
}

void TstCatalogue::wholePartCounts_data() {
    QTest::addColumn<int>("slot");
    QTest::addColumn<int>("drumMode");
    QTest::addColumn<int>("drumNote");
    QTest::addColumn<bool>("multiMode");
    QTest::addColumn<int>("shortMessages");
    QTest::addColumn<int>("pauses");
    QTest::addColumn<int>("currentNoteShort");
    QTest::addColumn<int>("currentNotePauses");

    // The 42 short messages are 3 for the program, 1 for the reverb send, 5 plain controllers and
    // 3 for each of the 11 numbered parameters. These 11 are also the ones followed by a pause.
    QTest::newRow("melodic part") << 0 << 0 << 27 << true << 42 << 11 << 0 << 0;
    QTest::newRow("melodic single-mode part") << 16 << 0 << 27 << false << 42 << 11 << 0 << 0;
    // Of the 69 notes from 27 to 95 two are skipped, which leaves 67. With 4 fields each they make
    // 268 pauses and 804 messages; 2 for the program and 1 for the reverb send bring these to 807.
    QTest::newRow("default drum part") << 9 << 1 << 27 << true << 807 << 268 << 12 << 4;
    QTest::newRow("kit 2 drum part") << 3 << 2 << 95 << true << 807 << 268 << 12 << 4;
    // Note 71 has no NRPNs, so as the current note it adds nothing after the sweep.
    QTest::newRow("drum part on note 71") << 9 << 1 << 71 << true << 807 << 268 << 0 << 0;
}

void TstCatalogue::wholePartCounts() {
    QFETCH(int, slot);
    QFETCH(int, drumMode);
    QFETCH(int, drumNote);
    QFETCH(bool, multiMode);
    QFETCH(int, shortMessages);
    QFETCH(int, pauses);
    QFETCH(int, currentNoteShort);
    QFETCH(int, currentNotePauses);

    TCatalogueRig rig;
    TSgPart &part = rig.Defaulted(slot);
    part.Set(PartField::DrumMode, drumMode);
    part.Set(PartField::DrumNote, drumNote);
    rig.Catalogue.SendPart(part, multiMode);

    const auto &messages = rig.Rig.Port.Messages();
    // The three long messages are channel, rhythm part and level. For a drum part the border lies
    // at 3 + 807 + 268 = 1078, and what follows belongs to the current note.
    const std::size_t partEnd = static_cast<std::size_t>(3 + shortMessages + pauses);
    const TCounts whole = Count(messages, 0, partEnd);
    QCOMPARE(whole.Long, 3);
    QCOMPARE(whole.Short, shortMessages);
    QCOMPARE(whole.Pauses, pauses);
    const TCounts current = Count(messages, partEnd, messages.size());
    QCOMPARE(current.Long, 0);
    QCOMPARE(current.Short, currentNoteShort);
    QCOMPARE(current.Pauses, currentNotePauses);
}

void TstCatalogue::damagedDrumModeSendsNoSoundAndNoDrumNotes() {
    TCatalogueRig rig;
    TSgPart &part = rig.Defaulted(9);
    // The mode still goes out in the rhythm part message, as 03 with the checksum 18. As the part
    // is neither melodic nor on a kit, the program change, the sound parameters and the drum notes
    // all stay away.
    part.Set(PartField::DrumMode, 3);
    rig.Catalogue.SendPart(part, true);
    QCOMPARE(rig.Trace(), QStringList({
                              "F0 47 10 42 5D 40 10 02 09 F7",
                              "F0 41 10 42 12 40 10 15 03 18 F7",
                              "B9 7B 00",
                              "B9 00 00",
                              "F0 47 10 42 5D 40 10 19 64 F7",
                              "B9 5B 28",
                          }));
}

void TstCatalogue::walkPartOrder() {
    TPartSlotTable table;
    table.Default(0);
    TRecordingSteps melodic(table.Slot(0));
    // WalkPart is static and needs no encoder: it only calls the steps it is given, so the order
    // can be checked by name without any bytes.
    TParameterCatalogue::WalkPart(table.Slot(0), melodic);
    QCOMPARE(
        melodic.Steps,
        QStringList(
            {"channel",     "program",       "level",     "reverb",     "Shape",
             "Tone",        "Special",       "Cut-off",   "Resonance",  "Pitch-bend sensitivity",
             "Fine tuning", "Coarse tuning", "Attack",    "Decay",      "Release",
             "LFO rate",    "LFO depth",     "LFO delay", "Portamento", "Portamento time"}));

    table.Default(9);
    TRecordingSteps drum(table.Slot(9));
    TParameterCatalogue::WalkPart(table.Slot(9), drum);
    // Four steps come first, then all 69 notes, then the current note. Notes 71 and 89 are among
    // the 69: the walk visits them, and it is SendDrumNote that leaves them out.
    QCOMPARE(drum.Steps.size(), 4 + 69 + 1);
    QCOMPARE(drum.Steps.mid(0, 7),
             QStringList({"channel", "program", "level", "reverb", "95", "94", "93"}));
    QCOMPARE(drum.Steps.mid(drum.Steps.size() - 3), QStringList({"28", "27", "current"}));

    // Whether the part is melodic is decided from the part as the program step left it.
    table.Default(9);
    TRecordingSteps madeMelodic(table.Slot(9));
    madeMelodic.MakeMelodicAtProgram = true;
    TParameterCatalogue::WalkPart(table.Slot(9), madeMelodic);
    // The part entered the walk as a drum part. Had its mode been read before the program step,
    // there would be 74 steps here and not 20.
    QCOMPARE(madeMelodic.Steps.size(), 4 + 16);
    QCOMPARE(madeMelodic.Steps.last(), QStringLiteral("Portamento time"));
}

void TstCatalogue::channelAboveFifteenIsRefused() {
    TCatalogueRig rig;
    TSgPart &part = rig.Defaulted(0);
    // Channel indexes end at 15. Added to the status B0, 16 would give C0, which is a program
    // change, so the channel has to be refused before a status byte is built from it.
    part.Set(PartField::Channel, 16);
    QVERIFY_THROWS_EXCEPTION(EMidiDataError, rig.Catalogue.SendReverbSend(part));
    QVERIFY_THROWS_EXCEPTION(EMidiDataError,
                             rig.Catalogue.SendSoundParameter(part, PartField::Shape));
    QVERIFY_THROWS_EXCEPTION(EMidiDataError, rig.Catalogue.SendProgramMessages(part, true));
    // SendDrumNote sends nothing for a melodic part, so without a drum mode the bad channel would
    // never be reached.
    part.Set(PartField::DrumMode, 1);
    QVERIFY_THROWS_EXCEPTION(EMidiDataError, rig.Catalogue.SendDrumNote(part, 36));
    QVERIFY(rig.Trace().isEmpty());

    // In single mode the program messages keep to channel index 9 whatever the record says.
    part.Set(PartField::DrumMode, 0);
    rig.Catalogue.SendProgramMessages(part, false);
    QCOMPARE(rig.Trace(), QStringList({"B9 7B 00", "B9 00 00", "C9 00"}));
}

void TstCatalogue::recordValuesThatFitNoDataByteAreRefused_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("value");

    QTest::newRow("level 200") << "Level" << 200;
    // The limit is that of the byte to be sent, after 64 is added to an offset: 64 becomes 128 and
    // -65 becomes -1. The portamento time is sent as it is, so there 128 itself is too high.
    QTest::newRow("offset 64 would be 128") << "Shape" << 64;
    QTest::newRow("offset 127") << "CutOff" << 127;
    QTest::newRow("offset -65 would be -1") << "Shape" << -65;
    QTest::newRow("offset -128") << "Fine" << -128;
    QTest::newRow("porta time 128") << "PortaTime" << 128;
}

void TstCatalogue::recordValuesThatFitNoDataByteAreRefused() {
    QFETCH(QString, field);
    QFETCH(int, value);

    TCatalogueRig rig;
    TSgPart &part = rig.Defaulted(0);
    part.Set(Harness::PartFieldNamed(field), value);
    // Level needs its own method: SendSoundParameter would refuse the field itself, with another
    // exception, and the value would go untested.
    if (field == "Level")
        QVERIFY_THROWS_EXCEPTION(EMidiDataError, rig.Catalogue.SendPartLevel(part));
    else
        QVERIFY_THROWS_EXCEPTION(
            EMidiDataError, rig.Catalogue.SendSoundParameter(part, Harness::PartFieldNamed(field)));
    // Cut-off and fine tuning take several messages. The empty trace shows that the value is
    // checked before the parameter number goes out.
    QVERIFY(rig.Trace().isEmpty());
}

void TstCatalogue::damagedDrumEntryValueIsRefusedWhole() {
    TCatalogueRig rig;
    TSgPart &part = rig.Defaulted(9);
    // The record accepts a volume of 100, but with 64 added it is 164 and fits no data byte.
    SetEntry(part, 1, 36, -1, 100, 0, 0);
    QVERIFY_THROWS_EXCEPTION(EMidiDataError, rig.Catalogue.SendDrumNote(part, 36));
    // Pitch comes first and is sent in full, -1 as 3F. The volume is refused before its own number
    // 1A goes out, so no parameter is left selected without a value. What was sent before the
    // refusal is not taken back.
    QCOMPARE(rig.Trace(), QStringList({"B9 63 18", "B9 62 24", "B9 06 3F", "pause"}));
}

int main(int argc, char **argv) {
    return Harness::RunTests<TstCatalogue>(argc, argv);
}

#include "tst_catalogue.moc"
