// The protocol state of one remote peer (player or spectator) of an online session: the sync handshake of random
// numbers, the input stream with acknowledgements, round trips, quality reports, keep-alives, interruption and
// disconnection, the frame advantage, and (for testing) simulated latency and out-of-order sends.
//
// Every datagram is decoded into a record and checked before it has any effect. A message is dropped, logged and
// counted, with no change of state, when it does not decode, comes from anyone but the peer (its address and port;
// through a relay, the server with the session's connection id and the peer's queue byte), carries a magic other
// than the peer's, is older than the last one taken, or, for inputs, when its input size is not the session's, its
// stream breaks the coding, its start frame lies past the next frame expected, or its generation is older than the
// peer's last one. Acknowledgements cancel only inputs that were actually sent. Round trips are clamped to
// [0, disconnect time-out]. An endpoint that takes inputs while it has none of its own to send (a spectator's)
// acknowledges them with an input ack, so that the sender's window does not grow without end.
//
// Plain UDP is not authenticated: the peers of a session are trusted players (their connect-status reports are
// merged as they come).
#pragma once

#include "Multiplayer/Lib/Network/NetServices.h"
#include "Multiplayer/Lib/Network/UdpMsg.h"

#include <deque>
#include <vector>

namespace Rollback
{

// The inputs an endpoint moves: one player's bytes for one frame of one generation (all players' for spectators).
struct NetInput
{
    int32_t generation = -1;
    int32_t frame = -1;
    int32_t size = 1;
    uint8_t bits[kMaxInputBytes] = {};
};

struct EndpointEvent
{
    enum Type : int32_t
    {
        kConnected = 0,
        kSynchronizing = 1,
        kSynchronized = 2,
        kInput = 3,
        kDisconnected = 4,
        kNetworkInterrupted = 5,
        kNetworkResumed = 6,
    };
    Type type = kConnected;
    int32_t total = 0, count = 0;  // synchronizing
    NetInput input;                // input
    int32_t disconnectTimeout = 0; // network interrupted: ms left before the disconnect
};

struct EndpointStats
{
    int32_t sendQueueLength = 0; // inputs sent, not yet acknowledged
    int32_t ping = 0;
    int32_t kbpsSent = 0;
    int32_t localFrameAdvantage = 0;
};

inline constexpr int kSyncRoundTrips = 5;
inline constexpr uint32_t kSyncRetryMs = 2000;
inline constexpr uint32_t kInputResendMs = 200;
inline constexpr uint32_t kQualityReportMs = 1000;
inline constexpr uint32_t kNetworkStatsMs = 1000;
inline constexpr uint32_t kKeepAliveMs = 200;
inline constexpr uint32_t kShutdownMs = 5000;
inline constexpr int kUdpHeaderOverhead = 28; // IP and UDP headers of each datagram

class UdpProtocol
{
  public:
    enum State : int
    {
        kSyncing = 0,
        kSynchronized = 1,
        kRunning = 2,
        kDisconnected = 3,
    };

    explicit UdpProtocol(NetClock& clock);
    UdpProtocol(const UdpProtocol&) = delete;
    UdpProtocol& operator=(const UdpProtocol&) = delete;

    // `localStatus` (kUdpMaxPlayers entries, owned by the session) goes into every input message. `inputSize` is the
    // size of the inputs the peer sends (0: the peer sends none, as a spectator does).
    void Init(DatagramSender* transport, int queue, const NetAddress& peer, const WireConnectStatus* localStatus,
              uint32_t connectionId, int inputSize);
    void Synchronize();
    void Disconnect();
    void SendInput(const NetInput& input);
    // Whether a datagram from `from` belongs to this endpoint.
    bool HandlesMsg(const NetAddress& from, const uint8_t* data, size_t length) const;
    void OnMsg(const uint8_t* data, size_t length);
    void OnLoopPoll();
    bool GetEvent(EndpointEvent* out);
    // The peer's report on queue `queue`: connected, with its last frame.
    bool GetPeerConnectStatus(int queue, int* lastFrame) const;
    void GetNetworkStats(EndpointStats* out) const;
    void SetLocalFrameNumber(int frame, int inputFrameDelay);
    int RecommendFrameDelay() const;
    void SetDisconnectTimeout(int ms) { m_disconnectTimeout = ms < 0 ? 0 : uint32_t(ms); }
    void SetDisconnectNotifyStart(int ms) { m_disconnectNotifyStart = ms < 0 ? 0 : uint32_t(ms); }
    void OnNewGeneration(int generation);
    void SetSendLatency(int ms) { m_sendLatency = ms < 0 ? 0 : uint32_t(ms); }
    void SetOutOfOrderPercent(int percent) { m_oopPercent = percent < 0 ? 0 : uint32_t(percent); }
    void SetLocalFramesPerSecond(int fps) { m_localFps = fps; }
    void SetLocal(bool local) { m_isLocal = local; }

