// The networked backend of a session of 2 to 4 players and up to 32 spectators. It owns the session's UDP socket,
// one protocol endpoint per player and per spectator, the frame bookkeeper and, when the session goes through a relay
// server, the relay link. Every poll drives the network, turns endpoint and relay events into session events, rolls
// back when a prediction failed, works out the frame every player has confirmed, pushes confirmed frames to the
// spectators, reports checksums to the relay server, adapts the input frame delay and asks the game to wait when it
// runs ahead.
//
// Plain UDP is not authenticated: anyone who can send to the session's port and guess a peer's address, port and
// magic can inject datagrams. The players of a session are trusted, as the protocol assumes: their reports of each
// other's connections are merged as they come. What the backend does check is that every datagram decodes, comes
// from the expected sender and keeps the stream's rules before it has any effect (see UdpProtocol.h); a relay-tagged
// datagram is taken only from the relay server, and dropped when the session has no relay link.
//
// Spectator frames carry generation 0 and the frame number: a spectator sees one unbroken run of confirmed frames.
// A poll in which no player queue confirms a frame (every player disconnected) pushes nothing and sets nothing.
#pragma once

#include "Multiplayer/Lib/Network/UdpProtocol.h"
#include "Multiplayer/Lib/Network/UdpRelayProtocol.h"
#include "Multiplayer/Lib/Session.h"
#include "Multiplayer/Lib/Sync.h"
#include "Multiplayer/Lib/Udp.h"

#include <memory>

namespace Rollback
{

inline constexpr int kMaxSpectators = 32;
inline constexpr int kP2PPredictionFrames = 8;
inline constexpr int32_t kNoConfirmedFrame = 0x0effffff;

// How a networked session is set up beyond the session API's arguments.
struct Peer2PeerOptions
{
    NetClock* clock = nullptr;  // the system clock when null
    uint32_t bindAddress = 0;   // Host::kAnyAddress; tests bind 127.0.0.1
    bool manualStart = false;   // the game starts only after StartGame
    bool playerPrefs = false;   // the players exchange preferences before the start
    bool relay = false;         // go through the relay server below
    NetAddress relayServer;     // host order
    RelayOpening opening;       // what the link asks the server for (room id = connection id)
    uint32_t connectionId = 0;  // written into every endpoint datagram; 0 for direct links
    int networkDelayMs = -1;    // simulated latency of every endpoint; -1: "rollback_network_delay"
    int outOfOrderPercent = -1; // datagrams sent out of order; -1: "rollback_oop_percent"
};

class Peer2PeerBackend final : public Backend, private Udp::Callbacks
{
  public:
    Peer2PeerBackend(SessionListener* listener, const char* gameName, uint16_t localPort, int32_t playerCount,
                     int32_t inputSize, uint64_t value, const Peer2PeerOptions& options = {});
    ~Peer2PeerBackend() override;
    Peer2PeerBackend(const Peer2PeerBackend&) = delete;
    Peer2PeerBackend& operator=(const Peer2PeerBackend&) = delete;

    int32_t Poll() override;
    int32_t AddPlayer(const SessionPlayer& player, int32_t* handle) override;
    int32_t AddLocalInput(int32_t handle, const uint8_t* bytes, int32_t size) override;
    int32_t SynchronizeInputs(uint8_t* bytes, int32_t size, int32_t* disconnectFlags) override;
    int32_t AdvanceFrame() override;
    int32_t DisconnectPlayer(int32_t handle) override;
    int32_t GetNetworkStats(NetworkStats* stats, int32_t handle) override;
    int32_t SetInputFrameDelay(int32_t frames) override;
    int32_t SetDisconnectTimeout(int32_t ms) override;
    int32_t SetDisconnectNotifyStart(int32_t ms) override;
    int32_t SetChecksumReporting(bool on) override;
    int32_t SyncOnFrame(bool newGeneration) override;
    int32_t StartGame() override;
    int32_t SendChat(const char* text, int32_t to) override;
    int32_t SetPlayerPrefs(const uint8_t* bytes, uint32_t length) override;
    int32_t SetUserToken(const char* text) override;
    int32_t SetExtraNetworkLatency(int32_t ms) override;
    int32_t GetConfirmedFrame() override;
    void GetSessionStats(SessionStats* stats) override;

