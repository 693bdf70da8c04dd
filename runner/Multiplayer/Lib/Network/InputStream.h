// The input stream of endpoint input messages: consecutive frames coded as the bits that changed against the frame
// before. Stream bit p is bit (p mod 8) of byte p / 8. Per frame: for every changed input bit i, a 1, the new value,
// then i as 8 bits (least significant first); after the frame's changes a 0. An unchanged frame is a single 0.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Rollback
{

inline constexpr int kMaxCompressedBits = 4096; // a stream holds fewer bits than this
inline constexpr int kMaxInputBytes = 30;       // bytes of one input (all players of a spectator frame)
inline constexpr int kStreamBytes = kMaxCompressedBits / 8;

class InputStreamWriter
{
  public:
    explicit InputStreamWriter(uint8_t* bytes) : m_bytes(bytes) {}
    // Appends one frame: `cur` against `prev`, `size` bytes each (1 to kMaxInputBytes). False, with nothing written,
    // when the frame would not fit below kMaxCompressedBits.
    bool WriteFrame(const uint8_t* prev, const uint8_t* cur, int size);
    int BitCount() const { return m_bits; }
    // The worst a frame of `size` bytes can cost: every bit changed.
    static int WorstFrameBits(int size) { return size * 8 * 10 + 1; }

  private:
    void Put(bool bit);
    uint8_t* m_bytes; // kStreamBytes, zeroed by the caller
    int m_bits = 0;
};

enum class StreamStatus : uint8_t
{
    Ok,
    End,      // no bits left: every frame was read
    Overrun,  // a frame runs past the bit count
    BadIndex, // a change names a bit past the input
};

class InputStreamReader
{
  public:
    InputStreamReader(const uint8_t* bytes, int bitCount, int inputSize)
        : m_bytes(bytes), m_bitCount(bitCount), m_inputSize(inputSize)
    {
    }
    // Reads the next frame, applying its changes to `bits` (inputSize bytes) when `apply` is set. Nothing past
    // inputSize bytes is ever written, and nothing past bitCount is ever read.
    StreamStatus NextFrame(uint8_t* bits, bool apply);
    int Offset() const { return m_offset; }

  private:
    bool Get(bool* bit);
    const uint8_t* m_bytes;
    int m_bitCount;
    int m_inputSize;
    int m_offset = 0;
};

// Checks a whole stream before any of it takes effect: every frame ends inside the bit count, every index names a
// bit of the input. The number of frames, or -1 when the stream is broken.
int CountStreamFrames(const uint8_t* bytes, int bitCount, int inputSize);

} // namespace Rollback
