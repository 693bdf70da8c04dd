// The pending request list, record construction and destruction, and the posting of async events.
#include "Support/Async.h"

#include "Buffer/Buffer_Handles.h"
#include "Buffer/IBuffer.h"
#include "Platform/MemoryManager.h"
#include "Support/DS_Common.h"
#include "Support/DS_Map.h"

#include <cstring>

// Keeps a singly linked list of pending records; constructing a record also links it in, holding
// the request lock and then the data structure lock. A posted event is such a record with no
// working block, whose user data carries the map, buffer and event number that ProcessPosted hands
// out and FreePosted releases. The destructor neither unlinks a record nor runs its cleanup
// callback, so both have to happen before the delete, as Async_DropPending does.
HTTP_REQ_CONTEXT* g_HttpRequests = nullptr;

int32_t g_AsyncMapIndex = -1;

namespace
{

constexpr const char* kFile = "Files/IO/Async";
int32_t g_nextId = 0;

// Both locks in their order: the request list's, then the data structures'.
struct BothLocks
{
    BothLocks()
    {
        // Two threads taking these locks in opposite orders could each hold one and wait forever
        // for the other, so this order is fixed.
        Http_RequestMutex().Lock();
        DsMutex_Lock();
    }
    ~BothLocks()
    {
        DsMutex_Unlock();
        Http_RequestMutex().Unlock();
    }
    BothLocks(const BothLocks&) = delete;
    BothLocks& operator=(const BothLocks&) = delete;
};

// The user data of a posted event.
struct AsyncEventRecord
{
    int32_t map;
    int32_t event;
    int32_t buffer;
};

int32_t ProcessPosted(HTTP_REQ_CONTEXT*, void* userData, int32_t* asyncMap)
{
    // Only reads the event: userData stays set, so FreePosted still finds the same map and buffer
    // later.
    const auto* e = static_cast<const AsyncEventRecord*>(userData);
    *asyncMap = e->map;
    return e->event;
}

void FreePosted(HTTP_REQ_CONTEXT* request)
{
    auto* e = static_cast<AsyncEventRecord*>(request->userData);
    // userData is set to null at the end, so a second call stops here instead of freeing twice.
    if (!e) return;
    // The async phase destroys the delivered map itself; a map of a record dropped undelivered goes here.
    if (e->map >= 0 && DsMap_Get(e->map)) DsMap_DestroyByIndex(e->map);
    // A buffer something else still refers to (a buffer sound reads its block in place) is left to the script.
    if (e->buffer >= 0)
        if (IBuffer* b = Buffer_Get(e->buffer); b && b->m_refCount == 0) Buffer_Free(e->buffer);
    delete e;
    request->userData = nullptr;
}

} // namespace

Mutex& Http_RequestMutex()
{
    static Mutex mutex("HttpMutex");
    return mutex;
}

HTTP_REQ_CONTEXT::HTTP_REQ_CONTEXT(const char* text, int32_t workingSize, AsyncProcessFn processFn,
                                   AsyncCleanupFn cleanupFn, void* user, bool append)
{
    BothLocks locks;
    if (workingSize > 0)
    {
        // When the allocation fails the record is still built, with data null and dataCapacity 0.
        data = static_cast<uint8_t*>(MemoryManager_Alloc(size_t(workingSize), kFile, 80, false));
        if (data)
        {
            std::memset(data, 0xFF, size_t(workingSize));
            dataCapacity = workingSize;
        }
    }
    // With A, B listed, appending C gives A, B, C; without append it gives C, A, B. Appending to
    // an empty list takes the else branch, where next becomes null and the record becomes the
    // head.
    if (append && g_HttpRequests)
    {
        HTTP_REQ_CONTEXT* last = g_HttpRequests;
        while (last->next)
            last = last->next;
        last->next = this;
    }
    else
    {
        next = g_HttpRequests;
        g_HttpRequests = this;
    }
    process = processFn;
    cleanup = cleanupFn;
    userData = user;
    if (text)
    {
        const size_t n = std::strlen(text);
        url = static_cast<char*>(MemoryManager_Alloc(n + 1, kFile, 100, false));
        std::memcpy(url, text, n + 1);
    }
    // Taken while the request lock is held, so two threads building records cannot draw the same
    // id.
    id = g_nextId++;
    headerMap = DsMap_CreateMap();
}

