// Two peers play the fixture game through the peer-to-peer backend over real sockets on 127.0.0.1, on one fake
// clock: behind the seeded impairment proxy (loss, duplicates, reordering, delay with jitter, cut and damaged
// datagrams), through the test relay server with a spectator and checksum reports, and with the library's own
// simulated latency and out-of-order sends. Every frame both confirm has the same checksum on both sides and the
// checksum of the offline reference run; both finish within a bounded number of steps and roll back a bounded number
// of frames.
#include "FakeNet.h"
#include "ImpairmentProxy.h"
#include "P2PFixture.h"
#include "TestRelayServer.h"

#include "Multiplayer/Lib/Network/UdpProtocol.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Rollback;
using namespace p2ptest;

namespace
{

constexpr int kFrames = 1000;
constexpr int kMaxSteps = 400000; // 1 ms each on the fake clock

// Runs both peers (and whatever `pump` drives) one millisecond at a time, each peer making a frame every 16 ms,
// until both have confirmed kFrames frames; the steps taken.
int RunPeers(Peer& a, Peer& b, FakeNetClock& clock, const std::function<void()>& pump)
{
    int steps = 0;
    for (; steps < kMaxSteps; ++steps)
    {
        pump();
        if (steps % 16 == 0) a.Frame(0);
        if (steps % 16 == 8) b.Frame(1);
        if (a.backend->GetConfirmedFrame() > kFrames && b.backend->GetConfirmedFrame() > kFrames) break;
        clock.Advance(1);
    }
    return steps;
}

// Options of a two-player session through the test relay server, in room `room` (the connection id too).
Peer2PeerOptions RelayOptions(FakeNetClock& clock, const TestRelayServer& server, uint32_t room)
{
    Peer2PeerOptions o = Options(clock);
    o.relay = true;
    o.relayServer = server.Address();
    o.connectionId = room;
    o.opening.roomId = room;
    o.opening.roomSize = 2;
    return o;
}

// The players of a two-player session: a is player 1 and reaches player 2 at `toB`, b is player 2 and reaches player
// 1 at `toA`; each keeps the handle of its local player.
void PairPeers(Peer& a, Peer& b, const NetAddress& toB, const NetAddress& toA)
{
    int32_t handle = -1;
    ASSERT_EQ(a.backend->AddPlayer(Local(1), &handle), kOk);
    a.handle = handle;
    ASSERT_EQ(a.backend->AddPlayer(Remote(2, toB), &handle), kOk);
    ASSERT_EQ(b.backend->AddPlayer(Remote(1, toA), &handle), kOk);
    ASSERT_EQ(b.backend->AddPlayer(Local(2), &handle), kOk);
    b.handle = handle;
}

// The same, each reaching the other's socket directly.
void PairPeersDirectly(Peer& a, Peer& b)
{
    PairPeers(a, b, {Host::kLoopbackAddress, b.backend->LocalPort()}, {Host::kLoopbackAddress, a.backend->LocalPort()});
}

void ExpectAgreement(const Peer& a, const Peer& b)
{
    const std::vector<uint32_t> reference = ReferenceChecksums(2, kFrames);
    for (int f = 0; f <= kFrames; ++f)
    {
        const auto ia = a.checksums.find(f), ib = b.checksums.find(f);
        ASSERT_NE(ia, a.checksums.end()) << "frame " << f;
        ASSERT_NE(ib, b.checksums.end()) << "frame " << f;
        ASSERT_EQ(ia->second, ib->second) << "frame " << f;
        ASSERT_EQ(ia->second, reference[size_t(f)]) << "frame " << f;
    }
    for (const Peer* p : {&a, &b})
    {
        // Rolled back, but never further than the prediction window allows on every frame.
        EXPECT_LE(p->backend->GetSync().GetRollbackFrames(), kP2PPredictionFrames * kFrames);
        EXPECT_EQ(p->Count(kEventRunning), 1);
        EXPECT_EQ(p->Count(kEventDisconnected), 0);
    }
}

} // namespace

