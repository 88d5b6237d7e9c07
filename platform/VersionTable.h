#pragma once

#include <span>

// One version text of the program file, found by block and key.
struct TVersionEntry {
    const char *Block;
    const char *Key;
    const char *Value;
};

// The program's own version texts, generated at configure time from the project version.
std::span<const TVersionEntry> ProgramVersionTable();
