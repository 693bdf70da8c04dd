// Endpoint datagrams of online sessions. Little-endian, packed; a 12-byte header then the payload of the type, and
// the datagram is exactly that long:
//
//   header: u32 connection id, u8 queue, u16 magic, u16 sequence, u8 type (1 to 7), u16 check (below)
//   1 sync request   u32 random, 3 zero bytes                        19 bytes
//   2 sync reply     u32 random being answered                       16
//   3 input          4 x (u32 status word, i32 last frame), u32 start generation, u32 start frame,
//                    i32 ack generation, u32 (bit 0 disconnect requested, bits 1-31 ack frame, signed),
//                    u16 bit count, u8 input size, the stream         63 + ceil(bits / 8)
//   4 quality report i8 frames per second, i8 input frame delay, u32 ping (sender's clock)   18
//   5 quality reply  u32 pong                                        16
//   6 keep alive                                                     12
//   7 input ack      u32 generation, u32 (low 31 bits: frame, signed) 20
//
// The check is the CRC-16 (polynomial 0x1021, start 0xffff) of every other byte of the datagram: a datagram damaged on
// its way is refused before anything in it is believed. A relay that rewrites a header stamps it again.
//
// Decoding checks every length and field before a message reaches any state: a datagram that is not exactly its
// type's size, a type outside 1 to 7, an input size above 30 (or 0 with a stream) or a bit count at or above 4096 is
// refused. Plain UDP carries no authentication: peers are trusted players, matched only by address, port and magic.
#pragma once

#include "Multiplayer/Lib/ConnectStatus.h"
#include "Multiplayer/Lib/Network/InputStream.h"

#include <cstddef>
#include <cstdint>

namespace Rollback
{

inline constexpr size_t kEndpointMaxDatagram = 1200; // the receive buffer
inline constexpr size_t kUdpHeaderSize = 12;
inline constexpr size_t kUdpInputFixedSize = 63; // header and fixed fields of an input message
inline constexpr int kUdpMaxPlayers = 4;

enum class UdpMsgType : uint8_t
{
    SyncRequest = 1,
    SyncReply = 2,
    Input = 3,
    QualityReport = 4,
    QualityReply = 5,
    KeepAlive = 6,
    InputAck = 7,
};

// A player's connection as the wire carries it: bit 0 of the word is the disconnected flag, bits 1 to 31 the latest
// known generation (signed, word >> 1); the last frame of its input known to the sender.
using WireConnectStatus = ConnectStatus;

struct UdpMsgHeader
{
    uint32_t connectionId = 0;
    uint8_t queue = 0;
    uint16_t magic = 0;
    uint16_t sequence = 0;
    UdpMsgType type = UdpMsgType::KeepAlive;
};

struct UdpInputPayload
{
    WireConnectStatus peerConnectStatus[kUdpMaxPlayers];
    uint32_t startGeneration = 0;
    uint32_t startFrame = 0;
    int32_t ackGeneration = 0;
    int32_t ackFrame = 0; // bits 1 to 31 of the word, sign-extended
    bool disconnectRequested = false;
    uint16_t numBits = 0;
    uint8_t inputSize = 0;
    uint8_t bits[kStreamBytes] = {};
};

// One decoded (or to be encoded) message: the header and the fields of its type.
struct UdpMsg
{
    UdpMsgHeader header;
    uint32_t random = 0; // sync request and reply
    int8_t framesPerSecond = 0, inputFrameDelay = 0;
    uint32_t ping = 0; // quality report; quality reply's pong
    uint32_t ackGeneration = 0;
    int32_t ackFrame = 0; // input ack
    UdpInputPayload input;
};

enum class UdpDecodeError : uint8_t
{
    None,
    Short,     // shorter than the header
    BadType,   // type outside 1 to 7
    BadLength, // not exactly the type's size
    BadInputSize,
    BadBitCount,
    BadCheck,
};
const char* UdpDecodeErrorText(UdpDecodeError error);

// Size of a message of `type` on the wire (input: with `numBits` stream bits); 0 for an unknown type.
size_t UdpMsgSize(UdpMsgType type, int numBits = 0);

// Writes the check of a whole datagram into bytes 10 and 11.
void StampUdpCheck(uint8_t* data, size_t length);
// Header only (dispatch; the check is not read): false when shorter than the header or of an unknown type.
bool DecodeUdpHeader(const uint8_t* data, size_t length, UdpMsgHeader* out);
// The whole message into `out`; out is written only on success.
UdpDecodeError DecodeUdpMsg(const uint8_t* data, size_t length, UdpMsg* out);
// Writes the message into `out` (kEndpointMaxDatagram bytes); the length written.
size_t EncodeUdpMsg(const UdpMsg& msg, uint8_t* out);

} // namespace Rollback
