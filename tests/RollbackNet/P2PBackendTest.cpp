// The peer-to-peer backend's operations on a fake clock over sockets on 127.0.0.1: result codes, relay events turned
// into session events (and relay datagrams from anyone but the server dropped), interruption, disconnection and play
// going on alone, statistics, and the automatic frame delay.
#include "FakeNet.h"
#include "ImpairmentProxy.h"
#include "P2PFixture.h"

#include "Multiplayer/Lib/Network/RelayMsg.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

using namespace Rollback;
using namespace p2ptest;

namespace
{

// A socket of the test's own, for the relay server's part or a stranger's.
struct Raw
{
    Raw() { socket = loopnet::OpenLoopbackSocket(self); }
    ~Raw() { Host::SocketClose(socket); }
    void Send(const UdpRelayMsg& m, uint16_t port)
    {
        uint8_t buf[kRelayMaxDatagram];
        const size_t n = EncodeRelayMsg(m, buf);
        Host::SocketSendTo(socket, Host::kLoopbackAddress, port, buf, n);
    }
    // Every relay message waiting.
    std::vector<UdpRelayMsg> Receive()
    {
        std::vector<UdpRelayMsg> out;
        uint8_t buf[2048];
        uint32_t address = 0;
        int port = 0;
        for (long n; (n = Host::SocketRecvFrom(socket, buf, sizeof buf, &address, &port)) >= 0;)
        {
            UdpRelayMsg m;
            if (DecodeRelayMsg(buf, size_t(n), &m) == RelayDecodeError::None) out.push_back(m);
        }
        return out;
    }
    Host::SocketHandle socket;
    NetAddress self;
};

std::unique_ptr<Peer2PeerBackend> Make(Peer& peer, FakeNetClock& clock, const Peer2PeerOptions* options = nullptr)
{
    return std::make_unique<Peer2PeerBackend>(&peer, "fixture", 0, 2, kInputSize, 0,
                                              options ? *options : Options(clock));
}

// Two peers joined directly; `between` runs every millisecond before the peers (a proxy, say).
struct Pair
{
    explicit Pair(FakeNetClock& c, const std::function<NetAddress(int)>& peerAddress = nullptr) : clock(c), a(2), b(2)
    {
        a.backend = Make(a, clock);
        b.backend = Make(b, clock);
        int32_t handle = -1;
        const NetAddress toB =
            peerAddress ? peerAddress(0) : NetAddress{Host::kLoopbackAddress, b.backend->LocalPort()};
        const NetAddress toA =
            peerAddress ? peerAddress(1) : NetAddress{Host::kLoopbackAddress, a.backend->LocalPort()};
        EXPECT_EQ(a.backend->AddPlayer(Local(1), &handle), kOk);
        EXPECT_EQ(a.backend->AddPlayer(Remote(2, toB), &handle), kOk);
        EXPECT_EQ(b.backend->AddPlayer(Remote(1, toA), &handle), kOk);
        EXPECT_EQ(b.backend->AddPlayer(Local(2), &handle), kOk);
        b.handle = handle;
    }
    // Runs for `ms` milliseconds; b makes frames only while `bPlays`, every `bPeriod` ms.
    void Run(int ms, bool bPlays = true, uint32_t bPeriod = 16)
    {
        for (int i = 0; i < ms; ++i, clock.Advance(1))
        {
            if (between) between();
            if (clock.now % 16 == 0) a.Frame(0);
            if (bPlays && clock.now % bPeriod == 8) b.Frame(1);
        }
    }
    FakeNetClock& clock;
    Peer a, b;
    std::function<void()> between;
};

} // namespace

