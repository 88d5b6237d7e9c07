/*
 * Checks the 578-byte block that stores one part, going through TPartSlotTable and the TSgPart in
 * its slots. The block is 26 one-byte fields followed by two drum tables of 69 notes at 4 bytes
 * each: 26 + 2 * 276 = 578. Blocks planted with Load are read through Get, and values written with
 * Set, SetDrum or Default are compared with what StoredValue returns. Each test function builds
 * its own tables, so no state passes between tests or rows.
 */
#include "harness/TestMain.h"
#include "module/PartSlotTable.h"

#include <QTest>

Q_DECLARE_METATYPE(TPartField)

namespace {
// Comparing with a block that is zero outside the planted bytes also catches a write to a wrong
// offset. Offsets must lie in 0..577. The bytes are unsigned so that values such as 0xCE, which is
// -50 as a signed byte, can be listed directly.
QByteArray Bytes(std::initializer_list<std::pair<int, unsigned char>> planted) {
    QByteArray block(578, '\0');
    for (const auto &[offset, byte] : planted)
        block[offset] = static_cast<char>(byte);
    return block;
}
} // namespace

class TstPartRecord : public QObject {
    Q_OBJECT
private slots:
    void newTableIsZeroFilledWithTwoDigitKeys();
    void defaultsPerSlot_data();
    void defaultsPerSlot();
    void fieldsAtTheirOffsets_data();
    void fieldsAtTheirOffsets();
    void signedValueSurvivesStoreAndLoad();
    void drumEntriesAtTheirOffsets_data();
    void drumEntriesAtTheirOffsets();
    void kitsAreSeparateTables();
    void loadUsesOnlyExactLength_data();
    void loadUsesOnlyExactLength();
    void loadCopiesTheWholeBlock();
};

// A new table holds zeros, not defaults: Default(0) would put 1 in byte 1 and 100 in byte 6. Keys
// below 10 are padded, which keeps text order equal to slot order.
void TstPartRecord::newTableIsZeroFilledWithTwoDigitKeys() {
    TPartSlotTable table;
    for (int slot = 0; slot < TPartSlotTable::SlotCount; ++slot)
        QCOMPARE(table.StoredValue(slot), QByteArray(578, '\0'));
    QCOMPARE(TPartSlotTable::Key(0), QStringLiteral("00"));
    QCOMPARE(TPartSlotTable::Key(9), QStringLiteral("09"));
    QCOMPARE(TPartSlotTable::Key(16), QStringLiteral("16"));
}

void TstPartRecord::defaultsPerSlot_data() {
    QTest::addColumn<int>("slot");
    QTest::addColumn<int>("block");
    QTest::addColumn<int>("addressByte");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("program");
    QTest::addColumn<int>("drumMode");
    // Slot 9 takes block 0, slots 0 to 8 move up to slot + 1, and slots 10 to 16 take their own
    // number. Channel and program equal the slot, except that slot 16 starts again at 0. Drum mode
    // is 1 for slot 9 alone.
    const int rows[17][6] = {
        {0, 1, 0x11, 0, 0, 0},     {1, 2, 0x12, 1, 1, 0},     {2, 3, 0x13, 2, 2, 0},
        {3, 4, 0x14, 3, 3, 0},     {4, 5, 0x15, 4, 4, 0},     {5, 6, 0x16, 5, 5, 0},
        {6, 7, 0x17, 6, 6, 0},     {7, 8, 0x18, 7, 7, 0},     {8, 9, 0x19, 8, 8, 0},
        {9, 0, 0x10, 9, 9, 1},     {10, 10, 0x1A, 10, 10, 0}, {11, 11, 0x1B, 11, 11, 0},
        {12, 12, 0x1C, 12, 12, 0}, {13, 13, 0x1D, 13, 13, 0}, {14, 14, 0x1E, 14, 14, 0},
        {15, 15, 0x1F, 15, 15, 0}, {16, 16, 0x10, 0, 0, 0},
    };
    for (const auto &row : rows)
        QTest::addRow("slot %d", row[0])
            << row[0] << row[1] << row[2] << row[3] << row[4] << row[5];
}

