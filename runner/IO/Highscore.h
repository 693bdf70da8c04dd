// The high-score table: ten entries {name, score} kept in "hiscore.dat" in the save area.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int32_t HIGHSCORE_ENTRIES = 10;
inline constexpr const char* HIGHSCORE_DEFAULT_NAME = "<nobody>";
inline constexpr const char* HIGHSCORE_FILE = "hiscore.dat";

// Every entry {"<nobody>", 0}; the changed flag stays.
void Highscore_Clear();
// The new entry goes before the first lower score (equal scores stay above it); the tenth falls off. Nothing changes
// when no entry is lower.
void Highscore_Add(const char* name, int32_t score);
// Entry 1-10; an empty name and 0 outside.
std::string Highscore_GetName(int32_t place);
int32_t Highscore_GetValue(int32_t place);
bool Highscore_Changed();

// Reads the table from the save area (start-up); a file that is not a table leaves it as it is.
void Highscore_Load();
// Writes the table when it changed (exit), atomically.
void Highscore_Save();
// The file's bytes, and a table read from bytes (false, with the table as it was up to the first bad entry).
std::vector<uint8_t> Highscore_Encode();
bool Highscore_Decode(const std::vector<uint8_t>& bytes);
