// Async requests and async events: the record of every piece of work that finishes outside a step (HTTP transfers,
// buffer group saves and loads, posted events), the one pending list the step's async phase walks, and posting.
#pragma once

#include "Platform/Mutex.h"

#include <atomic>
#include <cstdint>

// Async event numbers (the other-events subtypes 60-75).
inline constexpr int32_t ASYNC_EVENT_IMAGE_LOADED = 60;
inline constexpr int32_t ASYNC_EVENT_HTTP = 62;
inline constexpr int32_t ASYNC_EVENT_DIALOG = 63;
inline constexpr int32_t ASYNC_EVENT_NEVER_DELIVERED = 65;
inline constexpr int32_t ASYNC_EVENT_CLOUD = 67;
inline constexpr int32_t ASYNC_EVENT_SOCIAL = 70;
inline constexpr int32_t ASYNC_EVENT_SAVE_LOAD = 72;
inline constexpr int32_t ASYNC_EVENT_AUDIO_RECORDING = 73;
inline constexpr int32_t ASYNC_EVENT_AUDIO_PLAYBACK = 74;
inline constexpr int32_t ASYNC_EVENT_SYSTEM = 75;

// Record statuses.
inline constexpr int32_t HTTP_STATUS_CREATED = 1;
inline constexpr int32_t HTTP_STATUS_IN_PROGRESS = 3; // headers in, body being read: progress events
inline constexpr int32_t HTTP_STATUS_SENDING = 5;
inline constexpr int32_t HTTP_STATUS_SENDING_POST = 6;
inline constexpr int32_t HTTP_STATUS_FINISHED = 7; // delivered at the next async phase
inline constexpr int32_t HTTP_STATUS_WAIT_POST = 8;
inline constexpr int32_t HTTP_STATUS_WAIT_GET = 9;
inline constexpr int32_t HTTP_STATUS_WAIT_REQUEST = 10;

struct HTTP_REQ_CONTEXT;
// Fills a new data map (its index through asyncMap) and returns the event to raise (below 60: none).
using AsyncProcessFn = int32_t (*)(HTTP_REQ_CONTEXT* request, void* userData, int32_t* asyncMap);
using AsyncCleanupFn = void (*)(HTTP_REQ_CONTEXT* request);
using AsyncStepFn = void (*)(HTTP_REQ_CONTEXT* request);

// One pending request. The constructor links it into the pending list (head, or tail with `append`) and gives it the
// next id; the async phase unlinks and deletes it after its event. Derived records release their own parts in their
// destructors. status, bytesReceived and contentLength may be written by a worker thread while the main thread reads
// them for progress events.
struct HTTP_REQ_CONTEXT
{
    HTTP_REQ_CONTEXT(const char* url, int32_t workingSize, AsyncProcessFn process, AsyncCleanupFn cleanup,
                     void* userData, bool append);
    virtual ~HTTP_REQ_CONTEXT();
    HTTP_REQ_CONTEXT(const HTTP_REQ_CONTEXT&) = delete;
    HTTP_REQ_CONTEXT& operator=(const HTTP_REQ_CONTEXT&) = delete;

    // Replaces the working block by one of `size` bytes keeping min(old, new) bytes (false when it cannot be made).
    bool ResizeData(int32_t size);

    HTTP_REQ_CONTEXT* next = nullptr;
    uint8_t* data = nullptr; // working block of dataCapacity bytes (0xFF-filled at creation)
    void* userData = nullptr;
    char* url = nullptr;
    AsyncProcessFn process = nullptr;
    AsyncCleanupFn cleanup = nullptr;
    AsyncStepFn step = nullptr; // run at every async phase before the status is examined
    std::atomic<int32_t> status{HTTP_STATUS_CREATED};
    int32_t id = 0;
    int32_t httpStatus = 200;
    int32_t headerMap = -1; // a ds_map made for the record, destroyed with it
    int32_t dataCapacity = 0;
    std::atomic<int32_t> bytesReceived{0};
    std::atomic<int32_t> contentLength{-1};
    // Main thread only: a worker thread holds the record (HTTP); a record dropped from the list meanwhile is deleted
    // by the thread poll instead of being delivered.
    bool inTransfer = false;
    bool dropped = false;
};

// The head of the pending list and its lock ("HttpMutex", recursive). Lock order: HttpMutex, then DsMutex.
extern HTTP_REQ_CONTEXT* g_HttpRequests;
Mutex& Http_RequestMutex();

// The id the next record will take.
int32_t Async_NextId();
// The counter the ids are taken from (handed to extension libraries, which take ids of their own from it).
int32_t* Async_IdCounter();

// Queues async event `event` with the map (handed over; -1 none), delivered after every event posted before it. Any
// thread.
void Async_PostEvent(int32_t map, int32_t event);
// The same with a buffer handed over too (freed after delivery).
void Async_PostEventWithBuffer(int32_t map, int32_t buffer, int32_t event);

// Unlinks a record from the pending list (under HttpMutex); false when it was not listed.
bool Async_Unlink(HTTP_REQ_CONTEXT* request);
// Empties the pending list without delivering anything (game restart, shutdown). Records whose HTTP transfer still
// runs stay alive until their thread ends.
void Async_DropPending();
// Number of records in the pending list (tests).
int32_t Async_PendingCount();
// The map and event number of the index-th record in the pending list when Async_PostEvent posted it (tests, in
// posting order); false for any other record or an index past the list.
bool Async_PendingPosted(int32_t index, int32_t& map, int32_t& event);

// The async map index of the event being delivered (`async_load`); -1 outside async events.
extern int32_t g_AsyncMapIndex;