void TstPartRecord::defaultsPerSlot() {
    QFETCH(int, slot);
    QFETCH(int, block);
    QFETCH(int, addressByte);
    QFETCH(int, channel);
    QFETCH(int, program);
    QFETCH(int, drumMode);

    TPartSlotTable table;
    // With 0xAA everywhere first, a byte that Default leaves unwritten fails the full comparison
    // below; in a new table it would pass as 0.
    table.Slot(slot).Data().fill(0xAA);
    table.Default(slot);
    const TSgPart &part = table.Slot(slot);
    QCOMPARE(part.Get(PartField::Index), slot);
    QCOMPARE(part.Get(PartField::Block), block);
    // Block 16 already has the 0x10 bit, so slot 16 gives 0x10, the same as slot 9 with block 0.
    QCOMPARE(0x10 | part.Get(PartField::Block), addressByte);
    QCOMPARE(part.Get(PartField::Channel), channel);
    QCOMPARE(part.Get(PartField::Program), program);
    QCOMPARE(part.Get(PartField::DrumMode), drumMode);

    // Every other byte: level 100, reverb 40, pitch-bend range 2, drum note 27, all else 0.
    QByteArray expected(578, '\0');
    expected[0] = static_cast<char>(slot);
    expected[1] = static_cast<char>(block);
    expected[3] = static_cast<char>(channel);
    expected[4] = static_cast<char>(program);
    expected[6] = 100;
    expected[7] = 40;
    expected[8] = static_cast<char>(drumMode);
    expected[16] = 2;
    expected[25] = 27;
    QCOMPARE(table.StoredValue(slot), expected);
}

// Bytes above 0x7F show which fields are signed: PortaTime reads 0x80 as 128 while Attack reads it
// as -128, and Level reads 0xC8 as 200, not -56.
void TstPartRecord::fieldsAtTheirOffsets_data() {
    QTest::addColumn<int>("offset");
    QTest::addColumn<TPartField>("field");
    QTest::addColumn<int>("storedByte");
    QTest::addColumn<int>("value");
    QTest::newRow("Index") << 0 << PartField::Index << 16 << 16;
    QTest::newRow("Block") << 1 << PartField::Block << 16 << 16;
    QTest::newRow("Muted") << 2 << PartField::Muted << 1 << 1;
    QTest::newRow("Channel") << 3 << PartField::Channel << 15 << 15;
    QTest::newRow("Program") << 4 << PartField::Program << 127 << 127;
    QTest::newRow("Bank") << 5 << PartField::Bank << 1 << 1;
    QTest::newRow("Level") << 6 << PartField::Level << 0xC8 << 200;
    QTest::newRow("ReverbSend") << 7 << PartField::ReverbSend << 127 << 127;
    QTest::newRow("DrumMode") << 8 << PartField::DrumMode << 2 << 2;
    QTest::newRow("Shape") << 9 << PartField::Shape << 0xF6 << -10;
    QTest::newRow("Tone") << 10 << PartField::Tone << 0xCE << -50;
    QTest::newRow("Special") << 11 << PartField::Special << 0x32 << 50;
    QTest::newRow("PortaTime") << 12 << PartField::PortaTime << 0x80 << 128;
    QTest::newRow("PortaSwitch") << 13 << PartField::PortaSwitch << 64 << 64;
    QTest::newRow("CutOff") << 14 << PartField::CutOff << 0xFF << -1;
    QTest::newRow("Resonance") << 15 << PartField::Resonance << 5 << 5;
    QTest::newRow("PitchSens") << 16 << PartField::PitchSens << 24 << 24;
    QTest::newRow("Fine") << 17 << PartField::Fine << 0xE2 << -30;
    QTest::newRow("Coarse") << 18 << PartField::Coarse << 0xE8 << -24;
    QTest::newRow("Attack") << 19 << PartField::Attack << 0x80 << -128;
    QTest::newRow("Decay") << 20 << PartField::Decay << 1 << 1;
    QTest::newRow("Release") << 21 << PartField::Release << 0xFE << -2;
    QTest::newRow("Rate") << 22 << PartField::Rate << 0x7F << 127;
    QTest::newRow("Depth") << 23 << PartField::Depth << 0xF0 << -16;
    QTest::newRow("Delay") << 24 << PartField::Delay << 0x0A << 10;
    QTest::newRow("DrumNote") << 25 << PartField::DrumNote << 95 << 95;
}

void TstPartRecord::fieldsAtTheirOffsets() {
    QFETCH(int, offset);
    QFETCH(TPartField, field);
    QFETCH(int, storedByte);
    QFETCH(int, value);

    TPartSlotTable table;
    QVERIFY(table.Load(3, Bytes({{offset, static_cast<unsigned char>(storedByte)}})));
    QCOMPARE(table.Slot(3).Get(field), value);

    // A second, zeroed table is needed for the way back, because the first already holds the byte
    // that Set must write.
    TPartSlotTable written;
    written.Slot(3).Set(field, value);
    QCOMPARE(written.StoredValue(3), Bytes({{offset, static_cast<unsigned char>(storedByte)}}));
}

void TstPartRecord::signedValueSurvivesStoreAndLoad() {
    TPartSlotTable table;
    table.Default(0);
    table.Slot(0).Set(PartField::Shape, -10);
    const QByteArray stored = table.StoredValue(0);
    QCOMPARE(static_cast<unsigned char>(stored[9]), 0xF6);

    TPartSlotTable restored;
    QVERIFY(restored.Load(0, stored));
    QCOMPARE(restored.Slot(0).Get(PartField::Shape), -10);
    // Read as unsigned, the byte would be 246 and the sum 310.
    QCOMPARE(restored.Slot(0).Get(PartField::Shape) + 64, 54);
}