TEST(P2PRun, TwoPeersAgreeFrameByFrameBehindTheImpairingProxy)
{
    FakeNetClock clock;
    Impairments im;
    im.seed = 39;
    im.dropPercent = 20;
    im.duplicatePercent = 5;
    im.reorderPercent = 10;
    im.truncatePercent = 3;
    im.flipPercent = 3;
    im.delayMs = 60;
    im.jitterMs = 90; // up to 150 ms one way
    ImpairmentProxy proxy(im, clock);
    ASSERT_TRUE(proxy.Open());
    Peer a(2), b(2);
    a.backend = std::make_unique<Peer2PeerBackend>(&a, "fixture", 0, 2, kInputSize, 0, Options(clock));
    b.backend = std::make_unique<Peer2PeerBackend>(&b, "fixture", 0, 2, kInputSize, 0, Options(clock));
    proxy.SetTarget(0, {Host::kLoopbackAddress, a.backend->LocalPort()});
    proxy.SetTarget(1, {Host::kLoopbackAddress, b.backend->LocalPort()});
    ASSERT_NO_FATAL_FAILURE(PairPeers(a, b, proxy.Face(0), proxy.Face(1)));

    const int steps = RunPeers(a, b, clock, [&] { proxy.Pump(); });
    ASSERT_LT(steps, kMaxSteps) << "a confirmed " << a.backend->GetConfirmedFrame() << ", b "
                                << b.backend->GetConfirmedFrame();
    ExpectAgreement(a, b);
    const ProxyCounts& c = proxy.Counts();
    EXPECT_GT(c.dropped, 0u);
    EXPECT_GT(c.duplicated, 0u);
    EXPECT_GT(c.reordered, 0u);
    EXPECT_GT(c.truncated, 0u);
    EXPECT_GT(c.flipped, 0u);
    EXPECT_GT(a.backend->GetSync().GetRollbackFrames() + b.backend->GetSync().GetRollbackFrames(), 0);
    const UdpProtocol& ea = a.backend->Endpoint(1);
    EXPECT_GT(ea.Drops().malformed, 0u) << "cut and damaged datagrams are refused";
}

