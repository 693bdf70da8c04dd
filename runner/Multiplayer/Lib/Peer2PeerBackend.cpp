// The networked backend.
#include "Multiplayer/Lib/Peer2PeerBackend.h"

#include "Multiplayer/Lib/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace Rollback
{
namespace
{

// Drives a networked session: local inputs go into m_sync and out to the running endpoints, and
// inputs from remote players come back as endpoint events that Poll feeds into m_sync. They share
// m_localConnectStatus, which holds the last frame and generation taken from each player and goes
// out with the input messages. AdvanceFrame ends in a Poll. With a relay, Poll first opens the
// link and waits for the answer; an acceptance then rebuilds the session through DelayedInit.
// CheckInitialSync decides when synchronizing ends and inputs are taken.
constexpr const char* kFile = "multiplayer/lib/backends/p2p";

// SessionPlayer addresses come in network byte order.
uint32_t HostOrder(uint32_t networkOrder)
{
    // Reading the bytes in memory order gives the same result on little-endian and big-endian
    // machines: bytes 1, 2, 3, 4 become 0x01020304.
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&networkOrder);
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
}

SessionEvent Event(int32_t code)
{
    SessionEvent e;
    e.code = code;
    return e;
}

} // namespace

Peer2PeerBackend::Peer2PeerBackend(SessionListener* listener, const char* /*gameName*/, uint16_t localPort,
                                   int32_t playerCount, int32_t inputSize, uint64_t value,
                                   const Peer2PeerOptions& options)
    : m_listener(listener), m_clock(options.clock ? *options.clock : SystemNetClock()), m_options(options),
      m_sync(m_localConnectStatus), m_inputSize(inputSize), m_playerCount(playerCount), m_value(value)
{
    RB_ASSERT(kFile, playerCount <= kUdpMaxPlayers);
    RB_ASSERT(kFile, playerCount > 0);
    // A negative option means not set, and the environment variable decides instead; 0 is a real
    // value and overrides the variable.
    m_sendLatency = options.networkDelayMs >= 0 ? options.networkDelayMs : EnvInt("rollback_network_delay");
    m_oopPercent = options.outOfOrderPercent >= 0 ? options.outOfOrderPercent : EnvInt("rollback_oop_percent");
    m_sync.Init(Sync::Config{listener, kP2PPredictionFrames, playerCount, inputSize});
    auto socket = std::make_unique<UdpSocket>(localPort, options.bindAddress);
    m_socket = socket.get();
    m_transport.Init(std::move(socket), &m_poll, this);
    MakeEndpoints();
    if (options.relay)
    {
        // Opened at the first poll, so that a user token set before it goes with the request.
        m_relay = std::make_unique<UdpRelayProtocol>(&m_transport, m_clock, options.relayServer);
    }
    // Through a relay the session is set up only once the server has accepted it: a refused session never runs.
    m_ready = !m_relay;
}

Peer2PeerBackend::~Peer2PeerBackend() = default;

// Replaces the endpoints, dropping any events the old ones still held, and clears the connect
// statuses. The new endpoints have no transport, so polling passes them by until InitEndpoint.
void Peer2PeerBackend::MakeEndpoints()
{
    for (auto& endpoint : m_endpoints)
        endpoint = std::make_unique<UdpProtocol>(m_clock);
    for (ConnectStatus& status : m_localConnectStatus)
        status = ConnectStatus{};
}

// Starts the handshake with one peer. A fresh endpoint knows none of the session's settings, so
// they are applied here before Synchronize. It is given the status array itself, not a snapshot,
// so later changes go out with its input messages.
void Peer2PeerBackend::InitEndpoint(UdpProtocol& endpoint, int queue, const NetAddress& peer, int inputSize)
{
    endpoint.Init(&m_transport, queue, peer, m_localConnectStatus, m_options.connectionId, inputSize);
    endpoint.SetSendLatency(m_sendLatency);
    endpoint.SetOutOfOrderPercent(m_oopPercent);
    endpoint.SetDisconnectTimeout(m_disconnectTimeout);
    endpoint.SetDisconnectNotifyStart(m_disconnectNotifyStart);
    endpoint.Synchronize();
}

// Calls the listener directly, in the middle of the operation that raised the event; without a
// listener the event is lost.
void Peer2PeerBackend::Raise(const SessionEvent& event)
{
    if (m_listener) m_listener->OnEvent(event);
}

// ---- players ----------------------------------------------------------------------------------------------------

