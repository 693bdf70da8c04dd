// Two endpoints over real loopback sockets on one fake clock: every frame's input arrives once, in order and intact
// behind the seeded impairment proxy (loss, duplicates, reordering, delay with jitter, truncation, flipped bits), and
// through the test relay server after the relay links' opening exchange.
#include "FakeNet.h"
#include "ImpairmentProxy.h"
#include "TestRelayServer.h"

#include "Multiplayer/Lib/Network/UdpProtocol.h"
#include "Multiplayer/Lib/Network/UdpRelayProtocol.h"

#include "support/LoopbackNet.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Rollback;

namespace
{

// Count of inputs checked per side. Frame() goes on for 20 more, so sending does not stop at the
// last checked frame.
constexpr int kFrames = 1000;

// Depends on nothing but side and frame, so the receiving test can compute the expected byte
// itself. The integer division holds a value over several frames, as a held button would: side 0
// repeats it for 3 frames (0 to 2 give one value), side 1 for 4.
uint8_t InputOf(int side, int frame)
{
    uint32_t h = uint32_t(frame / (3 + side)) * 2654435761u + uint32_t(side) * 40503u;
    h ^= h >> 13;
    return uint8_t(h * 0x5bd1e995u >> 24);
}

// One side: a socket, its endpoint towards the other side, and (through a relay) its relay link.
class Side final : private DatagramSender
{
  public:
    Side(int index, NetClock& clock) : m_index(index), endpoint(clock), m_clock(clock)
    {
        NetAddress self;
        m_socket = loopnet::OpenLoopbackSocket(self);
        m_port = self.port;
    }
    ~Side() { Host::SocketClose(m_socket); }
    NetAddress Address() const { return {Host::kLoopbackAddress, m_port}; }
    // The base is private, so the conversion to DatagramSender* has to happen inside the class.
    // Passing `this` straight to make_unique in OpenRelay would leave that conversion to code
    // without access to the base.
    DatagramSender* Sender() { return this; }
    // `queue` is the other side's player index. The direct test calls this itself with connection
    // id 0; through a relay, Pump calls it with the server as peer and the room number as id.
    void Connect(int queue, const NetAddress& peer, uint32_t connectionId)
    {
        endpoint.Init(this, queue, peer, status, connectionId, 1);
        endpoint.SetDisconnectTimeout(5000);
        endpoint.SetDisconnectNotifyStart(750);
        endpoint.Synchronize();
    }
    // Starts the exchange and no more: the endpoint stays uninitialised until Pump sees the
    // relay's Connected event.
    void OpenRelay(const NetAddress& server, uint32_t room)
    {
        relay = std::make_unique<UdpRelayProtocol>(Sender(), m_clock, server);
        RelayOpening opening;
        opening.roomId = room;
        opening.roomSize = 2;
        relay->Open(opening);
        m_server = server;
        m_room = room;
    }
    void Pump()
    {
        uint8_t buf[2048];
        uint32_t address = 0;
        int port = 0;
        // A negative result ends the loop, so one call empties the socket; a zero-length datagram
        // still goes through the checks.
        for (long n; (n = Host::SocketRecvFrom(m_socket, buf, sizeof buf, &address, &port)) >= 0;)
        {
            const NetAddress from{address, uint16_t(port)};
            // Relay messages and endpoint datagrams share this socket. A datagram recognised as
            // the relay's is kept from the endpoint even if its decoding then fails.
            if (IsRelayDatagram(buf, size_t(n)))
            {
                UdpRelayMsg m;
                if (relay && from == m_server && DecodeRelayMsg(buf, size_t(n), &m) == RelayDecodeError::None)
                    relay->Receive(m);
            }
            else if (endpoint.HandlesMsg(from, buf, size_t(n)))
                endpoint.OnMsg(buf, size_t(n));
        }
        if (relay)
        {
            relay->Poll();
            RelayEvent e;
            // With two players the peer is 1 minus the assigned index: index 0 connects to queue
            // 1.
            while (relay->GetEvent(&e))
                if (e.kind == RelayEventKind::Connected) Connect(1 - e.playerIndex, m_server, m_room);
        }
        endpoint.OnLoopPoll();
        EndpointEvent e;
        while (endpoint.GetEvent(&e))
            if (e.type == EndpointEvent::kInput)
            {
                // The count so far is the next frame expected: after frames 0, 1 and 2 it must be
                // 3, so a repeat or a gap fails here.
                EXPECT_EQ(e.input.frame, int(received.size()));
                received.push_back(e.input.bits[0]);
            }
            else if (e.type == EndpointEvent::kDisconnected)
                disconnected = true;
    }
    // Sends this frame's input once the endpoint runs.
    void Frame()
    {
        if (!endpoint.IsRunning() || sent >= kFrames + 20) return;
        NetInput in;
        in.generation = 0;
        in.frame = sent;
        in.size = 1;
        in.bits[0] = InputOf(m_index, sent);
        status[m_index].lastFrame = sent++;
        endpoint.SendInput(in);
    }
    // The size check comes first because the loop indexes `received`. A failed ASSERT leaves this
    // method, not the test that called it.
    void ExpectReceivedFrom(int other) const
    {
        ASSERT_GE(received.size(), size_t(kFrames));
        for (int f = 0; f < kFrames; ++f)
            ASSERT_EQ(received[size_t(f)], InputOf(other, f)) << "frame " << f;
    }