TEST(P2PBackend, ResultCodes)
{
    FakeNetClock clock;
    Peer peer(2);
    peer.backend = Make(peer, clock);
    Peer2PeerBackend& p = *peer.backend;
    int32_t handle = -1;
    uint8_t input[kInputSize] = {};
    NetworkStats stats;
    stats.ping = 99;
    const struct
    {
        const char* what;
        std::function<int32_t()> call;
        int32_t expected;
    } rows[] = {
        {"player 0", [&] { return p.AddPlayer(Local(0), &handle); }, kPlayerOutOfRange},
        {"player count + 1", [&] { return p.AddPlayer(Local(3), &handle); }, kPlayerOutOfRange},
        {"input before the session runs", [&] { return p.AddLocalInput(0, input, kInputSize); }, kNotSynchronized},
        {"inputs before the session runs", [&] { return p.SynchronizeInputs(input, kInputSize, nullptr); },
         kNotSynchronized},
        {"the local player", [&] { return p.AddPlayer(Local(1), &handle); }, kOk},
        {"preferences not enabled", [&] { return p.SetPlayerPrefs(input, 1); }, kInvalidRequest},
        {"start without a relay", [&] { return p.StartGame(); }, kUnsupported},
        {"chat without a relay", [&] { return p.SendChat("hi", 1); }, kUnsupported},
        {"token without a relay", [&] { return p.SetUserToken("82803373-74ed-ecad-3952-822235FDACFD"); }, kUnsupported},
        {"stats of no player", [&] { return p.GetNetworkStats(&stats, 7); }, kPlayerOutOfRange},
        {"disconnect of no player", [&] { return p.DisconnectPlayer(2); }, kPlayerOutOfRange},
        {"frame delay", [&] { return p.SetInputFrameDelay(3); }, kOk},
        {"confirmed frame before any", [&] { return p.GetConfirmedFrame(); }, -1},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.call(), row.expected) << row.what;
    EXPECT_EQ(handle, 0);
    EXPECT_EQ(stats.ping, 0) << "the record is zeroed";
    EXPECT_EQ(p.GetSync().GetFrameDelay(0), 3);

    SessionPlayer spectator;
    spectator.type = SessionPlayer::kSpectator;
    spectator.address = NetworkOrder(Host::kLoopbackAddress);
    spectator.port = 9; // nobody: the datagrams are lost, which is all the spectator needs here
    for (int i = 0; i < kMaxSpectators; ++i)
        ASSERT_EQ(p.AddPlayer(spectator, nullptr), kOk) << i;
    EXPECT_EQ(p.AddPlayer(spectator, nullptr), kTooManySpectators);
}

TEST(P2PBackend, RunningAndRollingBack)
{
    FakeNetClock clock;
    Pair pair(clock);
    pair.Run(3000);
    Peer& a = pair.a;
    ASSERT_TRUE(a.running);
    // Events of the handshake, in order, for the remote player's queue.
    std::vector<int32_t> codes;
    for (const SessionEvent& e : a.events)
        if (e.code != kEventTimeSync) codes.push_back(e.code);
    const std::vector<int32_t> expected = {kEventConnected,     kEventSynchronizing, kEventSynchronizing,
                                           kEventSynchronizing, kEventSynchronizing, kEventSynchronized,
                                           kEventRunning};
    EXPECT_EQ(codes, expected);
    EXPECT_EQ(a.events[0].u.connected.player, 1);
    EXPECT_EQ(a.events[4].u.synchronizing.count, 4);
    EXPECT_EQ(a.events[4].u.synchronizing.total, 5);

    SessionPlayer spectator;
    spectator.type = SessionPlayer::kSpectator;
    EXPECT_EQ(a.backend->AddPlayer(spectator, nullptr), kInvalidRequest) << "spectators join before the start";
    EXPECT_GT(a.backend->GetConfirmedFrame(), 100);
    // Whichever side ran behind re-ran frames, and refused local input meanwhile.
    ASSERT_GT(a.rerun + pair.b.rerun, 0);
    EXPECT_EQ((a.rerun ? a : pair.b).inputDuringRerun, kInRollback);

    // Statistics: the first read only starts the interval; the next, 500 ms on, gives rates and the peer's entry.
    SessionStats stats;
    a.backend->GetSessionStats(&stats);
    EXPECT_EQ(stats.packetsSent, 0);
    EXPECT_EQ(stats.playerEntryCount, 0);
    pair.Run(499);
    a.backend->GetSessionStats(&stats);
    EXPECT_EQ(stats.packetsSent, 0) << "less than 500 ms later";
    pair.Run(1);
    a.backend->GetSessionStats(&stats);
    EXPECT_GT(stats.packetsSent, 0);
    EXPECT_GT(stats.sendRate, 0);
    EXPECT_GT(stats.packetsReceived, 0);
    EXPECT_EQ(stats.relayLatency, -1);
    EXPECT_EQ(stats.rollbackFrames, a.backend->GetSync().GetRollbackFrames());
    ASSERT_EQ(stats.playerEntryCount, 1);
    EXPECT_EQ(stats.players[0].player, 1);
    EXPECT_NEAR(stats.players[0].remoteFramesPerSecond, 62, 2) << "a frame every 16 ms";
    NetworkStats ns;
    EXPECT_EQ(a.backend->GetNetworkStats(&ns, 1), kOk);
    EXPECT_GE(ns.sendQueueLength, 0);
    EXPECT_LE(ns.sendQueueLength, 12);
}