int32_t Peer2PeerBackend::AddPlayer(const SessionPlayer& player, int32_t* handle)
{
    const NetAddress peer{HostOrder(player.address), player.port};
    if (player.type == SessionPlayer::kSpectator)
    {
        // Spectators can join only while the session synchronizes. They are numbered from
        // kSpectatorBase on, do not fill `handle`, and get an endpoint with input size 0 because
        // they send no inputs.
        if (m_spectatorCount == kMaxSpectators) return kTooManySpectators;
        if (!m_synchronizing) return kInvalidRequest;
        // A spectator's frame holds every player's input.
        if (m_playerCount * m_inputSize > kGameInputCapacity) return kInvalidRequest;
        auto& endpoint = m_spectators[m_spectatorCount];
        endpoint = std::make_unique<UdpProtocol>(m_clock);
        InitEndpoint(*endpoint, kSpectatorBase + m_spectatorCount, peer, 0);
        m_spectatorCount++;
        return kOk;
    }
    if (player.playerNumber < 1 || player.playerNumber > m_playerCount) return kPlayerOutOfRange;
    // Player numbers start at 1 and queues at 0, so player 2 gets queue and handle 1.
    const int32_t queue = player.playerNumber - 1;
    if (handle) *handle = queue;
    if (player.type == SessionPlayer::kRemote)
    {
        m_synchronizing = true;
        InitEndpoint(*m_endpoints[queue], queue, peer, m_inputSize);
    }
    else
    {
        // The local slot is only marked. Its endpoint stays uninitialised, so it is neither polled
        // nor waited for in CheckInitialSync.
        m_localPlayer = queue;
        m_endpoints[queue]->SetLocal(true);
    }
    return kOk;
}

std::vector<bool> Peer2PeerBackend::ActivePlayers() const
{
    std::vector<bool> active(static_cast<size_t>(m_playerCount), false);
    for (int i = 0; i < m_playerCount; ++i)
        active[size_t(i)] = m_endpoints[i]->IsLocal() || m_endpoints[i]->IsRunning();
    return active;
}

// Sends what the sync layer stored, not what came in: one call may store no input or several, each
// with the frame and generation given there.
int32_t Peer2PeerBackend::AddLocalInput(int32_t handle, const uint8_t* bytes, int32_t size)
{
    if (m_sync.InRollback()) return kInRollback;
    if (m_synchronizing) return kNotSynchronized;
    if (handle < 0 || handle >= m_playerCount || !m_endpoints[handle]->IsLocal()) return kPlayerOutOfRange;
    if (size != m_inputSize) return kInvalidRequest;
    GameInput input;
    input.Init(bytes, size);
    std::vector<GameInput> stored;
    const int32_t code = m_sync.AddLocalInput(handle, input, ActivePlayers(), &stored);
    if (code != kOk) return code;
    if (!stored.empty())
    {
        const GameInput& last = stored.back();
        Log("setting local connect status for local queue %d to (%d, %d).\n", handle, last.generation, last.frame);
        // The status changes before the sends below because input messages carry this array, so
        // the peers read a last frame that already includes these inputs.
        ConnectStatus& status = m_localConnectStatus[handle];
        status.SetGeneration(last.generation);
        status.lastFrame = last.frame;
        for (int i = 0; i < m_playerCount; ++i)
        {
            if (!m_endpoints[i]->IsRunning()) continue;
            for (const GameInput& in : stored)
            {
                NetInput net;
                net.generation = in.generation;
                net.frame = in.frame;
                net.size = in.size;
                std::memcpy(net.bits, in.bits, sizeof net.bits);
                m_endpoints[i]->SendInput(net);
            }
        }
    }
    return kOk;
}

int32_t Peer2PeerBackend::SynchronizeInputs(uint8_t* bytes, int32_t size, int32_t* disconnectFlags)
{
    if (m_synchronizing) return kNotSynchronized;
    const int32_t flags = m_sync.SynchronizeInputs(bytes, size);
    if (disconnectFlags) *disconnectFlags = flags;
    return kOk;
}

int32_t Peer2PeerBackend::AdvanceFrame()
{
    Log("End of frame (%d)...\n", m_sync.GetFrameCount());
    // The frame count moves first, so that the Poll below works with the new frame.
    m_sync.IncrementFrame();
    Poll();
    return kOk;
}

// ---- the poll ---------------------------------------------------------------------------------------------------

void Peer2PeerBackend::PollNetwork()
{
    m_poll.Poll();
    if (m_relay) m_relay->Poll();
    for (auto& endpoint : m_endpoints)
        if (endpoint->IsInitialized()) endpoint->OnLoopPoll();
    for (int i = 0; i < m_spectatorCount; ++i)
        if (m_spectators[i]->IsInitialized()) m_spectators[i]->OnLoopPoll();
}

int32_t Peer2PeerBackend::Poll()
{
    // Until the server has answered, only network traffic is served. The poll in which the answer
    // arrives still returns here; the next one handles its event.
    if (m_relay && m_relay->GetState() != UdpRelayProtocol::kAnswered)
    {
        if (!m_relayOpened)
        {
            m_relayOpened = true;
            m_relay->Open(m_options.opening);
        }
        PollNetwork();
        return kOk;
    }
    // AdvanceFrame calls Poll too. Returning here during a rollback keeps events from being
    // handled, and another rollback from starting, in the middle of one.
    if (m_sync.InRollback()) return kOk;
    PollNetwork();
    // Relay events come before endpoint events because a Connected event replaces the endpoints
    // and the player count that the loops below use.
    HandleRelayEvents();
    EndpointEvent event;
    for (int i = 0; i < m_playerCount; ++i)
        while (m_endpoints[i]->GetEvent(&event))
            OnPlayerEndpointEvent(event, i);
    for (int i = 0; i < m_spectatorCount; ++i)
        while (m_spectators[i]->GetEvent(&event))
            OnSpectatorEndpointEvent(event, i);
    if (m_synchronizing)
    {
        CheckInitialSync();
        return kOk;
    }
    const int32_t frame = m_sync.GetFrameCount();
    if (m_automaticFrameDelay && frame % 60 == 0) AutomaticFrameDelay(frame);
    m_sync.CheckSimulation();
    if (frame % 30 == 0) MeterFrameRate(frame);
    const int delay = m_localPlayer >= 0 ? m_sync.GetFrameDelay(m_localPlayer) : 0;
    for (int i = 0; i < m_playerCount; ++i)
        m_endpoints[i]->SetLocalFrameNumber(frame, delay);
    const int32_t total = TotalMinConfirmed();
    ReportChecksum(total);
    PushToSpectators(total);
    TimeSync(frame);
    return kOk;
}

