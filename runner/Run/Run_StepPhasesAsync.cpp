// The async phase: requests in progress and finished, and the delivery of async events.
#include "Sequence/Sequence_Instance.h"
#include "Run/Run_StepPhases.h"

#include "IO/Http.h"
#include "Room/Room_Main.h"
#include "Instance/Instance_Dispatch.h"
#include "Instance/Instance_DispatchPass.h"
#include "Run/Run_FrameState.h"
#include "Support/DS_Map.h"

namespace
{

constexpr int32_t kOther = int32_t(EventType::Other);
constexpr int32_t kAsyncFirst = 60, kAsyncLast = 75, kAsyncNeverDelivered = 65, kAsyncHttp = 62;

void DropAsyncMap()
{
    if (g_AsyncMapIndex >= 0) DsMap_DestroyByIndex(g_AsyncMapIndex);
    g_AsyncMapIndex = -1;
}

// Both locks for the walk: the request list's, then the data structures'.
struct AsyncLocks
{
    AsyncLocks()
    {
        Http_RequestMutex().Lock();
        DsMutex_Lock();
    }
    ~AsyncLocks()
    {
        DsMutex_Unlock();
        Http_RequestMutex().Unlock();
    }
    AsyncLocks(const AsyncLocks&) = delete;
    AsyncLocks& operator=(const AsyncLocks&) = delete;
};

// The map of an in-progress request: its id, status 1, url, announced length and bytes received so far.
int32_t ProgressMap(const HTTP_REQ_CONTEXT& request)
{
    const DsMapTriple fields[] = {
        {"id", static_cast<double>(request.id), nullptr},
        {"status", 1, nullptr},
        {"url", 0, request.url ? request.url : ""},
        {"contentLength", static_cast<double>(request.contentLength.load(std::memory_order_relaxed)), nullptr},
        {"sizeDownloaded", static_cast<double>(request.bytesReceived.load(std::memory_order_relaxed)), nullptr},
    };
    return DsMap_Create(5, fields);
}

void DeliverProgress(HTTP_REQ_CONTEXT& request)
{
    g_AsyncMapIndex = ProgressMap(request);
    Async_DispatchEvent(kAsyncHttp);
    DropAsyncMap();
}

void Finish(HTTP_REQ_CONTEXT* request)
{
    g_AsyncMapIndex = -1;
    if (request->process)
    {
        const int32_t n = request->process(request, request->userData, &g_AsyncMapIndex);
        if (n >= kAsyncFirst) Async_DispatchEvent(n);
    }
    DropAsyncMap();
    if (request->cleanup) request->cleanup(request);
    delete request;
}

} // namespace

void Async_ProcessQueue()
{
    Http_PollThreads();
    AsyncLocks locks;
    HTTP_REQ_CONTEXT* previous = nullptr;
    for (HTTP_REQ_CONTEXT* r = g_HttpRequests; r;)
    {
        if (r->step) r->step(r);
        const int32_t status = r->status.load(std::memory_order_relaxed);
        if (status == HTTP_STATUS_FINISHED)
        {
            (previous ? previous->next : g_HttpRequests) = r->next;
            Finish(r);
            // Handlers may have added requests: the walk goes on from the record before, so no request in progress
            // is delivered twice in one step.
            r = previous ? previous->next : g_HttpRequests;
            continue;
        }
        if (status == HTTP_STATUS_IN_PROGRESS && r->process) DeliverProgress(*r);
        previous = r;
        r = r->next;
    }
}

void Async_DispatchEvent(int32_t n)
{
    if (n < kAsyncFirst || n > kAsyncLast || n == kAsyncNeverDelivered) return;
    CSequenceManager_PerformEvent(Room_Current, kOther, n);
    // Delivered as the instance's own object, outside the room-change rule and the exception boundary of the other
    // phases: a script exception reaches the frame.
    Event_ForEachListed(kOther, n,
                        [n](CInstance* i, const CObject*, const CEvent*)
                        { PerformEventAsObject(i, i, i->m_objectIndex, kOther, n); });
}
