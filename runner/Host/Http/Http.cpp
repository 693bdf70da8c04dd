// HTTP over libcurl.
#include "Host/Http/Http.h"

#include <curl/curl.h>

#include <mutex>

namespace Host
{
namespace
{

// Runs one HTTP transfer on the calling thread and feeds what arrives to the caller's sink through
// libcurl callbacks. HttpPerform sets up a handle, points the callbacks at a Transfer on its stack
// and blocks until libcurl is done. OnHeader collects lines, and Announce hands them over once,
// ahead of the first body piece or after the transfer when no body came. Transfers on different
// threads can use one cookie share at once; these mutexes, one per kind of shared data, guard it.
std::mutex g_shareLocks[CURL_LOCK_DATA_LAST];

void LockShare(CURL*, curl_lock_data data, curl_lock_access, void*)
{
    g_shareLocks[data].lock();
}

void UnlockShare(CURL*, curl_lock_data data, void*)
{
    g_shareLocks[data].unlock();
}

// The static's initialiser runs once even when several threads arrive together, so global set-up
// is done before the first handle is made. The share lives until the process ends.
CURLSH* Share()
{
    static CURLSH* share = []
    {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        CURLSH* s = curl_share_init();
        curl_share_setopt(s, CURLSHOPT_LOCKFUNC, LockShare);
        curl_share_setopt(s, CURLSHOPT_UNLOCKFUNC, UnlockShare);
        curl_share_setopt(s, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
        return s;
    }();
    return share;
}

struct Transfer
{
    CURL* curl = nullptr;
    HttpSink* sink = nullptr;
    std::vector<std::string> lines;
    bool announced = false;

    // The flag lets every path call this freely: the sink hears the headers once.
    void Announce()
    {
        if (announced) return;
        announced = true;
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        curl_off_t length = -1;
        curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        sink->OnHeaders(int32_t(status), lines, length < 0 ? -1 : int64_t(length));
    }
};

// The blank line that ends a header block is kept as an empty last entry. Returning less than the
// size given would make libcurl abort.
size_t OnHeader(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    std::string line(data, size * count);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    // Each response of a redirect chain starts with its status line: only the last one's headers count.
    if (line.compare(0, 5, "HTTP/") == 0) t->lines.clear();
    t->lines.push_back(line);
    return size * count;
}

// Returning 0 for a non-empty piece makes libcurl fail the transfer, which is how a false from
// OnBody stops it.
size_t OnWrite(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    t->Announce();
    return t->sink->OnBody(reinterpret_cast<const uint8_t*>(data), size * count) ? size * count : 0;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<Transfer*>(user)->sink->Cancelled() ? 1 : 0;
}

} // namespace

std::string HttpPerform(const HttpRequest& request, HttpSink& sink)
{
    CURLSH* share = Share();
    Transfer t;
    t.sink = &sink;
    t.curl = curl_easy_init();
    if (!t.curl) return "the transfer could not be made";
    CURL* c = t.curl;
    curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 20L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_USERAGENT, "Plinthwork HTTP");
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
    if (request.sharedCookies)
    {
        curl_easy_setopt(c, CURLOPT_SHARE, share);
        // Setting this option turns on the handle's cookie engine, which the share needs to be of
        // use.
        curl_easy_setopt(c, CURLOPT_COOKIEFILE, "");
    }
    if (request.method == "GET")
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    else if (request.method == "POST")
        curl_easy_setopt(c, CURLOPT_POST, 1L);
    else
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    if (request.body)
    {
        // The explicit size lets the body hold zero bytes. libcurl keeps the pointer without
        // copying, so the body must outlive the perform call.
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.bodySize));
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body);
    }
    curl_slist* headers = nullptr;
    for (const std::string& h : request.headers)
        headers = curl_slist_append(headers, h.c_str());
    if (headers) curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnWrite);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    // Progress calls are off by default; without this Cancelled would not be polled.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
    const CURLcode rc = curl_easy_perform(c);
    if (rc == CURLE_OK) t.Announce();
    std::string error = rc == CURLE_OK ? "" : curl_easy_strerror(rc);
    if (rc != CURLE_OK)
    {
        // A transfer can fail after a response has begun, say when cut off before its body. A
        // status above 0 shows that, and the sink still gets the headers.
        long status = 0;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
        if (status > 0) t.Announce();
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(c);
    return error;
}

} // namespace Host
