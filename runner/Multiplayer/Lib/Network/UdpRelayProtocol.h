// A session's link to a relay server: the opening exchange, reliable messages (ids, acknowledgements, resends that
// back off), the server's session messages turned into relay events, chat and start/preference messages delivered in
// order and once each, round trips from pongs, and the user token.
//
// Reliable messages are sent at once, then again after 200 ms, doubling to at most 2 s between sends, until the
// server acknowledges them; after kRelayMaxSends sends a message is dropped with a log line. Acknowledgements, pings
// and pongs are sent once. Ordered events wait in a heap bounded to kRelayOrderWindow sequences past the next one
// expected; a message further ahead is dropped unacknowledged (the server sends it again).
#pragma once

#include "Multiplayer/Lib/Network/NetServices.h"
#include "Multiplayer/Lib/Network/RelayMsg.h"

#include <deque>
#include <map>
#include <memory>
#include <vector>

namespace Rollback
{

inline constexpr uint32_t kRelayFirstBackoffMs = 200;
inline constexpr uint32_t kRelayMaxBackoffMs = 2000;
inline constexpr int kRelayMaxSends = 12;
inline constexpr uint32_t kRelayOrderWindow = 64;
inline constexpr uint32_t kRelayPingIntervalMs = 1000;
inline constexpr uint32_t kRelayChatIntervalMs = 100;
inline constexpr uint32_t kRelayMaxRoundTripMs = 5000;

enum class RelayEventKind : int32_t
{
    Connected = 0,
    ConnectionRejected = 1,
    GameFull = 2,
    StartGame = 3,
    EndGame = 4,
    NotSupportedProtocolVersion = 5,
    ChatMsg = 6,
    PlayerPrefs = 7,
    HighLatency = 8,
};
const char* RelayEventName(RelayEventKind kind);

struct RelayEvent
{
    RelayEventKind kind = RelayEventKind::Connected;
    int32_t roomSize = 0, playerIndex = 0; // Connected
    int32_t peers = 0;                     // StartGame
    int32_t sequence = 0;                  // StartGame, ChatMsg, PlayerPrefs
    int32_t source = 0, destination = 0;   // ChatMsg
    uint8_t reason = 0;                    // NotSupportedProtocolVersion
    char text[kRelayTextSize] = {};        // EndGame, NotSupportedProtocolVersion, ChatMsg (127 characters)
    int32_t player = 0, length = 0;        // PlayerPrefs
    uint8_t data[kRelayMaxPrefs] = {};
};

// What the client asks for when it opens the link.
struct RelayOpening
{
    uint32_t roomId = 0;
    uint64_t gameKey = 0;
    uint8_t roomSize = 0;
};

class UdpRelayProtocol
{
  public:
    enum State : int
    {
        kPinged = 1,
        kPinging = 2,
        kWaitingForAnswer = 3,
        kAnswered = 4,
    };

    UdpRelayProtocol(DatagramSender* transport, NetClock& clock, const NetAddress& server);
    ~UdpRelayProtocol();

    // Sends request-info (carrying the user token) reliably and a first ping; the link waits for the answer.
    void Open(const RelayOpening& opening);

    void SendChat(const char* text, int32_t destination);
    void SendPlayerPrefs(const uint8_t* bytes, uint32_t length);
    void SendStartGameRequest(uint32_t peers);
    void SendChecksumReport(uint32_t frame, uint32_t checksum);
    // 0, or 13 when the text is not a UUID (the old token stays).
    int SetUserToken(const char* text);

    // A decoded message from the server's address.
    void Receive(const UdpRelayMsg& msg);
    // The periodic work: delayed deliveries, the resend pass, a ping every second.
    void Poll();
    bool GetEvent(RelayEvent* out);

    int GetState() const { return m_state; }
    float AverageLatency() const { return m_averageLatency; }
    void SetExtraLatency(int ms) { m_extraLatency = ms < 0 ? 0 : ms; }
    const NetAddress& Server() const { return m_server; }
    size_t PendingCount() const { return m_pending.size(); }
    size_t HeapSize() const { return m_heap.size(); }
    const NetDropCounters& Drops() const { return m_drops; }
    uint32_t MessagesSent() const { return m_messagesSent; }
    const uint8_t* UserToken() const { return m_userToken; }

  private:
    struct Pending
    {
        uint32_t due = 0;
        uint32_t backoff = kRelayFirstBackoffMs;
        int sends = 0;
        std::unique_ptr<UdpRelayMsg> msg;
    };
    struct Delayed
    {
        uint32_t due = 0;
        std::unique_ptr<UdpRelayMsg> msg;
    };
    void SendReliable(std::unique_ptr<UdpRelayMsg> msg);
    void SendOnce(const UdpRelayMsg& msg);
    void ResendPass();
    void Handle(const UdpRelayMsg& msg);
    void QueueEvent(std::unique_ptr<RelayEvent> event);
    uint32_t Jitter();
    static bool OrderKey(const RelayEvent& e, int* key, uint32_t* sequence);
    bool WithinWindow(const UdpRelayMsg& msg) const;

    DatagramSender* m_transport;
    NetClock& m_clock;
    NetAddress m_server;
    uint32_t m_nextMessageId = 1;
    uint32_t m_chatSequence = 0, m_prefsSequence = 0;
    uint32_t m_expectedChat = 0, m_expectedStart = 0;
    bool m_chatSent = false;
    uint32_t m_lastChatSend = 0;
    int m_state = kWaitingForAnswer;
    int m_pongCount = 0;
    bool m_opened = false;
    uint32_t m_lastPing = 0;
    std::map<uint32_t, Pending> m_pending;
    std::deque<Delayed> m_delayed;
    std::deque<std::unique_ptr<RelayEvent>> m_events;
    std::vector<std::unique_ptr<RelayEvent>> m_heap; // ordered events waiting for their turn
    int32_t m_samples[10] = {};
    int64_t m_sampleTotal = 0;
    uint32_t m_sampleCount = 0;
    float m_averageLatency = 0;
    int m_extraLatency = 0;
    uint32_t m_messagesSent = 0;
    uint8_t m_userToken[16] = {};
    NetDropCounters m_drops;
};

} // namespace Rollback
