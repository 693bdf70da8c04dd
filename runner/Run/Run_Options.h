// Game options ("OPTN") with their defaults and named constants, and the languages ("LANG").
#pragma once

#include "Base/GameOptions.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class DataImage;
struct DataChunk;
struct DataError;

// The defaults, at the start of every second pass. Audio, options 23 to 25, the three bits from 27 and the data
// offset keep their values.
void Options_Reset();

// Reads "OPTN" in either layout; the full-screen option only when `windowed` is false. Applies "@@SleepMargin" (the
// sleep margin) and "@@DrawColour", sets the copy-on-write switch of arrays and the version numbers. False with the
// error naming the chunk, options left at their defaults, when a new-layout chunk's version is not 2 or the chunk
// does not hold what it claims.
bool ReadOptionsChunk(const DataImage& image, const DataChunk& chunk, uint8_t formatVersion, bool windowed,
                      DataError& error);

// Value of a named constant the game defined, or null.
const std::string* Options_FindConstant(const std::string& name);

// ---- Languages ----

struct LanguageRecord
{
    const char* name = nullptr;
    const char* region = nullptr;
    std::vector<const char*> texts; // one per entry name, pointers into the image
};
extern std::vector<const char*> g_LanguageEntryNames;
extern std::vector<LanguageRecord> g_Languages;
// 0 when the game has languages, -1 when it has none.
extern int32_t g_LanguageState;

// Reads "LANG": the entry names, then per language its name, region and one text per entry. A count of 0 or less
// gives no languages (state -1). False with the error naming the chunk when the chunk is malformed.
bool ReadLanguageChunk(const DataImage& image, const DataChunk& chunk, DataError& error);
// Forgets the languages (state -1).
void Language_Clear();
