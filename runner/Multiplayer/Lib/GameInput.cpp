// Game inputs: creation, description and comparison.
#include "Multiplayer/Lib/GameInput.h"

#include "Multiplayer/Lib/Log.h"

#include <cstdio>
#include <cstring>

namespace Rollback
{

// Inputs are compared and described bit by bit up to their size, while the whole fixed array is
// cleared on creation and erasure. Erase keeps size, frame and generation, so an erased input
// still belongs to its frame.
static const char kFile[] = "multiplayer/lib/game_input";

void GameInput::Init(const uint8_t* bytes, int32_t newSize)
{
    RB_ASSERT(kFile, newSize);
    RB_ASSERT(kFile, newSize <= kGameInputCapacity);
    generation = -1;
    frame = NullFrame;
    size = newSize;
    std::memset(bits, 0, sizeof bits);
    // Copied over the zeroed array, so bytes past newSize stay 0.
    if (bytes) std::memcpy(bits, bytes, size_t(newSize));
}

void GameInput::Erase()
{
    std::memset(bits, 0, sizeof bits);
}

void GameInput::Describe(char* buf, size_t capacity, bool showFrame) const
{
    RB_ASSERT(kFile, buf);
    RB_ASSERT(kFile, size);
    if (capacity == 0) return;
    int n = showFrame ? std::snprintf(buf, capacity, "(gen: %d, frame: %d, size: %d, bits:", generation, frame, size)
                      : std::snprintf(buf, capacity, "(size:%d, bits:", size);
    // snprintf returns the length it wanted, so a cut heading leaves `at` at or past the capacity
    // and `put` then writes nothing. Otherwise `put` ends the text with a zero after each
    // character.
    size_t at = n < 0 ? 0 : size_t(n);
    auto put = [&](char c)
    {
        if (at + 1 < capacity)
        {
            buf[at++] = c;
            buf[at] = 0;
        }
    };
    for (int i = 0; i < size * 8; ++i)
    {
        if (i % 8 == 0) put(' ');
        put(Value(i) ? '1' : '0');
    }
    put(')');
}

// Goes through all the checks instead of stopping at the first, so the log shows each difference.
// Sizes are compared even with bitsOnly, and the bits only over the shorter size.
bool GameInput::Equal(const GameInput& other, bool bitsOnly) const
{
    RB_ASSERT(kFile, size && other.size);
    bool same = true;
    if (!bitsOnly)
    {
        if (generation != other.generation)
        {
            Log("generations don't match: %d, %d\n", generation, other.generation);
            same = false;
        }
        if (frame != other.frame)
        {
            Log("frames don't match: %d, %d\n", frame, other.frame);
            same = false;
        }
    }
    if (size != other.size)
    {
        Log("sizes don't match: %d, %d\n", size, other.size);
        same = false;
    }
    if (std::memcmp(bits, other.bits, size_t(size < other.size ? size : other.size)) != 0)
    {
        Log("bits don't match\n");
        same = false;
    }
    return same;
}

} // namespace Rollback