    bool IsInitialized() const { return m_transport != nullptr; }
    bool IsRunning() const { return m_state == kRunning; }
    bool IsSynchronized() const { return m_state == kRunning; }
    bool IsConnected() const { return m_connected; }
    bool IsLocal() const { return m_isLocal; }
    int GetState() const { return m_state; }
    int Queue() const { return m_queue; }
    int RoundTripTime() const { return m_roundTripTime; }
    int RemoteFramesPerSecond() const { return m_remoteFps; }
    int RemoteInputFrameDelay() const { return m_remoteInputFrameDelay; }
    int LocalFrameAdvantage() const { return m_localFrameAdvantage; }
    const NetAddress& Peer() const { return m_peer; }
    const NetDropCounters& Drops() const { return m_drops; }
    size_t PendingOutput() const { return m_pendingOutput.size(); }
    uint16_t Magic() const { return m_magic; }
    uint16_t NextReceiveSequence() const { return m_nextReceiveSequence; }

  private:
    struct Queued
    {
        uint32_t time = 0;
        std::vector<uint8_t> bytes;
    };
    void Send(UdpMsg& msg);
    void Pump();
    void Transmit(std::vector<uint8_t>& bytes);
    void Process(const uint8_t* data, size_t length);
    bool OnSyncRequest(const UdpMsg& msg);
    bool OnSyncReply(const UdpMsg& msg);
    bool OnInput(const UdpMsg& msg);
    bool InputAcceptable(const UdpMsg& msg);
    void SendSyncRequest();
    void SendPendingOutput();
    void DropAcked(int32_t generation, int32_t frame);
    void QueueEvent(const EndpointEvent& e);
    void UpdateNetworkStats(uint32_t now);
    uint32_t Jitter();
    void Dropped(uint32_t* counter, const char* why, const UdpMsgHeader& h);

    NetClock& m_clock;
    DatagramSender* m_transport = nullptr;
    NetAddress m_peer;
    uint16_t m_magic = 0;
    int m_queue = -1;
    bool m_isLocal = false;
    uint16_t m_remoteMagic = 0;
    bool m_connected = false;
    uint32_t m_sendLatency = 0;
    uint32_t m_oopPercent = 0;
    bool m_haveOop = false;
    Queued m_oop;
    uint32_t m_oopDue = 0;
    std::deque<Queued> m_sendQueue;
    std::deque<Queued> m_receiveQueue; // time = delivery time
    int m_roundTripTime = 0;
    uint32_t m_packetsSent = 0, m_bytesSent = 0;
    int m_kbpsSent = 0;
    bool m_statsStarted = false;
    uint32_t m_statsStart = 0;
    const WireConnectStatus* m_localStatus = nullptr;
    WireConnectStatus m_peerStatus[kUdpMaxPlayers];
    State m_state = kSyncing;
    int m_roundTripsRemaining = 0;
    uint32_t m_random = 0;
    bool m_sawSyncRequest = false;
    bool m_qualitySent = false, m_statsComputed = false, m_resendSet = false;
    uint32_t m_lastQualityReport = 0, m_lastNetworkStats = 0, m_lastResend = 0;
    int m_localFrameAdvantage = 0;
    int m_localFps = 60, m_remoteFps = 60;
    int m_localInputFrameDelay = 0, m_remoteInputFrameDelay = 0;
    std::deque<NetInput> m_pendingOutput;
    NetInput m_lastReceivedInput;
    bool m_receivedAny = false;
    bool m_ackPending = false; // inputs taken since the last acknowledgement went out
    uint32_t m_lastInputTime = 0;
    NetInput m_lastSentInput, m_lastAckedInput;
    bool m_sentAny = false;
    uint32_t m_lastSendTime = 0, m_lastReceiveTime = 0;
    uint32_t m_syncRequestTime = 0;
    bool m_syncRequestTimeSet = false;
    uint32_t m_shutdownTime = 0;
    bool m_shutdownSet = false;
    bool m_disconnectEventSent = false, m_disconnectNotifySent = false;
    uint32_t m_disconnectTimeout = 0, m_disconnectNotifyStart = 0;
    uint16_t m_nextSendSequence = 0, m_nextReceiveSequence = 0;
    int32_t m_advantages[40] = {};
    std::deque<EndpointEvent> m_events;
    uint32_t m_connectionId = 0;
    int m_inputSize = 0;
    NetDropCounters m_drops;
};

} // namespace Rollback
