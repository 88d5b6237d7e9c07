/*
 * Holds AkaiData's lookups for programs, categories, drum kits, notes and reverb types against
 * expected values written out here. The table from ExpectedCategories is the reference for all 256
 * programs: one walk over it compares names, menu captions and tags, and turns each tag back into
 * its bank and program. The other tests take single functions at their edges, some of them with
 * rows from a function of the same name ending in _data, which Qt Test runs first. ApplyTag writes
 * a tag's choice into a TSgPart, and ProgramCellCaption makes its text from that part. The tests
 * share no state, so their order does not matter.
 */
#include "harness/TestMain.h"
#include "module/AkaiData.h"
#include "module/SgPart.h"

#include <QTest>

#include <stdexcept>
#include <vector>

namespace {

// One category of a bank as the module's documentation lists it: its programs, their menu
// tags and their names in program order.
struct TExpectedCategory {
    // Counted from 0. It also indexes the per-bank counters in programNamesCategoriesAndTags, so
    // it must stay below AkaiData::BankCount.
    int Bank;
    QString Name;
    // Counted from 0 within the bank; the following names take the following program numbers
    // without a gap.
    int FirstProgram;
    // The tag of the first name. Tags start at 1 in bank 0 and at 1001 in bank 1, so a tag is one
    // more than the program number, plus 1000 for bank 1.
    int FirstTag;
    // Inclusive. It follows from the first tag and the number of names, and is kept as a
    // cross-check that no name was dropped from a list or added to it.
    int LastTag;
    QStringList Names;
};

// The order of the entries is part of what is expected: within a bank, the position of an entry is
// the index passed to AkaiData::Category. Moving an entry, or putting one between two others,
// shifts the index of those after it in the same bank.
std::vector<TExpectedCategory> ExpectedCategories() {
    // Names are compared character by character, so unusual spellings have to stay as they are. A
    // name does not identify a program: "Ana Brass 1" is program 86 of bank 0 and also program 80
    // of bank 1.
    return {
        {0, "Synth", 0, 1, 20, {"Mega Brass",   "Sweep #1",     "Killer Str",   "HP Sweep",
                                "Silky String", "Big Pad Swp",  "Mild Bass",    "Band Passing",
                                "Outer Limits", "Drama",        "Feed Back",    "P-Evil-666 MW",
                                "Big Fifth",    "Rezosweep #1", "BigSynth #1",  "LFO Fltswp #1",
                                "Rezon 8 Swp",  "Seq Buzz",     "Trill-Pad #1", "JX3P-Polaris"}},
        {0, "Bass", 20, 21, 40, {"Snap Bass",   "3 Octv Bass",  "Pelvaro Bass",  "Squidgy Bass",
                                 "Octave Bass", "Sync Bass #1", "Stereo Bass",   "Rez Bass",
                                 "Bubble Bass", "Juno RG Bass", "AN BigBass #1", "MM Bass #1",
                                 "MM Bass #2",  "MM Bass #3",   "MM Bass #4",    "Bass #1",
                                 "Bass #2",     "Bass #3",      "Bass #4",       "Bass #5"}},
        {0,
         "Keyboard",
         40,
         41,
         50,
         {"Stack EPF #1", "DX EPF #1", "DX EPF #2", "LA E-Piano #1", "Wire E-Piano", "D6 Clav",
          "Muted-Clav", "Hyper-Clav", "MXR100 Clav", "Clav #1"}},
        {0, "Pads", 50, 51, 70, {"P5 + Solena",   "Padding",    "Delicate Pad", "HI Str Syn #1",
                                 "PeePeeGee Pad", "Warm Pad",   "Square Pad",   "Sawtooth Pad",
                                 "Warm Filtpad",  "Juno Pad",   "Obie X Pad",   "Stack Pad",
                                 "Wide Sawpad",   "Matrix Pad", "Glisten Pad",  "Moogy Pad",
                                 "Pulse Pad",     "Profit Pad", "PPG Analogue", "Bell Pad"}},
        {0,
         "Digibass/PPG",
         70,
         71,
         80,
         {"PPG Chimes", "PPG Sting", "Classic PPG 1", "Classic PPG 2", "Classic PPG 4",
          "PPG Tingle", "PPG Perc Vox", "PPG Vocalise", "PPG Celeste", "PPG Brittle"}},
        {0,
         "Brass",
         80,
         81,
         90,
         {"Synbrass #1", "Ana Brass 2", "Soft Brasss 2", "Soft Brass 3", "Open Saws", "Trancer Brs",
          "Ana Brass 1", "EG Brass #1", "Aft Brass", "Soft Brass"}},
        {0,
         "Organ",
         90,
         91,
         100,
         {"Stack Organ", "Organ #1", "Organ JVT", "Full Pipes", "Mwhl Leslie 1", "Mwhl Leslie 2",
          "5th Organ", "Church Organ", "Clicky Organ", "Phasey Organ"}},
        {0,
         "Stringsynth",
         100,
         101,
         110,
         {"VP 330 + Selina", "Real ARP Ens", "Hard Str Syn", "Phase Str Syn", "Rhapsody Str",
          "Soft Serina", "Octv Serina", "Stereo Ensmb", "P5 + Str Synth", "Omni Strings"}},
        {0,
         "Leadline",
         110,
         111,
         120,
         {"Funk Lead 1", "Lead Line #1", "Lead Line #2", "Lead Line #3", "Flutey", "Pulse Lead",
          "Portasync", "Fifth Sync #1", "Velo Glide #1", "Thick Lead"}},
        {0,
         "SFX",
         120,
         121,
         128,
         {"Howelling", "Noise Burst", "Tuned Noise", "Computer SH1", "Compubleep", "Space Bell",
          "Totaly Random", "SFX Pan"}},
        {1, "Synth", 0, 1001, 1020, {"Sweep #2",      "Mystix Pad 1",    "Mystix Pad 2",
                                     "Square Wow",    "Eastern Moon",    "Square Swell",
                                     "Harpish #1",    "Invert Filt 1",   "Juno Trancer 1",
                                     "Epic Synth #1", "Juno Trancer 2",  "Touch Syn #1",
                                     "Killer Sting",  "Juno Trancer 3",  "Det Synth",
                                     "QXR Polysyn",   "M500 Synth 1 MW", "Flatman + Rez",
                                     "Perc Synth",    "Attack Synth"}},
        {1, "Bass", 20, 1021, 1040, {"Funk Bass",   "Rubber Bass", "Bassomatix",  "Stack Bass",
                                     "Bassology",   "Sweep Bass",  "Knock Bass",  "TB 303 #1",
                                     "TB 303 #2",   "Bass #6",     "Bass #7",     "Bass #9",
                                     "Bass #10",    "MM Bass #6",  "MM Bass #7",  "MM Bass #9",
                                     "MM Bass #10", "MM Bass #11", "MM Bass #12", "Kiminiaitai"}},
        {1,
         "Keyboard",
         40,
         1041,
         1050,
         {"FM E.PF", "Simple DX EP", "Stack EPF #2", "Stack EPF #3", "E.Pianorgan", "SFT Clav",
          "Ana Clav 3", "Clavisynth 1", "Thinclavier", "Harpsichord"}},
        {1, "Pads", 50, 1051, 1070, {"EPF Strpad",   "Thick PWM",    "Bubble Pad", "Killer Pad",
                                     "Bell Strings", "Detune Pad",   "Smorky Pad", "Crystal Pas",
                                     "Thick Pad #1", "Varnel Str",   "PWM Pad #1", "Smooth Pad #1",
                                     "Dark Pad #1",  "Mellowness",   "Chiff Pad",  "Smooooth",
                                     "Pory Mogue",   "Almost Vocal", "Round Pad",  "So Mellow"}},
        {1,
         "Digibass/PPG",
         70,
         1071,
         1080,
         {"Spike Bass", "PPG + Anlg Bass", "PPG Tingbass", "PPG Bass #1", "Metal Bass",
          "PPG Bass #2", "FM Bass #1", "FM Bass #2", "FM Bass #3", "FM Bass #4"}},
        {1,
         "Brass",
         80,
         1081,
         1090,
         {"Ana Brass 1", "Fuzz Brass", "Synbrass #2", "Brassy Pad", "Square Brass", "Wow Brass",
          "Swell Brass", "Duck Brass", "Soft Brass #2", "Monster Brass"}},
        {1,
         "Bells",
         90,
         1091,
         1100,
         {"Bells #1", "Bell #2", "Bell #1", "Magic Bells", "Nihon Bell", "Oriental Bell",
          "Slowbell Pan", "Small Bell", "Big Bell", "Hold The Key"}},
        {1,
         "Voice",
         100,
         1101,
         1110,
         {"Varnel Vox 1", "Vox Humana", "Voxy #1", "Celest Vox 1", "Voices #1", "Solo Soprano",
          "Analogue Vox", "Eery Vox pad", "Voxy PPG", "Voice Stack"}},
        {1,
         "Leadline",
         110,
         1111,
         1120,
         {"Thick Lead #2", "Ana Whistle", "Power Lead", "Ondes Martin", "Hammer Lead", "Soft Mogue",
          "Plain Lead", "Awake man", "Portale Lead", "Sexy Lead"}},
        {1,
         "SFX",
         120,
         1121,
         1128,
         {"Sample + Hold", "Sweep Storm", "Misty Storm", "Alleatoric", "Flanged Noiz",
          "VCS Sweep #1", "S+H Drone MW", "Explosion"}},
    };
}

} // namespace