    // Inspection (tests, the soak harness and the benchmark).
    uint16_t LocalPort() const { return m_socket ? m_socket->BoundPort() : 0; }
    bool IsSynchronizing() const { return m_synchronizing; }
    const Sync& GetSync() const { return m_sync; }
    const UdpProtocol& Endpoint(int queue) const { return *m_endpoints[queue]; }
    const UdpProtocol& Spectator(int index) const { return *m_spectators[index]; }
    const UdpRelayProtocol* Relay() const { return m_relay.get(); }
    const ConnectStatus& LocalConnectStatus(int queue) const { return m_localConnectStatus[queue]; }
    int32_t PlayerCount() const { return m_playerCount; }
    int32_t LocalPlayer() const { return m_localPlayer; }
    uint32_t RelayDatagramsDropped() const { return m_relayDropped; }
    int32_t NextChecksumFrame() const { return m_nextChecksumFrame; }
    // The 64-bit value the session was started with (kept, not used).
    uint64_t Value() const { return m_value; }

  private:
    void OnMsg(const NetAddress& from, const uint8_t* data, size_t length) override;
    void OnRelayMsg(const NetAddress& from, const UdpRelayMsg& msg, size_t length) override;

    void PollNetwork();
    void HandleRelayEvents();
    void OnEndpointEvent(const EndpointEvent& event, int32_t player);
    void OnPlayerEndpointEvent(const EndpointEvent& event, int queue);
    void OnSpectatorEndpointEvent(const EndpointEvent& event, int index);
    void CheckInitialSync();
    int32_t TotalMinConfirmed();
    void DisconnectQueue(int queue, int32_t frame);
    void DisconnectMissing(uint32_t peers);
    void DelayedInit(int32_t playerCount, int32_t localPlayer);
    void MakeEndpoints();
    void InitEndpoint(UdpProtocol& endpoint, int queue, const NetAddress& peer, int inputSize);
    void AutomaticFrameDelay(int32_t frame);
    void MeterFrameRate(int32_t frame);
    void ReportChecksum(int32_t totalMinConfirmed);
    void PushToSpectators(int32_t totalMinConfirmed);
    void TimeSync(int32_t frame);
    std::vector<bool> ActivePlayers() const;
    void Raise(const SessionEvent& event);
    int FrameRate() const;

    SessionListener* m_listener;
    NetClock& m_clock;
    Peer2PeerOptions m_options;
    std::unique_ptr<UdpRelayProtocol> m_relay;
    Sync m_sync;
    PollList m_poll;
    Udp m_transport;
    UdpSocket* m_socket = nullptr; // owned by the transport
    std::unique_ptr<UdpProtocol> m_endpoints[kUdpMaxPlayers];
    std::unique_ptr<UdpProtocol> m_spectators[kMaxSpectators];
    int m_spectatorCount = 0;
    int32_t m_inputSize;
    int32_t m_playerCount;
    bool m_synchronizing = true;
    bool m_ready = false;
    int32_t m_localPlayer = -1;
    int32_t m_nextRecommendedSleep = 0;
    int32_t m_timeSyncFrames = 0;
    int32_t m_nextSpectatorFrame = 0;
    int32_t m_nextChecksumFrame = 0;
    bool m_checksumReporting = false;
    int32_t m_disconnectTimeout = 5000;
    int32_t m_disconnectNotifyStart = 750;
    int32_t m_sendLatency = 0;
    int32_t m_oopPercent = 0;
    bool m_startGameReceived = false;
    bool m_automaticFrameDelay = false;
    ConnectStatus m_localConnectStatus[kUdpMaxPlayers];
    int32_t m_meterCount = 0, m_meterLastFrame = -1;
    uint32_t m_meterLastTime = 0;
    int32_t m_meterSamples[10] = {60, 60, 60, 60, 60, 60, 60, 60, 60, 60};
    bool m_statsStarted = false;
    uint32_t m_statsTime = 0;
    uint32_t m_statsPacketsSent = 0, m_statsPacketsReceived = 0, m_statsBytesSent = 0, m_statsBytesReceived = 0;
    uint64_t m_value;
    uint32_t m_relayDropped = 0;
    bool m_relayOpened = false;
};

} // namespace Rollback
