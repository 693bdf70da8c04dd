// Reliable datagrams: numbering, the pending list, per-peer duplicate windows and acknowledgement batches, timers.
#include "Network/Network_ReliableUdp.h"

#include "Buffer/Buffer_Handles.h"
#include "Buffer/IBuffer.h"
#include "Network/Network_Protocol.h"
#include "Network/Network_Socket.h"
#include "Network/Network_Table.h"
#include "Platform/Mutex.h"
#include "Platform/Timing.h"
#include "Support/Support_Hash.h"

#include <bitset>
#include <cstring>
#include <list>
#include <memory>
#include <vector>

// Numbers outgoing datagrams, keeps a copy of each until the other side acknowledges it, and
// filters duplicates out of what arrives. Sending puts an entry at the end of g_Pending; an
// incoming acknowledgement erases it, and ReliableUdp_Timers resends or drops what remains.
// Incoming data goes through a Peer record, which holds the duplicate window and the numbers still
// to be acknowledged. The exported functions take the socket mutex before they touch this shared
// state, while the helpers in the unnamed namespace take no lock and rely on their caller holding
// it.
ReliableUdpTiming g_ReliableUdpTiming;

namespace
{

constexpr uint8_t KIND_PLAIN = 0, KIND_DATA = 1, KIND_ACK = 2;
// How far behind the highest number a late datagram can be and still be told from a duplicate.
// With highest 5000, number 905 is 4095 back and has a bit; 904 is 4096 back and counts as
// received.
constexpr uint32_t WINDOW = 4096;

struct Pending
{
    uint32_t number;
    std::vector<uint8_t> datagram;
    std::string address;
    int port;
    int32_t socketId;
    int64_t lastSend;
    int32_t resends;
};

struct Peer
{
    int32_t socketId;
    std::string address;
    int port;
    std::vector<uint32_t> toAck; // numbers received and not yet acknowledged
    bool any = false;
    uint32_t highest = 0;
    std::bitset<WINDOW> seen; // bit i: number highest - i was received
    int64_t lastBatch = 0;
    int64_t lastHeard = 0;
};

// Shared by data and acknowledgement datagrams of all sockets, so the numbers one peer sees may
// have gaps. RecordReceived copes with that because it records numbers and never expects the next
// one.
uint32_t g_Counter = 1;
std::list<Pending> g_Pending; // oldest first
std::vector<std::unique_ptr<Peer>> g_Peers;

uint32_t Crc(const uint8_t* datagram, size_t length)
{
    return CRC32_Compute(datagram + 4, int(length - 4));
}

void Seal(std::vector<uint8_t>& d)
{
    Net_WriteU32(d.data(), Crc(d.data(), d.size()));
}

std::vector<uint8_t> Head(uint8_t kind, uint32_t number, size_t bodySize)
{
    std::vector<uint8_t> d(RELIABLE_UDP_HEAD + bodySize, 0);
    d[4] = kind;
    Net_WriteU32(d.data() + 8, number);
    return d;
}

// Sends a whole datagram from the socket of the id: the system's count, or negative.
long SendRaw(int32_t socketId, const std::string& address, int port, const std::vector<uint8_t>& datagram)
{
    qoSocket* s = SocketTable_Socket(socketId);
    if (!s) return -1;
    const int r = s->SendTo(address.c_str(), port, datagram.data(), int(datagram.size()));
    return r < 0 ? r : long(datagram.size());
}

Peer* FindPeer(int32_t socketId, const std::string& address, int port)
{
    for (auto& p : g_Peers)
        if (p->socketId == socketId && p->port == port && p->address == address) return p.get();
    return nullptr;
}

// Empties toAck into one datagram. The list is cleared whatever SendRaw returns: a sender that
// gets no acknowledgement resends, and its duplicate puts the number back in the list.
void SendAcks(Peer& peer, int64_t now)
{
    if (peer.toAck.empty()) return;
    std::vector<uint8_t> d = Head(KIND_ACK, g_Counter++, peer.toAck.size() * 4);
    for (size_t i = 0; i < peer.toAck.size(); ++i)
        Net_WriteU32(d.data() + RELIABLE_UDP_HEAD + 4 * i, peer.toAck[i]);
    Seal(d);
    SendRaw(peer.socketId, peer.address, peer.port, d);
    peer.toAck.clear();
    peer.lastBatch = now;
}

// Old records are cleared out only when a new one is needed. The new record's lastHeard is still
// 0, so the caller has to set it at once, or the next newcomer could find it expired.
Peer* PeerFor(int32_t socketId, const std::string& address, int port, int64_t now)
{
    if (Peer* p = FindPeer(socketId, address, port)) return p;
    // Expired records go first; at the cap the record heard of longest ago makes room.
    for (size_t i = 0; i < g_Peers.size();)
        if (now - g_Peers[i]->lastHeard > RELIABLE_UDP_PEER_EXPIRY_US)
            g_Peers.erase(g_Peers.begin() + std::ptrdiff_t(i));
        else
            ++i;
    if (g_Peers.size() >= RELIABLE_UDP_MAX_PEERS)
    {
        size_t oldest = 0;
        for (size_t i = 1; i < g_Peers.size(); ++i)
            if (g_Peers[i]->lastHeard < g_Peers[oldest]->lastHeard) oldest = i;
        SendAcks(*g_Peers[oldest], now);
        g_Peers.erase(g_Peers.begin() + std::ptrdiff_t(oldest));
    }
    auto peer = std::make_unique<Peer>();
    peer->socketId = socketId;
    peer->address = address;
    peer->port = port;
    peer->lastBatch = now;
    g_Peers.push_back(std::move(peer));
    return g_Peers.back().get();
}

// Marks the number received; true when it is new. Numbers older than the window count as received.
bool RecordReceived(Peer& peer, uint32_t number)
{
    if (!peer.any)
    {
        peer.any = true;
        peer.highest = number;
        peer.seen.reset();
        peer.seen.set(0);
        return true;
    }
    // The unsigned difference read as signed keeps the order across the counter's wrap: from
    // highest 0xFFFFFFFF to number 1 it is 2, so 1 counts as newer.
    const int32_t ahead = int32_t(number - peer.highest);
    if (ahead > 0)
    {
        // Shifting left moves each bit to its new distance. From highest 10 to 13 the shift is 3,
        // so the bit for 10 moves from 0 to 3, while 11 and 12 stay clear and can still arrive. A
        // jump of a whole window or more leaves nothing to keep.
        if (uint32_t(ahead) >= WINDOW)
            peer.seen.reset();
        else
            peer.seen <<= size_t(ahead);
        peer.seen.set(0);
        peer.highest = number;
        return true;
    }
    const uint32_t back = uint32_t(-ahead);
    if (back >= WINDOW || peer.seen.test(back)) return false;
    peer.seen.set(back);
    return true;
}

} // namespace