TEST(P2PRun, ThroughTheRelayServerWithASpectatorAndChecksumReports)
{
    FakeNetClock clock;
    TestRelayServer server(clock);
    ASSERT_TRUE(server.Open());
    Peer2PeerOptions o = RelayOptions(clock, server, 7);
    Peer a(2), b(2);
    a.backend = std::make_unique<Peer2PeerBackend>(&a, "fixture", 0, 2, kInputSize, 0, o);
    ASSERT_EQ(a.backend->SetUserToken("82803373-74ed-ecad-3952-822235FDACFD"), kOk);
    a.backend->SetChecksumReporting(true);

    // The spectator: one endpoint on its own socket, reached directly with the session's connection id.
    loopnet::SocketEndpoint watcher(clock);
    std::vector<std::vector<uint8_t>> spectatorFrames;
    auto pumpWatcher = [&]
    {
        watcher.Pump(
            [&](const EndpointEvent& e)
            {
                if (e.type == EndpointEvent::kInput)
                {
                    EXPECT_EQ(e.input.frame, int(spectatorFrames.size()));
                    spectatorFrames.emplace_back(e.input.bits, e.input.bits + e.input.size);
                }
            });
    };
    SessionPlayer spectator;
    spectator.type = SessionPlayer::kSpectator;
    spectator.address = NetworkOrder(watcher.self.address);
    spectator.port = watcher.self.port;
    ASSERT_EQ(a.backend->AddPlayer(spectator, nullptr), kOk);
    ConnectStatus none[kUdpMaxPlayers];
    watcher.endpoint.Init(&watcher, uint8_t(kSpectatorBase), {Host::kLoopbackAddress, a.backend->LocalPort()}, none, 7,
                          2 * kInputSize);
    watcher.endpoint.Synchronize();
    // The second player joins a little later.
    for (int i = 0; i < 50; ++i)
    {
        server.Pump();
        a.Frame(0);
        clock.Advance(1);
    }
    b.backend = std::make_unique<Peer2PeerBackend>(&b, "fixture", 0, 2, kInputSize, 0, o);

    const int steps = RunPeers(a, b, clock,
                               [&]
                               {
                                   server.Pump();
                                   pumpWatcher();
                               });
    ASSERT_LT(steps, kMaxSteps) << "a confirmed " << a.backend->GetConfirmedFrame() << ", b "
                                << b.backend->GetConfirmedFrame();
    EXPECT_EQ(a.Count(kEventPlayerNumber), 1);
    EXPECT_EQ(b.Count(kEventPlayerNumber), 1);
    EXPECT_EQ(a.handle, 0);
    EXPECT_EQ(b.handle, 1);
    ExpectAgreement(a, b);
    EXPECT_GT(server.relayed, 0u);
    ASSERT_EQ(server.tokens.size(), 2u);
    EXPECT_EQ(server.tokens[0][0], 0x82);

    // The spectator saw every confirmed frame of both players, in order.
    ASSERT_GE(spectatorFrames.size(), size_t(kFrames));
    for (int f = 0; f < kFrames; ++f)
    {
        uint8_t expected[2 * kInputSize];
        InputOf(0, f, expected);
        InputOf(1, f, expected + kInputSize);
        ASSERT_EQ(spectatorFrames[size_t(f)], std::vector<uint8_t>(expected, expected + 2 * kInputSize)) << f;
    }

    // Checksum reports: every frame early in the generation, then every sixtieth, each the frame's checksum.
    const std::vector<uint32_t> reference = ReferenceChecksums(2, kFrames);
    const std::map<uint32_t, uint32_t>& reports = server.checksums[0];
    ASSERT_GE(reports.size(), 12u);
    std::vector<uint32_t> frames;
    for (const auto& [frame, checksum] : reports)
    {
        frames.push_back(frame);
        if (frame <= uint32_t(kFrames))
        {
            EXPECT_EQ(checksum, reference[frame]) << frame;
        }
    }
    for (uint32_t i = 0; i < 12; ++i)
        EXPECT_EQ(frames[i], i <= 10 ? i : 70 + 60 * (i - 11));
}

TEST(P2PRun, WithTheLibrarysOwnLatencyAndOutOfOrderSends)
{
    FakeNetClock clock;
    Peer2PeerOptions o = Options(clock);
    o.networkDelayMs = 40;
    o.outOfOrderPercent = 10;
    Peer a(2), b(2);
    a.backend = std::make_unique<Peer2PeerBackend>(&a, "fixture", 0, 2, kInputSize, 0, o);
    b.backend = std::make_unique<Peer2PeerBackend>(&b, "fixture", 0, 2, kInputSize, 0, o);
    ASSERT_NO_FATAL_FAILURE(PairPeersDirectly(a, b));

    const int steps = RunPeers(a, b, clock, [] {});
    ASSERT_LT(steps, kMaxSteps) << "a confirmed " << a.backend->GetConfirmedFrame() << ", b "
                                << b.backend->GetConfirmedFrame();
    ExpectAgreement(a, b);
    EXPECT_GT(a.backend->Endpoint(1).Drops().stale + b.backend->Endpoint(0).Drops().stale, 0u)
        << "out-of-order sends arrive behind newer ones";
}

