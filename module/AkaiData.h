#pragma once

#include "module/SgPart.h"

#include <QString>
#include <QStringList>

#include <optional>

// The module's fixed vocabulary: program, category, drum kit, note and reverb type names, and
// the captions and tags of the program pop-up.
namespace AkaiData {

inline constexpr int BankCount = 2;
inline constexpr int ProgramsPerBank = 128;
inline constexpr int CategoriesPerBank = 10;
inline constexpr int DrumKitCount = TSgPart::DrumKitCount;
inline constexpr int ReverbTypeCount = 30;

// Tags of the program pop-up: bank 0 program p is p + 1, bank 1 program p is p + 1001, drum
// kit k is 2000 + k. Bank, category and "Drums" items carry NoTag.
inline constexpr int NoTag = 0;
inline constexpr int Bank0TagBase = 1;
inline constexpr int Bank1TagBase = 1001;
inline constexpr int DrumTagBase = 2000;

// One submenu of a bank: its caption and the programs it holds, in program order.
struct TCategory {
    QString Name;
    int FirstProgram;
    int Size;
};

// What a pop-up choice makes of a part. A drum kit (DrumMode 1 or 2) keeps the part's bank
// and program; Bank and Program then stay 0 here and are not applied.
struct TProgramChoice {
    int DrumMode;
    int Bank;
    int Program;
};

// The name of a program of bank 0..1, program 0..127. Any other pair has no name and gets
// the caption "? bank/program" with the raw numbers.
QString ProgramName(int bank, int program);
// "Drum Part 1" or "Drum part 2" for DrumMode 1 or 2; "? Drum n" for any other value.
QString DrumKitName(int drumMode);
// The part strip's program cell: the drum kit name of a drum part, else the program name.
QString ProgramCellCaption(const TSgPart &part);

// The two-character name of the note within its octave ("C ", "C#", ... "Bb", "B ").
QString NoteName(int note);
// Note name and octave (note div 12) - 2: 27 is "D#0", 60 is "C 3", 12 is "C -1".
QString NoteLabel(int note);
// The note label as one word, where a message or an edit names the note: "C3", "D#0".
QString NoteWord(int note);

// The reverb type names in the order of their index, which is the data byte sent.
QStringList ReverbTypeNames();
// The name at index 0..29; "? n" for any other index.
QString ReverbTypeName(int index);

// Pop-up items. These take only the values that exist (bank 0..1, category 0..9, program
// 0..127, kit 1..2) and throw std::out_of_range for any other.
QString BankCaption(int bank);
QString DrumsCaption();
TCategory Category(int bank, int category);
// Equal to the program name except for bank 1 program 25.
QString ProgramItemCaption(int bank, int program);
QString DrumItemCaption(int kit);
int ProgramTag(int bank, int program);
int DrumTag(int kit);

// The choice of a pop-up item's tag; none for NoTag, negative tags and any tag that no item
// carries.
std::optional<TProgramChoice> DecodeTag(int tag);
// Writes the choice of tag into the part; returns false and leaves the part alone when the
// tag is no choice.
bool ApplyTag(int tag, TSgPart &part);

} // namespace AkaiData