HTTP_REQ_CONTEXT::~HTTP_REQ_CONTEXT()
{
    BothLocks locks;
    if (data) MemoryManager_Free(data);
    if (url) MemoryManager_Free(url);
    if (headerMap >= 0 && DsMap_Get(headerMap)) DsMap_DestroyByIndex(headerMap);
}

bool HTTP_REQ_CONTEXT::ResizeData(int32_t size)
{
    if (size <= 0) return false;
    auto* block = static_cast<uint8_t*>(MemoryManager_Alloc(size_t(size), kFile, 130, false));
    if (!block) return false;
    // Growing from 100 to 160 bytes copies 100 and fills the last 60 with 0xFF; shrinking to 40
    // copies 40 and fills none. The old block is freed only after the copy, so a failed allocation
    // leaves the record unchanged.
    const int32_t keep = size < dataCapacity ? size : dataCapacity;
    if (data && keep > 0) std::memcpy(block, data, size_t(keep));
    if (size > keep) std::memset(block + keep, 0xFF, size_t(size - keep));
    if (data) MemoryManager_Free(data);
    data = block;
    dataCapacity = size;
    return true;
}

int32_t* Async_IdCounter()
{
    return &g_nextId;
}

int32_t Async_NextId()
{
    MutexGuard lock(Http_RequestMutex());
    return g_nextId;
}

void Async_PostEventWithBuffer(int32_t map, int32_t buffer, int32_t event)
{
    auto* e = new AsyncEventRecord{map, event, buffer};
    auto* r = new HTTP_REQ_CONTEXT(nullptr, 0, &ProcessPosted, &FreePosted, e, true);
    r->status.store(HTTP_STATUS_FINISHED, std::memory_order_relaxed);
}

void Async_PostEvent(int32_t map, int32_t event)
{
    Async_PostEventWithBuffer(map, -1, event);
}

bool Async_Unlink(HTTP_REQ_CONTEXT* request)
{
    MutexGuard lock(Http_RequestMutex());
    // `at` points to the link that leads to the current record, so removing the head or a middle
    // record is the same single assignment.
    for (HTTP_REQ_CONTEXT** at = &g_HttpRequests; *at; at = &(*at)->next)
        if (*at == request)
        {
            *at = request->next;
            request->next = nullptr;
            return true;
        }
    return false;
}

void Async_DropPending()
{
    MutexGuard lock(Http_RequestMutex());
    HTTP_REQ_CONTEXT* r = g_HttpRequests;
    // The list is emptied before any cleanup runs, so a record that a callback adds starts a new
    // list and is not dropped by this loop.
    g_HttpRequests = nullptr;
    while (r)
    {
        HTTP_REQ_CONTEXT* next = r->next;
        r->next = nullptr;
        if (r->inTransfer)
            r->dropped = true; // the thread poll deletes it once its transfer has ended
        else
        {
            if (r->cleanup) r->cleanup(r);
            delete r;
        }
        r = next;
    }
}

bool Async_PendingPosted(int32_t index, int32_t& map, int32_t& event)
{
    MutexGuard lock(Http_RequestMutex());
    const HTTP_REQ_CONTEXT* r = g_HttpRequests;
    for (int32_t i = 0; r && i < index; ++i)
        r = r->next;
    // userData has a known type only for records processed by ProcessPosted, so this test must
    // come before the cast.
    if (!r || r->process != &ProcessPosted || !r->userData) return false;
    const auto* e = static_cast<const AsyncEventRecord*>(r->userData);
    map = e->map;
    event = e->event;
    return true;
}

int32_t Async_PendingCount()
{
    MutexGuard lock(Http_RequestMutex());
    int32_t n = 0;
    for (const HTTP_REQ_CONTEXT* r = g_HttpRequests; r; r = r->next)
        ++n;
    return n;
}
