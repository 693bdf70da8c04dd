// The engine-wide operator new and delete: every C++ allocation of the process goes through the memory manager.
// Linked as an object file into every program that uses the platform library (a static archive member would be
// left out when nothing names it). With plain malloc they are not replaced, so sanitizers keep their own.
#include "Platform/MemoryManager.h"

#include <new>

#ifndef PW_PLAIN_MALLOC
#define PW_PLAIN_MALLOC 0
#endif

#if !PW_PLAIN_MALLOC

namespace
{

// Blocks from new start zero-filled. A throwing new never returns null: a refused request throws once the
// out-of-memory handler has had its say.
inline void* NewBlock(size_t size)
{
    void* p = MemoryManager_Alloc(size ? size : 1, __FILE__, __LINE__, true);
    if (!p) throw std::bad_alloc();
    return p;
}

inline void* NewAligned(size_t size, std::align_val_t alignment)
{
    void* p = MemoryManager_AllocAligned(size ? size : 1, size_t(alignment), __FILE__, __LINE__, true);
    if (!p) throw std::bad_alloc();
    return p;
}

inline void* NewNoThrow(size_t size) noexcept
{
    return MemoryManager_Alloc(size ? size : 1, __FILE__, __LINE__, true);
}

inline void* NewAlignedNoThrow(size_t size, std::align_val_t alignment) noexcept
{
    return MemoryManager_AllocAligned(size ? size : 1, size_t(alignment), __FILE__, __LINE__, true);
}

} // namespace

void* operator new(size_t size)
{
    return NewBlock(size);
}
void* operator new[](size_t size)
{
    return NewBlock(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return NewNoThrow(size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return NewNoThrow(size);
}
void* operator new(size_t size, std::align_val_t a)
{
    return NewAligned(size, a);
}
void* operator new[](size_t size, std::align_val_t a)
{
    return NewAligned(size, a);
}
void* operator new(size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return NewAlignedNoThrow(size, a);
}
void* operator new[](size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return NewAlignedNoThrow(size, a);
}

void operator delete(void* p) noexcept
{
    MemoryManager_Free(p);
}
void operator delete[](void* p) noexcept
{
    MemoryManager_Free(p);
}
void operator delete(void* p, size_t) noexcept
{
    MemoryManager_Free(p);
}
void operator delete[](void* p, size_t) noexcept
{
    MemoryManager_Free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    MemoryManager_Free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    MemoryManager_Free(p);
}
void operator delete(void* p, std::align_val_t) noexcept
{
    MemoryManager_Free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    MemoryManager_Free(p);
}
void operator delete(void* p, size_t, std::align_val_t) noexcept
{
    MemoryManager_Free(p);
}
void operator delete[](void* p, size_t, std::align_val_t) noexcept
{
    MemoryManager_Free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    MemoryManager_Free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    MemoryManager_Free(p);
}

#endif

// Referenced by the platform library so that a link which somehow misses this object fails loudly.
extern "C" const char g_PlatformNewDeleteLinked = 1;