// Sets the local input delay to the frames that pass, at 60 per second, in half the shortest known
// round trip, plus what the peer with the smallest delay lacks to reach that number. A round trip
// of 100 ms gives f = 50 * 60 / 1000 = 3; a peer with delay 1 adds 2, so the result is 5. A result
// of 0 leaves the present delay unchanged.
void Peer2PeerBackend::AutomaticFrameDelay(int32_t /*frame*/)
{
    if (m_localPlayer < 0) return;
    bool have = false;
    int rtt = 0;
    if (m_relay)
    {
        // The average is a round trip to the server alone; one to a peer crosses the server and is
        // estimated as twice that.
        rtt = int(m_relay->AverageLatency() * 2);
        have = true;
    }
    for (int i = 0; i < m_playerCount; ++i)
    {
        const UdpProtocol& e = *m_endpoints[i];
        if (!e.IsConnected()) continue;
        if (!have || e.RoundTripTime() < rtt)
        {
            rtt = e.RoundTripTime();
            have = true;
        }
    }
    if (!have) return;
    const int f = (rtt / 2) * 60 / 1000;
    int shortfall = 0;
    for (int i = 0; i < m_playerCount; ++i)
    {
        const UdpProtocol& e = *m_endpoints[i];
        if (e.IsConnected() && e.RemoteInputFrameDelay() < f)
            shortfall = std::max(shortfall, f - e.RemoteInputFrameDelay());
    }
    if (f + shortfall > 0) m_sync.AdjustFrameDelay(m_localPlayer, f + shortfall);
}

void Peer2PeerBackend::MeterFrameRate(int32_t frame)
{
    // Poll can run several times on the same frame, so a sample is taken only once the frame has
    // moved on.
    if (frame > m_meterLastFrame)
    {
        const uint32_t now = m_clock.NowMs();
        // While m_meterLastFrame is negative there is no starting point, so the pass only stores
        // one; equal times would divide by zero. Thirty frames in 500 ms give a sample of 60.
        if (m_meterLastFrame >= 0 && now != m_meterLastTime)
        {
            m_meterSamples[m_meterCount % 10] =
                int32_t(std::lround(double(frame - m_meterLastFrame) * 1000.0 / double(now - m_meterLastTime)));
            m_meterCount++;
        }
        m_meterLastFrame = frame;
        m_meterLastTime = now;
    }
    const int rate = FrameRate();
    for (int i = 0; i < m_playerCount; ++i)
        m_endpoints[i]->SetLocalFramesPerSecond(rate);
}

int Peer2PeerBackend::FrameRate() const
{
    int64_t sum = 0;
    for (int32_t s : m_meterSamples)
        sum += s;
    return int(std::lround(double(sum) / 10.0));
}

void Peer2PeerBackend::ReportChecksum(int32_t total)
{
    if (!m_checksumReporting || total == kNoConfirmedFrame) return;
    // A frame is reported only when its inputs are confirmed and its state has been saved, and at
    // most one frame per call.
    if (m_nextChecksumFrame > total || m_nextChecksumFrame > m_sync.GetLastSavedFrameNumber()) return;
    uint32_t checksum = 0;
    if (m_sync.GetFrameChecksum(m_nextChecksumFrame, &checksum))
    {
        Log("Report checksum of confirmed frame: %i, checksum: %i.\n", m_nextChecksumFrame, int(checksum));
        if (m_relay) m_relay->SendChecksumReport(uint32_t(m_nextChecksumFrame), checksum);
    }
    // Reports are dense at the start of a generation and sparse later: for generation 100 they
    // cover 100 to 110 one by one, then 170, 230 and so on. The counter moves on even when no
    // checksum was found.
    m_nextChecksumFrame += m_nextChecksumFrame < m_sync.GetGeneration() + 10 ? 1 : 60;
}

void Peer2PeerBackend::PushToSpectators(int32_t total)
{
    Log("last confirmed frame in p2p backend is %d.\n", total);
    // kNoConfirmedFrame is the start value of the minimum and remains when no queue contributed,
    // so it must not be taken for a frame number.
    if (total < 0 || total == kNoConfirmedFrame) return;
    // While there are spectators, confirmed frames go to them in order and without gaps. One input
    // holds the bytes of all players: three players with 2 bytes each give size 6.
    while (m_spectatorCount > 0 && m_nextSpectatorFrame <= total)
    {
        Log("pushing frame %d to spectators.\n", m_nextSpectatorFrame);
        NetInput input;
        input.generation = 0;
        input.frame = m_nextSpectatorFrame;
        input.size = m_playerCount * m_inputSize;
        m_sync.GetConfirmedInputs(input.bits, input.size, m_nextSpectatorFrame);
        for (int i = 0; i < m_spectatorCount; ++i)
            m_spectators[i]->SendInput(input);
        m_nextSpectatorFrame++;
    }
    Log("setting confirmed frame in sync to %d.\n", total);
    // The sync layer learns the new confirmed frame only after the loop above has read the inputs
    // up to it.
    m_sync.SetLastConfirmedFrame(total);
}