TEST(P2PRun, RoomChangesStartNewGenerationsOnBothSides)
{
    FakeNetClock clock;
    Impairments im;
    im.seed = 5;
    im.dropPercent = 10;
    im.delayMs = 30;
    im.jitterMs = 30;
    ImpairmentProxy proxy(im, clock);
    ASSERT_TRUE(proxy.Open());
    Peer a(2), b(2);
    a.backend = std::make_unique<Peer2PeerBackend>(&a, "fixture", 0, 2, kInputSize, 0, Options(clock));
    b.backend = std::make_unique<Peer2PeerBackend>(&b, "fixture", 0, 2, kInputSize, 0, Options(clock));
    proxy.SetTarget(0, {Host::kLoopbackAddress, a.backend->LocalPort()});
    proxy.SetTarget(1, {Host::kLoopbackAddress, b.backend->LocalPort()});
    ASSERT_NO_FATAL_FAILURE(PairPeers(a, b, proxy.Face(0), proxy.Face(1)));
    a.roomChanges = b.roomChanges = {300, 650};

    const int steps = RunPeers(a, b, clock, [&] { proxy.Pump(); });
    ASSERT_LT(steps, kMaxSteps) << "a confirmed " << a.backend->GetConfirmedFrame() << ", b "
                                << b.backend->GetConfirmedFrame();
    ExpectAgreement(a, b);
    for (const Peer* p : {&a, &b})
    {
        EXPECT_EQ(p->backend->GetSync().GetGeneration(), 651);
        ASSERT_FALSE(p->syncOnFrameResults.empty());
        EXPECT_EQ(p->syncOnFrameResults.back(), kOk);
        for (int32_t code : p->syncOnFrameResults)
            EXPECT_TRUE(code == kOk || code == kSyncOnFrameFailed) << code;
    }
    EXPECT_GT(a.syncOnFrameResults.size() + b.syncOnFrameResults.size(), 4u) << "some tries had to wait";
}

TEST(P2PRun, APlayerLeavingRightAfterARoomChangeLeavesTheOldGenerationAlone)
{
    FakeNetClock clock;
    Peer a(2), b(2);
    a.backend = std::make_unique<Peer2PeerBackend>(&a, "fixture", 0, 2, kInputSize, 0, Options(clock));
    b.backend = std::make_unique<Peer2PeerBackend>(&b, "fixture", 0, 2, kInputSize, 0, Options(clock));
    ASSERT_NO_FATAL_FAILURE(PairPeersDirectly(a, b));
    a.roomChanges = b.roomChanges = {200};
    // b stops as soon as it has made the room change; a goes on a few frames into the new generation, predicting b,
    // and then drops b. b's last known frame lies in the old generation, whose frames every player had confirmed: a
    // re-runs only the frames of the new one.
    bool left = false;
    for (int step = 0; step < 20000; ++step, clock.Advance(1))
    {
        if (step % 16 == 0) a.Frame(0);
        if (step % 16 == 8 && b.state.frame <= 200) b.Frame(1);
        if (!left && a.state.frame == 203)
        {
            EXPECT_EQ(a.backend->GetSync().GetGeneration(), 201);
            EXPECT_EQ(a.backend->LocalConnectStatus(1).lastFrame, 200);
            EXPECT_EQ(a.backend->DisconnectPlayer(1), kOk);
            left = true;
        }
    }
    ASSERT_TRUE(left);
    ASSERT_EQ(a.Count(kEventDisconnected), 1);
    const ConnectStatus& status = a.backend->LocalConnectStatus(1);
    EXPECT_EQ(status.lastFrame, 200) << "the last frame of the old generation";
    EXPECT_GT(a.backend->GetConfirmedFrame(), 600);
    GameState s;
    for (int f = 0; f < 600; ++f)
    {
        uint8_t inputs[4 * kInputSize] = {};
        InputOf(0, f, inputs);
        if (f <= 200) InputOf(1, f, inputs + kInputSize);
        Step(s, inputs, 2, f <= 200 ? 0 : 2);
        ASSERT_EQ(a.checksums.at(f + 1), StateChecksum(reinterpret_cast<const uint8_t*>(&s), int32_t(sizeof s))) << f;
    }
}

