// HTTP requests: records on the pending list, at most eight worker threads (the oldest waiting request starts next),
// the response header map, progress and result events (62), and the http_* built-ins.
#include "IO/Http.h"

#include "Buffer/Buffer_Handles.h"
#include "Buffer/IBuffer.h"
#include "Value/Value_Builtin.h"
#include "Host/Http/Http.h"
#include "Support/Async.h"
#include "Base/LoadSave.h"
#include "Platform/Console.h"
#include "Support/DS_Common.h"
#include "Support/DS_Map.h"
#include "VM/VM_FunctionTable.h"
#include "Value/Value_Error.h"
#include "Value/RefString.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <strings.h>
#include <thread>
#include <vector>

namespace
{

// Compared with the size of g_running, which a record leaves only when it is joined. A transfer
// that has ended but has not been polled still takes one of the eight places.
constexpr int32_t kMaxThreads = 8;
constexpr int32_t kWorkingSize = 0x20000;
// One GiB, which keeps byte counts within the int32_t that bytesReceived and ResizeData work with.
constexpr int64_t kBodyCap = int64_t(1) << 30;

enum class Kind
{
    Get,
    Post,
    Request,
};

// One request with all that its thread needs, so nothing of the caller's is read after the start.
// While the thread runs it writes the answer here, and the record must outlive it:
// Http_PollThreads and Http_Shutdown delete a dropped record only after the join.
struct HttpRecord : HTTP_REQ_CONTEXT
{
    HttpRecord(const char* url, AsyncProcessFn process, void* user)
        : HTTP_REQ_CONTEXT(url, kWorkingSize, process, nullptr, user, false)
    {
    }
    Kind kind = Kind::Get;
    std::string method = "GET";
    std::vector<std::string> headers;
    std::vector<uint8_t> body;
    bool hasBody = false;
    bool noCookies = false;
    // Empty means success. The worker writes it before it raises `finished`, so it may be read
    // only after that flag is seen or the thread is joined.
    std::string error;
    std::thread thread;
    // Stored with release and loaded with acquire: whoever sees true also sees the body, the
    // status code and the error written before it.
    std::atomic<bool> finished{false};
    // Set by the three result functions once they take over the user data, so that the destructor
    // does not release it a second time.
    bool delivered = false;
    ~HttpRecord() override;
};

// Records with a started thread, in no particular order. Changed only under Http_RequestMutex.
std::vector<HttpRecord*> g_running;
std::atomic<bool> g_cancelAll{false};
// Raised by the request built-ins and not lowered again here; until then failures of requests
// started from C++ are not printed.
bool g_logging = false;

// Carries the answer from the transport into the record, on the worker thread.
class RecordSink : public Host::HttpSink
{
  public:
    explicit RecordSink(HttpRecord& r) : m_record(r) {}
    void OnHeaders(int32_t status, const std::vector<std::string>& lines, int64_t length) override
    {
        m_record.httpStatus = status;
        {
            // The header map is reached from this worker thread, so the data structure lock is
            // held for the whole fill.
            DsMutexGuard lock;
            CDS_Map* map = DsMap_Get(m_record.headerMap);
            for (const std::string& line : lines)
            {
                // Splits at the first ": ", so a value may hold further colons. A line without
                // that separator, such as a bare status line, is passed over.
                const size_t sep = line.find(": ");
                if (!map || sep == std::string::npos) continue;
                RValue key, value;
                key.SetString(line.substr(0, sep).c_str());
                value.SetString(line.substr(sep + 2).c_str());
                map->Add(key, value); // the first value of a repeated key stays
                key.Free();
                value.Free();
            }
        }
        m_record.contentLength.store(length > INT32_MAX ? INT32_MAX : int32_t(length), std::memory_order_relaxed);
        m_record.status.store(HTTP_STATUS_IN_PROGRESS, std::memory_order_relaxed);
    }
    bool OnBody(const uint8_t* bytes, size_t size) override
    {
        // The block grows from the bytes that arrive, never from the length the server announces.
        const int64_t have = m_record.bytesReceived.load(std::memory_order_relaxed);
        const int64_t need = have + int64_t(size);
        if (need > kBodyCap) return false;
        if (need > m_record.dataCapacity)
        {
            // Grows by half plus one: a capacity of 131072 that needs 200000 goes to 196609, then
            // 294914. The plus one matters at 1, where half is 0 and the loop would not end.
            int64_t grown = std::max<int64_t>(m_record.dataCapacity, 1);
            while (grown < need)
                grown += grown / 2 + 1;
            if (!m_record.ResizeData(int32_t(std::min<int64_t>(grown, kBodyCap)))) return false;
        }
        std::memcpy(m_record.data + have, bytes, size);
        // Raised after the copy. Relaxed order is enough for a progress figure; the bytes
        // themselves are handed over through `finished`.
        m_record.bytesReceived.store(int32_t(need), std::memory_order_relaxed);
        return true;
    }
    bool Cancelled() override { return g_cancelAll.load(std::memory_order_relaxed); }

