// Environment variables read in UTF-8.
#include "Support/Support_Env.h"

#include "Platform/MemoryManager.h"

#include <cstdlib>
#include <cstring>

char* Platform_GetEnvironmentVariable(const char* name)
{
    // The process environment is UTF-8 on this platform, so the value needs no conversion.
    if (name == nullptr || name[0] == '\0') return nullptr;
    const char* value = std::getenv(name);
    if (value == nullptr) return nullptr;
    const size_t length = std::strlen(value);
    char* copy = static_cast<char*>(MemoryManager_Alloc(length + 1, __FILE__, __LINE__, true));
    std::memcpy(copy, value, length + 1);
    return copy;
}
