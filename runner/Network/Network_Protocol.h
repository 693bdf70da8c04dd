// The engine's wire protocol: the packet header, the connection handshake (greeting, answer, acknowledgement), the
// refusal text, the debugger packet mark, the limits every reader enforces, and the stream cutter that splits
// received bytes into messages. Test peers use these same values.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- Packet header: 12 bytes, little-endian, before every payload of network_send_packet and network_send_udp ----
inline constexpr uint32_t NET_PACKET_MAGIC = 0xDEADC0DEu;
inline constexpr uint32_t NET_PACKET_HEADER_SIZE = 12;
// Debugger packets start with this mark, the value 44 and their whole length (u32 each).
inline constexpr uint32_t NET_DEBUG_MAGIC = 0xBE11C0DEu;
inline constexpr uint32_t NET_DEBUG_HEADER_MARK = 44;

// ---- Connection handshake ----
// 1. The server greets with these 17 characters and a terminating zero (18 bytes).
inline constexpr char NET_HANDSHAKE_GREETING[] = "PLINTHWORK:HELLO!";
inline constexpr size_t NET_HANDSHAKE_GREETING_SIZE = 18;
static_assert(sizeof NET_HANDSHAKE_GREETING == NET_HANDSHAKE_GREETING_SIZE);
// 2. The client answers with 16 bytes: the two client words, 16, and four bytes nobody reads (sent as zero).
inline constexpr uint32_t NET_HANDSHAKE_CLIENT_WORD1 = 0x504C4E31u; // "1NLP" on the wire
inline constexpr uint32_t NET_HANDSHAKE_CLIENT_WORD2 = 0x544E4C43u; // "CLNT"
inline constexpr size_t NET_HANDSHAKE_ANSWER_SIZE = 16;
// 3. The server acknowledges with 12 bytes: the two server words and 12.
inline constexpr uint32_t NET_HANDSHAKE_SERVER_WORD1 = 0x504C4E32u; // "2NLP"
inline constexpr uint32_t NET_HANDSHAKE_SERVER_WORD2 = 0x52565253u; // "SRVR"
inline constexpr size_t NET_HANDSHAKE_ACK_SIZE = 12;
// A server that cannot take a client sends these 6 bytes (no terminator) and closes.
inline constexpr char NET_REFUSAL[] = "PW:BYE";
inline constexpr size_t NET_REFUSAL_SIZE = 6;

// ---- Limits ----
// The largest packet (header included) a stream reader waits for, and the largest WebSocket message it reassembles:
// a peer that announces more is disconnected.
inline constexpr size_t NET_MAX_PACKET = 16u * 1024 * 1024;
// The most a stream socket reads in one update.
inline constexpr size_t NET_MAX_READ_PER_UPDATE = 4u * 1024 * 1024;
// A datagram's largest size.
inline constexpr size_t NET_MAX_DATAGRAM = 65536;

// Little-endian words.
inline uint32_t Net_ReadU32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline void Net_WriteU32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// Writes the 12-byte header of a payload of `length` bytes.
void Net_WriteHeader(uint8_t* out, uint32_t length);

// What the cutter finds at the start of the bytes not yet delivered.
enum class NetCut
{
    Packet,     // a whole framed or debugger packet of `length` bytes
    Message,    // no known header: all `length` bytes are one message
    Incomplete, // a packet (or the start of a header) that has not fully arrived: keep the bytes and wait
    Invalid,    // a header that can never be satisfied (length out of range): the connection must close
};
struct NetCutResult
{
    NetCut kind;
    size_t length;
    bool debugger; // a debugger packet
};
// Cuts the next message from size bytes. Fewer than 12 bytes that could still become a header wait for more; any
// other short run is one message.
NetCutResult Net_CutPacket(const uint8_t* data, size_t size);

// Where the payload of a delivered message lies: a framed message loses its header and keeps the bytes present up to
// the declared length; false when the header declares more than the message holds (a short datagram).
bool Net_MessagePayload(const uint8_t* data, size_t size, size_t* offset, size_t* length);

// "%08x :: " lines of 16 bytes with their hex and printable forms, to the debug console (the "-networkdebug" dumps).
void Net_HexDump(const char* title, const uint8_t* data, size_t size);
