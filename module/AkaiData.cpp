/*
 * Holds the names of programs, drum kits and reverb types, and turns numbers into captions and
 * menu tags. Programs sit in one flat table, bank 0 first, which each bank's category sizes cut
 * into consecutive runs. ProgramName, DrumKitName and ReverbTypeName answer an unknown number with
 * a text starting with a question mark, while the functions for menu items throw
 * std::out_of_range. A menu choice travels as one integer: ProgramTag and DrumTag make it,
 * DecodeTag splits it and ApplyTag writes it into a part.
 */
#include "module/AkaiData.h"

#include "module/SgPart.h"

#include <array>
#include <stdexcept>
#include <string>

namespace AkaiData {

namespace {

// Stores only the length of a run; where the run starts follows from the sizes before it, as
// Category adds them up.
struct TCategoryEntry {
    const char *Name;
    int Size;
};

// The position is the program's identity: bank times ProgramsPerBank plus program. Adding or
// removing a name in the middle shifts all later ones and their categories. Names are not unique,
// "Ana Brass 1" stands in both banks, so a name cannot serve as a key.
constexpr auto ProgramNames = std::to_array<const char *>({
    "Mega Brass",      "Sweep #1",       "Killer Str",    "HP Sweep",       "Silky String",
    "Big Pad Swp",     "Mild Bass",      "Band Passing",  "Outer Limits",   "Drama",
    "Feed Back",       "P-Evil-666 MW",  "Big Fifth",     "Rezosweep #1",   "BigSynth #1",
    "LFO Fltswp #1",   "Rezon 8 Swp",    "Seq Buzz",      "Trill-Pad #1",   "JX3P-Polaris",
    "Snap Bass",       "3 Octv Bass",    "Pelvaro Bass",  "Squidgy Bass",   "Octave Bass",
    "Sync Bass #1",    "Stereo Bass",    "Rez Bass",      "Bubble Bass",    "Juno RG Bass",
    "AN BigBass #1",   "MM Bass #1",     "MM Bass #2",    "MM Bass #3",     "MM Bass #4",
    "Bass #1",         "Bass #2",        "Bass #3",       "Bass #4",        "Bass #5",
    "Stack EPF #1",    "DX EPF #1",      "DX EPF #2",     "LA E-Piano #1",  "Wire E-Piano",
    "D6 Clav",         "Muted-Clav",     "Hyper-Clav",    "MXR100 Clav",    "Clav #1",
    "P5 + Solena",     "Padding",        "Delicate Pad",  "HI Str Syn #1",  "PeePeeGee Pad",
    "Warm Pad",        "Square Pad",     "Sawtooth Pad",  "Warm Filtpad",   "Juno Pad",
    "Obie X Pad",      "Stack Pad",      "Wide Sawpad",   "Matrix Pad",     "Glisten Pad",
    "Moogy Pad",       "Pulse Pad",      "Profit Pad",    "PPG Analogue",   "Bell Pad",
    "PPG Chimes",      "PPG Sting",      "Classic PPG 1", "Classic PPG 2",  "Classic PPG 4",
    "PPG Tingle",      "PPG Perc Vox",   "PPG Vocalise",  "PPG Celeste",    "PPG Brittle",
    "Synbrass #1",     "Ana Brass 2",    "Soft Brasss 2", "Soft Brass 3",   "Open Saws",
    "Trancer Brs",     "Ana Brass 1",    "EG Brass #1",   "Aft Brass",      "Soft Brass",
    "Stack Organ",     "Organ #1",       "Organ JVT",     "Full Pipes",     "Mwhl Leslie 1",
    "Mwhl Leslie 2",   "5th Organ",      "Church Organ",  "Clicky Organ",   "Phasey Organ",
    "VP 330 + Selina", "Real ARP Ens",   "Hard Str Syn",  "Phase Str Syn",  "Rhapsody Str",
    "Soft Serina",     "Octv Serina",    "Stereo Ensmb",  "P5 + Str Synth", "Omni Strings",
    "Funk Lead 1",     "Lead Line #1",   "Lead Line #2",  "Lead Line #3",   "Flutey",
    "Pulse Lead",      "Portasync",      "Fifth Sync #1", "Velo Glide #1",  "Thick Lead",
    "Howelling",       "Noise Burst",    "Tuned Noise",   "Computer SH1",   "Compubleep",
    "Space Bell",      "Totaly Random",  "SFX Pan",       "Sweep #2",       "Mystix Pad 1",
    "Mystix Pad 2",    "Square Wow",     "Eastern Moon",  "Square Swell",   "Harpish #1",
    "Invert Filt 1",   "Juno Trancer 1", "Epic Synth #1", "Juno Trancer 2", "Touch Syn #1",
    "Killer Sting",    "Juno Trancer 3", "Det Synth",     "QXR Polysyn",    "M500 Synth 1 MW",
    "Flatman + Rez",   "Perc Synth",     "Attack Synth",  "Funk Bass",      "Rubber Bass",
    "Bassomatix",      "Stack Bass",     "Bassology",     "Sweep Bass",     "Knock Bass",
    "TB 303 #1",       "TB 303 #2",      "Bass #6",       "Bass #7",        "Bass #9",
    "Bass #10",        "MM Bass #6",     "MM Bass #7",    "MM Bass #9",     "MM Bass #10",
    "MM Bass #11",     "MM Bass #12",    "Kiminiaitai",   "FM E.PF",        "Simple DX EP",
    "Stack EPF #2",    "Stack EPF #3",   "E.Pianorgan",   "SFT Clav",       "Ana Clav 3",
    "Clavisynth 1",    "Thinclavier",    "Harpsichord",   "EPF Strpad",     "Thick PWM",
    "Bubble Pad",      "Killer Pad",     "Bell Strings",  "Detune Pad",     "Smorky Pad",
    "Crystal Pas",     "Thick Pad #1",   "Varnel Str",    "PWM Pad #1",     "Smooth Pad #1",
    "Dark Pad #1",     "Mellowness",     "Chiff Pad",     "Smooooth",       "Pory Mogue",
    "Almost Vocal",    "Round Pad",      "So Mellow",     "Spike Bass",     "PPG + Anlg Bass",
    "PPG Tingbass",    "PPG Bass #1",    "Metal Bass",    "PPG Bass #2",    "FM Bass #1",
    "FM Bass #2",      "FM Bass #3",     "FM Bass #4",    "Ana Brass 1",    "Fuzz Brass",
    "Synbrass #2",     "Brassy Pad",     "Square Brass",  "Wow Brass",      "Swell Brass",
    "Duck Brass",      "Soft Brass #2",  "Monster Brass", "Bells #1",       "Bell #2",
    "Bell #1",         "Magic Bells",    "Nihon Bell",    "Oriental Bell",  "Slowbell Pan",
    "Small Bell",      "Big Bell",       "Hold The Key",  "Varnel Vox 1",   "Vox Humana",
    "Voxy #1",         "Celest Vox 1",   "Voices #1",     "Solo Soprano",   "Analogue Vox",
    "Eery Vox pad",    "Voxy PPG",       "Voice Stack",   "Thick Lead #2",  "Ana Whistle",
    "Power Lead",      "Ondes Martin",   "Hammer Lead",   "Soft Mogue",     "Plain Lead",
    "Awake man",       "Portale Lead",   "Sexy Lead",     "Sample + Hold",  "Sweep Storm",
    "Misty Storm",     "Alleatoric",     "Flanged Noiz",  "VCS Sweep #1",   "S+H Drone MW",
    "Explosion",
});
static_assert(ProgramNames.size() == BankCount * ProgramsPerBank);

// The entries must keep the order of the name table, as each run begins where the one before it
// ends. The sizes add up to 128.
constexpr auto Bank0Categories = std::to_array<TCategoryEntry>({{"Synth", 20},
                                                                {"Bass", 20},
                                                                {"Keyboard", 10},
                                                                {"Pads", 20},
                                                                {"Digibass/PPG", 10},
                                                                {"Brass", 10},
                                                                {"Organ", 10},
                                                                {"Stringsynth", 10},
                                                                {"Leadline", 10},
                                                                {"SFX", 8}});

// Cuts the second half of the name table: its Keyboard run starts at index 128 + 20 + 20 = 168,
// which is "FM E.PF".
constexpr auto Bank1Categories = std::to_array<TCategoryEntry>({{"Synth", 20},
                                                                {"Bass", 20},
                                                                {"Keyboard", 10},
                                                                {"Pads", 20},
                                                                {"Digibass/PPG", 10},
                                                                {"Brass", 10},
                                                                {"Bells", 10},
                                                                {"Voice", 10},
                                                                {"Leadline", 10},
                                                                {"SFX", 8}});

// Constexpr, so that the assertions below check the sums while compiling.
constexpr int ProgramsIn(const std::array<TCategoryEntry, CategoriesPerBank> &categories) {
    int sum = 0;
    for (const TCategoryEntry &entry : categories)
        sum += entry.Size;
    return sum;
}
// A sum that is too large would let a category reach past its bank, and one that is too small
// would leave programs in no category.
static_assert(ProgramsIn(Bank0Categories) == ProgramsPerBank);
static_assert(ProgramsIn(Bank1Categories) == ProgramsPerBank);

// The order is that of the reverb type numbers which ReverbTypeName takes, counted from 0.
constexpr auto ReverbTypes = std::to_array<const char *>({
    "SG Room 1",   "SG Room 2",   "SG Room 3",    "SG Hall 1",    "SG Hall 2",    "SG Plate 1",
    "Tight Room",  "Rich Plate",  "Soft Plate",   "Soft Room",    "Flutter Hall", "Small Hall",
    "Bright Hall", "Soft Hall",   "Warehouse 1",  "Small Hall 2", "Bright Plate", "Metal Room",
    "Shaft 1",     "Shaft 2",     "Cathedral",    "Tiled Room",   "Metal Slap",   "Vocal Plate",
    "Boxed In",    "Snare Plate", "Metal Slap 2", "Night Club",   "Corridor",     "Ambience",
});
static_assert(ReverbTypes.size() == ReverbTypeCount);

// The pop-up's own caption for bank 1 program 25; the name table says "Sweep Bass" there.
constexpr std::size_t SeepBassIndex = ProgramsPerBank + 25;
constexpr const char *SeepBassCaption = "Seep Bass";

// Both kit tables are indexed by kit number minus 1: this one names the kit in a program cell, the
// next one in a menu item.
constexpr std::array<const char *, DrumKitCount> DrumKitNames{"Drum Part 1", "Drum part 2"};
constexpr std::array<const char *, DrumKitCount> DrumItemCaptions{"Part 1", "Part 2"};

constexpr int NotesPerOctave = 12;
// Note 0 is thus labelled "C -2" and note 60 "C 3".
constexpr int OctaveOfNoteZero = -2;
// Natural notes carry a trailing blank so that each name is two characters long; NoteWord takes
// the blank out again.
constexpr std::array<const char *, NotesPerOctave> NoteNames{"C ", "C#", "D ", "D#", "E ", "F ",
                                                             "F#", "G ", "G#", "A ", "Bb", "B "};

bool IsProgram(int bank, int program) {
    return bank >= 0 && bank < BankCount && program >= 0 && program < ProgramsPerBank;
}

// The throwing form of IsProgram, for callers that build menu entries and have no use for a
// placeholder.
void CheckProgram(int bank, int program) {
    if (!IsProgram(bank, program))
        throw std::out_of_range("Program " + std::to_string(program) + " of bank " +
                                std::to_string(bank) + " does not exist");
}

// Kits count from 1, because a drum mode of 0 means that the part plays a program.
void CheckKit(int kit) {
    if (kit < 1 || kit > DrumKitCount)
        throw std::out_of_range("Drum kit " + std::to_string(kit) + " does not exist");
}

// Does no checking, so callers must have tested both numbers. Bank 1 program 25 gives 128 + 25 =
// 153.
std::size_t ProgramIndex(int bank, int program) {
    return static_cast<std::size_t>(bank * ProgramsPerBank + program);
}

// The reference is to a constant table and stays valid for the whole run of the program.
const std::array<TCategoryEntry, CategoriesPerBank> &Categories(int bank) {
    if (bank < 0 || bank >= BankCount)
        throw std::out_of_range("Bank " + std::to_string(bank) + " does not exist");
    return bank == 0 ? Bank0Categories : Bank1Categories;
}

// Division and remainder rounded toward minus infinity, so that no note lands outside the
// name table.
int FloorDiv(int value, int divisor) {
    // C++ division truncates toward zero, so a negative value with a remainder needs one less: -1
    // / 12 gives 0 and becomes -1, while -12 / 12 is exact and stays -1. This holds for positive
    // divisors only.
    const int quotient = value / divisor;
    return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
}

// With a positive divisor the result lies from 0 to divisor - 1: for -1 and 12 it is -1 + 12 = 11.
int FloorMod(int value, int divisor) {
    return value - FloorDiv(value, divisor) * divisor;
}

} // namespace

// Accepts any numbers: bank 2 program 5 gives "? 2/5" instead of reading past the table.
QString ProgramName(int bank, int program) {
    if (!IsProgram(bank, program))
        return QStringLiteral("? %1/%2").arg(bank).arg(program);
    return QString::fromLatin1(ProgramNames[ProgramIndex(bank, program)]);
}

// Modes count from 1, so 0 is answered as unknown; ProgramCellCaption handles 0 before it calls
// this.
QString DrumKitName(int drumMode) {
    if (drumMode < 1 || drumMode > DrumKitCount)
        return QStringLiteral("? Drum %1").arg(drumMode);
    return QString::fromLatin1(DrumKitNames[static_cast<std::size_t>(drumMode - 1)]);
}

// A drum mode other than 0 takes precedence over the bank and program that the part also holds.
QString ProgramCellCaption(const TSgPart &part) {
    const int drumMode = part.Get(PartField::DrumMode);
    if (drumMode != 0)
        return DrumKitName(drumMode);
    return ProgramName(part.Get(PartField::Bank), part.Get(PartField::Program));
}

// Takes any integer, as the remainder is never negative: note -1 gives "B ".
QString NoteName(int note) {
    return QString::fromLatin1(NoteNames[static_cast<std::size_t>(FloorMod(note, NotesPerOctave))]);
}

// The octave is rounded down as well, so name and octave agree below 0 too. Note 61 is 5 octaves
// and 1 step up, which gives "C#" and 5 - 2 = 3, while note -1 gives "B -3".
QString NoteLabel(int note) {
    return NoteName(note) + QString::number(FloorDiv(note, NotesPerOctave) + OctaveOfNoteZero);
}

// "C 3" becomes "C3"; "C#3" has no blank and stays as it is.
QString NoteWord(int note) {
    return NoteLabel(note).remove(QLatin1Char(' '));
}

// A name's place in the list is the index that ReverbTypeName takes.
QStringList ReverbTypeNames() {
    QStringList names;
    names.reserve(ReverbTypeCount);
    for (const char *name : ReverbTypes)
        names.append(QString::fromLatin1(name));
    return names;
}

// The table holds 30 types, so 29 is the last index with a name and 30 gives "? 30".
QString ReverbTypeName(int index) {
    if (index < 0 || index >= ReverbTypeCount)
        return QStringLiteral("? %1").arg(index);
    return QString::fromLatin1(ReverbTypes[static_cast<std::size_t>(index)]);
}

QString BankCaption(int bank) {
    // Called only for its range check, which throws for an unknown bank; the result is not needed.
    Categories(bank);
    return QStringLiteral("Bank %1").arg(bank);
}

QString DrumsCaption() {
    return QStringLiteral("Drums");
}

// The first program is the sum of the sizes ahead of the category. Category 2 of bank 0 starts at
// 20 + 20 = 40 and has size 10, so it covers programs 40 to 49; category 0 adds up nothing and
// starts at 0.
TCategory Category(int bank, int category) {
    const auto &categories = Categories(bank);
    if (category < 0 || category >= CategoriesPerBank)
        throw std::out_of_range("Category " + std::to_string(category) + " of bank " +
                                std::to_string(bank) + " does not exist");
    int first = 0;
    for (int i = 0; i < category; ++i)
        first += categories[static_cast<std::size_t>(i)].Size;
    const TCategoryEntry &entry = categories[static_cast<std::size_t>(category)];
    return {QString::fromLatin1(entry.Name), first, entry.Size};
}

// The check comes first, so a menu never shows ProgramName's placeholder. One program has a
// caption of its own here, while ProgramName keeps giving the table's name for it.
QString ProgramItemCaption(int bank, int program) {
    CheckProgram(bank, program);
    if (ProgramIndex(bank, program) == SeepBassIndex)
        return QString::fromLatin1(SeepBassCaption);
    return ProgramName(bank, program);
}

QString DrumItemCaption(int kit) {
    CheckKit(kit);
    return QString::fromLatin1(DrumItemCaptions[static_cast<std::size_t>(kit - 1)]);
}

// DecodeTag reverses this by testing ranges, so the two bases must lie at least ProgramsPerBank
// apart and clear of the drum tags.
int ProgramTag(int bank, int program) {
    CheckProgram(bank, program);
    return (bank == 0 ? Bank0TagBase : Bank1TagBase) + program;
}

// Kits start at 1, so DrumTagBase itself is never handed out as a tag.
int DrumTag(int kit) {
    CheckKit(kit);
    return DrumTagBase + kit;
}

// An unknown tag gives no value. For a program the drum mode is 0; for a drum kit the bank and
// program are mere fillers that ApplyTag does not write.
std::optional<TProgramChoice> DecodeTag(int tag) {
    if (tag >= Bank0TagBase && tag < Bank0TagBase + ProgramsPerBank)
        return TProgramChoice{0, 0, tag - Bank0TagBase};
    if (tag >= Bank1TagBase && tag < Bank1TagBase + ProgramsPerBank)
        return TProgramChoice{0, 1, tag - Bank1TagBase};
    // The lower bound is exclusive, unlike those above, because kit numbers start at 1.
    if (tag > DrumTagBase && tag <= DrumTagBase + DrumKitCount)
        return TProgramChoice{tag - DrumTagBase, 0, 0};
    return std::nullopt;
}

// Returns false for a foreign tag and then leaves the part untouched.
bool ApplyTag(int tag, TSgPart &part) {
    const std::optional<TProgramChoice> choice = DecodeTag(tag);
    if (!choice)
        return false;
    // Written for programs too: their 0 ends a drum mode that would otherwise go on hiding the
    // chosen program.
    part.Set(PartField::DrumMode, choice->DrumMode);
    // Choosing a drum kit keeps the part's bank and program, so they are still there when the drum
    // mode goes back to 0.
    if (choice->DrumMode == 0) {
        part.Set(PartField::Bank, choice->Bank);
        part.Set(PartField::Program, choice->Program);
    }
    return true;
}

} // namespace AkaiData