// A failed check ends the current test function, or its current data row, and the run goes on with
// the next one. That is why checks that guard a later access, such as has_value before a
// dereference, have to come first.
class TstSoundTables : public QObject {
    Q_OBJECT
private slots:
    void programNamesCategoriesAndTags();
    void popUpTopAndDrumItems();
    void drumKitNames();
    void noteNames();
    void reverbTypes();
    void noteLabels_data();
    void noteLabels();
    void drumEditorLabelsAreThreeCharacters();
    void decodeTag_data();
    void decodeTag();
    void applyTagToAPart();
    void programCellCaption_data();
    void programCellCaption();
    void popUpItemsThatDoNotExistAreRefused();
};

// Walks the expected table once and asks AkaiData for each entry in both directions, from program
// to tag and from tag to program.
void TstSoundTables::programNamesCategoriesAndTags() {
    const std::vector<TExpectedCategory> categories = ExpectedCategories();
    // Ten categories for each of the two banks. A shortened table would otherwise pass, as the
    // loop below only looks at the entries it finds.
    QCOMPARE(categories.size(), std::size_t{20});
    int checked = 0;
    // The next category index of each bank. Two counters let the table list the banks one after
    // the other while each bank still counts from 0.
    int categoryIndex[AkaiData::BankCount] = {0, 0};
    for (const TExpectedCategory &expected : categories) {
        // The index is taken before the counter moves on. "Bells" is the seventh entry of bank 1
        // and therefore asks for Category(1, 6).
        const int index = categoryIndex[expected.Bank]++;
        const AkaiData::TCategory category = AkaiData::Category(expected.Bank, index);
        QCOMPARE(category.Name, expected.Name);
        QCOMPARE(category.FirstProgram, expected.FirstProgram);
        QCOMPARE(category.Size, expected.Names.size());
        // Checks the expected table against itself: for "Bells", 1100 - 1091 + 1 gives 10, the
        // number of names listed.
        QCOMPARE(expected.LastTag - expected.FirstTag + 1, expected.Names.size());
        for (int i = 0; i < expected.Names.size(); ++i) {
            const int program = expected.FirstProgram + i;
            // Names the program in the failure message, since the line of a check inside the loop
            // does not tell which of the 256 it was.
            const QString where =
                QStringLiteral("bank %1 program %2").arg(expected.Bank).arg(program);
            // The message also carries the name that AkaiData returned, because a plain truth
            // check would not print it.
            QVERIFY2(AkaiData::ProgramName(expected.Bank, program) == expected.Names[i],
                     qPrintable(where + ": " + AkaiData::ProgramName(expected.Bank, program)));
            // One menu item reads differently from the program's name: program 25 of bank 1 is
            // "Seep Bass" in the menu and "Sweep Bass" elsewhere. The two lookups have to stay
            // separate to keep that difference.
            const QString caption = expected.Bank == 1 && program == 25
                                        ? QStringLiteral("Seep Bass")
                                        : expected.Names[i];
            QVERIFY2(AkaiData::ProgramItemCaption(expected.Bank, program) == caption,
                     qPrintable(where));
            // For "Bells #1", program 90 of bank 1, the tag is 1091, the same as the entry's first
            // tag plus 0.
            const int tag = AkaiData::ProgramTag(expected.Bank, program);
            QCOMPARE(tag, expected.FirstTag + i);
            // The way back: the tag just made has to yield the same bank and program. Drum mode 0
            // marks the choice as a program and not a drum kit.
            const auto choice = AkaiData::DecodeTag(tag);
            QVERIFY(choice.has_value());
            QCOMPARE(choice->DrumMode, 0);
            QCOMPARE(choice->Bank, expected.Bank);
            QCOMPARE(choice->Program, program);
            ++checked;
        }
    }
    // Two banks of 128 programs. The count shows that the loops covered both banks in full.
    QCOMPARE(checked, 256);
    // After the walk the counters hold the number of categories seen in each bank, which has to
    // agree with the constant AkaiData publishes.
    QCOMPARE(categoryIndex[0], AkaiData::CategoriesPerBank);
    QCOMPARE(categoryIndex[1], AkaiData::CategoriesPerBank);
    // The counterpart of the menu caption exception above, written out so that it does not depend
    // on the table.
    QCOMPARE(AkaiData::ProgramName(1, 25), QStringLiteral("Sweep Bass"));
}

