// Hash of text keys for the engine's hash maps.
#include "Collector/MemberMap.h"

#include "Support/Support_Hash.h"

uint32_t Hash_NameKey(const char* text)
{
    // A hash of 0 would read as an empty slot, so that one value is stored as 1.
    uint32_t h = Hash_String(text) & 0x7fffffffu;
    return h ? h : 1u;
}