long Network_SendUdp(int32_t socketId, const char* host, int port, int32_t bufferId, int32_t size, bool framed)
{
    MutexGuard lock(Network_SocketMutex());
    SocketTableEntry* entry = SocketTable_Get(socketId);
    IBuffer* buffer = Buffer_Get(bufferId);
    if (!entry || !buffer) return -1;
    if (size < 0 || size > buffer->Capacity()) return -1;
    qoSocket* s = SocketTable_Socket(socketId);
    if (!s) return -1;
    const uint8_t* data = buffer->Data();
    if (!framed) return s->SendUdp(host, port, data, size, false);
    if (!(entry->socket && entry->socket->reliableUdp))
    {
        const long r = s->SendUdp(host, port, data, size, true);
        return r;
    }
    // Resolved to the same text form that received addresses have, so that the sender of the
    // acknowledgement can match the pending entry.
    const std::string address = Net_ResolveToText(host);
    if (address.empty()) return -1;
    const uint32_t number = g_Counter++;
    std::vector<uint8_t> d = Head(KIND_DATA, number, size_t(size));
    if (size) std::memcpy(d.data() + RELIABLE_UDP_HEAD, data, size_t(size));
    Seal(d);
    const long r = SendRaw(socketId, address, port, d);
    if (r < 0) return r;
    if (r < long(RELIABLE_UDP_HEAD) + 1 && size > 0) return -4;
    // Kept only after a successful send; after a failed one the number is simply skipped.
    // Appending with the current time keeps the list ordered by lastSend, which the timers rely
    // on.
    g_Pending.push_back(Pending{number, std::move(d), address, port, socketId, Timing_GetMicroseconds(), 0});
    return r - long(RELIABLE_UDP_HEAD);
}

