/*
 * Checks how TMessageDecoder puts MIDI messages into words and how its static ChannelOf and PartOf
 * assign a message to a channel and a part. Each data row of the first test is a stream in hex
 * text that a fresh decoder takes message by message, because bank selects and parameter numbers
 * give meaning to the messages after them. Order within a row therefore matters, but no row
 * depends on another. The second test hands over single messages, as channel and part are read
 * from the bytes alone.
 */
#include "harness/HexBytes.h"
#include "harness/TestMain.h"
#include "module/MessageDecoder.h"

#include <QTest>

class TestMessageDecoder : public QObject {
    Q_OBJECT
private slots:
    // One stream of messages, decoded in order; each message's meaning as the monitor shows it.
    void MessagesOfTheCatalogue_data();
    void MessagesOfTheCatalogue();
    // The channel and the part that the monitor's filters take a message to be for.
    void ChannelAndPart_data();
    void ChannelAndPart();
};

void TestMessageDecoder::MessagesOfTheCatalogue_data() {
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("meanings");

    // Negative values are shown with the minus sign U+2212, not the ASCII hyphen, while positive
    // ones take a plain +; the expected texts must use the same character to compare equal.
    const QString minus = QStringLiteral("\u2212");
    QTest::newRow("master volume")
        << QStringList{"F0 47 10 42 5D 40 00 04 41 F7"} << QStringList{"Master volume 65"};
    QTest::newRow("reverb switch")
        << QStringList{"F0 47 10 42 5D 40 00 06 01 F7", "F0 47 10 42 5D 40 00 06 00 F7"}
        << QStringList{"Reverb on", "Reverb off"};
    QTest::newRow("reverb type") << QStringList{"F0 47 10 42 5D 40 01 30 14 F7"}
                                 << QStringList{"Reverb type Cathedral"};
    QTest::newRow("reset") << QStringList{"F0 47 10 42 5D 40 00 7F 00 F7"} << QStringList{"Reset"};
    QTest::newRow("GM mode") << QStringList{"F0 7E 7F 09 01 F7", "F0 7E 7F 09 02 F7"}
                             << QStringList{"GM System On", "GM System Off"};
    // The second digit of the address byte 1x is a block, not a part number: block 1 is part 1,
    // block 0 is part 10 and block A is part 11. Channels are stored from 0, so data 09 reads as
    // channel 10, and 7F stands for a muted part.
    QTest::newRow("part channel, blocks in GS order")
        << QStringList{"F0 47 10 42 5D 40 11 02 7F F7", "F0 47 10 42 5D 40 10 02 09 F7",
                       "F0 47 10 42 5D 40 1A 02 0A F7"}
        << QStringList{"P 1 muted", "P 10 channel 10", "P 11 channel 11"};
    QTest::newRow("part level") << QStringList{"F0 47 10 42 5D 40 1F 19 64 F7"}
                                << QStringList{"P 16 level 100"};
    // The byte before F7 is a checksum here: 40 + 10 + 15 + 01 is 66 hex, and 80 - 66 gives 1A.
    // The value is the 01 or 00 in front of it.
    QTest::newRow("rhythm part") << QStringList{"F0 41 10 42 12 40 10 15 01 1A F7",
                                                "F0 41 10 42 12 40 12 15 00 19 F7"}
                                 << QStringList{"P 10 Drum Part 1", "P 2 melodic"};
    QTest::newRow("program messages")
        << QStringList{"B1 7B 00", "B1 00 00", "C1 01"}
        << QStringList{"P 2 all notes off", "P 2 bank 0", "P 2 program Sweep #1"};
    QTest::newRow("program change after bank 1")
        << QStringList{"B0 00 01", "C0 19"} << QStringList{"P 1 bank 1", "P 1 program Sweep Bass"};
    QTest::newRow("reverb send") << QStringList{"B0 5B 28"} << QStringList{"P 1 reverb send 40"};
    // Signed controllers are centred on 64: 36 hex is 54, shown as 10 below zero, and 72 hex is
    // 114, shown as +50. Portamento time is shown as it comes, 20 hex being 32.
    QTest::newRow("controllers")
        << QStringList{"B2 10 36", "B2 11 40", "B2 12 72", "B0 41 40", "B0 41 00", "B0 05 20"}
        << QStringList{"P 3 Shape " + minus + "10", "P 3 Tone 0",         "P 3 Special +50",
                       "P 1 Portamento on",         "P 1 Portamento off", "P 1 Portamento time 32"};
    QTest::newRow("NRPN, named on its data entry")
        << QStringList{"B2 63 01", "B2 62 20", "B2 06 45"}
        << QStringList{"NRPN MSB 1 (ch 3)", "NRPN LSB 32 (ch 3)", "P 3 Cut-off +5"};
    // The MSB is sent once and stays selected while the LSB changes, so each later pair of LSB and
    // data entry still addresses a parameter under MSB 1.
    QTest::newRow("sound NRPNs")
        << QStringList{"B0 63 01", "B0 62 21", "B0 06 0E", "B0 62 63", "B0 06 40",
                       "B0 62 64", "B0 06 41", "B0 62 66", "B0 06 42", "B0 62 08",
                       "B0 06 43", "B0 62 09", "B0 06 44", "B0 62 0A", "B0 06 72"}
        << QStringList{"NRPN MSB 1 (ch 1)",  "NRPN LSB 33 (ch 1)",  "P 1 Resonance " + minus + "50",
                       "NRPN LSB 99 (ch 1)", "P 1 Attack 0",        "NRPN LSB 100 (ch 1)",
                       "P 1 Decay +1",       "NRPN LSB 102 (ch 1)", "P 1 Release +2",
                       "NRPN LSB 8 (ch 1)",  "P 1 LFO rate +3",     "NRPN LSB 9 (ch 1)",
                       "P 1 LFO depth +4",   "NRPN LSB 10 (ch 1)",  "P 1 LFO delay +50"};
    // The scale depends on the parameter: the sensitivity is the plain data value 2, whereas both
    // tunings are centred on 64, so 0E hex gives 14 - 64 = -50 and 28 hex gives 40 - 64 = -24.
    QTest::newRow("RPNs") << QStringList{"B0 65 00", "B0 64 00", "B0 06 02", "B0 64 01",
                                         "B0 06 0E", "B0 64 02", "B0 06 28"}
                          << QStringList{"RPN MSB 0 (ch 1)",
                                         "RPN LSB 0 (ch 1)",
                                         "P 1 Pitch-bend sensitivity 2",
                                         "RPN LSB 1 (ch 1)",
                                         "P 1 Fine tuning " + minus + "50",
                                         "RPN LSB 2 (ch 1)",
                                         "P 1 Coarse tuning " + minus + "24"};
    // The MSB picks what is set and the LSB picks the drum note, and either may change alone while
    // the other stays in force. Note 27 is D#0, as octaves count from C0 = 24; note 95 is B5.
    QTest::newRow("drum NRPNs") << QStringList{"B9 63 18", "B9 62 1B", "B9 06 3D", "B9 63 1A",
                                               "B9 06 40", "B9 63 1C", "B9 62 5F", "B9 06 72",
                                               "B9 63 1D", "B9 06 0E"}
                                << QStringList{"NRPN MSB 24 (ch 10)",
                                               "NRPN LSB 27 (ch 10)",
                                               "P 10 drum note D#0 pitch " + minus + "3",
                                               "NRPN MSB 26 (ch 10)",
                                               "P 10 drum note D#0 volume 0",
                                               "NRPN MSB 28 (ch 10)",
                                               "NRPN LSB 95 (ch 10)",
                                               "P 10 drum note B5 pan +50",
                                               "NRPN MSB 29 (ch 10)",
                                               "P 10 drum note B5 reverb " + minus + "50"};
    // The two channels' messages are interleaved, so this passes only if the selected parameter is
    // kept for each channel, together with its kind, NRPN or RPN.
    QTest::newRow("parameter numbers on separate channels")
        << QStringList{"B0 63 01", "B1 65 00", "B0 62 20", "B1 64 02", "B0 06 40", "B1 06 41"}
        << QStringList{"NRPN MSB 1 (ch 1)", "RPN MSB 0 (ch 2)", "NRPN LSB 32 (ch 1)",
                       "RPN LSB 2 (ch 2)",  "P 1 Cut-off 0",    "P 2 Coarse tuning +1"};
    QTest::newRow("parameter numbers the catalogue does not know")
        << QStringList{"B0 06 40", "B0 63 05", "B0 62 05", "B0 06 40"}
        << QStringList{"Data entry 64 (ch 1)", "NRPN MSB 5 (ch 1)", "NRPN LSB 5 (ch 1)",
                       "NRPN 5/5 data 64 (ch 1)"};
    QTest::newRow("notes") << QStringList{"91 48 64", "81 48 40", "9F 1B 01"}
                           << QStringList{"Note on C4 velocity 100 (ch 2)",
                                          "Note off C4 velocity 64 (ch 2)",
                                          "Note on D#0 velocity 1 (ch 16)"};
    QTest::newRow("other channel messages")
        << QStringList{"B3 03 64", "A0 3C 10", "D2 20"}
        << QStringList{"Control change 3 value 100 (ch 4)", "Poly pressure (ch 1)",
                       "Channel pressure (ch 3)"};
    // The low seven bits come first: 7F 3F is 127 + 63 * 128 = 8191, and less the centre of 8192
    // that is -1. The rows cover both ends of the range and both neighbours of the centre.
    QTest::newRow("pitch bend, centred on 0")
        << QStringList{"E5 00 40", "E0 00 00", "E0 7F 7F", "EF 01 40", "E1 7F 3F"}
        << QStringList{"Pitch bend 0 (ch 6)", "Pitch bend " + minus + "8192 (ch 1)",
                       "Pitch bend +8191 (ch 1)", "Pitch bend +1 (ch 16)",
                       "Pitch bend " + minus + "1 (ch 2)"};
    // Pedals switch at 64: 40 hex is on and 3F hex is still off.
    QTest::newRow("controllers by their common names")
        << QStringList{"B0 01 40", "B3 07 64", "B0 0A 00", "B0 0B 7F", "B0 40 7F", "B0 40 3F",
                       "B0 42 40", "B0 43 00", "B0 5D 10", "B0 20 02", "B0 79 00"}
        << QStringList{
               "Modulation 64 (ch 1)",     "Volume 100 (ch 4)",           "Pan 0 (ch 1)",
               "Expression 127 (ch 1)",    "Sustain on (ch 1)",           "Sustain off (ch 1)",
               "Sostenuto on (ch 1)",      "Soft pedal off (ch 1)",       "Chorus 16 (ch 1)",
               "Bank select LSB 2 (ch 1)", "Reset all controllers (ch 1)"};
    QTest::newRow("universal master volume")
        << QStringList{"F0 7F 7F 04 01 41 41 F7"} << QStringList{"Universal master volume 65"};
    QTest::newRow("unknown system messages")
        << QStringList{"F0 7E 7F 06 01 F7", "F0 47 10 42 5D 40 00 05 01 F7", "F8", "FE"}
        << QStringList{"System exclusive", "Module parameter 00 05 01", "System message F8",
                       "System message FE"};
}

