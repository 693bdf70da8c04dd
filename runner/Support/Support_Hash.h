// Hashes shared by the whole runner: the CRC-32 of keys and values, MurmurHash3 of names, text equality.
#pragma once

#include <cstdint>

// The table is built at compile time; kept so that start-up can call it in its fixed order.
void CRC32_InitTable();
// Reflected CRC-32 (polynomial 0xEDB88320) from 0xFFFFFFFF, without the final inversion: the bitwise
// complement of the usual CRC-32 ("abc" gives 0xCADBBE3D). A length of 0 or less gives 0xFFFFFFFF.
uint32_t CRC32_Compute(const void* bytes, int length);
// The same over a zero-terminated text; null gives 0xFFFFFFFF.
uint32_t CRC32_ComputeString(const char* text);

// The published MurmurHash3 x86 32-bit hash ("abc" with seed 0 gives 0xB3DD93FA).
uint32_t MurmurHash3_x86_32(const void* bytes, int length, uint32_t seed);
// MurmurHash3 (seed 0) of the text's bytes without the terminator; the name maps clear the top bit themselves.
uint32_t Hash_String(const char* text);
// True when the two zero-terminated texts are byte for byte equal (two nulls are equal, one null is not).
bool Hash_EqualString(const char* a, const char* b);