TEST(P2PRun, APeerSilentSinceARoomChangeHoldsTheBarrierAtTheNewGeneration)
{
    FakeNetClock clock;
    Peer a(2), b(2);
    a.backend = std::make_unique<Peer2PeerBackend>(&a, "fixture", 0, 2, kInputSize, 0, Options(clock));
    b.backend = std::make_unique<Peer2PeerBackend>(&b, "fixture", 0, 2, kInputSize, 0, Options(clock));
    ASSERT_NO_FATAL_FAILURE(PairPeersDirectly(a, b));
    a.roomChanges = b.roomChanges = {200};
    // b plays with a frame delay, so its inputs of the old generation reach past the room change; they are dropped
    // with the old generation and must not let a run on while b is silent.
    ASSERT_EQ(b.backend->SetInputFrameDelay(5), kOk);
    int32_t furthestWhileWaiting = 0;
    for (int step = 0; step < 20000; ++step, clock.Advance(1))
    {
        if (step % 16 == 0) a.Frame(0);
        if (step % 16 == 8 && b.state.frame <= 200) b.Frame(1);
        if (!a.Count(kEventDisconnected)) furthestWhileWaiting = std::max(furthestWhileWaiting, a.state.frame);
    }
    EXPECT_LE(furthestWhileWaiting, 201 + kP2PPredictionFrames);
    ASSERT_EQ(a.Count(kEventDisconnected), 1);
    EXPECT_EQ(a.backend->LocalConnectStatus(1).lastFrame, 200);
    EXPECT_GT(a.backend->GetConfirmedFrame(), 600);
}

TEST(P2PRun, ThreePeersAgreeAndAgreeOnWhereAFallenPeerStopped)
{
    FakeNetClock clock;
    Peer peers[3] = {Peer(3), Peer(3), Peer(3)};
    for (Peer& p : peers)
        p.backend = std::make_unique<Peer2PeerBackend>(&p, "fixture", 0, 3, kInputSize, 0, Options(clock));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
        {
            int32_t handle = -1;
            if (i == j)
            {
                ASSERT_EQ(peers[i].backend->AddPlayer(Local(j + 1), &handle), kOk);
                peers[i].handle = handle;
            }
            else
                ASSERT_EQ(peers[i].backend->AddPlayer(
                              Remote(j + 1, {Host::kLoopbackAddress, peers[j].backend->LocalPort()}), &handle),
                          kOk);
        }
    // All three play 600 frames; then the third stops answering and the other two play on.
    int steps = 0;
    auto confirmedBy = [&](int n, int32_t frame)
    {
        for (int i = 0; i < n; ++i)
            if (peers[i].backend->GetConfirmedFrame() <= frame) return false;
        return true;
    };
    for (; steps < kMaxSteps && !confirmedBy(3, 600); ++steps, clock.Advance(1))
        for (int i = 0; i < 3; ++i)
            if (steps % 16 == 5 * i) peers[i].Frame(i);
    ASSERT_LT(steps, kMaxSteps);
    const std::vector<uint32_t> reference = ReferenceChecksums(3, 600);
    for (int f = 0; f <= 600; ++f)
        for (const Peer& p : peers)
            ASSERT_EQ(p.checksums.at(f), reference[size_t(f)]) << f;

    for (; steps < kMaxSteps && !confirmedBy(2, 1000); ++steps, clock.Advance(1))
        for (int i = 0; i < 2; ++i)
            if (steps % 16 == 5 * i) peers[i].Frame(i);
    ASSERT_LT(steps, kMaxSteps);
    const ConnectStatus& c0 = peers[0].backend->LocalConnectStatus(2);
    const ConnectStatus& c1 = peers[1].backend->LocalConnectStatus(2);
    ASSERT_TRUE(c0.Disconnected() && c1.Disconnected());
    EXPECT_EQ(c0.lastFrame, c1.lastFrame) << "both cut the third player off at the same frame";
    GameState s;
    for (int f = 0; f < 1000; ++f)
    {
        uint8_t inputs[4 * kInputSize] = {};
        InputOf(0, f, inputs);
        InputOf(1, f, inputs + kInputSize);
        if (f <= c0.lastFrame) InputOf(2, f, inputs + 2 * kInputSize);
        Step(s, inputs, 3, f <= c0.lastFrame ? 0 : 4);
        const uint32_t expected = StateChecksum(reinterpret_cast<const uint8_t*>(&s), int32_t(sizeof s));
        ASSERT_EQ(peers[0].checksums.at(f + 1), expected) << f;
        ASSERT_EQ(peers[1].checksums.at(f + 1), expected) << f;
    }
}

