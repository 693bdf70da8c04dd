// A clock that moves only when told, a seeded random source, and a sender that records every datagram.
#pragma once

#include "Multiplayer/Lib/Network/NetServices.h"

#include <cstdint>
#include <random>
#include <vector>

// Time stands still between Advance calls, and equal seeds give equal Random sequences, so a test
// that makes the same calls repeats exactly.
class FakeNetClock final : public Rollback::NetClock
{
  public:
    explicit FakeNetClock(uint32_t start = 100000, uint32_t seed = 7) : now(start), m_random(seed) {}
    uint32_t NowMs() override { return now; }
    uint32_t Random() override { return uint32_t(m_random()); }
    void Advance(uint32_t ms) { now += ms; }
    // Public, so tests can read the time directly; it wraps modulo 2^32.
    uint32_t now;

  private:
    std::mt19937 m_random;
};

struct SentDatagram
{
    std::vector<uint8_t> bytes;
    Rollback::NetAddress to;
    uint32_t at = 0;
};

class RecordingSender final : public Rollback::DatagramSender
{
  public:
    explicit RecordingSender(FakeNetClock& clock) : m_clock(clock) {}
    void SendDatagram(const uint8_t* data, size_t length, const Rollback::NetAddress& to) override
    {
        // Copies the bytes, so the record stays valid after the caller reuses its buffer, and
        // stamps them with the clock's time at the call.
        sent.push_back({std::vector<uint8_t>(data, data + length), to, m_clock.now});
    }
    std::vector<SentDatagram> sent;

  private:
    // Held by reference: the clock must outlive the sender.
    FakeNetClock& m_clock;
};