// The items beside the programs. Banks are numbered from 0 but drum parts from 1, and a drum
// part's tag is 2000 plus its number.
void TstSoundTables::popUpTopAndDrumItems() {
    QCOMPARE(AkaiData::BankCaption(0), QStringLiteral("Bank 0"));
    QCOMPARE(AkaiData::BankCaption(1), QStringLiteral("Bank 1"));
    QCOMPARE(AkaiData::DrumsCaption(), QStringLiteral("Drums"));
    QCOMPARE(AkaiData::DrumItemCaption(1), QStringLiteral("Part 1"));
    QCOMPARE(AkaiData::DrumItemCaption(2), QStringLiteral("Part 2"));
    QCOMPARE(AkaiData::DrumTag(1), 2001);
    QCOMPARE(AkaiData::DrumTag(2), 2002);
    // Zero can mean "no choice" because program tags begin at 1. Decoding it gives an empty
    // result, not the first program.
    QCOMPARE(AkaiData::NoTag, 0);
    QVERIFY(!AkaiData::DecodeTag(AkaiData::NoTag).has_value());
}

// The capital P in the first name and the small p in the second are both expected; the comparison
// is case-sensitive.
void TstSoundTables::drumKitNames() {
    QCOMPARE(AkaiData::DrumKitName(1), QStringLiteral("Drum Part 1"));
    QCOMPARE(AkaiData::DrumKitName(2), QStringLiteral("Drum part 2"));
}