// An entry starts at 26 + (kit - 1) * 276 + (note - 27) * 4. Kit 1, note 36 gives 26 + 0 + 36 =
// 62; kit 2, note 95 gives 26 + 276 + 272 = 574, so its four bytes end at 577, the last of the
// block.
void TstPartRecord::drumEntriesAtTheirOffsets_data() {
    QTest::addColumn<int>("kit");
    QTest::addColumn<int>("note");
    QTest::addColumn<int>("offset");
    QTest::newRow("kit 1, first note") << 1 << 27 << 26;
    QTest::newRow("kit 1, note 36") << 1 << 36 << 62;
    QTest::newRow("kit 1, last note") << 1 << 95 << 298;
    QTest::newRow("kit 2, first note") << 2 << 27 << 302;
    QTest::newRow("kit 2, last note") << 2 << 95 << 574;
}

void TstPartRecord::drumEntriesAtTheirOffsets() {
    QFETCH(int, kit);
    QFETCH(int, note);
    QFETCH(int, offset);

    TPartSlotTable table;
    TSgPart &part = table.Slot(9);
    part.SetDrum(kit, note, TDrumField::Pitch, -50);
    part.SetDrum(kit, note, TDrumField::Volume, 50);
    part.SetDrum(kit, note, TDrumField::Pan, -1);
    part.SetDrum(kit, note, TDrumField::ReverbSend, 7);
    QCOMPARE(table.StoredValue(9),
             Bytes({{offset, 0xCE}, {offset + 1, 0x32}, {offset + 2, 0xFF}, {offset + 3, 0x07}}));
    QCOMPARE(part.GetDrum(kit, note, TDrumField::Pitch), -50);
    QCOMPARE(part.GetDrum(kit, note, TDrumField::Pan), -1);
    QCOMPARE(part.DrumEntry(kit, note)[1], 0x32);
}

// The kit argument alone chooses the drum table. DrumMode changes between the writes to show that
// it has no influence on where SetDrum and GetDrum go.
void TstPartRecord::kitsAreSeparateTables() {
    TPartSlotTable table;
    table.Default(9);
    TSgPart &part = table.Slot(9);
    part.SetDrum(1, 36, TDrumField::Volume, 12);
    part.Set(PartField::DrumMode, 2);
    part.SetDrum(2, 36, TDrumField::Volume, -12);
    part.Set(PartField::DrumMode, 1);
    QCOMPARE(part.GetDrum(1, 36, TDrumField::Volume), 12);
    QCOMPARE(part.GetDrum(2, 36, TDrumField::Volume), -12);

    QVERIFY_THROWS_EXCEPTION(std::out_of_range, part.DrumEntryOffset(3, 36));
    // Without a range check these notes would reach other data: note 96 of kit 1 works out at byte
    // 302, the first entry of kit 2, and note 26 at byte 22, among the fields.
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, part.DrumEntryOffset(1, 96));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, part.DrumEntryOffset(1, 26));
}

void TstPartRecord::loadUsesOnlyExactLength_data() {
    QTest::addColumn<int>("length");
    QTest::newRow("empty") << 0;
    QTest::newRow("one short") << 577;
    QTest::newRow("one long") << 579;
}

void TstPartRecord::loadUsesOnlyExactLength() {
    QFETCH(int, length);
    TPartSlotTable table;
    // A value of the wrong length is refused as a whole: the slot ends up with its defaults, not
    // zeros or a partial copy, in which the 0x11 bytes would show.
    QVERIFY(!table.Load(5, QByteArray(length, '\x11')));
    TPartSlotTable defaulted;
    defaulted.Default(5);
    QCOMPARE(table.StoredValue(5), defaulted.StoredValue(5));
}

void TstPartRecord::loadCopiesTheWholeBlock() {
    QByteArray stored(578, '\0');
    // Neighbouring bytes differ by 7 modulo 256, so a shifted copy fails. Bytes 0 and 1 become 3
    // and 10, where Default(12) would give 12 and 12.
    for (int i = 0; i < stored.size(); ++i)
        stored[i] = static_cast<char>((i * 7 + 3) & 0xFF);
    TPartSlotTable table;
    QVERIFY(table.Load(12, stored));
    QCOMPARE(table.StoredValue(12), stored);
    // Index and Block come from the stored value, not from the slot.
    QCOMPARE(table.Slot(12).Get(PartField::Index), 3);
    QCOMPARE(table.Slot(12).Get(PartField::Block), 10);
}

int main(int argc, char **argv) {
    return Harness::RunTests<TstPartRecord>(argc, argv);
}

#include "tst_part_record.moc"