TEST(P2PBackend, SilenceInterruptsThenDisconnectsAndPlayGoesOnAlone)
{
    FakeNetClock clock;
    Pair pair(clock);
    pair.Run(2000);
    Peer& a = pair.a;
    ASSERT_TRUE(a.running);
    EXPECT_EQ(a.backend->SetDisconnectTimeout(3000), kOk);
    EXPECT_EQ(a.backend->SetDisconnectNotifyStart(1000), kOk);
    const size_t before = a.events.size();
    // b stops: no frames, no polls.
    const uint32_t silentFrom = clock.now;
    uint32_t interruptedAt = 0, disconnectedAt = 0;
    for (int i = 0; i < 7000; ++i, clock.Advance(1))
    {
        if (clock.now % 16 == 0) a.Frame(0);
        for (size_t e = before; e < a.events.size(); ++e)
        {
            if (a.events[e].code == kEventInterrupted && !interruptedAt)
            {
                interruptedAt = clock.now;
                EXPECT_EQ(a.events[e].u.interrupted.player, 1);
                EXPECT_EQ(a.events[e].u.interrupted.disconnectTimeout, 2000);
            }
            if (a.events[e].code == kEventDisconnected && !disconnectedAt)
            {
                disconnectedAt = clock.now;
                EXPECT_EQ(a.events[e].u.disconnected.player, 1);
            }
        }
    }
    ASSERT_NE(interruptedAt, 0u);
    ASSERT_NE(disconnectedAt, 0u);
    // The last datagram from b may have been a little before it stopped.
    EXPECT_NEAR(double(interruptedAt - silentFrom), 1000.0, 250.0);
    EXPECT_NEAR(double(disconnectedAt - silentFrom), 3000.0, 250.0);
    EXPECT_TRUE(a.backend->LocalConnectStatus(1).Disconnected());
    EXPECT_EQ(a.backend->DisconnectPlayer(1), kPlayerDisconnected);
    // a plays on: the missing player's inputs are neutral and flagged.
    const int32_t confirmed = a.backend->GetConfirmedFrame();
    const int32_t frame = a.state.frame;
    for (int i = 0; i < 500; ++i, clock.Advance(1))
        if (clock.now % 16 == 0) a.Frame(0);
    EXPECT_GT(a.state.frame, frame + 20);
    EXPECT_GT(a.backend->GetConfirmedFrame(), confirmed + 20);
    EXPECT_EQ(a.lastFlags, 2);
}

TEST(P2PBackend, APeerLeavingIsDisconnectedAtItsLastFrameOnTheOtherSide)
{
    FakeNetClock clock;
    Pair pair(clock);
    pair.Run(2000);
    ASSERT_TRUE(pair.a.running && pair.b.running);
    // b's player leaves: b disconnects every link at its current frame and tells a so in its input messages.
    EXPECT_EQ(pair.b.backend->DisconnectPlayer(1), kOk);
    EXPECT_TRUE(pair.b.backend->LocalConnectStatus(0).Disconnected());
    EXPECT_EQ(pair.b.Count(kEventDisconnected), 1);
    EXPECT_EQ(pair.b.backend->DisconnectPlayer(1), kOk) << "the local queue itself was not marked";
    EXPECT_EQ(pair.b.backend->DisconnectPlayer(0), kPlayerDisconnected);
    // b is gone; a finds out when b's datagrams stop.
    pair.Run(6000, false);
    Peer& a = pair.a;
    EXPECT_EQ(a.Count(kEventDisconnected), 1);
    const ConnectStatus& status = a.backend->LocalConnectStatus(1);
    EXPECT_TRUE(status.Disconnected());
    // Every frame up to b's last input kept b's real inputs; later ones are neutral and flagged.
    ASSERT_GT(status.lastFrame, 50);
    ASSERT_GT(a.backend->GetConfirmedFrame(), status.lastFrame + 60);
    GameState reference;
    for (int f = 0; f < status.lastFrame + 60; ++f)
    {
        uint8_t inputs[4 * kInputSize] = {};
        InputOf(0, f, inputs);
        if (f <= status.lastFrame) InputOf(1, f, inputs + kInputSize);
        Step(reference, inputs, 2, f <= status.lastFrame ? 0 : 2);
        const auto it = a.checksums.find(f + 1);
        ASSERT_NE(it, a.checksums.end());
        ASSERT_EQ(it->second, StateChecksum(reinterpret_cast<const uint8_t*>(&reference), int32_t(sizeof reference)))
            << f;
    }
}

