// The tests' relay server.
#include "TestRelayServer.h"

#include "Multiplayer/Lib/Network/UdpMsg.h"

using namespace Rollback;

// Answers and forwards datagrams for the clients of its rooms over one loopback socket. Open must
// succeed before Address gives a usable port or Pump is called. Pump does the work: it empties the
// socket, passes relay messages to OnRelay and the rest to OnEndpoint, then resends the reliable
// messages that are due. Both handlers look the sender up by address and port, and a request-info
// is what makes it a member. Nothing happens between calls to Pump, and the clock is kept by
// reference, so it must outlive the server.
TestRelayServer::TestRelayServer(NetClock& clock) : m_clock(clock) {}

TestRelayServer::~TestRelayServer()
{
    if (m_socket != Host::kNoSocket) Host::SocketClose(m_socket);
}

bool TestRelayServer::Open()
{
    m_socket = Host::SocketOpen(true);
    // Port 0 lets the system choose a free one, which is read back below. If the bind fails, the
    // handle stays in m_socket and the destructor closes it.
    if (m_socket == Host::kNoSocket || Host::SocketBind(m_socket, Host::kLoopbackAddress, 0) != 0) return false;
    Host::SocketSetNonBlocking(m_socket, true);
    uint32_t address = 0;
    int port = 0;
    if (!Host::SocketLocalName(m_socket, &address, &port)) return false;
    m_port = uint16_t(port);
    return true;
}

void TestRelayServer::Send(const NetAddress& to, UdpRelayMsg msg, bool reliable)
{
    // Ids start at 1, which leaves 0 for messages that want no acknowledgement. The message is
    // taken by value so the id can be written into it.
    if (reliable) msg.messageId = m_nextId++;
    uint8_t buf[kRelayMaxDatagram];
    const size_t n = EncodeRelayMsg(msg, buf);
    Host::SocketSendTo(m_socket, to.address, to.port, buf, n);
    // The encoded bytes are kept, so a resend carries the same id and sequence and the client can
    // recognise a duplicate.
    if (reliable) m_pending[msg.messageId] = {to, std::vector<uint8_t>(buf, buf + n), m_clock.NowMs() + 100};
}

// The room pointer stays good while other rooms are added, since a std::map does not move its
// elements. The outputs are left untouched when the sender is in no room.
bool TestRelayServer::Find(const NetAddress& from, Room** room, int* index)
{
    for (auto& [id, r] : m_rooms)
        for (size_t i = 0; i < r.players.size(); ++i)
            if (r.players[i] == from)
            {
                *room = &r;
                *index = int(i);
                return true;
            }
    return false;
}