    std::vector<uint8_t> received;
    int sent = 0;
    bool disconnected = false;
    WireConnectStatus status[kUdpMaxPlayers];
    std::unique_ptr<UdpRelayProtocol> relay;

  private:
    void SendDatagram(const uint8_t* data, size_t length, const NetAddress& to) override
    {
        Host::SocketSendTo(m_socket, to.address, to.port, data, length);
    }
    int m_index;

  public:
    // Members are built in declaration order, so m_clock is not yet bound here; the constructor
    // passes its own `clock` argument instead.
    UdpProtocol endpoint;

  private:
    NetClock& m_clock;
    Host::SocketHandle m_socket = Host::kNoSocket;
    uint16_t m_port = 0;
    NetAddress m_server;
    uint32_t m_room = 0;
};

// Runs until both sides hold kFrames inputs of the other; the 1 ms steps it took.
template <typename Pump> int RunBoth(Side& a, Side& b, FakeNetClock& clock, Pump&& pump)
{
    int steps = 0;
    // Reaching the limit returns 120000, which the tests reject with EXPECT_LT; that is 120
    // seconds of fake time.
    for (; steps < 120000; ++steps)
    {
        pump();
        a.Pump();
        b.Pump();
        // One frame per 16 ms, so 1000 frames take about 16000 steps plus the handshake and
        // delays.
        if (steps % 16 == 0)
        {
            a.Frame();
            b.Frame();
        }
        if (a.received.size() >= size_t(kFrames) && b.received.size() >= size_t(kFrames)) break;
        clock.Advance(1);
    }
    return steps;
}

} // namespace

TEST(EndpointRun, EveryInputArrivesOnceInOrderAndIntactBehindTheImpairingProxy)
{
    FakeNetClock clock;
    Impairments im;
    im.seed = 39;
    im.dropPercent = 20;
    im.duplicatePercent = 5;
    im.reorderPercent = 5;
    im.truncatePercent = 2;
    im.flipPercent = 3;
    im.delayMs = 40;
    im.jitterMs = 110;
    ImpairmentProxy proxy(im, clock);
    ASSERT_TRUE(proxy.Open());
    Side a(0, clock), b(1, clock);
    // The sides must exist first, since their constructors obtain the ports. Each side then talks
    // to its proxy face instead of to the other side.
    proxy.SetTarget(0, a.Address());
    proxy.SetTarget(1, b.Address());
    a.Connect(1, proxy.Face(0), 0);
    b.Connect(0, proxy.Face(1), 0);
    const int steps = RunBoth(a, b, clock, [&] { proxy.Pump(); });
    EXPECT_LT(steps, 120000);
    a.ExpectReceivedFrom(1);
    b.ExpectReceivedFrom(0);
    EXPECT_FALSE(a.disconnected || b.disconnected);
    // Without these counts the test could pass on a link where no damage took place.
    const ProxyCounts& c = proxy.Counts();
    EXPECT_GT(c.dropped, 0u);
    EXPECT_GT(c.flipped, 0u);
    EXPECT_GT(c.truncated, 0u);
    EXPECT_GT(a.endpoint.Drops().malformed + b.endpoint.Drops().malformed, 0u) << "damaged datagrams were refused";
}

TEST(EndpointRun, ThroughTheRelayServerAfterTheOpeningExchange)
{
    FakeNetClock clock;
    TestRelayServer server(clock);
    ASSERT_TRUE(server.Open());
    Side a(0, clock), b(1, clock);
    a.OpenRelay(server.Address(), 77);
    ASSERT_EQ(a.relay->SetUserToken("82803373-74ed-ecad-3952-822235FDACFD"), 0);
    b.OpenRelay(server.Address(), 77);
    const int steps = RunBoth(a, b, clock, [&] { server.Pump(); });
    EXPECT_LT(steps, 120000);
    a.ExpectReceivedFrom(1);
    b.ExpectReceivedFrom(0);
    EXPECT_GT(server.relayed, 2u * kFrames) << "every endpoint datagram went through the server";
    EXPECT_EQ(a.relay->GetState(), UdpRelayProtocol::kAnswered);
    EXPECT_GT(a.relay->AverageLatency(), -1.0f);
    // A third client finds the room full.
    Side c(2, clock);
    c.OpenRelay(server.Address(), 77);
    for (int i = 0; i < 50; ++i)
    {
        server.Pump();
        c.relay->Poll();
        c.Pump();
        clock.Advance(1);
    }
    EXPECT_EQ(c.relay->GetState(), UdpRelayProtocol::kAnswered);
    // The server answered, but no Connected event led Pump to call Connect, so the endpoint was
    // not initialised.
    EXPECT_FALSE(c.endpoint.IsInitialized());
}