// A room change waits for every player's input up to its frame. Its peer goes silent meanwhile: once the peer is
// disconnected at its last input, the frames from there are re-run, the room change goes through at the first of them
// (what the game does there depends on that player's inputs, which are now neutral), and play goes on in the new
// generation; the frame the room change first waited at belongs to the frames the new generation dropped.
TEST(P2PBackend, ARoomChangeWaitingForAPeerThatGoesSilentGoesThroughOnceThePeerIsDisconnected)
{
    FakeNetClock clock;
    Pair pair(clock);
    pair.Run(2000);
    Peer& a = pair.a;
    ASSERT_TRUE(a.running);
    EXPECT_EQ(a.backend->SetDisconnectTimeout(3000), kOk);
    // b stops; a runs a few frames ahead on predictions, then changes rooms.
    pair.Run(100, false);
    const int32_t lastOfB = a.backend->LocalConnectStatus(1).lastFrame;
    ASSERT_GT(a.state.frame, lastOfB + 2);
    a.changeRoomsNow = true;
    pair.Run(500, false);
    EXPECT_TRUE(a.changeRoomsNow) << "the room change waits for b";
    EXPECT_EQ(a.backend->GetSync().GetGeneration(), 0);
    pair.Run(4000, false);
    EXPECT_EQ(a.Count(kEventDisconnected), 1);
    EXPECT_FALSE(a.changeRoomsNow);
    EXPECT_GT(a.backend->GetSync().GetGeneration(), lastOfB);
    const int32_t frame = a.state.frame;
    pair.Run(500, false);
    EXPECT_GT(a.state.frame, frame + 20) << "a plays on alone";
}