void Peer2PeerBackend::TimeSync(int32_t frame)
{
    if (frame <= m_nextRecommendedSleep) return;
    // The next check is set whether or not a wait is recommended: after one at frame 300, the next
    // comes at 541 at the earliest. Of several recommendations the largest is used.
    m_nextRecommendedSleep = frame + 240;
    int wait = 0;
    for (int i = 0; i < m_playerCount; ++i)
        if (m_endpoints[i]->IsRunning()) wait = std::max(wait, m_endpoints[i]->RecommendFrameDelay());
    if (wait <= 0) return;
    m_timeSyncFrames += wait;
    SessionEvent e = Event(kEventTimeSync);
    e.u.timeSync.framesAhead = wait;
    Raise(e);
}

// Finds the last frame up to which the inputs of the connected players are known, and carries out
// disconnections that peers report. With up to two players, each running endpoint is asked only
// about its own queue. With more, each queue takes the minimum over the reports of all running
// peers and the local status, since peers may have received different amounts.
int32_t Peer2PeerBackend::TotalMinConfirmed()
{
    int32_t total = kNoConfirmedFrame;
    if (m_playerCount <= 2)
    {
        for (int i = 0; i < m_playerCount; ++i)
        {
            bool connected = true;
            int lastReceived = -1;
            if (m_endpoints[i]->IsRunning()) connected = m_endpoints[i]->GetPeerConnectStatus(i, &lastReceived);
            const ConnectStatus& local = m_localConnectStatus[i];
            if (!local.Disconnected()) total = std::min(total, local.lastFrame);
            Log("  local endp: connected = %d, last_received = %d, total_min_confirmed = %d.\n",
                int(!local.Disconnected()), local.lastFrame, total);
            // The second condition keeps this from repeating, as DisconnectQueue marks the status
            // disconnected.
            if (!connected && !local.Disconnected())
            {
                Log("disconnecting i %d by remote request.\n", i);
                DisconnectQueue(i, total);
            }
            Log("  total_min_confirmed = %d.\n", total);
        }
        return total;
    }
    for (int q = 0; q < m_playerCount; ++q)
    {
        Log("considering queue %d.\n", q);
        bool queueConnected = true;
        int32_t queueMin = kNoConfirmedFrame;
        for (int i = 0; i < m_playerCount; ++i)
        {
            if (!m_endpoints[i]->IsRunning())
            {
                Log("  endpoint %d: ignoring... not running.\n", i);
                continue;
            }
            int last = -1;
            const bool connected = m_endpoints[i]->GetPeerConnectStatus(q, &last);
            queueConnected = queueConnected && connected;
            queueMin = std::min(queueMin, int32_t(last));
            Log("  endpoint %d: connected = %d, last_received = %d, queue_min_confirmed = %d.\n", i, int(connected),
                last, queueMin);
        }
        const ConnectStatus& local = m_localConnectStatus[q];
        if (!local.Disconnected()) queueMin = std::min(queueMin, local.lastFrame);
        Log("  local endp: connected = %d, last_received = %d, queue_min_confirmed = %d.\n", int(!local.Disconnected()),
            local.lastFrame, queueMin);
        // A queue that some running peer reports as gone no longer holds back the total.
        if (queueConnected)
            total = std::min(total, queueMin);
        else if (!local.Disconnected() || local.lastFrame > queueMin)
        {
            // The smallest reported frame wins, so that peers settle on the same point of
            // departure. If this side cut the queue at 50 and a peer reports 47, both in the
            // current generation, it is cut again at 47; with 47 recorded, the same report no
            // longer meets the condition.
            Log("disconnecting queue %d by remote request.\n", q);
            DisconnectQueue(q, queueMin);
        }
        Log("  total_min_confirmed = %d.\n", total);
    }
    return total;
}

// ---- events -----------------------------------------------------------------------------------------------------

void Peer2PeerBackend::OnEndpointEvent(const EndpointEvent& event, int32_t player)
{
    // Translates the events that players and spectators have in common. Inputs and disconnections
    // are left to the callers, which treat the two kinds of endpoint differently.
    SessionEvent e;
    switch (event.type)
    {
    case EndpointEvent::kConnected:
        e.code = kEventConnected;
        e.u.connected.player = player;
        Raise(e);
        break;
    case EndpointEvent::kSynchronizing:
        e.code = kEventSynchronizing;
        e.u.synchronizing.player = player;
        e.u.synchronizing.count = event.count;
        e.u.synchronizing.total = event.total;
        Raise(e);
        break;
    case EndpointEvent::kSynchronized:
        e.code = kEventSynchronized;
        e.u.synchronized.player = player;
        Raise(e);
        // This peer may have been the last one the start was waiting for.
        CheckInitialSync();
        break;
    case EndpointEvent::kNetworkInterrupted:
        e.code = kEventInterrupted;
        e.u.interrupted.player = player;
        e.u.interrupted.disconnectTimeout = event.disconnectTimeout;
        Raise(e);
        break;
    case EndpointEvent::kNetworkResumed:
        e.code = kEventResumed;
        e.u.resumed.player = player;
        Raise(e);
        break;
    default:
        break;
    }
}

