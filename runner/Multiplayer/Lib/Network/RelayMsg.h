// Relay-server datagrams. They share the session's socket with endpoint datagrams and start with the 8-byte tag
// "PWRELAY1" (no terminator), which endpoint datagrams cannot start with in practice; then the protocol bytes 1, 7, 0,
// the u8 type (1 to 12) and the u32 message id (0 unless sent reliably). Fields follow in order, little-endian:
//
//   1 request-info          u32 room id, u64 game key, 16 bytes user token, u8 room size, u32 client clock (ms)  49
//   2 connection-rejected   u8 reason, text[256]                                              273
//   3 response-info         u8 room size, u8 you (the client's 0-based player index)           18
//   4 ping                  u64 sender's clock (ms in the low 32 bits)                         24
//   5 pong                  u64 the ping's value                                               24
//   6 msg-ack               u32 acknowledged message id                                        20
//   7 start-game-request    u32 peers (bit set of players), u32 sequence                       24
//   8 start-game            u32 peers, u32 sequence                                            24
//   9 end-game              text[256]                                                          272
//  10 checksum report       u32 frame, u32 checksum                                            24
//  11 chat-msg              i32 source, i32 destination, u32 sequence, text[128]                156
//  12 player-prefs          i32 player, u32 sequence, u32 length, min(length, 800) data bytes   28 + min(length, 800)
//
// The opening exchange: the client sends request-info (reliably) and pings; the server acknowledges it and answers
// response-info, or connection-rejected with a reason (2, 3, 5 rejected; 4 protocol version; 6 latency too high;
// any other the room is full). Decoding refuses a datagram shorter than its type's fields, so a cut datagram never
// turns into zeros; texts always end inside their field.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Rollback
{

inline constexpr char kRelayDatagramTag[8] = {'P', 'W', 'R', 'E', 'L', 'A', 'Y', '1'};
inline constexpr size_t kRelayHeaderSize = 16;
inline constexpr size_t kRelayMaxDatagram = 1200;
inline constexpr uint32_t kRelayMaxPrefs = 800;
inline constexpr size_t kRelayTextSize = 256;
inline constexpr size_t kRelayChatSize = 128;

enum class RelayMsgType : uint8_t
{
    RequestInfo = 1,
    ConnectionRejected = 2,
    ResponseInfo = 3,
    Ping = 4,
    Pong = 5,
    MsgAck = 6,
    StartGameRequest = 7,
    StartGame = 8,
    EndGame = 9,
    ChecksumReport = 10,
    ChatMsg = 11,
    PlayerPrefs = 12,
};

struct UdpRelayMsg
{
    uint8_t protocol[3] = {1, 7, 0};
    RelayMsgType type = RelayMsgType::Ping;
    uint32_t messageId = 0;
    // request-info
    uint32_t roomId = 0;
    uint64_t gameKey = 0;
    uint8_t userToken[16] = {};
    uint8_t roomSize = 0; // request-info, response-info
    uint32_t clientClock = 0;
    // connection-rejected
    uint8_t reason = 0;
    char text[kRelayTextSize] = {}; // connection-rejected, end-game, chat (first 128 bytes)
    // response-info
    uint8_t you = 0;
    uint64_t pingValue = 0; // ping, pong
    uint32_t ackId = 0;     // msg-ack
    uint32_t peers = 0;     // start-game-request, start-game
    uint32_t sequence = 0;  // start-game(-request), chat, player-prefs
    uint32_t frame = 0, checksum = 0;
    int32_t source = 0, destination = 0; // chat
    int32_t player = 0;                  // player-prefs
    uint32_t length = 0;
    uint8_t data[kRelayMaxPrefs] = {};
};

// True when the datagram starts with the relay tag.
bool IsRelayDatagram(const uint8_t* data, size_t length);
// Size of a message on the wire (player-prefs with its length); 0 for an unknown type.
size_t RelayMsgSize(RelayMsgType type, uint32_t prefsLength = 0);
enum class RelayDecodeError : uint8_t
{
    None,
    NotRelay, // no tag
    Short,    // shorter than the header or the type's fields
    BadType,  // type outside 1 to 12
};
// Decodes a tagged datagram into `out` (which is reset first).
RelayDecodeError DecodeRelayMsg(const uint8_t* data, size_t length, UdpRelayMsg* out);
// Writes the message into `out` (kRelayMaxDatagram bytes); the length, 0 for an unknown type.
size_t EncodeRelayMsg(const UdpRelayMsg& msg, uint8_t* out);
const char* RelayMsgName(RelayMsgType type);

} // namespace Rollback
