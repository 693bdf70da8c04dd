// Reliable datagrams: a UDP socket in reliable mode numbers each datagram, protects it with a CRC and keeps it until
// the receiver acknowledges it; the receiver drops damaged datagrams and duplicates, delivers the payload once, and
// acknowledges in batches.
//
// Datagram (little-endian): u32 CRC-32 of bytes 4 to the end, u8 kind (0 plain, 1 numbered data, 2 acknowledgement),
// three zero bytes, then kind 0: the payload; kinds 1 and 2: u32 number, then the payload or the u32 numbers being
// acknowledged.
//
// Rules this side keeps:
// - datagrams shorter than their kind's head (8 bytes for kind 0, 12 for kinds 1 and 2) are dropped before the CRC;
// - an acknowledgement cancels only datagrams sent from that socket to the address and port it came from;
//   acknowledgements themselves are never kept for resending nor acknowledged;
// - a duplicate is not delivered again but is acknowledged again (its earlier acknowledgement may have been lost);
// - a datagram is sent again every resend interval, at most RELIABLE_UDP_MAX_RESENDS times, then dropped with a
//   console line;
// - a peer's batch leaves at once when 3/4 of its 255 places are taken; at most RELIABLE_UDP_MAX_PEERS peer records
//   are kept and a record unheard of for RELIABLE_UDP_PEER_EXPIRY_US is dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr int32_t RELIABLE_UDP_MAX_RESENDS = 10;
inline constexpr size_t RELIABLE_UDP_MAX_PEERS = 256;
inline constexpr int64_t RELIABLE_UDP_PEER_EXPIRY_US = 60 * 1000000LL;
inline constexpr size_t RELIABLE_UDP_RING = 255;
inline constexpr size_t RELIABLE_UDP_HEAD = 12;

// The two timers (microseconds): acknowledgement batches and resends.
struct ReliableUdpTiming
{
    int64_t ackInterval = 1000000;
    int64_t resendInterval = 3000000;
};
extern ReliableUdpTiming g_ReliableUdpTiming;

// The core of network_send_udp (framed) and network_send_udp_raw: bytes of the payload sent, or negative.
long Network_SendUdp(int32_t socketId, const char* host, int port, int32_t bufferId, int32_t size, bool framed);

// A datagram received by a socket in reliable mode: true with the payload's place when it is to be delivered.
bool ReliableUdp_Receive(int32_t socketId, const uint8_t* datagram, size_t length, const std::string& address, int port,
                         size_t* offset, size_t* payloadLength);
// The acknowledgement batches and the resends; once per update.
void ReliableUdp_Timers();
// Forgets every pending datagram and peer (shutdown).
void ReliableUdp_Reset();
// Datagrams waiting for their acknowledgement.
size_t ReliableUdp_PendingCount();