void TestMessageDecoder::MessagesOfTheCatalogue() {
    QFETCH(QStringList, messages);
    QFETCH(QStringList, meanings);
    QCOMPARE(messages.size(), meanings.size());
    // Made anew for each data row, so a bank or parameter number selected in one row can't colour
    // the next.
    TMessageDecoder decoder;
    QStringList decoded;
    for (const QString &message : messages)
        decoded.append(decoder.Decode(Harness::HexBytes(message)));
    QCOMPARE(decoded, meanings);
}

void TestMessageDecoder::ChannelAndPart_data() {
    QTest::addColumn<QString>("message");
    // -1 for none.
    QTest::addColumn<int>("channel");
    // Parts count from 1 and channels from 0, so status 91 gives channel 1 and part 2.
    QTest::addColumn<int>("part");

    QTest::newRow("note") << "91 48 64" << 1 << 2;
    QTest::newRow("controller on channel 16") << "BF 07 64" << 15 << 16;
    QTest::newRow("pitch bend") << "E9 00 40" << 9 << 10;
    QTest::newRow("part level, first block") << "F0 47 10 42 5D 40 11 19 64 F7" << -1 << 1;
    // Data 09 assigns channel 10, but the message itself isn't sent on a channel, so its channel
    // is none.
    QTest::newRow("part channel, block 0 is part 10")
        << "F0 47 10 42 5D 40 10 02 09 F7" << -1 << 10;
    QTest::newRow("rhythm part, block A is part 11")
        << "F0 41 10 42 12 40 1A 15 01 10 F7" << -1 << 11;
    QTest::newRow("master volume") << "F0 47 10 42 5D 40 00 04 41 F7" << -1 << -1;
    QTest::newRow("GM mode") << "F0 7E 7F 09 01 F7" << -1 << -1;
    QTest::newRow("clock") << "F8" << -1 << -1;
}

void TestMessageDecoder::ChannelAndPart() {
    QFETCH(QString, message);
    QFETCH(int, channel);
    QFETCH(int, part);
    const std::vector<std::uint8_t> bytes = Harness::HexBytes(message);
    QCOMPARE(TMessageDecoder::ChannelOf(bytes).value_or(-1), channel);
    QCOMPARE(TMessageDecoder::PartOf(bytes).value_or(-1), part);
}

int main(int argc, char **argv) {
    return Harness::RunTests<TestMessageDecoder>(argc, argv);
}

#include "tst_message_decoder.moc"