  private:
    HttpRecord& m_record;
};

// The thread's body. The request points at the record's body instead of copying it, which holds
// because the record stays alive until the join.
void Work(HttpRecord* r)
{
    Host::HttpRequest request;
    request.url = r->url ? r->url : "";
    request.method = r->method;
    request.headers = r->headers;
    request.sharedCookies = !r->noCookies;
    if (r->kind == Kind::Post) request.headers.push_back("Content-Type: application/x-www-form-urlencoded");
    if (r->hasBody)
    {
        request.body = r->body.data();
        request.bodySize = int64_t(r->body.size());
    }
    // A Request with POST shows SENDING_POST; Get, Post and a Request with GET show SENDING; a
    // Request with another method, such as PUT, stays at CREATED until the headers arrive.
    r->status.store(r->kind == Kind::Request && r->method == "POST"  ? HTTP_STATUS_SENDING_POST
                    : r->kind != Kind::Request || r->method == "GET" ? HTTP_STATUS_SENDING
                                                                     : HTTP_STATUS_CREATED,
                    std::memory_order_relaxed);
    RecordSink sink(*r);
    r->error = Host::HttpPerform(request, sink);
    // Must stay the last use of the record here: from now on Http_PollThreads may join the thread
    // and delete a dropped record.
    r->finished.store(true, std::memory_order_release);
}

// Both callers hold Http_RequestMutex, which covers the push onto g_running.
void Launch(HttpRecord* r)
{
    r->status.store(HTTP_STATUS_CREATED, std::memory_order_relaxed);
    r->inTransfer = true;
    try
    {
        r->thread = std::thread(Work, r);
        g_running.push_back(r);
    }
    catch (const std::exception& e)
    {
        // A request whose thread cannot start still completes, with its failure.
        r->inTransfer = false;
        r->error = std::string("Create Http Thread: ") + e.what();
        // The record is not on g_running, so Http_PollThreads would not complete it; the final
        // status has to be set here.
        r->status.store(HTTP_STATUS_FINISHED, std::memory_order_relaxed);
    }
}

int32_t WaitingStatus(Kind kind)
{
    return kind == Kind::Get    ? HTTP_STATUS_WAIT_GET
           : kind == Kind::Post ? HTTP_STATUS_WAIT_POST
                                : HTTP_STATUS_WAIT_REQUEST;
}

// Takes over a fully filled record. With eight on g_running the ninth gets only a waiting status,
// and Http_PollThreads launches it later. The count and the launch share one lock so that two
// callers cannot both take the last place, and the id is read before the lock is released.
int32_t Start(HttpRecord* r)
{
    MutexGuard lock(Http_RequestMutex());
    if (int32_t(g_running.size()) >= kMaxThreads)
        r->status.store(WaitingStatus(r->kind), std::memory_order_relaxed);
    else
        Launch(r);
    return r->id;
}

// The entries every result map shares.
int32_t ResultMap(HTTP_REQ_CONTEXT* r, bool received)
{
    // `status` follows the caller's verdict alone and does not look at http_status, which is
    // passed on beside it.
    const DsMapTriple fields[] = {
        {"id", double(r->id), nullptr},
        {"url", 0, r->url ? r->url : ""},
        {"http_status", double(r->httpStatus), nullptr},
        {"response_headers", double(r->headerMap), nullptr},
        {"status", received ? 0.0 : -1.0, nullptr},
    };
    return DsMap_Create(5, fields);
}

int32_t TextResult(HTTP_REQ_CONTEXT* r, void*, int32_t* asyncMap)
{
    auto* h = static_cast<HttpRecord*>(r);
    h->delivered = true;
    const int32_t n = r->bytesReceived.load(std::memory_order_relaxed);
    *asyncMap = ResultMap(r, n > 0 && h->error.empty());
    const char* bytes = reinterpret_cast<const char*>(r->data);
    // The received bytes need not end in NUL, so the search is bounded by their count. The text
    // stops at the first NUL: "ab", NUL, "cd" gives "ab".
    const size_t length = bytes ? strnlen(bytes, size_t(n)) : 0;
    std::string text(bytes ? bytes : "", length);
    DsMutexGuard lock;
    DsMap_AddString(*asyncMap, "result", text.c_str());
    return ASYNC_EVENT_HTTP;
}

// The user data is the heap string made by F_HttpGetFile, owned by the record until this function
// deletes it. Success depends on the write and not on the byte count, unlike in the other two
// result functions.
int32_t FileResult(HTTP_REQ_CONTEXT* r, void* user, int32_t* asyncMap)
{
    auto* h = static_cast<HttpRecord*>(r);
    auto* path = static_cast<std::string*>(user);
    h->delivered = true;
    // A failed download leaves whatever file was there.
    bool written = false;
    if (h->error.empty())
        written = LoadSave_WriteResolvedFile(*path, r->data, size_t(r->bytesReceived.load(std::memory_order_relaxed)));
    *asyncMap = ResultMap(r, written);
    {
        DsMutexGuard lock;
        DsMap_AddString(*asyncMap, "result", path->c_str());
    }
    delete path;
    r->userData = nullptr;
    return ASYNC_EVENT_HTTP;
}

// The user data is a buffer handle carried in the pointer itself, not an address to read from.
int32_t BufferResult(HTTP_REQ_CONTEXT* r, void* user, int32_t* asyncMap)
{
    auto* h = static_cast<HttpRecord*>(r);
    const int32_t handle = int32_t(reinterpret_cast<intptr_t>(user));
    h->delivered = true;
    const int32_t n = r->bytesReceived.load(std::memory_order_relaxed);
    // Stays -1 when the buffer can no longer be found.
    int32_t end = -1;
    if (IBuffer* b = Buffer_Get(handle))
    {
        // Writes at the buffer's current position. With no bytes, or when the copy reports a
        // negative end, the position does not move and becomes the result.
        if (n > 0) end = Buffer_CopyMemoryIn(b, r->data, n, 0, n, b->Tell(), true, false, false);
        if (end >= 0) b->Seek(0, end);
        end = b->Tell();
    }
    // Gives back the reference F_HttpRequest took, whether or not the buffer was found.
    Buffer_DecRef(handle);
    *asyncMap = ResultMap(r, n > 0 && h->error.empty());
    DsMap_AddNumber(*asyncMap, "result", end);
    DsMap_AddNumber(*asyncMap, "contentLength", n);
    DsMap_AddNumber(*asyncMap, "sizeDownloaded", n);
    return ASYNC_EVENT_HTTP;
}

bool HttpUrl(const char* url)
{
    return url && (std::strncmp(url, "http://", 7) == 0 || std::strncmp(url, "https://", 8) == 0);
}

bool OneLine(const std::string& s)
{
    return s.find_first_of("\r\n") == std::string::npos;
}

void F_HttpGet(PW_BUILTIN_ARGS)
{
    g_logging = true;
    // Set first, so that each early return hands -1 to the script.
    result.SetReal(-1);
    const char* url = ArgText(args, argc, 0);
    if (!HttpUrl(url)) return;
    result.SetReal(Http_Get(url, &TextResult, nullptr));
}

void F_HttpGetFile(PW_BUILTIN_ARGS)
{
    g_logging = true;
    result.SetReal(-1);
    const char* url = ArgText(args, argc, 0);
    const char* name = ArgText(args, argc, 1);
    if (!HttpUrl(url) || !name) return;
    // The path is resolved now, and FileResult later writes to this resolved path as it is.
    const std::string path = LoadSave_SavePath(name);
    if (path.empty() || path.size() >= 1024) return;
    LoadSave_CreateDirectoriesFor(path.c_str());
    result.SetReal(Http_Get(url, &FileResult, new std::string(path)));
}

void F_HttpPostString(PW_BUILTIN_ARGS)
{
    g_logging = true;
    result.SetReal(-1);
    const char* url = ArgText(args, argc, 0);
    const char* body = ArgText(args, argc, 1);
    if (!HttpUrl(url)) return;
    auto* r = new HttpRecord(url, &TextResult, nullptr);
    r->kind = Kind::Post;
    r->method = "POST";
    r->hasBody = true;
    // With no body text the request still counts as having a body, of zero bytes.
    if (body) r->body.assign(body, body + std::strlen(body));
    result.SetReal(Start(r));
}

// The header lines of a ds_map: Content-Length lowers the body limit (its line written with the limit), Cookie turns
// the shared cookies off. A key or value holding a line end is left out (it would inject header lines).
std::vector<std::string> HeaderLines(int32_t mapIndex, int64_t& limit, bool& noCookies)
{
    std::vector<std::string> lines;
    DsMutexGuard lock;
    CDS_Map* map = DsMap_Get(mapIndex);
    if (!map) return lines;
    // Two passes, because the limit must be final before the Content-Length line is written,
    // wherever the map holds that key.
    for (DsMapEntry* e = map->FindFirst(); e; e = map->Next(e))
    {
        if (!e->key.Is(ValueKind::String) || !e->key.GetString()) continue;
        const char* key = e->key.GetString();
        if (strcasecmp(key, "Content-Length") == 0)
        {
            const int64_t v = e->value.ToInt64();
            // A negative limit means none so far. With 100 bytes in the buffer a value of 40 gives
            // 40 and a value of 500 leaves 100; without a buffer the value itself is taken.
            limit = limit < 0 ? v : std::min(limit, v);
        }
        if (strcasecmp(key, "Cookie") == 0) noCookies = true;
    }
    for (DsMapEntry* e = map->FindFirst(); e; e = map->Next(e))
    {
        TextBuilder k, v;
        String_AppendValue(&k, e->key);
        String_AppendValue(&v, e->value);
        std::string key = k.Text(), value = v.Text();
        if (key == "Content-Length") value = std::to_string(limit);
        if (!OneLine(key) || !OneLine(value))
        {
            g_DebugConsole->Output("http_request: header %s left out (it holds a line end)\n", key.c_str());
            continue;
        }
        lines.push_back(key + ": " + value);
    }
    return lines;
}

// The fourth argument decides both what is sent and where the answer goes. A string is sent as
// text, a buffer with used bytes is sent up to the limit, and both are answered as text. An empty
// buffer sends nothing and receives the answer itself.
void F_HttpRequest(PW_BUILTIN_ARGS)
{
    g_logging = true;
    result.SetReal(-1);
    const char* url = ArgText(args, argc, 0);
    const char* method = ArgText(args, argc, 1);
    const int32_t map = QoGetInt32(Builtin_ArgArray(args, argc, 2), 2);
    const RValue* body = argc > 3 ? &args[3] : nullptr;
    const bool textBody = body && body->Is(ValueKind::String);
    IBuffer* buffer = !textBody && body ? Buffer_Get(body->ToInt32()) : nullptr;
    int64_t limit = buffer && buffer->UsedSize() > 0 ? buffer->UsedSize() : -1;
    bool noCookies = false;
    std::vector<std::string> headers = HeaderLines(map, limit, noCookies);
    if (!HttpUrl(url) || !method) return;
    AsyncProcessFn process = &TextResult;
    void* user = nullptr;
    // Created without a completion, which is known only once the body has been looked at.
    auto* r = new HttpRecord(url, nullptr, nullptr);
    if (textBody)
    {
        const char* t = body->GetString() ? body->GetString() : "";
        r->body.assign(t, t + std::strlen(t));
        r->hasBody = true;
    }
    else if (buffer && buffer->UsedSize() > 0)
    {
        // The clamp turns a negative Content-Length into 0 and keeps the copy inside the used
        // bytes. The bytes are copied, so the script may change the buffer during the transfer.
        const int64_t n = std::clamp<int64_t>(limit, 0, buffer->UsedSize());
        r->body.assign(buffer->Data(), buffer->Data() + n);
        r->hasBody = true;
    }
    else if (buffer)
    {
        // Holds the buffer until the answer is in; BufferResult or the record's destructor gives
        // the reference back.
        ++buffer->m_refCount;
        process = &BufferResult;
        user = reinterpret_cast<void*>(intptr_t(body->ToInt32()));
    }
    r->process = process;
    r->userData = user;
    r->kind = Kind::Request;
    r->method = method;
    r->headers = std::move(headers);
    r->noCookies = noCookies;
    // Comes last, because the thread may read the record as soon as it starts.
    result.SetReal(Start(r));
}

void F_HttpGetRequestCrossorigin(PW_BUILTIN_ARGS)
{
    result.SetString("");
}

void F_HttpSetRequestCrossorigin(PW_BUILTIN_ARGS) {}

} // namespace