TEST(P2PBackend, RelayEventsBecomeSessionEvents)
{
    FakeNetClock clock;
    Raw server;
    Peer2PeerOptions o = Options(clock);
    o.relay = true;
    o.relayServer = server.self;
    o.connectionId = 5;
    o.opening.roomId = 5;
    Peer peer(2);
    peer.backend = Make(peer, clock, &o);
    Peer2PeerBackend& p = *peer.backend;
    const uint16_t port = p.LocalPort();
    auto poll = [&]
    {
        p.Poll();
        clock.Advance(10);
    };
    poll();
    std::vector<UdpRelayMsg> sent = server.Receive();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0].type, RelayMsgType::RequestInfo);
    EXPECT_EQ(sent[0].roomId, 5u);

    // Before the answer: player operations wait, other datagrams are not taken.
    uint32_t id = 100;
    auto from = [&](UdpRelayMsg m)
    {
        m.messageId = id++;
        server.Send(m, port);
        poll();
    };
    UdpRelayMsg answer;
    answer.type = RelayMsgType::ResponseInfo;
    answer.roomSize = 3;
    answer.you = 2;
    from(answer);
    poll();
    ASSERT_EQ(peer.Count(kEventPlayerNumber), 1);
    EXPECT_EQ(peer.events.back().u.playerNumber.localPlayer, 2);
    EXPECT_EQ(peer.events.back().u.playerNumber.playerCount, 3);
    EXPECT_EQ(p.PlayerCount(), 3);
    EXPECT_EQ(p.LocalPlayer(), 2);
    EXPECT_TRUE(p.Endpoint(0).IsInitialized());
    EXPECT_EQ(p.Endpoint(0).Peer(), server.self) << "the other players are reached through the server";
    EXPECT_FALSE(p.Endpoint(2).IsInitialized());
    EXPECT_TRUE(p.Endpoint(2).IsLocal());

    const std::string longText(300, 'x');
    const struct
    {
        UdpRelayMsg msg;
        int32_t code;
    } rows[] = {
        {[&]
         {
             UdpRelayMsg m;
             m.type = RelayMsgType::EndGame;
             std::snprintf(m.text, sizeof m.text, "%s", longText.c_str());
             return m;
         }(),
         kEventGameEnded},
        {[&]
         {
             UdpRelayMsg m;
             m.type = RelayMsgType::ChatMsg;
             m.source = 1;
             m.destination = 2;
             m.sequence = 0;
             std::snprintf(m.text, sizeof m.text, "%s", "hello");
             return m;
         }(),
         kEventChat},
        {[&]
         {
             UdpRelayMsg m;
             m.type = RelayMsgType::PlayerPrefs;
             m.player = 1;
             m.sequence = 0;
             m.length = 3;
             m.data[0] = 7;
             return m;
         }(),
         kEventPlayerPrefs},
    };
    for (const auto& row : rows)
    {
        const size_t n = peer.events.size();
        from(row.msg);
        ASSERT_EQ(peer.events.size(), n + 1) << row.code;
        EXPECT_EQ(peer.events.back().code, row.code);
    }
    const size_t last = peer.events.size();
    EXPECT_EQ(std::strlen(peer.events[last - 3].u.gameEnded.text), 255u);
    EXPECT_STREQ(peer.events[last - 2].u.chat.text, "hello");
    EXPECT_EQ(peer.events[last - 2].u.chat.from, 1);
    EXPECT_EQ(peer.events[last - 2].u.chat.to, 2);
    EXPECT_EQ(peer.events[last - 1].u.prefs.player, 1);
    EXPECT_EQ(peer.events[last - 1].u.prefs.length, 3);
    EXPECT_EQ(peer.events[last - 1].u.prefs.data[0], 7);

    // A relay datagram from anyone but the server changes nothing.
    Raw stranger;
    UdpRelayMsg end;
    end.type = RelayMsgType::EndGame;
    end.messageId = 999;
    stranger.Send(end, port);
    poll();
    EXPECT_EQ(peer.events.size(), last);
    EXPECT_EQ(p.RelayDatagramsDropped(), 1u);
    EXPECT_TRUE(stranger.Receive().empty()) << "not even acknowledged";

    // The start: the peers set leaves player 1 out, so it is disconnected and the game starts without waiting for it.
    server.Receive();
    UdpRelayMsg start;
    start.type = RelayMsgType::StartGame;
    start.peers = 0b101;
    start.sequence = 1;
    from(start);
    EXPECT_TRUE(p.LocalConnectStatus(1).Disconnected());
    EXPECT_FALSE(p.LocalConnectStatus(0).Disconnected());
    EXPECT_TRUE(p.IsSynchronizing()) << "player 0 still syncs";
    EXPECT_EQ(p.StartGame(), kOk);
    bool requested = false;
    for (const UdpRelayMsg& m : server.Receive())
        if (m.type == RelayMsgType::StartGameRequest)
        {
            requested = true;
            EXPECT_EQ(m.peers, 0b100u) << "only the local player is connected";
        }
    EXPECT_TRUE(requested);
    EXPECT_EQ(p.SendChat("hi", 0), kOk);
    EXPECT_EQ(p.SetPlayerPrefs(nullptr, 0), kInvalidRequest) << "preferences were not enabled";
}

TEST(P2PBackend, TheServersRefusalsBecomeTheirEvents)
{
    const struct
    {
        uint8_t reason;
        int32_t code;
    } rows[] = {{1, kEventGameFull}, {2, kEventRejected}, {4, kEventProtocolUnsupported}, {6, kEventLatencyTooHigh}};
    for (const auto& row : rows)
    {
        FakeNetClock clock;
        Raw server;
        Peer2PeerOptions o = Options(clock);
        o.relay = true;
        o.relayServer = server.self;
        Peer peer(2);
        peer.backend = Make(peer, clock, &o);
        peer.backend->Poll();
        UdpRelayMsg m;
        m.type = RelayMsgType::ConnectionRejected;
        m.messageId = 1;
        m.reason = row.reason;
        std::snprintf(m.text, sizeof m.text, "%s", "too old");
        server.Send(m, peer.backend->LocalPort());
        peer.backend->Poll();
        peer.backend->Poll();
        for (int i = 0; i < 3; ++i)
            peer.backend->Poll();
        ASSERT_EQ(peer.events.size(), 1u) << int(row.reason) << ": a refused session never runs";
        EXPECT_EQ(peer.events[0].code, row.code);
        if (row.code == kEventProtocolUnsupported)
        {
            EXPECT_EQ(peer.events[0].u.protocolUnsupported.reason, 4);
            EXPECT_STREQ(peer.events[0].u.protocolUnsupported.text, "too old");
        }
    }
}

