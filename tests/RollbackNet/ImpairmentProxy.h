// A seeded user-space proxy between two UDP peers on 127.0.0.1 that drops, duplicates, reorders, delays (with
// jitter), truncates and flips bits of the datagrams it forwards. A datagram arriving on face i leaves through the
// other face towards that face's target; each peer is told the proxy's face as its peer's address. Time comes from
// the clock given (the tests' fake clock), so a run is repeatable from its seed.
#pragma once

#include "Multiplayer/Lib/Network/NetServices.h"

#include "Host/Socket/Socket.h"

#include <cstdint>
#include <random>
#include <vector>

struct Impairments
{
    uint32_t seed = 1;
    uint32_t dropPercent = 0; // 0 to 100
    uint32_t duplicatePercent = 0;
    uint32_t reorderPercent = 0; // held back behind the next datagrams for up to 3 x the delay
    uint32_t truncatePercent = 0;
    uint32_t flipPercent = 0; // one random bit flipped
    uint32_t delayMs = 0;     // base one-way delay
    uint32_t jitterMs = 0;    // added at random, 0 to jitterMs
};

struct ProxyCounts
{
    uint32_t received = 0, dropped = 0, duplicated = 0, reordered = 0, truncated = 0, flipped = 0, forwarded = 0;
};

class ImpairmentProxy
{
  public:
    ImpairmentProxy(const Impairments& impairments, Rollback::NetClock& clock);
    ~ImpairmentProxy();
    ImpairmentProxy(const ImpairmentProxy&) = delete;
    ImpairmentProxy& operator=(const ImpairmentProxy&) = delete;

    bool Open();
    Rollback::NetAddress Face(int face) const { return {Host::kLoopbackAddress, m_port[face]}; }
    // Datagrams leaving through `face` go to `target`.
    void SetTarget(int face, const Rollback::NetAddress& target) { m_target[face] = target; }
    // Takes every waiting datagram and sends those whose time has come.
    void Pump();
    // Milliseconds until the next held datagram is due (-1: none).
    int NextDueMs() const;
    Host::SocketHandle Handle(int face) const { return m_socket[face]; }
    const ProxyCounts& Counts() const { return m_counts; }

  private:
    struct Held
    {
        uint32_t due = 0;
        int face = 0; // the face it leaves through
        std::vector<uint8_t> bytes;
    };
    bool Chance(uint32_t percent) { return percent && m_random() % 100 < percent; }
    void Schedule(int outFace, std::vector<uint8_t> bytes);

    Impairments m_impairments;
    Rollback::NetClock& m_clock;
    std::mt19937 m_random;
    Host::SocketHandle m_socket[2] = {Host::kNoSocket, Host::kNoSocket};
    uint16_t m_port[2] = {0, 0};
    Rollback::NetAddress m_target[2];
    std::vector<Held> m_held;
    ProxyCounts m_counts;
};
