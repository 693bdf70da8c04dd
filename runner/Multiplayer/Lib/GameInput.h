// One unit of input of the rollback library: the bytes of one player (or, for spectators, of all players) for one
// frame of one generation.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Rollback
{

inline constexpr int kGameInputMaxBytes = 8;
inline constexpr int kGameInputMaxPlayers = 4;
// Bytes of one input: the player maximum times the byte maximum would be 32; the record holds 30.
inline constexpr int kGameInputCapacity = 30;

struct GameInput
{
    static constexpr int32_t NullFrame = -1;

    int32_t generation = -1;
    int32_t frame = NullFrame;
    int32_t size = 0;
    uint8_t bits[kGameInputCapacity] = {};

    // size 1 to 30 (checked); generation and frame unassigned; bits zeroed, then `bytes` (when given) copied.
    void Init(const uint8_t* bytes, int32_t size);
    bool IsNull() const { return frame == NullFrame; }
    bool Value(int i) const { return (bits[i / 8] & (1u << (i % 8))) != 0; }
    void Set(int i) { bits[i / 8] = uint8_t(bits[i / 8] | (1u << (i % 8))); }
    void Clear(int i) { bits[i / 8] = uint8_t(bits[i / 8] & ~(1u << (i % 8))); }
    void Erase();
    // "(gen: g, frame: f, size: s, bits: ...)" or "(size:s, bits: ...)": every bit in bit order, a blank before each
    // eighth bit from bit 0.
    void Describe(char* buf, size_t capacity, bool showFrame) const;
    // Sizes and the first `size` bytes; with `bitsOnly` false the generations and frames too. Differences are logged.
    bool Equal(const GameInput& other, bool bitsOnly = false) const;
};

} // namespace Rollback