void Peer2PeerBackend::OnPlayerEndpointEvent(const EndpointEvent& event, int queue)
{
    OnEndpointEvent(event, queue);
    if (event.type == EndpointEvent::kInput)
    {
        ConnectStatus& status = m_localConnectStatus[queue];
        // Inputs still queued in the endpoint after a disconnection are ignored, so they cannot
        // move the recorded frame of departure.
        if (status.Disconnected()) return;
        const int32_t current = status.Generation();
        // An input of an older generation passes only if its frame directly follows the last one:
        // with generation 120 and last frame 130, an input of generation 60 passes only as frame
        // 131.
        if (!(current <= event.input.generation || event.input.frame == status.lastFrame + 1))
        {
            // The endpoint keeps generations in order; an input that still goes back is refused here.
            Log("Dropping input (%d, %d) of queue %d: generation older than %d.\n", event.input.generation,
                event.input.frame, queue, current);
            return;
        }
        GameInput input;
        input.Init(event.input.bits, event.input.size);
        input.generation = event.input.generation;
        input.frame = event.input.frame;
        if (!m_sync.AddRemoteInput(queue, input))
        {
            Log("Dropping input (%d, %d) of queue %d: it breaks the queue's rules.\n", input.generation, input.frame,
                queue);
            return;
        }
        Log("setting remote connect status for queue %d to %d\n", queue, input.frame);
        // The status follows only what m_sync accepted, because peers read it as the last input
        // received here.
        status.SetGeneration(input.generation);
        status.lastFrame = input.frame;
    }
    else if (event.type == EndpointEvent::kDisconnected)
        DisconnectPlayer(queue);
}

void Peer2PeerBackend::OnSpectatorEndpointEvent(const EndpointEvent& event, int index)
{
    // A spectator contributes no input, so its departure changes nothing in the simulation; it
    // only closes the endpoint and raises the event.
    OnEndpointEvent(event, kSpectatorBase + index);
    if (event.type == EndpointEvent::kDisconnected)
    {
        m_spectators[index]->Disconnect();
        SessionEvent e = Event(kEventDisconnected);
        e.u.disconnected.player = kSpectatorBase + index;
        Raise(e);
    }
}

// Ends synchronizing once every condition below holds. It is called after changes that could
// complete the start, and from Poll while synchronizing, because the listener can become ready
// without any event.
void Peer2PeerBackend::CheckInitialSync()
{
    if (!m_ready || !m_synchronizing) return;
    // With a manual start or player preferences, synchronized peers are not enough: the session
    // also waits for StartGame from the server.
    if ((m_options.manualStart || m_options.playerPrefs) && !m_startGameReceived) return;
    // Neither an uninitialised endpoint, such as the local one, nor a disconnected player holds up
    // the start.
    for (int i = 0; i < m_playerCount; ++i)
        if (m_endpoints[i]->IsInitialized() && !m_endpoints[i]->IsRunning() && !m_localConnectStatus[i].Disconnected())
            return;
    for (int i = 0; i < m_spectatorCount; ++i)
        if (m_spectators[i]->IsInitialized() && !m_spectators[i]->IsRunning()) return;
    if (!m_listener || !m_listener->IsReady()) return;
    Raise(Event(kEventRunning));
    // Cleared after the event, so the session still counts as synchronizing while the listener
    // handles kEventRunning, and AddLocalInput called from there returns kNotSynchronized.
    m_synchronizing = false;
}

