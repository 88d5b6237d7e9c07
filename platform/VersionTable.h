#pragma once

#include <span>

// One version text of the program file, found by block and key.
struct TVersionEntry {
    const char *Block;
    const char *Key;
    const char *Value;
};

// The block of the program's own version texts: language and code page as eight hexadecimal
// digits.
inline constexpr const char *ProgramVersionBlock = "040704E4";

// The program's own version texts, generated at configure time from the project version.
std::span<const TVersionEntry> ProgramVersionTable();
