// What the process allocates on its main thread: every block the C library hands out there (malloc, calloc, realloc,
// the aligned forms; operator new and the engine's own allocator come through them), counted by the benchmark program
// that links MainThreadAllocations.cpp, whose definitions stand in for the C library's for every library the process
// loads. The engine's own count (MemoryManager) misses what the window system, the driver and the C++ library
// allocate; this one does not.
#pragma once

#include <cstdint>

namespace bench_support
{

// Counts from now on the blocks allocated on the calling thread (the benchmark's main thread).
void CountAllocationsOnThisThread();
// Blocks allocated so far on the counted thread.
int64_t MainThreadAllocations();
// False when the counting cannot work in this build (a sanitizer owns the allocator): the count then stays 0.
bool AllocationsCounted();

} // namespace bench_support
