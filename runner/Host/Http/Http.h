// HTTP transfers over libcurl: peer and host certificate checks on, redirects followed to http and https only, one
// cookie store shared by every transfer that does not bring its own cookies.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Host
{

struct HttpRequest
{
    std::string url;
    std::string method = "GET";
    std::vector<std::string> headers; // "Key: value" lines, without line ends
    const uint8_t* body = nullptr;    // sent when not null (size bytes)
    int64_t bodySize = 0;
    bool sharedCookies = true;
};

// What a transfer reports, on the thread that runs it.
class HttpSink
{
  public:
    virtual ~HttpSink() = default;
    // The final response's status, raw header lines and announced length (-1 none), before any body byte.
    virtual void OnHeaders(int32_t status, const std::vector<std::string>& lines, int64_t contentLength) = 0;
    // A piece of the body; false stops the transfer.
    virtual bool OnBody(const uint8_t* bytes, size_t size) = 0;
    // Polled during the transfer: true stops it.
    virtual bool Cancelled() = 0;
};

// Runs the transfer to its end on the calling thread. Empty when it completed, else the reason it failed.
std::string HttpPerform(const HttpRequest& request, HttpSink& sink);

} // namespace Host