// Each name is two characters wide, natural notes being padded with a space, so that an octave
// number can follow at a fixed place. The eleventh note is written as B flat, not as A sharp.
void TstSoundTables::noteNames() {
    const QStringList expected{"C ", "C#", "D ", "D#", "E ", "F ",
                               "F#", "G ", "G#", "A ", "Bb", "B "};
    QStringList names;
    for (int note = 0; note < 12; ++note)
        names.append(AkaiData::NoteName(note));
    QCOMPARE(names, expected);
    // Notes above the first octave wrap around: 70 modulo 12 is 10, which is "Bb".
    QCOMPARE(AkaiData::NoteName(60 + 10), QStringLiteral("Bb"));
}

// The thirty names are numbered 0 to 29. A number on either side of that range gives a question
// mark and the number itself, so a damaged value can still be shown.
void TstSoundTables::reverbTypes() {
    const QStringList expected{
        "SG Room 1",   "SG Room 2",   "SG Room 3",    "SG Hall 1",    "SG Hall 2",    "SG Plate 1",
        "Tight Room",  "Rich Plate",  "Soft Plate",   "Soft Room",    "Flutter Hall", "Small Hall",
        "Bright Hall", "Soft Hall",   "Warehouse 1",  "Small Hall 2", "Bright Plate", "Metal Room",
        "Shaft 1",     "Shaft 2",     "Cathedral",    "Tiled Room",   "Metal Slap",   "Vocal Plate",
        "Boxed In",    "Snare Plate", "Metal Slap 2", "Night Club",   "Corridor",     "Ambience"};
    QCOMPARE(AkaiData::ReverbTypeNames(), expected);
    QCOMPARE(AkaiData::ReverbTypeName(29), QStringLiteral("Ambience"));
    QCOMPARE(AkaiData::ReverbTypeName(0), QStringLiteral("SG Room 1"));
    QCOMPARE(AkaiData::ReverbTypeName(30), QStringLiteral("? 30"));
    QCOMPARE(AkaiData::ReverbTypeName(-1), QStringLiteral("? -1"));
}

