// Small support routines: power-of-two rounding and the directory part of a path.
#pragma once

#include <cstdint>

// Smallest power of two >= n; n itself when it is one; 0 for n = 0 and for n above 2^31.
uint32_t NextPowerOfTwo(uint32_t n);

// The part of path before its last "\" or "/", with that separator when keepSeparator is set, as a new
// zero-terminated block (free with MemoryManager_Free). No separator, or nothing before it without
// keepSeparator, gives a new empty text. A null path gives an empty text too.
char* Path_GetDirectory(const char* path, bool keepSeparator);