// What a record never delivered still holds: the file path, the reference on the buffer.
HttpRecord::~HttpRecord()
{
    // BufferResult leaves userData in place, so only this flag stops a second release of its
    // reference.
    if (delivered) return;
    // The completion function tells what userData is. For any other function it belongs to the
    // caller and is left alone.
    if (process == &FileResult) delete static_cast<std::string*>(userData);
    if (process == &BufferResult) Buffer_DecRef(int32_t(reinterpret_cast<intptr_t>(userData)));
}

// Does not test the URL; the built-ins do so before they call. Kind and method keep their
// defaults, a GET.
int32_t Http_Get(const char* url, AsyncProcessFn process, void* user)
{
    auto* r = new HttpRecord(url, process, user);
    return Start(r);
}

int32_t Http_Request(const char* url, const char* method, const char* headers, const void* body, int32_t bodySize,
                     AsyncProcessFn process, AsyncCleanupFn cleanup, void* user)
{
    if (!HttpUrl(url)) return -1;
    auto* r = new HttpRecord(url, process, user);
    r->cleanup = cleanup;
    r->method = method && *method ? method : "GET";
    // POST gets Kind::Post here, so Work adds the form content type to it, which it does not do
    // for a POST from F_HttpRequest.
    r->kind = r->method == "GET" ? Kind::Get : r->method == "POST" ? Kind::Post : Kind::Request;
    // A run of line ends counts as one separator: "A: 1\r\nB: 2\r\n" gives two headers and no
    // empty third.
    for (const char* line = headers; line && *line;)
    {
        const char* end = line + std::strcspn(line, "\r\n");
        std::string text(line, end);
        if (!text.empty()) r->headers.push_back(std::move(text));
        line = end + std::strspn(end, "\r\n");
    }
    if (body)
    {
        const auto* bytes = static_cast<const uint8_t*>(body);
        const size_t n = bodySize < 0 ? std::strlen(static_cast<const char*>(body)) : size_t(bodySize);
        // Copied, so the caller's block need not outlive the call.
        r->body.assign(bytes, bytes + n);
        r->hasBody = true;
    }
    return Start(r);
}