// A label is the note name followed by the octave, which is the note divided by 12, rounded down,
// minus 2. For 60 that is 5 - 2, giving "C 3"; for 5 it is 0 - 2, giving "F -2".
void TstSoundTables::noteLabels_data() {
    QTest::addColumn<int>("note");
    QTest::addColumn<QString>("label");

    QTest::newRow("27") << 27 << "D#0";
    QTest::newRow("36") << 36 << "C 1";
    QTest::newRow("60") << 60 << "C 3";
    QTest::newRow("71") << 71 << "B 3";
    QTest::newRow("89") << 89 << "F 5";
    QTest::newRow("95") << 95 << "B 5";
    QTest::newRow("12: negative octave") << 12 << "C -1";
    QTest::newRow("5 typed transiently") << 5 << "F -2";
    QTest::newRow("0") << 0 << "C -2";
    QTest::newRow("127") << 127 << "G 8";
    QTest::newRow("255, the largest stored byte") << 255 << "D#19";
    // Rounding has to go down here, not towards zero as C++ division does. For -1 it gives octave
    // -1 - 2 = -3 and remainder 11, "B -3"; the plain remainder would be -1, an index before the
    // first name.
    QTest::newRow("negative note stays inside the table") << -1 << "B -3";
    QTest::newRow("-12") << -12 << "C -3";
}

void TstSoundTables::noteLabels() {
    QFETCH(int, note);
    QFETCH(QString, label);
    QCOMPARE(AkaiData::NoteLabel(note), label);
}

// Between 27 and 95 the octave runs from 0 to 5, one digit without a sign, so the two-character
// name and the octave make three characters. Below 24 the minus sign would add a fourth.
void TstSoundTables::drumEditorLabelsAreThreeCharacters() {
    for (int note = 27; note <= 95; ++note)
        QVERIFY2(AkaiData::NoteLabel(note).size() == 3, qPrintable(AkaiData::NoteLabel(note)));
}

