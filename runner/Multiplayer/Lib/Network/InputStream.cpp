// The input stream's bit coding.
#include "Multiplayer/Lib/Network/InputStream.h"

namespace Rollback
{

// Writes frames as lists of changed bits and reads them back, with both sides using the same bit
// order. WriteFrame works out a frame's full cost before its first Put, so a refused frame leaves
// the stream untouched. NextFrame takes its bits through Get, which stops at the bit count, and
// CountStreamFrames runs that same walk without applying changes to validate a whole stream.
void InputStreamWriter::Put(bool bit)
{
    if (bit)
        m_bytes[m_bits / 8] |= uint8_t(1u << (m_bits % 8));
    else
        m_bytes[m_bits / 8] &= uint8_t(~(1u << (m_bits % 8)));
    ++m_bits;
}

bool InputStreamWriter::WriteFrame(const uint8_t* prev, const uint8_t* cur, int size)
{
    if (size < 1 || size > kMaxInputBytes) return false;
    int cost = 1;
    // Each changed bit costs 10: the marker, the new value and 8 index bits. Two changes make 21
    // with the closing 0.
    for (int i = 0; i < size; ++i)
        cost += 10 * __builtin_popcount(unsigned(prev[i] ^ cur[i]));
    if (m_bits + cost >= kMaxCompressedBits) return false;
    for (int i = 0; i < size * 8; ++i)
    {
        const bool now = (cur[i / 8] >> (i % 8)) & 1;
        if (now == bool((prev[i / 8] >> (i % 8)) & 1)) continue;
        Put(true);
        Put(now);
        // Eight bits are enough, as 30 bytes give indexes up to 239.
        for (int b = 0; b < 8; ++b)
            Put((i >> b) & 1);
    }
    Put(false);
    return true;
}

bool InputStreamReader::Get(bool* bit)
{
    if (m_offset >= m_bitCount) return false;
    *bit = (m_bytes[m_offset / 8] >> (m_offset % 8)) & 1;
    ++m_offset;
    return true;
}

StreamStatus InputStreamReader::NextFrame(uint8_t* bits, bool apply)
{
    // Running out of bits is a normal end only here, between frames; later in the frame it is an
    // Overrun.
    if (m_offset >= m_bitCount) return StreamStatus::End;
    for (;;)
    {
        bool more = false;
        if (!Get(&more)) return StreamStatus::Overrun;
        if (!more) return StreamStatus::Ok;
        bool value = false;
        if (!Get(&value)) return StreamStatus::Overrun;
        int index = 0;
        for (int b = 0; b < 8; ++b)
        {
            bool bit = false;
            if (!Get(&bit)) return StreamStatus::Overrun;
            index |= int(bit) << b;
        }
        if (index >= m_inputSize * 8) return StreamStatus::BadIndex;
        if (!apply) continue;
        if (value)
            bits[index / 8] |= uint8_t(1u << (index % 8));
        else
            bits[index / 8] &= uint8_t(~(1u << (index % 8)));
    }
}

int CountStreamFrames(const uint8_t* bytes, int bitCount, int inputSize)
{
    if (bitCount < 0 || bitCount >= kMaxCompressedBits || inputSize < 1 || inputSize > kMaxInputBytes) return -1;
    InputStreamReader reader(bytes, bitCount, inputSize);
    int frames = 0;
    for (;;)
    {
        // The null buffer is never touched because nothing is applied. Each Ok frame uses at least
        // one bit, so the loop ends.
        const StreamStatus status = reader.NextFrame(nullptr, false);
        if (status == StreamStatus::End) return frames;
        if (status != StreamStatus::Ok) return -1;
        ++frames;
    }
}

} // namespace Rollback
