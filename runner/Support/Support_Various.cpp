// Small support routines: power-of-two rounding and the directory part of a path.
#include "Support/Support_Various.h"

#include "Platform/MemoryManager.h"

#include <cstring>

uint32_t NextPowerOfTwo(uint32_t n)
{
    // n = 0 wraps to all ones and back to 0; above 2^31 the carry leaves 0 as well.
    n -= 1;
    n |= n >> 1;
    n |= n >> 2;
    n |= n >> 4;
    n |= n >> 8;
    n |= n >> 16;
    return n + 1;
}

char* Path_GetDirectory(const char* path, bool keepSeparator)
{
    size_t length = 0;
    if (path != nullptr)
    {
        // Separators are ASCII and never a byte of a multi-byte UTF-8 sequence, so a byte scan from the
        // end finds the same separator as a scan code point by code point.
        for (size_t i = std::strlen(path); i > 0; --i)
        {
            if (path[i - 1] == '\\' || path[i - 1] == '/')
            {
                length = keepSeparator ? i : i - 1;
                break;
            }
        }
    }
    char* result = static_cast<char*>(MemoryManager_Alloc(length + 1, __FILE__, __LINE__, true));
    if (length > 0) std::memcpy(result, path, length);
    result[length] = '\0';
    return result;
}