void Http_PollThreads()
{
    MutexGuard lock(Http_RequestMutex());
    for (size_t i = 0; i < g_running.size();)
    {
        HttpRecord* r = g_running[i];
        if (!r->finished.load(std::memory_order_acquire))
        {
            ++i;
            continue;
        }
        // The worker has already raised its flag as its last step, so this wait is short.
        r->thread.join();
        r->inTransfer = false;
        if (!r->error.empty() && g_logging) g_DebugConsole->Output("HttpError:%s\n", r->error.c_str());
        // The last record fills the gap and `i` stays, so the moved record is looked at next.
        g_running[i] = g_running.back();
        g_running.pop_back();
        // A dropped record could not be freed while its thread used it; after the join it is
        // deleted here instead of being completed.
        if (r->dropped)
        {
            delete r;
            continue;
        }
        r->status.store(HTTP_STATUS_FINISHED, std::memory_order_relaxed);
    }
    // Waiting requests start oldest first: the oldest is the last waiting one in the list.
    while (int32_t(g_running.size()) < kMaxThreads)
    {
        // Each round scans the whole list and keeps the last match. Launch replaces the waiting
        // status even when the thread fails to start, so no record is picked twice. With six
        // running and five waiting, two start and three wait on.
        HttpRecord* oldest = nullptr;
        for (HTTP_REQ_CONTEXT* r = g_HttpRequests; r; r = r->next)
        {
            const int32_t s = r->status.load(std::memory_order_relaxed);
            if (s == HTTP_STATUS_WAIT_GET || s == HTTP_STATUS_WAIT_POST || s == HTTP_STATUS_WAIT_REQUEST)
                oldest = static_cast<HttpRecord*>(r);
        }
        if (!oldest) break;
        Launch(oldest);
    }
}

