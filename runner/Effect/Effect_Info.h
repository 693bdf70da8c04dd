// Effect infos: the definitions of filters and effects (their target shader or constructor script and parameters),
// read from the FEDS chunk, from a "<name>_info" global holding the info as JSON text, or made by the naming rule.
#pragma once

#include "DataFile/DataFile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum class EffectInfoKind : int32_t
{
    Unknown = 0,
    Filter = 1,
    Effect = 2,
};

struct EffectParameterInfo
{
    enum Type : int32_t
    {
        Unknown = 0,
        Float = 1,
        Int = 2,
        Bool = 3,
        Sampler = 4,
    };
    std::string name, displayName;
    int32_t type = Unknown;
    int32_t elements = 0;
    int32_t arraySize = 0; // 0: not an array
    // Defaults of the parameter's type (the others stay empty); samplers hold sprite names.
    std::vector<float> floats;
    std::vector<int32_t> ints;
    std::vector<uint8_t> bools;
    std::vector<std::string> texts;
    // Float and int parameters only; kept for inspection.
    std::vector<float> minFloats, maxFloats;
    std::vector<int32_t> minInts, maxInts;
    uint8_t repeat = 0, filter = 0; // samplers only

    // Values a full set of defaults has: elements x max(array size, 1).
    int32_t ValueCount() const;
    // Defaults actually held.
    int32_t DefaultCount() const;
};

struct EffectInfo
{
    std::string name, displayName;
    std::string targetName; // the shader of a filter, the constructor script of an effect
    bool hasName = false;
    bool hasType = false;
    EffectInfoKind kind = EffectInfoKind::Unknown;
    std::vector<EffectParameterInfo> parameters;
};

// Parses an info's JSON text into the info. Text json-c cannot parse raises "JSON parse error" and leaves the info
// empty; a top level that is not an object reads nothing. Malformed parameter entries are skipped with a console line.
void EffectInfo_Parse(EffectInfo& info, const char* text);

// The info map (keyed by name).
EffectInfo* EffectsManager_FindStoredInfo(const char* name);
// Stores the info under the name, replacing one of that name (instances keep the info they were made with).
void EffectsManager_AddInfo(const char* name, EffectInfo info);
// The stored info of that name, shared with the instances made from it; null when none.
std::shared_ptr<const EffectInfo> EffectsManager_ShareInfo(const char* name);
// The stored info; else one parsed from the global "<name>_info"; else the naming rule's: names starting with
// "effect_" or "_effect_" are effects whose constructor script is the name, others filters over "<name>_shader".
EffectInfo* EffectsManager_FindInfo(const char* name);
// Forgets every info (a new game's data file).
void EffectsManager_ClearInfos();

// "FEDS": one info per entry, stored under the entry's name. An info without "name" or "type" is skipped with one
// console line. False (with the error naming the chunk) when the chunk's tables run outside the file.
bool ReadFilterEffectChunk(const DataImage& image, const DataChunk& chunk, DataError& error);
