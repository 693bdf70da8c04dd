// What the online protocols need from their surroundings: a millisecond clock, random numbers, a way to send a
// datagram, and the library's log. Sessions pass the real ones; tests pass a fake clock and a recording sender.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Rollback
{

// An IPv4 address (host order) and port.
struct NetAddress
{
    uint32_t address = 0;
    uint16_t port = 0;
    bool operator==(const NetAddress& o) const { return address == o.address && port == o.port; }
    bool operator!=(const NetAddress& o) const { return !(*this == o); }
};

class NetClock
{
  public:
    virtual ~NetClock() = default;
    virtual uint32_t NowMs() = 0;
    virtual uint32_t Random() = 0;
};

class DatagramSender
{
  public:
    virtual ~DatagramSender() = default;
    virtual void SendDatagram(const uint8_t* data, size_t length, const NetAddress& to) = 0;
};

// The process's clock (milliseconds of the host's monotonic clock) with a random source seeded once per process.
NetClock& SystemNetClock();

// The library's log: printf-style, each format ends its own line. Silent unless the "rollback_log" environment
// variable is set to a non-zero number or "true".
void NetLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool NetLogEnabled();

// Counters of what the protocols dropped, by reason (inspected by tests and the soak harness).
struct NetDropCounters
{
    uint32_t malformed = 0;  // failed decoding
    uint32_t foreign = 0;    // wrong sender, connection id or magic
    uint32_t stale = 0;      // old sequence number
    uint32_t badStream = 0;  // an input stream that breaks the session's rules
    uint32_t windowFull = 0; // relay events too far ahead of the next expected one
    uint32_t gaveUp = 0;     // reliable messages dropped after their last resend
};

} // namespace Rollback