void TestRelayServer::OnRelay(const NetAddress& from, const UdpRelayMsg& msg)
{
    if (msg.type == RelayMsgType::Ping)
    {
        UdpRelayMsg pong;
        pong.type = RelayMsgType::Pong;
        pong.pingValue = msg.pingValue;
        Send(from, pong, false);
        return;
    }
    if (msg.type == RelayMsgType::MsgAck)
    {
        // Erasing an id that is already gone does nothing, so a repeated acknowledgement is
        // harmless.
        m_pending.erase(msg.ackId);
        return;
    }
    UdpRelayMsg ack;
    ack.type = RelayMsgType::MsgAck;
    ack.ackId = msg.messageId;
    // Sent before the message is judged, so duplicates and messages from non-members are
    // acknowledged too and their senders stop resending.
    Send(from, ack, false);
    Room* room = nullptr;
    int index = -1;
    const bool member = Find(from, &room, &index);
    switch (msg.type)
    {
    case RelayMsgType::RequestInfo:
    {
        // A resent request from a player already placed must not take a second index. Its answer
        // is resent by Pump until acknowledged.
        if (member) return;
        tokens.emplace_back(msg.userToken, msg.userToken + 16);
        Room& r = m_rooms[msg.roomId];
        if (r.size == 0) r.size = msg.roomSize;
        UdpRelayMsg answer;
        if (int(r.players.size()) >= r.size)
        {
            answer.type = RelayMsgType::ConnectionRejected;
            answer.reason = 1;
            Send(from, answer, true);
            return;
        }
        r.players.push_back(from);
        answer.type = RelayMsgType::ResponseInfo;
        answer.roomSize = uint8_t(r.size);
        answer.you = uint8_t(r.players.size() - 1);
        Send(from, answer, true);
        return;
    }
    case RelayMsgType::StartGameRequest:
        if (!member) return;
        for (size_t i = 0; i < room->players.size(); ++i)
        {
            UdpRelayMsg start;
            start.type = RelayMsgType::StartGame;
            start.peers = msg.peers;
            // Start-game and preferences share one counter per receiver. After a start-game
            // numbered 0, preferences from player 0 reach player 1 as 1, while player 0 itself
            // still expects 1.
            start.sequence = room->prefsSequence[int(i)]++;
            Send(room->players[i], start, true);
        }
        return;
    case RelayMsgType::ChatMsg:
        if (!member || msg.destination < 0 || msg.destination >= int(room->players.size())) return;
        {
            UdpRelayMsg chat = msg;
            chat.source = index;
            // Counted per destination and not per sender, so chats from different players reach
            // one receiver as a single run without gaps.
            chat.sequence = room->chatSequence[msg.destination]++;
            Send(room->players[size_t(msg.destination)], chat, true);
        }
        return;
    case RelayMsgType::PlayerPrefs:
        if (!member) return;
        for (size_t i = 0; i < room->players.size(); ++i)
        {
            if (int(i) == index) continue;
            UdpRelayMsg prefs = msg;
            prefs.player = index;
            prefs.sequence = room->prefsSequence[int(i)]++;
            Send(room->players[i], prefs, true);
        }
        return;
    case RelayMsgType::ChecksumReport:
        if (member) checksums[index][msg.frame] = msg.checksum;
        return;
    default:
        return;
    }
}

void TestRelayServer::OnEndpoint(const NetAddress& from, std::vector<uint8_t> bytes)
{
    UdpMsgHeader h;
    Room* room = nullptr;
    int index = -1;
    if (!DecodeUdpHeader(bytes.data(), bytes.size(), &h) || !Find(from, &room, &index)) return;
    auto it = m_rooms.find(h.connectionId);
    // The connection id must name the sender's own room, and the queue byte an index in it, before
    // that byte is used to pick a player.
    if (it == m_rooms.end() || &it->second != room || h.queue >= room->players.size()) return;
    const NetAddress to = room->players[h.queue];
    // Byte 4, after the four bytes of the connection id, is the queue. The check covers it, so it
    // has to be stamped again or the receiver would refuse the datagram.
    bytes[4] = uint8_t(index);
    StampUdpCheck(bytes.data(), bytes.size());
    Host::SocketSendTo(m_socket, to.address, to.port, bytes.data(), bytes.size());
    relayed++;
}

void TestRelayServer::Pump()
{
    uint8_t buf[2048];
    for (;;)
    {
        uint32_t address = 0;
        int port = 0;
        const long n = Host::SocketRecvFrom(m_socket, buf, sizeof buf, &address, &port);
        // The socket does not block, so a negative result ends the loop once nothing is left to
        // read.
        if (n < 0) break;
        const NetAddress from{address, uint16_t(port)};
        UdpRelayMsg msg;
        if (IsRelayDatagram(buf, size_t(n)))
        {
            if (DecodeRelayMsg(buf, size_t(n), &msg) == RelayDecodeError::None) OnRelay(from, msg);
        }
        else
            OnEndpoint(from, std::vector<uint8_t>(buf, buf + n));
    }
    // Resending comes after reading, so a message whose acknowledgement has just arrived is not
    // sent again.
    const uint32_t now = m_clock.NowMs();
    for (auto& [id, p] : m_pending)
        if (int32_t(now - p.due) >= 0)
        {
            Host::SocketSendTo(m_socket, p.to.address, p.to.port, p.bytes.data(), p.bytes.size());
            p.due = now + 100;
        }
}