TEST(P2PBackend, WithoutARelayLinkRelayDatagramsAreDropped)
{
    FakeNetClock clock;
    Peer peer(2);
    peer.backend = Make(peer, clock);
    Raw someone;
    UdpRelayMsg m;
    m.type = RelayMsgType::ResponseInfo;
    m.roomSize = 2;
    someone.Send(m, peer.backend->LocalPort());
    peer.backend->Poll();
    EXPECT_EQ(peer.backend->RelayDatagramsDropped(), 1u);
    EXPECT_EQ(peer.Count(kEventPlayerNumber), 0);
    EXPECT_EQ(peer.backend->PlayerCount(), 2);
}

TEST(P2PBackend, AutomaticFrameDelayFollowsTheRoundTrip)
{
    // 50 ms each way: a round trip of 100 ms is 3 frames of delay; the peer runs with none, which raises the target
    // by its shortfall. The delay moves by at most 5 frames at a time.
    FakeNetClock clock;
    Impairments im;
    im.delayMs = 50;
    ImpairmentProxy proxy(im, clock);
    ASSERT_TRUE(proxy.Open());
    Pair pair(clock, [&](int face) { return proxy.Face(face); });
    proxy.SetTarget(0, {Host::kLoopbackAddress, pair.a.backend->LocalPort()});
    proxy.SetTarget(1, {Host::kLoopbackAddress, pair.b.backend->LocalPort()});
    pair.between = [&] { proxy.Pump(); };
    EXPECT_EQ(pair.a.backend->SetInputFrameDelay(-1), kOk);
    pair.Run(6000);
    ASSERT_TRUE(pair.a.running);
    EXPECT_GE(pair.a.backend->Endpoint(1).RoundTripTime(), 100);
    EXPECT_LE(pair.a.backend->Endpoint(1).RoundTripTime(), 140);
    EXPECT_EQ(pair.a.backend->GetSync().GetFrameDelay(0), 5);
    EXPECT_EQ(pair.b.backend->GetSync().GetFrameDelay(1), 0);
    // Both still agree on every frame both confirmed.
    const int32_t confirmed = std::min(pair.a.backend->GetConfirmedFrame(), pair.b.backend->GetConfirmedFrame());
    ASSERT_GT(confirmed, 100);
    for (int32_t f = 0; f <= confirmed; ++f)
        ASSERT_EQ(pair.a.checksums[f], pair.b.checksums[f]) << f;
}

TEST(P2PBackend, ASideRunningAheadIsToldToWait)
{
    // b makes a frame every 20 ms, a every 16 ms: a keeps running ahead of b's inputs, its endpoint's average advantage
    // grows, and every 240 frames a is asked to wait that many frames (which the fixture does).
    FakeNetClock clock;
    Pair pair(clock);
    pair.Run(30000, true, 20);
    Peer& a = pair.a;
    ASSERT_GT(a.Count(kEventTimeSync), 0);
    int32_t total = 0;
    for (const SessionEvent& e : a.events)
        if (e.code == kEventTimeSync)
        {
            EXPECT_GE(e.u.timeSync.framesAhead, 3);
            EXPECT_LE(e.u.timeSync.framesAhead, 9);
            total += e.u.timeSync.framesAhead;
        }
    SessionStats stats;
    a.backend->GetSessionStats(&stats);
    pair.Run(500, true, 20);
    a.backend->GetSessionStats(&stats);
    EXPECT_EQ(stats.timeSyncFrames, total);
    EXPECT_EQ(pair.b.Count(kEventTimeSync), 0) << "the slower side never waits";
}
