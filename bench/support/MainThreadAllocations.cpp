// The C library's allocation entry points, counted on the thread that asked for it and handed on to the C library's
// own allocator. Being defined in the program, they take the place of the C library's for every shared library,
// the window system's and the driver's included.
#include "MainThreadAllocations.h"

#include <atomic>
#include <cerrno>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PW_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define PW_COUNT_ALLOCATIONS 0
#endif
#endif
#ifndef PW_COUNT_ALLOCATIONS
#define PW_COUNT_ALLOCATIONS 1
#endif

namespace
{
// The program's own thread-local storage needs no allocation to reach (unlike a shared library's).
thread_local bool t_counted = false;
std::atomic<int64_t> g_allocations{0};

inline void Count()
{
    if (t_counted) g_allocations.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

namespace bench_support
{
void CountAllocationsOnThisThread()
{
    t_counted = true;
}

int64_t MainThreadAllocations()
{
    return g_allocations.load(std::memory_order_relaxed);
}

bool AllocationsCounted()
{
    return PW_COUNT_ALLOCATIONS != 0;
}
} // namespace bench_support

#if PW_COUNT_ALLOCATIONS
extern "C"
{
    void* __libc_malloc(size_t size);
    void* __libc_calloc(size_t count, size_t size);
    void* __libc_realloc(void* block, size_t size);
    void* __libc_memalign(size_t alignment, size_t size);
    void* __libc_valloc(size_t size);
    void* __libc_pvalloc(size_t size);
    void __libc_free(void* block);

    void* malloc(size_t size)
    {
        Count();
        return __libc_malloc(size);
    }
    void* calloc(size_t count, size_t size)
    {
        Count();
        return __libc_calloc(count, size);
    }
    void* realloc(void* block, size_t size)
    {
        if (size) Count();
        return __libc_realloc(block, size);
    }
    void free(void* block)
    {
        __libc_free(block);
    }
    void* memalign(size_t alignment, size_t size)
    {
        Count();
        return __libc_memalign(alignment, size);
    }
    void* aligned_alloc(size_t alignment, size_t size)
    {
        Count();
        return __libc_memalign(alignment, size);
    }
    int posix_memalign(void** out, size_t alignment, size_t size)
    {
        if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
        Count();
        void* block = __libc_memalign(alignment, size);
        if (!block && size) return ENOMEM;
        *out = block;
        return 0;
    }
    void* valloc(size_t size)
    {
        Count();
        return __libc_valloc(size);
    }
    void* pvalloc(size_t size)
    {
        Count();
        return __libc_pvalloc(size);
    }
}
#endif
