// One player's connection state of a session, as the local side keeps it and as the peers send it to each other.
#pragma once

#include <cstdint>

namespace Rollback
{

// One player's connection as the peers see it: bit 0 disconnected, bits 1 to 31 the latest known generation; the
// last frame of that player's input known locally.
struct ConnectStatus
{
    uint32_t word = 0xfffffffeu;
    int32_t lastFrame = -1;
    bool Disconnected() const { return (word & 1u) != 0; }
    int32_t Generation() const { return int32_t(word) >> 1; }
    void SetDisconnected(bool on) { word = on ? (word | 1u) : (word & ~1u); }
    void SetGeneration(int32_t generation) { word = (uint32_t(generation) << 1) | (word & 1u); }
};

} // namespace Rollback
