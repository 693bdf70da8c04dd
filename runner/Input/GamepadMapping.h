// Gamepad mappings: which raw axis, button or hat bit of one controller model serves as each standard control, in the
// comma-separated text form of controller databases, and the database the slots take them from.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int32_t GAMEPAD_MAPPING_ENTRIES = 21;

enum class MappingKind : int32_t
{
    None = 0,
    Axis = 1,
    Button = 2,
    Hat = 3,
};

// Entry flags: "+" and "-" half axes, "~" inverted.
inline constexpr int32_t MAPPING_FLAG_POSITIVE = 1;
inline constexpr int32_t MAPPING_FLAG_NEGATIVE = 2;
inline constexpr int32_t MAPPING_FLAG_INVERTED = 4;

// Entry numbers: a, b, x, y, leftshoulder, rightshoulder, lefttrigger, righttrigger, guide, start, leftstick,
// rightstick, dpup, dpdown, dpleft, dpright, leftx, lefty, rightx, righty, back.
enum MappingEntry : int32_t
{
    MAP_A,
    MAP_B,
    MAP_X,
    MAP_Y,
    MAP_LEFTSHOULDER,
    MAP_RIGHTSHOULDER,
    MAP_LEFTTRIGGER,
    MAP_RIGHTTRIGGER,
    MAP_GUIDE,
    MAP_START,
    MAP_LEFTSTICK,
    MAP_RIGHTSTICK,
    MAP_DPUP,
    MAP_DPDOWN,
    MAP_DPLEFT,
    MAP_DPRIGHT,
    MAP_LEFTX,
    MAP_LEFTY,
    MAP_RIGHTX,
    MAP_RIGHTY,
    MAP_BACK,
};

struct GamepadBinding
{
    MappingKind kind = MappingKind::None;
    int32_t index = -1;
    int32_t hatMask = -1;
    int32_t flags = 0;
};

// Platform codes of a mapping.
inline constexpr int32_t MAPPING_PLATFORM_WINDOWS = 0;
inline constexpr int32_t MAPPING_PLATFORM_MAC = 1;
inline constexpr int32_t MAPPING_PLATFORM_ANDROID = 4;
inline constexpr int32_t MAPPING_PLATFORM_LINUX = 6;
// The code the database is searched with: the built-in rows are all written for code 0.
inline constexpr int32_t MAPPING_PLATFORM_OWN = MAPPING_PLATFORM_WINDOWS;

struct GamepadMapping
{
    std::string guid;
    std::string name;
    int32_t platform = MAPPING_PLATFORM_OWN;
    bool inDatabase = false;
    GamepadBinding entries[GAMEPAD_MAPPING_ENTRIES];

    // "guid,name,platform:<name>," then "key:<a|b>n," or "key:hn.m," for every bound entry in entry order.
    std::string ToString() const;
};

// The key of an entry ("a", "leftx", ...).
const char* Mapping_Key(int32_t entry);

// One mapping text; null when it is none (fewer than two commas).
std::unique_ptr<GamepadMapping> Gamepad_ParseMapping(std::string_view text);
// Every line of a database text (lines starting with "#" are comments) added to the database; the number added.
int32_t Gamepad_ParseDatabase(std::string_view text);
// A database file from the save area, else the program's folder; the number added (0 when found in neither).
int32_t Gamepad_AddMappingsFromFile(const char* file);
// Adds a mapping at the head of the database (later entries hide earlier ones of the same GUID and platform).
const GamepadMapping* Gamepad_AddMapping(std::unique_ptr<GamepadMapping> mapping);
// The newest database entry of this GUID (16 bytes, compared as lowercase hex) for our platform code; null when none.
const GamepadMapping* Gamepad_FindMapping(const uint8_t (&guid)[16]);
// The database, newest first.
std::vector<const GamepadMapping*> Gamepad_Database();
// The built-in rows, "gamecontrollerdb.txt" and the SDL_GAMECONTROLLERCONFIG environment variable.
void Gamepad_LoadDatabase();
void Gamepad_ClearDatabase();
// The built-in database text.
std::string_view Gamepad_BuiltinDatabase();
