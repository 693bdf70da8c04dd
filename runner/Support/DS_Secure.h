// Secure saves of maps: the machine key, the sealed body, and the file and buffer forms of the secure built-ins.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Length of the machine key that begins every secure save.
inline constexpr size_t DS_SECURE_KEY_LENGTH = 80;

// The 80 lower-case hexadecimal characters built from the machine identifier (OS_GetMachineId): the identifier
// with a three-digit code inserted at a position chosen by its own characters, hashed with SHA-1, beside the SHA-1
// of the code. The fixed character index is 5 and the two constants 0x5A (odd position) and 0xA5 (even position).
std::string DsSecure_MakeKey();
// True when the first 80 bytes equal the machine key (false for fewer bytes).
bool DsSecure_KeyMatches(const char* bytes, size_t length);

// The whole save: the machine key, then the Base64 of the JSON text, its zero byte and an HMAC-SHA-256 of the text
// keyed from the machine identifier. A reader that stops at the zero byte reads the JSON text alone.
std::string DsSecure_Seal(const std::string& json);

// Why a save was refused.
enum class DsSecureRefusal
{
    None,
    Key,    // written on another machine (or under another machine identifier)
    Damage, // truncated, tampered or not a secure save
};
// Checks a whole save and gives its JSON text: the key matches, the Base64 is well formed to its end and decodes to
// the text, its zero byte and the text's MAC, and nothing else.
bool DsSecure_Open(const char* bytes, size_t length, std::string* json, DsSecureRefusal* refusal);

// A new map from the JSON text of a save (an object at the root, parsed whole); -1 when it is not one.
int32_t DsSecure_MapFromJson(const std::string& json);
// ds_map_secure_save: writes the save of the map (an invalid handle saves "{ }") to the save-area file of the name,
// atomically. 0, or -1 (logged, the old file kept) when the file could not be written.
int32_t DsSecure_SaveFile(int32_t map, const char* name);
// ds_map_secure_load: the handle of a new map, or -1. A file refused for its machine key is first kept beside as
// "<name>.unreadable" (unless one is there already), so a changed machine identifier never loses a save.
int32_t DsSecure_LoadFile(const char* name);

class IBuffer;
// ds_map_secure_save_buffer: writes the save as text (no terminator) at the buffer's position: the write's result.
int32_t DsSecure_SaveBuffer(int32_t map, IBuffer* buffer);
// ds_map_secure_load_buffer: reads a save at the buffer's position (the Base64 text ends at the first byte outside
// its alphabet) and moves the position past it: the handle of a new map, or -1.
int32_t DsSecure_LoadBuffer(IBuffer* buffer);
