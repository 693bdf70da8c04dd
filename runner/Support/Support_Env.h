// Environment variables read in UTF-8.
#pragma once

// The value of the environment variable as a new UTF-8 block (free with MemoryManager_Free), or null
// when it does not exist (or the name is null or empty).
char* Platform_GetEnvironmentVariable(const char* name);
