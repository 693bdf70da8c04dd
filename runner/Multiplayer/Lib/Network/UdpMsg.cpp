// Endpoint datagrams: sizes, checked decoding and encoding.
#include "Multiplayer/Lib/Network/UdpMsg.h"

#include <array>
#include <cstring>

namespace Rollback
{
namespace
{

// Turns endpoint messages into little-endian datagrams and back, one byte at a time, so host byte
// order and alignment do not matter. Encoding sizes the datagram from its type, zeroes it, writes
// header and payload, then stamps a CRC over the result. Decoding runs the other way: the type
// fixes the exact length expected, and that length is tested before the payload is read. The size
// function and the CRC are shared by both directions, so a layout change has to be made in the
// encoder, the decoder and the size table together.
uint16_t Get16(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}
uint32_t Get32(const uint8_t* p)
{
    // Each byte is widened to uint32_t before its shift; as a plain int, a top byte of 0x80 or
    // more would be shifted into the sign bit.
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
void Put16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void Put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}
// Bits 1 to 31 of a word as a signed 31-bit number.
int32_t Signed31(uint32_t bits)
{
    // The left shift discards bit 31 and the arithmetic right shift copies bit 30 into its place:
    // 0x7fffffff becomes 0xfffffffe, then -1, while 5 becomes 10, then 5.
    return int32_t(bits << 1) >> 1;
}

// Built at compile time: entry i is the CRC state left after byte i has been pushed through eight
// shift steps, so Check needs one lookup per byte. Entry 1, for example, is 0x1021.
constexpr auto kCrcTable = []
{
    std::array<uint16_t, 256> table{};
    for (int i = 0; i < 256; ++i)
    {
        uint16_t crc = uint16_t(i << 8);
        for (int b = 0; b < 8; ++b)
            crc = (crc & 0x8000) ? uint16_t((crc << 1) ^ 0x1021) : uint16_t(crc << 1);
        table[size_t(i)] = crc;
    }
    return table;
}();

uint16_t Check(const uint8_t* data, size_t length)
{
    uint16_t crc = 0xffff;
    // Bytes 10 and 11 hold the check itself. Skipping them lets the same routine serve a buffer
    // not yet stamped and one just received.
    for (size_t i = 0; i < length; ++i)
        if (i != 10 && i != 11) crc = uint16_t((crc << 8) ^ kCrcTable[(crc >> 8) ^ data[i]]);
    return crc;
}

} // namespace

void StampUdpCheck(uint8_t* data, size_t length)
{
    // A buffer shorter than a header has no place for the check and is left untouched.
    if (length >= kUdpHeaderSize) Put16(data + 10, Check(data, length));
}

const char* UdpDecodeErrorText(UdpDecodeError error)
{
    switch (error)
    {
    case UdpDecodeError::None:
        return "ok";
    case UdpDecodeError::Short:
        return "shorter than a header";
    case UdpDecodeError::BadType:
        return "unknown type";
    case UdpDecodeError::BadLength:
        return "wrong length for its type";
    case UdpDecodeError::BadInputSize:
        return "input size out of range";
    case UdpDecodeError::BadBitCount:
        return "bit count out of range";
    case UdpDecodeError::BadCheck:
        return "damaged (check mismatch)";
    }
    return "?";
}

size_t UdpMsgSize(UdpMsgType type, int numBits)
{
    switch (type)
    {
    case UdpMsgType::SyncRequest:
        return kUdpHeaderSize + 7;
    case UdpMsgType::SyncReply:
        return kUdpHeaderSize + 4;
    case UdpMsgType::Input:
        // Rounds the bits up to whole bytes: 9 bits take 2 bytes, so the datagram is 63 + 2 = 65
        // long, and 0 bits give the bare 63.
        return kUdpInputFixedSize + size_t(numBits + 7) / 8;
    case UdpMsgType::QualityReport:
        return kUdpHeaderSize + 6;
    case UdpMsgType::QualityReply:
        return kUdpHeaderSize + 4;
    case UdpMsgType::KeepAlive:
        return kUdpHeaderSize;
    case UdpMsgType::InputAck:
        return kUdpHeaderSize + 8;
    }
    return 0;
}

bool DecodeUdpHeader(const uint8_t* data, size_t length, UdpMsgHeader* out)
{
    if (length < kUdpHeaderSize) return false;
    const uint8_t type = data[9];
    // Tested before the cast below, so the enum holds a listed type; on failure nothing has been
    // written to out.
    if (type < 1 || type > 7) return false;
    out->connectionId = Get32(data);
    out->queue = data[4];
    out->magic = Get16(data + 5);
    out->sequence = Get16(data + 7);
    out->type = UdpMsgType(type);
    return true;
}

UdpDecodeError DecodeUdpMsg(const uint8_t* data, size_t length, UdpMsg* out)
{
    if (length < kUdpHeaderSize) return UdpDecodeError::Short;
    UdpMsgHeader header;
    if (!DecodeUdpHeader(data, length, &header)) return UdpDecodeError::BadType;
    const uint8_t* p = data + kUdpHeaderSize;
    if (header.type == UdpMsgType::Input)
    {
        if (length < kUdpInputFixedSize) return UdpDecodeError::BadLength;
        const uint16_t numBits = Get16(data + 60);
        const uint8_t inputSize = data[62];
        // The bit count is bounded before it enters the size calculation: the largest accepted,
        // 4095, means 512 stream bytes and a datagram of 575.
        if (numBits >= kMaxCompressedBits) return UdpDecodeError::BadBitCount;
        if (length != UdpMsgSize(UdpMsgType::Input, numBits)) return UdpDecodeError::BadLength;
        // A size of 0 is accepted only without a stream, as in a message that just carries acks
        // and connection status.
        if (inputSize > kMaxInputBytes || (numBits > 0 && inputSize < 1)) return UdpDecodeError::BadInputSize;
        UdpInputPayload& in = out->input;
        for (int i = 0; i < kUdpMaxPlayers; ++i)
        {
            in.peerConnectStatus[i].word = Get32(p + 8 * i);
            in.peerConnectStatus[i].lastFrame = int32_t(Get32(p + 8 * i + 4));
        }
        in.startGeneration = Get32(data + 44);
        in.startFrame = Get32(data + 48);
        in.ackGeneration = int32_t(Get32(data + 52));
        const uint32_t word = Get32(data + 56);
        in.disconnectRequested = word & 1;
        in.ackFrame = Signed31(word >> 1);
        in.numBits = numBits;
        in.inputSize = inputSize;
        if (Get16(data + 10) != Check(data, length)) return UdpDecodeError::BadCheck;
        const size_t streamBytes = size_t(numBits + 7) / 8;
        std::memcpy(in.bits, data + kUdpInputFixedSize, streamBytes);
        // Clears the rest of the buffer so no bytes of an earlier message remain behind a shorter
        // stream.
        std::memset(in.bits + streamBytes, 0, sizeof in.bits - streamBytes);
        out->header = header;
        return UdpDecodeError::None;
    }
    // Once the length matches the type exactly, the fixed offsets read below lie inside the
    // datagram.
    if (length != UdpMsgSize(header.type)) return UdpDecodeError::BadLength;
    if (Get16(data + 10) != Check(data, length)) return UdpDecodeError::BadCheck;
    switch (header.type)
    {
    case UdpMsgType::SyncRequest:
    case UdpMsgType::SyncReply:
        out->random = Get32(p);
        break;
    case UdpMsgType::QualityReport:
        out->framesPerSecond = int8_t(p[0]);
        out->inputFrameDelay = int8_t(p[1]);
        out->ping = Get32(p + 2);
        break;
    case UdpMsgType::QualityReply:
        out->ping = Get32(p);
        break;
    case UdpMsgType::InputAck:
        out->ackGeneration = Get32(p);
        // The mask drops the unused top bit; the 31 bits left are then sign-extended, so a frame
        // of -1 survives the trip.
        out->ackFrame = Signed31(Get32(p + 4) & 0x7fffffffu);
        break;
    default:
        break;
    }
    out->header = header;
    return UdpDecodeError::None;
}

size_t EncodeUdpMsg(const UdpMsg& msg, uint8_t* out)
{
    const UdpMsgHeader& h = msg.header;
    const int numBits = h.type == UdpMsgType::Input ? msg.input.numBits : 0;
    const size_t size = UdpMsgSize(h.type, numBits);
    // An unlisted type has size 0, and a datagram over the limit is refused as well; both return 0
    // with out untouched.
    if (size == 0 || size > kEndpointMaxDatagram) return 0;
    // Gives bytes that no field below writes, such as the three that end a sync request, a fixed
    // value; the check covers them too.
    std::memset(out, 0, size);
    Put32(out, h.connectionId);
    out[4] = h.queue;
    Put16(out + 5, h.magic);
    Put16(out + 7, h.sequence);
    out[9] = uint8_t(h.type);
    uint8_t* p = out + kUdpHeaderSize;
    switch (h.type)
    {
    case UdpMsgType::SyncRequest:
    case UdpMsgType::SyncReply:
        Put32(p, msg.random);
        break;
    case UdpMsgType::QualityReport:
        p[0] = uint8_t(msg.framesPerSecond);
        p[1] = uint8_t(msg.inputFrameDelay);
        Put32(p + 2, msg.ping);
        break;
    case UdpMsgType::QualityReply:
        Put32(p, msg.ping);
        break;
    case UdpMsgType::InputAck:
        Put32(p, msg.ackGeneration);
        Put32(p + 4, uint32_t(msg.ackFrame) & 0x7fffffffu);
        break;
    case UdpMsgType::Input:
    {
        const UdpInputPayload& in = msg.input;
        for (int i = 0; i < kUdpMaxPlayers; ++i)
        {
            Put32(p + 8 * i, in.peerConnectStatus[i].word);
            Put32(p + 8 * i + 4, uint32_t(in.peerConnectStatus[i].lastFrame));
        }
        Put32(out + 44, in.startGeneration);
        Put32(out + 48, in.startFrame);
        Put32(out + 52, uint32_t(in.ackGeneration));
        // The shift pushes out the ack frame's top bit to make room for the flag: -1 without a
        // request gives 0xfffffffe, with one 0xffffffff.
        Put32(out + 56, (uint32_t(in.ackFrame) << 1) | (in.disconnectRequested ? 1u : 0u));
        Put16(out + 60, in.numBits);
        out[62] = in.inputSize;
        std::memcpy(out + kUdpInputFixedSize, in.bits, size_t(numBits + 7) / 8);
        break;
    }
    case UdpMsgType::KeepAlive:
        break;
    }
    // Must come last, because the check covers the header and payload bytes written above.
    StampUdpCheck(out, size);
    return size;
}

} // namespace Rollback