void Peer2PeerBackend::HandleRelayEvents()
{
    if (!m_relay) return;
    RelayEvent r;
    while (m_relay->GetEvent(&r))
    {
        SessionEvent e;
        switch (r.kind)
        {
        case RelayEventKind::Connected:
            // The session is rebuilt first, so that the event carries the room's player count and
            // the listener finds the new endpoints in place.
            DelayedInit(r.roomSize, r.playerIndex);
            e.code = kEventPlayerNumber;
            e.u.playerNumber.localPlayer = r.playerIndex;
            e.u.playerNumber.playerCount = m_playerCount;
            Raise(e);
            break;
        case RelayEventKind::ConnectionRejected:
            Raise(Event(kEventRejected));
            break;
        case RelayEventKind::GameFull:
            Raise(Event(kEventGameFull));
            break;
        case RelayEventKind::StartGame:
            // A StartGame that comes once the session runs is ignored. Before that, the players
            // absent from its mask are dropped first, so that CheckInitialSync does not wait for
            // them.
            if (m_synchronizing)
            {
                m_startGameReceived = true;
                DisconnectMissing(uint32_t(r.peers));
                CheckInitialSync();
            }
            break;
        case RelayEventKind::EndGame:
            e.code = kEventGameEnded;
            std::snprintf(e.u.gameEnded.text, sizeof e.u.gameEnded.text, "%.255s", r.text);
            Raise(e);
            break;
        case RelayEventKind::NotSupportedProtocolVersion:
            e.code = kEventProtocolUnsupported;
            e.u.protocolUnsupported.reason = r.reason;
            std::snprintf(e.u.protocolUnsupported.text, sizeof e.u.protocolUnsupported.text, "%.255s", r.text);
            Raise(e);
            break;
        case RelayEventKind::ChatMsg:
            e.code = kEventChat;
            e.u.chat.from = r.source;
            e.u.chat.to = r.destination;
            std::snprintf(e.u.chat.text, sizeof e.u.chat.text, "%.127s", r.text);
            Raise(e);
            break;
        case RelayEventKind::PlayerPrefs:
            e.code = kEventPlayerPrefs;
            e.u.prefs.player = r.player;
            e.u.prefs.length = std::clamp<int32_t>(r.length, 0, kMaxPrefsBytes);
            std::memcpy(e.u.prefs.data, r.data, sizeof e.u.prefs.data);
            Raise(e);
            break;
        case RelayEventKind::HighLatency:
            Raise(Event(kEventLatencyTooHigh));
            break;
        }
    }
}

// Starts over with the room's player count and index, which can differ from what the constructor
// was given, so the sync layer, endpoints and statuses are all set up anew.
void Peer2PeerBackend::DelayedInit(int32_t playerCount, int32_t localPlayer)
{
    Log("Delayed Init num_players: %u, local_player: %u.\n", unsigned(playerCount), unsigned(localPlayer));
    // The link has checked both against the room; the backend's own invariants hold from here.
    RB_ASSERT(kFile, playerCount > 0);
    RB_ASSERT(kFile, playerCount <= kUdpMaxPlayers);
    m_playerCount = playerCount;
    m_localPlayer = localPlayer;
    m_sync.Init(Sync::Config{m_listener, kP2PPredictionFrames, playerCount, m_inputSize});
    MakeEndpoints();
    // Every other player is reached through the server; the local slot runs no protocol.
    for (int i = 0; i < playerCount; ++i)
        if (i != localPlayer) InitEndpoint(*m_endpoints[i], i, m_options.relayServer, m_inputSize);
    m_endpoints[localPlayer]->SetLocal(true);
    m_synchronizing = true;
    m_ready = true;
}

// ---- disconnection ----------------------------------------------------------------------------------------------

int32_t Peer2PeerBackend::DisconnectPlayer(int32_t queue)
{
    if (queue < 0 || queue >= m_playerCount) return kPlayerOutOfRange;
    if (m_localConnectStatus[queue].Disconnected()) return kPlayerDisconnected;
    if (m_endpoints[queue]->IsLocal())
    {
        // Leaving locally closes every initialised endpoint at the current frame. As that frame is
        // not before the current one, DisconnectQueue re-runs nothing.
        const int32_t frame = m_sync.GetFrameCount();
        Log("Disconnecting local player %d at frame %d by user request.\n", queue,
            m_localConnectStatus[queue].lastFrame);
        for (int i = 0; i < m_playerCount; ++i)
            if (m_endpoints[i]->IsInitialized()) DisconnectQueue(i, frame);
    }
    else
    {
        Log("Disconnecting queue %d at frame %d by user request.\n", queue, m_localConnectStatus[queue].lastFrame);
        // A remote player leaves at the last frame received from it; later frames that were
        // already simulated are run again without it.
        DisconnectQueue(queue, m_localConnectStatus[queue].lastFrame);
    }
    return kOk;
}

void Peer2PeerBackend::DisconnectQueue(int queue, int32_t frame)
{
    const int32_t frameCount = m_sync.GetFrameCount();
    m_endpoints[queue]->Disconnect();
    ConnectStatus& status = m_localConnectStatus[queue];
    Log("Changing queue %d local connect status for last frame from %d to %d on disconnect request (current: %d).\n",
        queue, status.lastFrame, frame, frameCount);
    // Every player's inputs before the current generation were confirmed when it started (a room change waits for
    // that), so a player leaves no earlier than its end, and frames are never re-run across its start.
    const int32_t generation = m_sync.GetGeneration();
    // `frame` is what gets recorded, seekTo is where the re-run begins. In generation 100 at frame
    // 120, a departure at 90 is recorded as 99 and re-runs from 100, while one at 105 uses 105 for
    // both. A negative frame is recorded as it is and causes no re-run.
    int32_t seekTo = frame;
    if (frame >= 0 && frame < generation)
    {
        frame = std::max(frame, generation - 1);
        seekTo = generation;
    }
    // Set before AdjustSimulation: the sync layer was built on this status array, so the re-run
    // must find the player already gone.
    status.SetDisconnected(true);
    status.lastFrame = frame;
    if (seekTo >= 0 && seekTo < frameCount)
    {
        Log("adjusting simulation to account for the fact that %d disconnected @ %d.\n", queue, frame);
        m_sync.AdjustSimulation(seekTo);
        Log("finished adjusting simulation.\n");
    }
    SessionEvent e = Event(kEventDisconnected);
    e.u.disconnected.player = queue;
    Raise(e);
    // The departed player may have been the one holding up the start.
    CheckInitialSync();
}

