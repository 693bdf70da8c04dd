// Memory manager: every engine allocation, size-class pools for small blocks, heap blocks with a header.
#pragma once

#include <cstddef>
#include <cstdint>

class CBucketBase;

// Allocation; file and line are accepted for diagnostics and not stored. clear asks for zero-filled memory.
void* MemoryManager_Alloc(size_t size, const char* file, int line, bool clear);
void* MemoryManager_AllocAligned(size_t size, size_t alignment, const char* file, int line, bool clear);
void MemoryManager_Free(const void* p);
void* MemoryManager_ReAlloc(void* p, size_t size, const char* file, int line);
// ReAlloc of the pointer stored in the holder, storing the result back; returns it.
void* MemoryManager_Resize(void** holder, size_t size, const char* file, int line);
bool MemoryManager_IsHeapBlock(const void* p);
void MemoryManager_Init();

// Out-of-memory handler: receives the report text; installed by the runner's start-up.
using MemoryManager_OOMHandler = void (*)(const char* message, bool fatal);
void MemoryManager_SetOOMHandler(MemoryManager_OOMHandler handler);

// Statistics of heap blocks (pool chunks count as heap blocks).
int64_t MemoryManager_GetLiveBytes();
int64_t MemoryManager_GetPeakBytes();
int64_t MemoryManager_GetLiveBlocks();

// The string reference-count mutex.
void RefString_Lock();
void RefString_Unlock();

#define MemoryManager_Alloc_Here(size, clear) MemoryManager_Alloc((size), __FILE__, __LINE__, (clear))