bool ReliableUdp_Receive(int32_t socketId, const uint8_t* datagram, size_t length, const std::string& address, int port,
                         size_t* offset, size_t* payloadLength)
{
    MutexGuard lock(Network_SocketMutex());
    const uint8_t kind = length > 4 ? datagram[4] : 0xFF;
    const size_t head = kind == KIND_PLAIN ? 8 : RELIABLE_UDP_HEAD;
    // Has to come before the checksum, because Crc subtracts 4 from the length. A datagram of 4
    // bytes or fewer has no kind byte, gets 0xFF and so fails against the longer head.
    if (length < 8 || length < head)
    {
        Net_Log("RELY: short packet from %s:%d, discarding!\n", address.c_str(), port);
        return false;
    }
    if (Net_ReadU32(datagram) != Crc(datagram, length))
    {
        Net_Log("RELY: crc on incoming packet from %s:%d does not match, discarding!\n", address.c_str(), port);
        return false;
    }
    const int64_t now = Timing_GetMicroseconds();
    if (kind == KIND_PLAIN)
    {
        *offset = 8;
        *payloadLength = length - 8;
        return true;
    }
    const uint32_t number = Net_ReadU32(datagram + 8);
    if (kind == KIND_DATA)
    {
        Peer* peer = PeerFor(socketId, address, port, now);
        peer->lastHeard = now;
        const bool fresh = RecordReceived(*peer, number);
        if (!fresh) Net_Log("Already received packet %u from %s:%d\n", number, address.c_str(), port);
        // Acknowledged again when it is a duplicate: the first acknowledgement may have been lost.
        peer->toAck.push_back(number);
        // 255 * 3 / 4 is 191 in whole numbers, so the 191st waiting number sends the batch without
        // waiting for the timer, in 12 + 191 * 4 = 776 bytes.
        if (peer->toAck.size() >= RELIABLE_UDP_RING * 3 / 4) SendAcks(*peer, now);
        if (!fresh) return false;
        *offset = RELIABLE_UDP_HEAD;
        *payloadLength = length - RELIABLE_UDP_HEAD;
        return true;
    }
    if (kind == KIND_ACK)
    {
        if (Peer* peer = FindPeer(socketId, address, port)) peer->lastHeard = now;
        for (size_t at = RELIABLE_UDP_HEAD; at + 4 <= length; at += 4)
        {
            const uint32_t acked = Net_ReadU32(datagram + at);
            for (auto it = g_Pending.begin(); it != g_Pending.end(); ++it)
                if (it->number == acked && it->socketId == socketId && it->port == port && it->address == address)
                {
                    g_Pending.erase(it);
                    break;
                }
        }
        return false;
    }
    Net_Log("RELY: malformed packet from %s:%d (unknown type).  discarding!\n", address.c_str(), port);
    return false;
}

void ReliableUdp_Timers()
{
    MutexGuard lock(Network_SocketMutex());
    const int64_t now = Timing_GetMicroseconds();
    for (auto& peer : g_Peers)
        if (now - peer->lastBatch >= g_ReliableUdpTiming.ackInterval) SendAcks(*peer, now);
    // Oldest first; each resent entry moves to the end, so the walk stops at the first young one.
    const size_t count = g_Pending.size();
    // The count taken beforehand lets each entry be handled at most once per call, even with a
    // resend interval of 0, when moved entries would be due again at once.
    for (size_t i = 0; i < count && !g_Pending.empty(); ++i)
    {
        Pending& p = g_Pending.front();
        if (now - p.lastSend < g_ReliableUdpTiming.resendInterval) break;
        // With the default 3 seconds the resends fall at about 3, 6 and so on up to 30 seconds
        // after the first send, and the entry is dropped at about 33.
        if (p.resends >= RELIABLE_UDP_MAX_RESENDS)
        {
            Net_Log("RELY: packet %u to %s:%d not acknowledged after %d resends, dropped\n", p.number,
                    p.address.c_str(), p.port, int(p.resends));
            g_Pending.pop_front();
            continue;
        }
        if (SendRaw(p.socketId, p.address, p.port, p.datagram) < 0)
        {
            g_Pending.pop_front();
            continue;
        }
        p.lastSend = now;
        ++p.resends;
        g_Pending.splice(g_Pending.end(), g_Pending, g_Pending.begin());
    }
}

// g_Counter is left running. Starting again from 1 would make new datagrams look like duplicates
// to a receiver whose window still holds the earlier numbers.
void ReliableUdp_Reset()
{
    MutexGuard lock(Network_SocketMutex());
    g_Pending.clear();
    g_Peers.clear();
}

size_t ReliableUdp_PendingCount()
{
    MutexGuard lock(Network_SocketMutex());
    return g_Pending.size();
}