void Peer2PeerBackend::DisconnectMissing(uint32_t peers)
{
    for (int i = 0; i < m_playerCount; ++i)
    {
        // Bit i stands for player i: with three players, 5 (binary 101) keeps 0 and 2 and
        // disconnects 1. No event is raised here, and the last frame stays as it was.
        if (peers & (1u << i)) continue;
        Log("Disconnecting endpoint: %u.\n", unsigned(i));
        m_endpoints[i]->Disconnect();
        m_localConnectStatus[i].SetDisconnected(true);
    }
}

// ---- the rest of the operations ---------------------------------------------------------------------------------

int32_t Peer2PeerBackend::StartGame()
{
    if (!m_synchronizing) return kOk;
    if (!m_relay) return kUnsupported;
    uint32_t peers = 0;
    for (int i = 0; i < m_playerCount; ++i)
        if (m_endpoints[i]->IsLocal() || m_endpoints[i]->IsConnected()) peers |= 1u << i;
    // The same mask is applied here and sent to the server, so the local state matches the
    // request. Remote players not yet connected are left out.
    DisconnectMissing(peers);
    m_relay->SendStartGameRequest(peers);
    return kOk;
}

int32_t Peer2PeerBackend::SyncOnFrame(bool newGeneration)
{
    if (!m_sync.SyncOnFrame(newGeneration, ActivePlayers())) return kSyncOnFrameFailed;
    if (!newGeneration) return kOk;
    const int32_t generation = m_sync.GetGeneration();
    for (int i = 0; i < m_playerCount; ++i)
    {
        if (!m_endpoints[i]->IsRunning()) continue;
        ConnectStatus& status = m_localConnectStatus[i];
        // Until the peer's first input of the new generation arrives, its status would still name
        // an older frame; moving it up keeps the local part of TotalMinConfirmed from stopping
        // there.
        if (status.Generation() != generation) status.lastFrame = m_sync.GetFrameCount();
        m_endpoints[i]->OnNewGeneration(generation);
    }
    // Starting again at the generation's first frame also restarts the dense run of checksum
    // reports.
    m_nextChecksumFrame = generation;
    return kOk;
}

int32_t Peer2PeerBackend::GetNetworkStats(NetworkStats* stats, int32_t handle)
{
    if (!stats) return kOk;
    *stats = NetworkStats{};
    // The struct is cleared before this check, so a bad handle leaves zeros and not old figures.
    if (handle < 0 || handle >= m_playerCount) return kPlayerOutOfRange;
    EndpointStats s;
    m_endpoints[handle]->GetNetworkStats(&s);
    stats->sendQueueLength = s.sendQueueLength;
    stats->ping = s.ping;
    stats->kbpsSent = s.kbpsSent;
    stats->localFrameAdvantage = s.localFrameAdvantage;
    return kOk;
}

int32_t Peer2PeerBackend::SetInputFrameDelay(int32_t frames)
{
    // A negative value hands the delay to AutomaticFrameDelay, which Poll runs on frames divisible
    // by 60; zero or more fixes it.
    m_automaticFrameDelay = frames < 0;
    if (frames >= 0 && m_localPlayer >= 0) m_sync.SetFrameDelay(m_localPlayer, frames);
    return kOk;
}

int32_t Peer2PeerBackend::SetDisconnectTimeout(int32_t ms)
{
    // Kept in the member as well, so that endpoints initialised later receive it through
    // InitEndpoint.
    m_disconnectTimeout = ms;
    for (auto& endpoint : m_endpoints)
        if (endpoint->IsInitialized()) endpoint->SetDisconnectTimeout(ms);
    return kOk;
}

int32_t Peer2PeerBackend::SetDisconnectNotifyStart(int32_t ms)
{
    m_disconnectNotifyStart = ms;
    for (auto& endpoint : m_endpoints)
        if (endpoint->IsInitialized()) endpoint->SetDisconnectNotifyStart(ms);
    return kOk;
}

int32_t Peer2PeerBackend::SetChecksumReporting(bool on)
{
    m_checksumReporting = on;
    return kOk;
}

int32_t Peer2PeerBackend::SetExtraNetworkLatency(int32_t ms)
{
    m_sendLatency = std::max(0, ms);
    for (auto& endpoint : m_endpoints)
        if (endpoint->IsRunning()) endpoint->SetSendLatency(ms);
    // The relay link applies the latency both to messages it receives and to the first send of
    // reliable ones.
    if (m_relay) m_relay->SetExtraLatency(ms);
    return kOk;
}

int32_t Peer2PeerBackend::SendChat(const char* text, int32_t to)
{
    if (!m_relay) return kUnsupported;
    m_relay->SendChat(text, to);
    return kOk;
}

int32_t Peer2PeerBackend::SetPlayerPrefs(const uint8_t* bytes, uint32_t length)
{
    if (!m_options.playerPrefs) return kInvalidRequest;
    if (!m_relay) return kUnsupported;
    // Preferences count only before the start; once the session runs, the call succeeds without
    // sending anything.
    if (!m_synchronizing) return kOk;
    if (length > uint32_t(kMaxPrefsBytes)) return kPrefsTooLong;
    m_relay->SendPlayerPrefs(bytes, length);
    return kOk;
}