TEST(P2PRun, AManualStartThroughTheRelayWithPreferencesChatAndExtraLatency)
{
    FakeNetClock clock;
    TestRelayServer server(clock);
    ASSERT_TRUE(server.Open());
    Peer2PeerOptions o = RelayOptions(clock, server, 9);
    o.manualStart = true;
    o.playerPrefs = true;
    Peer a(2), b(2);
    a.backend = std::make_unique<Peer2PeerBackend>(&a, "fixture", 0, 2, kInputSize, 0, o);
    b.backend = std::make_unique<Peer2PeerBackend>(&b, "fixture", 0, 2, kInputSize, 0, o);
    auto run = [&](int ms)
    {
        for (int i = 0; i < ms; ++i, clock.Advance(1))
        {
            server.Pump();
            if (clock.now % 16 == 0) a.Frame(0);
            if (clock.now % 16 == 8) b.Frame(1);
        }
    };
    run(3000);
    ASSERT_EQ(a.Count(kEventPlayerNumber), 1);
    ASSERT_EQ(b.Count(kEventPlayerNumber), 1);
    EXPECT_TRUE(a.backend->Endpoint(1).IsRunning());
    EXPECT_EQ(a.Count(kEventRunning) + b.Count(kEventRunning), 0) << "nobody starts before the start request";

    // Preferences and chat go through the server, to the other player.
    const uint8_t prefs[3] = {'a', 'b', 'c'};
    EXPECT_EQ(a.backend->SetPlayerPrefs(prefs, 3), kOk);
    std::vector<uint8_t> tooLong(801);
    EXPECT_EQ(a.backend->SetPlayerPrefs(tooLong.data(), 801), kPrefsTooLong);
    EXPECT_EQ(a.backend->SendChat("hello", 1), kOk);
    EXPECT_EQ(b.backend->SetExtraNetworkLatency(20), kOk);
    run(500);
    ASSERT_EQ(b.Count(kEventPlayerPrefs), 1);
    ASSERT_EQ(b.Count(kEventChat), 1);
    for (const SessionEvent& e : b.events)
    {
        if (e.code == kEventPlayerPrefs)
        {
            EXPECT_EQ(e.u.prefs.player, 0);
            EXPECT_EQ(e.u.prefs.length, 3);
            EXPECT_EQ(std::memcmp(e.u.prefs.data, prefs, 3), 0);
        }
        if (e.code == kEventChat)
        {
            EXPECT_EQ(e.u.chat.from, 0);
            EXPECT_EQ(e.u.chat.to, 1);
            EXPECT_STREQ(e.u.chat.text, "hello");
        }
    }
    EXPECT_EQ(a.Count(kEventPlayerPrefs), 0) << "the server sends them to the others";

    EXPECT_EQ(a.backend->StartGame(), kOk);
    const int steps = RunPeers(a, b, clock, [&] { server.Pump(); });
    ASSERT_LT(steps, kMaxSteps);
    EXPECT_EQ(a.Count(kEventRunning), 1);
    EXPECT_EQ(b.Count(kEventRunning), 1);
    ExpectAgreement(a, b);
    EXPECT_EQ(a.backend->SetPlayerPrefs(prefs, 3), kOk) << "after the start nothing is sent, and nothing fails";
    EXPECT_EQ(a.backend->StartGame(), kOk);
}
