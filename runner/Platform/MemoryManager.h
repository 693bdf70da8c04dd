// Memory manager: every engine allocation, size-class pools for small blocks, heap blocks with a header.
#pragma once

#include <cstddef>
#include <cstdint>

class CBucketBase;

// Allocation; file and line are accepted for diagnostics and not stored. clear asks for zero-filled memory.
// Requests of 1..512 bytes and of exactly 16384 come from the size-class pools once MemoryManager_Init has run;
// every other request is a heap block. Size 0 yields null.
void* MemoryManager_Alloc(size_t size, const char* file, int line, bool clear);
// A block whose address is a multiple of `alignment` (a power of two); release it with MemoryManager_Free.
void* MemoryManager_AllocAligned(size_t size, size_t alignment, const char* file, int line, bool clear);
// Releases a block; null is ignored. A pointer the manager does not own is reported on the main console and left
// alone (silently when it lies in a registered foreign range); so is a pool block released twice.
void MemoryManager_Free(const void* p);
// Null p: a new cleared block. Size 0: releases p, null. Same size as the block's: p itself. Otherwise a new block
// with the old contents and a zero tail; null (old block kept) on failure or when p is not the manager's.
void* MemoryManager_ReAlloc(void* p, size_t size, const char* file, int line);
// ReAlloc of the pointer stored in the holder, storing the result back; returns it.
void* MemoryManager_Resize(void** holder, size_t size, const char* file, int line);
// True for a live heap block of the manager (aligned ones too); false for null, pool blocks and foreign memory.
// Decided from the manager's own records: never reads memory around p.
bool MemoryManager_IsHeapBlock(const void* p);
// Enables the pools (until then every request is a heap block). May be called again.
void MemoryManager_Init();
bool MemoryManager_PoolsEnabled();
// Tests only: routes new requests to the heap again (blocks already in pools are still released to them).
void MemoryManager_DisablePoolsForTest();

// Memory the manager does not own but that callers may hand to it (the loaded game data image): releasing a
// pointer inside a foreign range does nothing and says nothing. At most 16 ranges.
bool MemoryManager_RegisterForeignRange(const void* first, size_t size);
void MemoryManager_UnregisterForeignRange(const void* first);
// Releases and reallocations refused because the pointer was not a live block of the manager (for diagnosis).
int64_t MemoryManager_GetRejectedFrees();

// Returns the calling thread's cached free blocks to their pools (a thread's cache is returned when it ends).
// Pool counts are exact only once every thread's cache is back.
void MemoryManager_FlushThreadCache();

// Pool internals, public for the pools and for tests.
void* MemoryManager_PoolAlloc(size_t size, bool clear); // null when pools are off or no pool fits
CBucketBase* MemoryManager_FindPool(const void* p);     // owning pool of a pointer inside a pool chunk, or null
bool MemoryManager_RegisterChunk(const void* first, const void* last);
const void* MemoryManager_FindChunk(const void* p);                 // first byte of the pool chunk holding p, or null
void MemoryManager_PoolHook(size_t chunkBytes, size_t elementSize); // called before a pool makes a chunk
int MemoryManager_PoolIndexForSize(size_t size);                    // 0..7, or -1 for a heap-sized request
CBucketBase* MemoryManager_GetPool(int index);                      // the eight size-class pools

// The stripe mutex of a pointer, held by every release and reallocation of it (recursive).
void MemoryManager_LockBlock(const void* p);
void MemoryManager_UnlockBlock(const void* p);

// Out-of-memory handler: receives the report text; installed by the runner's start-up.
using MemoryManager_OOMHandler = void (*)(const char* message, bool fatal);
void MemoryManager_SetOOMHandler(MemoryManager_OOMHandler handler);

// Statistics of heap blocks (pool chunks count as heap blocks).
int64_t MemoryManager_GetLiveBytes();
int64_t MemoryManager_GetPeakBytes();
// The peak starts again from the live bytes (benchmarks measuring the peak of one piece of work).
void MemoryManager_ResetPeakBytes();
int64_t MemoryManager_GetLiveBlocks();
// Allocations asked for since the program started (pool and heap, the engine's operator new included): what a
// benchmark counts per frame.
int64_t MemoryManager_GetAllocationCount();
// Bytes held free by the eight size-class pools and the interpreter's stack-block pool.
int64_t MemoryManager_GetPoolFreeBytes();
// In use = live heap bytes less the free bytes of the pools and of the member-value pool; free = those bytes;
// peak = the peak of live heap bytes. Any argument may be null.
void MemoryManager_GetUsage(int64_t* inUse, int64_t* freePool, int64_t* peak);
// Calls callback(user, "totalUsed", bytes in use) when given; unless quiet prints the total and peak lines.
using MemoryManager_UsageCallback = void (*)(void* user, const char* key, int64_t value);
void MemoryManager_ReportUsage(MemoryManager_UsageCallback callback, void* user, bool quiet);

// Diagnostic hooks that do nothing in this runner (no memory log is ever opened).
void MemoryManager_LogEvent(const char* format, ...) __attribute__((format(printf, 1, 2)));
void MemoryManager_PushTag(const char* label);
void MemoryManager_PopTag();
void MemoryManager_LogStats(int level, const char* label);
// Called at the start of every frame.
void MemoryManager_FrameTick();
int64_t MemoryManager_GetFrameCount();

// malloc-style entry points for the linked JSON library.
void* qo_calloc(size_t count, size_t size);
void* qo_malloc(size_t size);
void* qo_realloc(void* p, size_t size);
void qo_free(void* p);
char* qo_strdup(const char* text);

// The growable text buffer of the remote debugger; its bytes come from the process heap directly.
struct TextBuffer
{
    char* bytes;
    uint32_t capacity;
    uint32_t used;
};
bool TextBuffer_Grow(TextBuffer* buffer, uint32_t extra);

// The string reference-count mutex.
void RefString_Lock();
void RefString_Unlock();

#define MemoryManager_Alloc_Here(size, clear) MemoryManager_Alloc((size), __FILE__, __LINE__, (clear))