int32_t Peer2PeerBackend::SetUserToken(const char* text)
{
    if (!m_relay) return kUnsupported;
    return m_relay->SetUserToken(text);
}

int32_t Peer2PeerBackend::GetConfirmedFrame()
{
    return m_sync.GetLastConfirmedFrame();
}

void Peer2PeerBackend::GetSessionStats(SessionStats* stats)
{
    if (!stats || m_playerCount <= 0) return;
    const uint32_t now = m_clock.NowMs();
    if (!m_statsStarted)
    {
        // The first call only stores the counters as a base and leaves `stats` untouched.
        m_statsStarted = true;
    }
    else
    {
        const uint32_t dt = now - m_statsTime;
        // Calls less than 500 ms apart return without moving the base, so the next result covers
        // the whole time since the last one.
        if (dt < 500) return;
        // Bits per millisecond equal kilobits per second: 50000 bytes in 1000 ms give 400. Packet
        // counts are scaled to one second: 120 in 2000 ms give 60.
        stats->sendRate = int32_t((m_transport.bytesSent - m_statsBytesSent) * 8u / dt);
        stats->receiveRate = int32_t((m_transport.bytesReceived - m_statsBytesReceived) * 8u / dt);
        stats->packetsSent = int32_t((m_transport.packetsSent - m_statsPacketsSent) * 1000u / dt);
        stats->packetsReceived = int32_t((m_transport.packetsReceived - m_statsPacketsReceived) * 1000u / dt);
        stats->frameRate = FrameRate();
        stats->rollbackFrames = m_sync.GetRollbackFrames();
        stats->inputFrameDelay = m_localPlayer >= 0 ? m_sync.GetFrameDelay(m_localPlayer) : 0;
        stats->timeSyncFrames = m_timeSyncFrames;
        stats->barrierRejections = m_sync.GetBarrierRejections();
        stats->relayLatency = m_relay ? int32_t(m_relay->AverageLatency()) : -1;
        // The array has one entry fewer than there are players and is reallocated only when that
        // count changes or no array exists.
        if (stats->playerEntryCount != m_playerCount - 1 || !stats->players)
        {
            stats->playerEntryCount = m_playerCount - 1;
            stats->players = std::make_unique<PlayerNetStats[]>(size_t(std::max(1, m_playerCount - 1)));
        }
        int n = 0;
        for (int i = 0; i < m_playerCount && n < stats->playerEntryCount; ++i)
        {
            const UdpProtocol& e = *m_endpoints[i];
            // Skips the local slot, whose endpoint is uninitialised, so the entries are packed and
            // each names its player.
            if (!e.IsInitialized()) continue;
            PlayerNetStats& p = stats->players[size_t(n++)];
            p.player = i;
            p.localFrameAdvantage = e.LocalFrameAdvantage();
            p.roundTripTime = e.RoundTripTime();
            p.remoteFramesPerSecond = e.RemoteFramesPerSecond();
            p.remoteInputFrameDelay = e.RemoteInputFrameDelay();
        }
    }
    m_statsTime = now;
    m_statsPacketsSent = m_transport.packetsSent;
    m_statsPacketsReceived = m_transport.packetsReceived;
    m_statsBytesSent = m_transport.bytesSent;
    m_statsBytesReceived = m_transport.bytesReceived;
}

// ---- datagrams --------------------------------------------------------------------------------------------------

void Peer2PeerBackend::OnMsg(const NetAddress& from, const uint8_t* data, size_t length)
{
    // The first endpoint that claims the datagram gets it, players before spectators; one that
    // nobody claims is ignored.
    for (int i = 0; i < m_playerCount; ++i)
        if (m_endpoints[i]->HandlesMsg(from, data, length))
        {
            m_endpoints[i]->OnMsg(data, length);
            return;
        }
    for (int i = 0; i < m_spectatorCount; ++i)
        if (m_spectators[i]->HandlesMsg(from, data, length))
        {
            m_spectators[i]->OnMsg(data, length);
            return;
        }
}

void Peer2PeerBackend::OnRelayMsg(const NetAddress& from, const UdpRelayMsg& msg, size_t /*length*/)
{
    // Only messages from the link's own server address reach it; others are counted and logged.
    if (!m_relay || from != m_relay->Server())
    {
        m_relayDropped++;
        Log("Dropping relay msg %u: %s.\n", unsigned(msg.messageId),
            m_relay ? "not from the relay server" : "the session has no relay link");
        return;
    }
    Log("Received relay msg: %u, type: %u.\n", unsigned(msg.messageId), unsigned(msg.type));
    m_relay->Receive(msg);
}

// The session's networked backend: the system clock, every interface, no relay.
Backend* NewPeer2PeerBackend(SessionListener* listener, const char* gameName, uint16_t localPort, int32_t playerCount,
                             int32_t inputSize, uint64_t value)
{
    // The caller owns the returned object and has to delete it.
    return new Peer2PeerBackend(listener, gameName, localPort, playerCount, inputSize, value);
}

} // namespace Rollback