// The valid tags form three separate ranges, 1 to 128, 1001 to 1128 and 2001 to 2002. The rows
// take both ends of each range and the numbers just outside them.
void TstSoundTables::decodeTag_data() {
    QTest::addColumn<int>("tag");
    QTest::addColumn<bool>("choice");
    QTest::addColumn<int>("drumMode");
    QTest::addColumn<int>("bank");
    QTest::addColumn<int>("program");

    QTest::newRow("Mega Brass") << 1 << true << 0 << 0 << 0;
    QTest::newRow("SFX Pan") << 128 << true << 0 << 0 << 127;
    QTest::newRow("Sweep #2") << 1001 << true << 0 << 1 << 0;
    QTest::newRow("Seep Bass") << 1026 << true << 0 << 1 << 25;
    QTest::newRow("Explosion") << 1128 << true << 0 << 1 << 127;
    // A drum kit's tag carries no program, so the bank and program columns are only fillers in the
    // kit rows.
    QTest::newRow("Part 1") << 2001 << true << 1 << 0 << 0;
    QTest::newRow("Part 2") << 2002 << true << 2 << 0 << 0;
    QTest::newRow("no tag") << 0 << false << 0 << 0 << 0;
    QTest::newRow("negative") << -1 << false << 0 << 0 << 0;
    QTest::newRow("after bank 0") << 129 << false << 0 << 0 << 0;
    QTest::newRow("before bank 1") << 1000 << false << 0 << 0 << 0;
    QTest::newRow("after bank 1") << 1129 << false << 0 << 0 << 0;
    QTest::newRow("before the kits") << 2000 << false << 0 << 0 << 0;
    QTest::newRow("after the kits") << 2003 << false << 0 << 0 << 0;
}

void TstSoundTables::decodeTag() {
    QFETCH(int, tag);
    QFETCH(bool, choice);
    QFETCH(int, drumMode);
    QFETCH(int, bank);
    QFETCH(int, program);

    const auto decoded = AkaiData::DecodeTag(tag);
    QCOMPARE(decoded.has_value(), choice);
    // Nothing is left to compare for a refused tag, and reading an empty optional would be
    // undefined behaviour.
    if (!choice)
        return;
    QCOMPARE(decoded->DrumMode, drumMode);
    if (drumMode == 0) {
        QCOMPARE(decoded->Bank, bank);
        QCOMPARE(decoded->Program, program);
    }
}

// Applies tags to one part in sequence, so each step starts from what the previous one left. The
// order matters to the checks.
void TstSoundTables::applyTagToAPart() {
    TSgPart part;
    part.Set(PartField::Bank, 1);
    part.Set(PartField::Program, 40);

    // Choosing a kit changes the drum mode alone. Bank 1 and program 40 stay stored, though the
    // caption now names the kit.
    QVERIFY(AkaiData::ApplyTag(2002, part));
    QCOMPARE(part.Get(PartField::DrumMode), 2);
    QCOMPARE(part.Get(PartField::Bank), 1);
    QCOMPARE(part.Get(PartField::Program), 40);
    QCOMPARE(AkaiData::ProgramCellCaption(part), QStringLiteral("Drum part 2"));

    // Choosing a program has to switch drum mode off again, or the part would go on showing the
    // kit. The caption is the program's name, not its menu spelling.
    QVERIFY(AkaiData::ApplyTag(1026, part));
    QCOMPARE(part.Get(PartField::DrumMode), 0);
    QCOMPARE(part.Get(PartField::Bank), 1);
    QCOMPARE(part.Get(PartField::Program), 25);
    QCOMPARE(AkaiData::ProgramCellCaption(part), QStringLiteral("Sweep Bass"));

    QVERIFY(AkaiData::ApplyTag(1, part));
    QCOMPARE(part.Get(PartField::Bank), 0);
    QCOMPARE(part.Get(PartField::Program), 0);
    QCOMPARE(AkaiData::ProgramCellCaption(part), QStringLiteral("Mega Brass"));

    // Enters drum mode through the other kit, so that the next tag again has a mode to clear.
    QVERIFY(AkaiData::ApplyTag(2001, part));
    QVERIFY(AkaiData::ApplyTag(1128, part));
    QCOMPARE(part.Get(PartField::DrumMode), 0);
    QCOMPARE(part.Get(PartField::Bank), 1);
    QCOMPARE(part.Get(PartField::Program), 127);
    QCOMPARE(AkaiData::ProgramCellCaption(part), QStringLiteral("Explosion"));

    // A copy of the whole block, so that a refused tag is shown to leave every byte alone and not
    // just the three fields read above.
    const TSgPart::TBlock before = part.Data();
    QVERIFY(!AkaiData::ApplyTag(0, part));
    QVERIFY(!AkaiData::ApplyTag(-3, part));
    QVERIFY(!AkaiData::ApplyTag(500, part));
    QVERIFY(part.Data() == before);
}

