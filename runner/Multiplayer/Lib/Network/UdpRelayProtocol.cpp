// The relay-server link.
#include "Multiplayer/Lib/Network/UdpRelayProtocol.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Rollback
{

// Holds a client's dialogue with the relay server over datagrams that may be lost. Messages that
// must arrive enter m_pending and leave it when a MsgAck comes or their sends run out; pings and
// acknowledgements go out once. Incoming messages pass through Receive, perhaps a simulated delay,
// and then Handle, which checks them, acknowledges them and turns them into events. Chat, start
// and preference events wait in m_heap until their sequence is next, then join m_events, which
// GetEvent empties. Poll has to be called regularly, since delayed deliveries and repeated pings
// happen nowhere else.
const char* RelayEventName(RelayEventKind kind)
{
    switch (kind)
    {
    case RelayEventKind::Connected:
        return "kConnected";
    case RelayEventKind::ConnectionRejected:
        return "kConnectionRejected";
    case RelayEventKind::GameFull:
        return "kGameFull";
    case RelayEventKind::StartGame:
        return "kStartGame";
    case RelayEventKind::EndGame:
        return "kEndGame";
    case RelayEventKind::NotSupportedProtocolVersion:
        return "kNotSupportedProtocolVersion";
    case RelayEventKind::ChatMsg:
        return "kChatMsg";
    case RelayEventKind::PlayerPrefs:
        return "kPlayerPrefs";
    case RelayEventKind::HighLatency:
        return "kHighLatency";
    }
    return "?";
}

namespace
{

void LogMsg(const char* prefix, const UdpRelayMsg& m)
{
    if (!NetLogEnabled()) return;
    switch (m.type)
    {
    case RelayMsgType::RequestInfo:
        NetLog("%s request-info (%d).\n", prefix, int(m.roomId));
        break;
    case RelayMsgType::ConnectionRejected:
        NetLog("%s connection-rejected.\n", prefix);
        break;
    case RelayMsgType::ResponseInfo:
        NetLog("%s response-info room_size: %d, you: %d.\n", prefix, m.roomSize, m.you);
        break;
    case RelayMsgType::Ping:
        NetLog("%s ping (%d).\n", prefix, int(uint32_t(m.pingValue)));
        break;
    case RelayMsgType::Pong:
        NetLog("%s pong (%d).\n", prefix, int(uint32_t(m.pingValue)));
        break;
    case RelayMsgType::MsgAck:
        NetLog("%s msg-ack (%d).\n", prefix, int(m.ackId));
        break;
    case RelayMsgType::StartGameRequest:
        NetLog("%s start-game-request (peers: %d).\n", prefix, int(m.peers));
        break;
    case RelayMsgType::StartGame:
        NetLog("%s start-game (peers: %d).\n", prefix, int(m.peers));
        break;
    case RelayMsgType::EndGame:
        NetLog("%s end-game (message: %s).\n", prefix, m.text);
        break;
    case RelayMsgType::ChatMsg:
        NetLog("%s chat-msg (content: %s, src: %d, dest: %d).\n", prefix, m.text, m.source, m.destination);
        break;
    case RelayMsgType::PlayerPrefs:
        NetLog("%s player-prefs (player: %d, length: %d).\n", prefix, m.player, int(m.length));
        break;
    default:
        NetLog("Unknown UdpRelayMsg type: %u.\n", unsigned(m.type));
        break;
    }
}

// Returns 0 to 15 for a hexadecimal digit of either case and -1 for anything else, so SetUserToken
// can both test and convert with it.
int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

// The link borrows the transport and the clock and owns neither. With a null transport, sends do
// nothing and reliable messages stay pending.
UdpRelayProtocol::UdpRelayProtocol(DatagramSender* transport, NetClock& clock, const NetAddress& server)
    : m_transport(transport), m_clock(clock), m_server(server)
{
}

UdpRelayProtocol::~UdpRelayProtocol() = default;

// Draws a simulated delay from two thirds up to just under four thirds of the extra latency: 90
// gives (90 + 0..89) * 2 / 3, which is 60 to 119 ms. Zero is handled apart because the modulo
// would divide by it.
uint32_t UdpRelayProtocol::Jitter()
{
    const uint32_t l = uint32_t(m_extraLatency);
    return l == 0 ? 0 : (l + m_clock.Random() % l) * 2 / 3;
}

void UdpRelayProtocol::Open(const RelayOpening& opening)
{
    m_state = kWaitingForAnswer;
    m_opened = true;
    auto msg = std::make_unique<UdpRelayMsg>();
    msg->type = RelayMsgType::RequestInfo;
    msg->roomId = opening.roomId;
    msg->gameKey = opening.gameKey;
    // The token is copied here, so a SetUserToken call after Open no longer changes this request.
    std::memcpy(msg->userToken, m_userToken, sizeof m_userToken);
    msg->roomSize = opening.roomSize;
    msg->clientClock = m_clock.NowMs();
    SendReliable(std::move(msg));
    UdpRelayMsg ping;
    ping.type = RelayMsgType::Ping;
    m_lastPing = m_clock.NowMs();
    ping.pingValue = m_lastPing;
    SendOnce(ping);
}

void UdpRelayProtocol::SendChat(const char* text, int32_t destination)
{
    auto msg = std::make_unique<UdpRelayMsg>();
    msg->type = RelayMsgType::ChatMsg;
    msg->source = -1;
    msg->destination = destination;
    msg->sequence = m_chatSequence++;
    // Text longer than kRelayChatSize - 1 characters is cut, and null is sent as an empty string.
    std::snprintf(msg->text, kRelayChatSize, "%s", text ? text : "");
    SendReliable(std::move(msg));
}

void UdpRelayProtocol::SendPlayerPrefs(const uint8_t* bytes, uint32_t length)
{
    auto msg = std::make_unique<UdpRelayMsg>();
    msg->type = RelayMsgType::PlayerPrefs;
    msg->player = -1;
    msg->sequence = m_prefsSequence++;
    msg->length = std::min(length, kRelayMaxPrefs);
    if (bytes) std::memcpy(msg->data, bytes, msg->length);
    SendReliable(std::move(msg));
}

void UdpRelayProtocol::SendStartGameRequest(uint32_t peers)
{
    auto msg = std::make_unique<UdpRelayMsg>();
    msg->type = RelayMsgType::StartGameRequest;
    msg->peers = peers;
    // Start requests draw from the same counter as preferences, just as StartGame and PlayerPrefs
    // share one expected sequence when received.
    msg->sequence = m_prefsSequence++;
    SendReliable(std::move(msg));
}

void UdpRelayProtocol::SendChecksumReport(uint32_t frame, uint32_t checksum)
{
    auto msg = std::make_unique<UdpRelayMsg>();
    msg->type = RelayMsgType::ChecksumReport;
    msg->frame = frame;
    msg->checksum = checksum;
    SendReliable(std::move(msg));
}

// Checks the text in two passes and writes m_userToken only at the end. The first pass wants 36
// characters, each a hexadecimal digit or a hyphen; the second wants exactly 32 digits among them.
int UdpRelayProtocol::SetUserToken(const char* text)
{
    const char* t = text ? text : "";
    const size_t n = std::strlen(t);
    bool symbols = n == 36;
    for (size_t i = 0; symbols && i < n; ++i)
        symbols = t[i] == '-' || HexValue(t[i]) >= 0;
    if (!symbols)
    {
        std::printf("User token should be a valid UUID string. Uuid contains wrong symbols or has invalid length: %s\n",
                    t);
        return 13;
    }
    uint8_t token[16] = {};
    int digits = 0;
    for (size_t i = 0; i < n; ++i)
    {
        if (t[i] == '-') continue;
        // Two digits make one byte, high half first: '1' then 'f' gives 0x01, then 0x01 << 4 |
        // 0x0f = 0x1f. The bound is needed because 36 digits without a hyphen pass the first check
        // and would write beyond the 16 bytes.
        if (digits < 32) token[digits / 2] = uint8_t(token[digits / 2] << 4 | HexValue(t[i]));
        ++digits;
    }
    if (digits != 32)
    {
        std::printf("User token should be a valid UUID string. Wrong format: %s\n", t);
        return 13;
    }
    std::memcpy(m_userToken, token, sizeof token);
    return 0;
}

// Takes ownership of the message and keeps it in m_pending. Without extra latency it is due now,
// so the ResendPass at the end makes the first send within this call; a chat message may still
// have to wait for its interval.
void UdpRelayProtocol::SendReliable(std::unique_ptr<UdpRelayMsg> msg)
{
    LogMsg("relay-send", *msg);
    m_messagesSent++;
    msg->messageId = m_nextMessageId++;
    // Zero is skipped when the 32-bit counter wraps, so no reliable message gets id 0.
    if (m_nextMessageId == 0) m_nextMessageId = 1;
    Pending& p = m_pending[msg->messageId];
    p.due = m_clock.NowMs() + Jitter();
    p.msg = std::move(msg);
    NetLog("Added msg: %u to _msg_by_id. size: %u.\n", unsigned(p.msg->messageId), unsigned(m_pending.size()));
    ResendPass();
}

void UdpRelayProtocol::SendOnce(const UdpRelayMsg& msg)
{
    if (!m_transport) return;
    m_messagesSent++;
    uint8_t buffer[kRelayMaxDatagram];
    const size_t n = EncodeRelayMsg(msg, buffer);
    if (n) m_transport->SendDatagram(buffer, n, m_server);
}

void UdpRelayProtocol::ResendPass()
{
    if (!m_transport) return;
    const uint32_t now = m_clock.NowMs();
    uint8_t buffer[kRelayMaxDatagram];
    for (auto it = m_pending.begin(); it != m_pending.end();)
    {
        Pending& p = it->second;
        // The signed difference keeps the comparison right when the millisecond clock wraps
        // around.
        if (int32_t(p.due - now) > 0)
        {
            ++it;
            continue;
        }
        if (p.msg->type == RelayMsgType::ChatMsg)
        {
            // First sends and resends of chat share one interval. A message held back keeps its
            // due time and send count and is tried again on the next pass; m_chatSent lets the
            // very first one through whatever the clock reads.
            if (m_chatSent && now - m_lastChatSend < kRelayChatIntervalMs)
            {
                ++it;
                continue;
            }
            m_chatSent = true;
            m_lastChatSend = now;
        }
        const size_t n = EncodeRelayMsg(*p.msg, buffer);
        if (n) m_transport->SendDatagram(buffer, n, m_server);
        // With prompt polling, sends fall at about 0, 200, 600, 1400, 3000 and 5000 ms, then every
        // 2000 ms. The twelfth, near 17 s, is the last: the entry is erased right after it.
        if (++p.sends >= kRelayMaxSends)
        {
            NetLog("Giving up on relay msg %u after %d sends.\n", unsigned(it->first), p.sends);
            m_drops.gaveUp++;
            it = m_pending.erase(it);
            continue;
        }
        p.due = now + p.backoff;
        p.backoff = std::min(p.backoff * 2, kRelayMaxBackoffMs);
        ++it;
    }
}

void UdpRelayProtocol::Poll()
{
    const uint32_t now = m_clock.NowMs();
    // Receive keeps the due times in non-decreasing order, so the loop can stop at the first
    // message that is not due.
    while (!m_delayed.empty() && int32_t(m_delayed.front().due - now) <= 0)
    {
        std::unique_ptr<UdpRelayMsg> msg = std::move(m_delayed.front().msg);
        m_delayed.pop_front();
        Handle(*msg);
    }
    ResendPass();
    if (m_opened && now - m_lastPing >= kRelayPingIntervalMs)
    {
        UdpRelayMsg ping;
        ping.type = RelayMsgType::Ping;
        ping.pingValue = now;
        m_lastPing = now;
        SendOnce(ping);
    }
}

// Ordered messages far ahead of the next expected one are not taken (nor acknowledged).
bool UdpRelayProtocol::WithinWindow(const UdpRelayMsg& msg) const
{
    // Unsigned arithmetic makes the first test cover exactly the 64 sequences from the expected
    // one on: with 10 expected, 10 to 73 pass and 74 does not. An older one such as 9 passes the
    // second test, so that a repeat whose acknowledgement was lost is acknowledged again;
    // QueueEvent then discards it.
    switch (msg.type)
    {
    case RelayMsgType::ChatMsg:
        return msg.sequence - m_expectedChat < kRelayOrderWindow || msg.sequence < m_expectedChat;
    case RelayMsgType::StartGame:
    case RelayMsgType::PlayerPrefs:
        return msg.sequence - m_expectedStart < kRelayOrderWindow || msg.sequence < m_expectedStart;
    default:
        return true;
    }
}

void UdpRelayProtocol::Receive(const UdpRelayMsg& msg)
{
    LogMsg("relay-recv", msg);
    if (m_extraLatency > 0)
    {
        Delayed d;
        d.due = m_clock.NowMs() + Jitter();
        d.msg = std::make_unique<UdpRelayMsg>(msg);
        // Deliveries keep their order: a later message never overtakes an earlier one.
        if (!m_delayed.empty() && int32_t(d.due - m_delayed.back().due) < 0) d.due = m_delayed.back().due;
        m_delayed.push_back(std::move(d));
        return;
    }
    Handle(msg);
}

void UdpRelayProtocol::Handle(const UdpRelayMsg& msg)
{
    switch (msg.type)
    {
    case RelayMsgType::Ping:
        return;
    case RelayMsgType::Pong:
    {
        // The pong returns the clock value its ping carried. The 32-bit subtraction survives a
        // clock wrap, and a negative or huge result is clamped to 0 to 5000 ms.
        int64_t rtt = int32_t(m_clock.NowMs() - uint32_t(msg.pingValue));
        rtt = std::clamp<int64_t>(rtt, 0, kRelayMaxRoundTripMs);
        const uint32_t slot = m_sampleCount % 10;
        // Keeps a running sum of the last ten samples. The eleventh, with m_sampleCount at 10,
        // lands in slot 0, so that slot's old value leaves the sum as the new one enters. Before
        // ten samples exist, the average divides by the number taken.
        m_sampleTotal += rtt - (m_sampleCount >= 10 ? m_samples[slot] : 0);
        m_samples[slot] = int32_t(rtt);
        m_sampleCount++;
        m_averageLatency = float(m_sampleTotal) / float(std::min<uint32_t>(m_sampleCount, 10));
        if (m_state == kPinging)
        {
            m_pongCount++;
            m_state = kPinged;
        }
        return;
    }
    case RelayMsgType::MsgAck:
        m_pending.erase(msg.ackId);
        return;
    default:
        break;
    }
    if (msg.type == RelayMsgType::ResponseInfo && (msg.roomSize < 1 || msg.roomSize > 4 || msg.you >= msg.roomSize))
    {
        NetLog("Dropping response-info with room size %d and player %d.\n", msg.roomSize, msg.you);
        m_drops.malformed++;
        return;
    }
    if (!WithinWindow(msg))
    {
        NetLog("Dropping relay msg %u: sequence %u too far ahead.\n", unsigned(msg.messageId), unsigned(msg.sequence));
        m_drops.windowFull++;
        return;
    }
    // The acknowledgement goes out before the state and duplicate checks, so a repeated message is
    // acknowledged too. The refusals above come earlier and leave the message unacknowledged.
    UdpRelayMsg ack;
    ack.type = RelayMsgType::MsgAck;
    ack.ackId = msg.messageId;
    LogMsg("relay-send-msg-ack", ack);
    SendOnce(ack);

    auto e = std::make_unique<RelayEvent>();
    switch (msg.type)
    {
    case RelayMsgType::ConnectionRejected:
        // Only the first answer to the request counts; a repeated one raises no second event.
        if (m_state != kWaitingForAnswer) return;
        m_state = kAnswered;
        // Reason 4 also carries a text. Reasons 2, 3 and 5 become a plain rejection, 6 high
        // latency, and any other value, such as 1 or 7, a full game.
        if (msg.reason == 4)
        {
            e->kind = RelayEventKind::NotSupportedProtocolVersion;
            e->reason = 4;
            std::memcpy(e->text, msg.text, kRelayTextSize);
        }
        else if (msg.reason == 2 || msg.reason == 3 || msg.reason == 5)
            e->kind = RelayEventKind::ConnectionRejected;
        else if (msg.reason == 6)
            e->kind = RelayEventKind::HighLatency;
        else
            e->kind = RelayEventKind::GameFull;
        break;
    case RelayMsgType::ResponseInfo:
        if (m_state != kWaitingForAnswer) return;
        m_state = kAnswered;
        e->kind = RelayEventKind::Connected;
        e->roomSize = msg.roomSize;
        e->playerIndex = msg.you;
        break;
    case RelayMsgType::StartGame:
        e->kind = RelayEventKind::StartGame;
        e->peers = int32_t(msg.peers);
        e->sequence = int32_t(msg.sequence);
        break;
    case RelayMsgType::EndGame:
        e->kind = RelayEventKind::EndGame;
        std::memcpy(e->text, msg.text, kRelayTextSize);
        break;
    case RelayMsgType::ChatMsg:
        e->kind = RelayEventKind::ChatMsg;
        e->source = msg.source;
        e->destination = msg.destination;
        e->sequence = int32_t(msg.sequence);
        std::memcpy(e->text, msg.text, kRelayChatSize);
        break;
    case RelayMsgType::PlayerPrefs:
        e->kind = RelayEventKind::PlayerPrefs;
        e->player = msg.player;
        e->length = int32_t(std::min(msg.length, kRelayMaxPrefs));
        e->sequence = int32_t(msg.sequence);
        std::memcpy(e->data, msg.data, size_t(e->length));
        break;
    default:
        return; // request-info, start-game-request and checksum reports carry no event
    }
    QueueEvent(std::move(e));
}

// Tells whether an event is ordered and by which counter. StartGame and PlayerPrefs share key 7
// because they share one sequence; chat has key 6.
bool UdpRelayProtocol::OrderKey(const RelayEvent& e, int* key, uint32_t* sequence)
{
    *sequence = uint32_t(e.sequence);
    switch (e.kind)
    {
    case RelayEventKind::StartGame:
    case RelayEventKind::PlayerPrefs:
        *key = 7;
        return true;
    case RelayEventKind::ChatMsg:
        *key = 6;
        return true;
    default:
        return false;
    }
}

// Unordered events go straight to m_events. An ordered one waits in m_heap, a plain vector
// searched from the front, until its sequence equals its key's counter. With 3 expected and 4 and
// 5 waiting, the arrival of 3 releases all three in one call.
void UdpRelayProtocol::QueueEvent(std::unique_ptr<RelayEvent> event)
{
    NetLog("%s (event: %s).\n", "relay-event", RelayEventName(event->kind));
    int key = 0;
    uint32_t sequence = 0;
    if (!OrderKey(*event, &key, &sequence))
    {
        m_events.push_back(std::move(event));
        return;
    }
    uint32_t& expected = key == 6 ? m_expectedChat : m_expectedStart;
    if (sequence < expected) return; // delivered before
    for (const auto& waiting : m_heap)
    {
        int k = 0;
        uint32_t s = 0;
        OrderKey(*waiting, &k, &s);
        if (k == key && s == sequence) return; // already waiting
    }
    m_heap.push_back(std::move(event));
    // Each ordering key moves on by itself: a gap in one never holds back the other.
    for (bool moved = true; moved;)
    {
        moved = false;
        for (size_t i = 0; i < m_heap.size(); ++i)
        {
            int k = 0;
            uint32_t s = 0;
            OrderKey(*m_heap[i], &k, &s);
            uint32_t& next = k == 6 ? m_expectedChat : m_expectedStart;
            if (s != next) continue;
            next++;
            m_events.push_back(std::move(m_heap[i]));
            m_heap.erase(m_heap.begin() + ptrdiff_t(i));
            moved = true;
            // The erase has shifted the elements, and the raised counter may now match an entry
            // already passed, so the search starts again from the front.
            break;
        }
    }
}

bool UdpRelayProtocol::GetEvent(RelayEvent* out)
{
    if (m_events.empty()) return false;
    *out = *m_events.front();
    m_events.pop_front();
    return true;
}

} // namespace Rollback