int32_t Http_RunningCount()
{
    MutexGuard lock(Http_RequestMutex());
    return int32_t(g_running.size());
}

void Http_Shutdown()
{
    // Raised before the joins, so that transfers can see it through RecordSink::Cancelled and end
    // early.
    g_cancelAll = true;
    std::vector<HttpRecord*> running;
    {
        MutexGuard lock(Http_RequestMutex());
        // Taken out under the lock but joined without it, so other users of the mutex do not wait
        // for the transfers to end.
        running.swap(g_running);
    }
    for (HttpRecord* r : running)
    {
        r->thread.join();
        r->inTransfer = false;
        if (r->dropped) delete r;
    }
    // Lowered only after the last join; earlier, a worker might miss the request to stop, and
    // later, requests of a next run would be cancelled.
    g_cancelAll = false;
}

void Http_RegisterBuiltins()
{
    // The number is the argument count; the crossorigin setter takes one argument and ignores it.
    Builtin_Register("http_post_string", F_HttpPostString, 2);
    Builtin_Register("http_get", F_HttpGet, 1);
    Builtin_Register("http_get_file", F_HttpGetFile, 2);
    Builtin_Register("http_request", F_HttpRequest, 4);
    Builtin_Register("http_get_request_crossorigin", F_HttpGetRequestCrossorigin, 0);
    Builtin_Register("http_set_request_crossorigin", F_HttpSetRequestCrossorigin, 1);
}