// Drum mode is looked at first, and bank and program count only when it is 0. Values outside the
// known ranges appear as numbers after a question mark.
void TstSoundTables::programCellCaption_data() {
    QTest::addColumn<int>("drumMode");
    QTest::addColumn<int>("bank");
    QTest::addColumn<int>("program");
    QTest::addColumn<QString>("caption");

    QTest::newRow("kit 1 whatever the program") << 1 << 1 << 100 << "Drum Part 1";
    QTest::newRow("kit 2") << 2 << 0 << 0 << "Drum part 2";
    QTest::newRow("first program") << 0 << 0 << 0 << "Mega Brass";
    QTest::newRow("last program of bank 0") << 0 << 0 << 127 << "SFX Pan";
    QTest::newRow("bank 1 program 25") << 0 << 1 << 25 << "Sweep Bass";
    QTest::newRow("last program") << 0 << 1 << 127 << "Explosion";
    QTest::newRow("damaged bank") << 0 << 2 << 25 << "? 2/25";
    QTest::newRow("damaged bank and program") << 0 << 255 << 255 << "? 255/255";
    // If the banks were looked up as one run of 256 names, 200 would land on program 72 of bank 1,
    // "PPG Tingbass". The program number has to be checked against its own bank.
    QTest::newRow("damaged program is no bank 1 name") << 0 << 0 << 200 << "? 0/200";
    QTest::newRow("damaged drum mode") << 3 << 0 << 0 << "? Drum 3";
    QTest::newRow("largest damaged drum mode") << 255 << 7 << 7 << "? Drum 255";
}

void TstSoundTables::programCellCaption() {
    QFETCH(int, drumMode);
    QFETCH(int, bank);
    QFETCH(int, program);
    QFETCH(QString, caption);

    TSgPart part;
    part.Set(PartField::DrumMode, drumMode);
    part.Set(PartField::Bank, bank);
    part.Set(PartField::Program, program);
    QCOMPARE(AkaiData::ProgramCellCaption(part), caption);
}

// Asking for a menu item that does not exist throws, unlike ApplyTag, which returns false, and
// ReverbTypeName, which returns a substitute text. The arguments lie just outside the ranges, at
// the upper end or the lower.
void TstSoundTables::popUpItemsThatDoNotExistAreRefused() {
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, AkaiData::BankCaption(2));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, AkaiData::Category(2, 0));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, AkaiData::Category(0, 10));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, AkaiData::Category(1, -1));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, AkaiData::ProgramItemCaption(0, 128));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, AkaiData::ProgramTag(-1, 0));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, AkaiData::DrumItemCaption(0));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, AkaiData::DrumTag(3));
}

int main(int argc, char **argv) {
    return Harness::RunTests<TstSoundTables>(argc, argv);
}

#include "tst_sound_tables.moc"
