// Datagrams: framed and raw sends between sockets of the engine, UDP servers, short and lying datagrams, and reliable
// mode through a seeded impairment proxy (loss, duplicates, reordering, delay, bit flips, truncation).
#include "NetworkFixture.h"

#include <random>
#include <set>

namespace
{

// Drives the engine's UDP built-ins over loopback and checks the results in three places: the
// events collected while pumping, the log, and the raw bytes a plain test peer receives. A test
// sends first, pumps until a condition holds, and only then looks at what arrived. The reliable
// tests share one datagram layout: CRC at byte 0, kind at 4, number at 8, payload from 12, with
// the CRC taken over all that follows it. The last test joins two engine sockets through a proxy
// that runs only when the wait's own condition pumps it.
class UdpTest : public NetworkTest
{
  protected:
    // Opens a UDP socket on port 0, so the system picks a free port and tests read it back with
    // Network_LocalPort. The check is a non-fatal EXPECT because a fatal ASSERT cannot be used in
    // a function that returns a value; after a failure the negative id still reaches the caller.
    int32_t Bound()
    {
        const int32_t id = int32_t(Num("network_create_socket_ext", {1, 0}));
        EXPECT_GE(id, 0) << Logged();
        return id;
    }
};

// The reflected CRC-32 from 0xFFFFFFFF without the final inversion, bit by bit.
uint32_t Crc(const std::string& bytes, size_t from)
{
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = from; i < bytes.size(); ++i)
    {
        // The cast keeps a byte such as 0xFF from being sign-extended where char is signed, which
        // would disturb the upper 24 bits of the register.
        c ^= uint8_t(bytes[i]);
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ ((c & 1) ? 0xEDB88320u : 0);
    }
    return c;
}

// Reads four bytes as a little-endian number, so 4D 00 00 00 gives 77. The caller must make sure
// that at + 4 does not pass the end of the string. Each byte is widened to unsigned before its
// shift, so a top byte of 0x80 or more does not overflow a signed int.
uint32_t ReadU32(const std::string& s, size_t at)
{
    return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8 | uint32_t(uint8_t(s[at + 2])) << 16 |
           uint32_t(uint8_t(s[at + 3])) << 24;
}

TEST_F(UdpTest, FramedAndRawDatagramsBetweenTwoSockets)
{
    const int32_t a = Bound(), b = Bound();
    const int portA = Network_LocalPort(a), portB = Network_LocalPort(b);
    // The framed send counts its 12-byte header in the result, 12 + 5 = 17, while the raw send
    // below returns just its 9 bytes.
    EXPECT_EQ(Num("network_send_udp", {a, "127.0.0.1", portB, BufferOf("hello"), 5}), 17);
    EXPECT_EQ(Num("network_send_udp_raw", {a, "localhost", portB, BufferOf("raw bytes"), 9}), 9);
    ASSERT_TRUE(PumpUntil([&] { return CountType(NETWORK_EVENT_DATA) == 2; }));
    const std::vector<NetEvent> data = OfType(NETWORK_EVENT_DATA);
    EXPECT_EQ(data[0].bytes, "hello");
    EXPECT_EQ(data[1].bytes, "raw bytes");
    // The event carries the id of the receiving socket, but the address and port of the sender.
    EXPECT_EQ(data[0].Num("id"), b);
    EXPECT_EQ(data[0].texts.at("ip"), "127.0.0.1");
    EXPECT_EQ(data[0].Num("port"), portA);
    EXPECT_EQ(Num("network_send_udp", {a, "no.such.host.invalid", portB, BufferOf("x"), 1}), -1)
        << "a name that does not resolve fails";
}

TEST_F(UdpTest, ShortAndLyingDatagramsAreDeliveredAsTheyAreOrDropped)
{
    const int32_t b = Bound();
    TestPeer peer(true);
    const int portB = Network_LocalPort(b);
    // These are the first three bytes of the little-endian frame mark 0xDEADC0DE, so the datagram
    // starts like a frame but is too short to be one.
    peer.SendTo(portB, "\xDE\xC0\xAD");                                     // short: one message of its bytes
    peer.SendTo(portB, U32(0xDEADC0DEu) + U32(12) + U32(1000) + "only 12"); // declares more than it holds
    peer.SendTo(portB, Framed("fine"));
    ASSERT_TRUE(PumpUntil([&] { return CountType(NETWORK_EVENT_DATA) == 2; }));
    // The wait above can end as soon as two messages are in. This condition never holds, so the
    // pumping runs to its limit and gives a wrongly delivered third message time to show up before
    // the exact count is checked.
    PumpUntil([] { return false; }, 3);
    const std::vector<NetEvent> data = OfType(NETWORK_EVENT_DATA);
    ASSERT_EQ(data.size(), 2u);
    EXPECT_EQ(data[0].bytes, "\xDE\xC0\xAD");
    EXPECT_EQ(data[1].bytes, "fine");
    EXPECT_NE(Logged().find("declares a longer payload"), std::string::npos);
}

TEST_F(UdpTest, AUdpServerReportsEachDatagramWithItsSender)
{
    const int32_t server = int32_t(Num("network_create_server", {1, 0, 4}));
    ASSERT_GE(server, 0);
    TestPeer one(true), two(true);
    // One sender frames its data and the other does not; the server has to report both, and the
    // sender's port is what tells them apart.
    one.SendTo(Network_LocalPort(server), Framed("from one"));
    two.SendTo(Network_LocalPort(server), "from two");
    ASSERT_TRUE(PumpUntil([&] { return CountType(NETWORK_EVENT_DATA) == 2; }));
    const std::vector<NetEvent> data = OfType(NETWORK_EVENT_DATA);
    EXPECT_EQ(data[0].bytes, "from one");
    EXPECT_EQ(data[0].Num("port"), one.LocalPort());
    EXPECT_EQ(data[1].Num("port"), two.LocalPort());
    EXPECT_EQ(data[1].Num("id"), server);
    // UDP has no connections, so datagrams from new senders must not produce connect or disconnect
    // events.
    EXPECT_EQ(CountType(NETWORK_EVENT_CONNECT) + CountType(NETWORK_EVENT_DISCONNECT), 0u);
    Call("network_set_config", {2, server});
    EXPECT_EQ(TakeError(), "unable to enable reliable UDP on a server it must be a socket");
}

TEST_F(UdpTest, AReliableDatagramIsNumberedAndSealed)
{
    const int32_t a = Bound();
    // Setting 2 turns on reliable mode for this one socket, and it has to be set before the send
    // that is to be numbered.
    Call("network_set_config", {2, a});
    TestPeer peer(true);
    std::string payload(100, 'p');
    // In reliable mode the result is the payload size alone, 100, although 12 + 100 = 112 bytes go
    // out on the wire.
    EXPECT_EQ(Num("network_send_udp", {a, "127.0.0.1", peer.LocalPort(), BufferOf(payload), 100}), 100);
    const std::string wire = peer.ReadDatagram();
    ASSERT_EQ(wire.size(), 112u);
    EXPECT_EQ(ReadU32(wire, 0), Crc(wire, 4));
    EXPECT_EQ(wire[4], 1);
    EXPECT_EQ(wire.substr(12), payload);
    // The test takes the number from the wire instead of assuming a first value, because the
    // acknowledgement built below must name exactly this datagram.
    const uint32_t number = ReadU32(wire, 8);
    EXPECT_EQ(ReliableUdp_PendingCount(), 1u);

    // An acknowledgement from another port cancels nothing; from the peer it was sent to, it does.
    std::string ack = U32(0) + std::string("\x02\0\0\0", 4) + U32(number + 1000) + U32(number);
    // An acknowledgement is 16 bytes: CRC, kind 2, its own number, then the number it confirms.
    // The CRC field starts as a placeholder and is filled in last, since the sum covers everything
    // from byte 4 on.
    const uint32_t crc = Crc(ack, 4);
    ack.replace(0, 4, U32(crc));
    TestPeer spoof(true);
    spoof.SendTo(Network_LocalPort(a), ack);
    PumpUntil([&] { return Logged().find("never") != std::string::npos; }, 5);
    // The bytes sent from the other port are the very ones that succeed below, so the sender's
    // port is the only reason the datagram is still pending here.
    EXPECT_EQ(ReliableUdp_PendingCount(), 1u);
    peer.SendTo(Network_LocalPort(a), ack);
    ASSERT_TRUE(PumpUntil([&] { return ReliableUdp_PendingCount() == 0; }));
    EXPECT_EQ(CountType(NETWORK_EVENT_DATA), 0u) << "acknowledgements are not delivered";

    // Damaged and short datagrams are dropped with a line.
    std::string damaged = wire;
    // Flipping one bit of the last payload byte leaves the header readable but makes the CRC
    // disagree. The five-byte datagram sent after it cannot even hold the 12-byte header.
    damaged.back() ^= 1;
    peer.SendTo(Network_LocalPort(a), damaged);
    peer.SendTo(Network_LocalPort(a), std::string("\x01\x02\x03\x04\x01", 5));
    ASSERT_TRUE(PumpUntil([&] { return Logged().find("short packet") != std::string::npos; }));
    EXPECT_NE(Logged().find("does not match, discarding!"), std::string::npos);
    EXPECT_EQ(CountType(NETWORK_EVENT_DATA), 0u);
}

// A numbered datagram built by the test: CRC, kind 1, number, payload.
std::string Numbered(uint32_t number, const std::string& payload)
{
    // The explicit length 4 matters: built from a plain literal, the string would end at the first
    // zero byte and the number would land three bytes too early.
    std::string d = U32(0) + std::string("\x01\0\0\0", 4) + U32(number) + payload;
    const uint32_t crc = Crc(d, 4);
    d.replace(0, 4, U32(crc));
    return d;
}

TEST_F(UdpTest, ResendsStopAfterTheirLimitAndDuplicatesAreAcknowledgedAgain)
{
    // With both intervals at zero no time has to pass, so resends are driven by the count of
    // Network_Update calls and the test needs no sleeping.
    g_ReliableUdpTiming.ackInterval = 0;
    g_ReliableUdpTiming.resendInterval = 0;
    const int32_t a = Bound();
    Call("network_set_config", {2, a});
    TestPeer silent(true);
    EXPECT_EQ(Num("network_send_udp", {a, "127.0.0.1", silent.LocalPort(), BufferOf("anyone?"), 7}), 7);
    // Three updates beyond the limit leave room for the datagram to be given up, and would reveal
    // a resend past the limit.
    for (int i = 0; i < RELIABLE_UDP_MAX_RESENDS + 3; ++i)
        Network_Update();
    int copies = 0;
    while (Host::SocketReadable(silent.Handle(), 0) && !silent.ReadDatagram().empty())
        ++copies;
    // The first send is not a resend, so a limit of 10 puts 11 copies on the wire.
    EXPECT_EQ(copies, 1 + RELIABLE_UDP_MAX_RESENDS);
    EXPECT_EQ(ReliableUdp_PendingCount(), 0u);
    EXPECT_NE(Logged().find("not acknowledged after 10 resends, dropped"), std::string::npos);

    // The same numbered datagram twice: delivered once, acknowledged both times.
    TestPeer sender(true);
    for (int round = 0; round < 2; ++round)
    {
        sender.SendTo(Network_LocalPort(a), Numbered(77, "once"));
        // Each round waits for its acknowledgement before the next starts, so the second copy
        // arrives after the first was handled and is a true repeat. It must be answered again,
        // because a sender whose acknowledgement was lost would otherwise go on resending.
        ASSERT_TRUE(PumpUntil([&] { return Host::SocketReadable(sender.Handle(), 0); }));
        const std::string ack = sender.ReadDatagram();
        ASSERT_EQ(ack.size(), 16u);
        EXPECT_EQ(ack[4], 2);
        EXPECT_EQ(ReadU32(ack, 12), 77u);
        EXPECT_EQ(ReadU32(ack, 0), Crc(ack, 4));
    }
    EXPECT_EQ(CountType(NETWORK_EVENT_DATA), 1u);
    EXPECT_EQ(OfType(NETWORK_EVENT_DATA)[0].bytes, "once");
    EXPECT_NE(Logged().find("Already received packet 77 from 127.0.0.1"), std::string::npos);
    EXPECT_EQ(ReliableUdp_PendingCount(), 0u) << "acknowledgements are never kept for resending";
}

// A proxy between two sockets that damages traffic in both directions, from a fixed seed.
class ImpairmentProxy
{
  public:
    // The fixed seed repeats the sequence of random numbers, but which datagram meets which number
    // still depends on the order of arrival.
    ImpairmentProxy(int portB, uint32_t seed) : m_portB(portB), m_random(seed) {}

    int FrontPort() const { return m_front.LocalPort(); }
    // Moves what waits on both sides, impaired, and releases held datagrams.
    void Pump()
    {
        // The front side goes first because it learns the port of A, which the way back needs. B
        // has nobody to answer until something from A has been forwarded, so the port is known by
        // then.
        Forward(m_front, m_back, m_portB, m_portA, true);
        Forward(m_back, m_front, 0, m_portA, false);
        std::vector<Held> still;
        // Held datagrams are counted down after both directions were moved. A count of 1 is
        // therefore released in this same call, yet behind everything just forwarded, and a count
        // of 4 waits for three further calls.
        for (Held& h : m_held)
            if (--h.rounds <= 0)
                h.from->SendTo(h.port, h.bytes);
            else
                still.push_back(h);
        m_held.swap(still);
    }

  private:
    struct Held
    {
        // Points at one of the proxy's own two peers, so a proxy must not be copied or moved while
        // datagrams are held.
        TestPeer* from;
        int port;
        std::string bytes;
        int rounds;
    };
    void Forward(TestPeer& in, TestPeer& out, int toPort, int& aPort, bool fromA)
    {
        for (;;)
        {
            char buf[65536];
            uint32_t address = 0;
            int port = 0;
            if (!Host::SocketReadable(in.Handle(), 0)) return;
            const long n = Host::SocketRecvFrom(in.Handle(), buf, sizeof buf, &address, &port);
            // Zero is a valid result, an empty datagram, and goes on through the impairments; only
            // a negative result ends the loop.
            if (n < 0) return;
            if (fromA) aPort = port;
            const int to = fromA ? toPort : aPort;
            std::string bytes(buf, size_t(n));
            const uint32_t roll = m_random() % 100;
            if (roll < 15) continue; // lost
            // Rolls 15 to 19 flip one bit and 20 to 24 cut at least one byte off the end; both are
            // then sent below, so the receiver's checks must turn the damage into a loss. A
            // datagram too small for its damage falls through to the duplicate case.
            if (roll < 20 && !bytes.empty())
                bytes[m_random() % bytes.size()] ^= char(1 << (m_random() % 8));
            else if (roll < 25 && bytes.size() > 1)
                bytes.resize(m_random() % bytes.size());
            else if (roll < 35)
                out.SendTo(to, bytes); // duplicated
            // Rolls 25 to 34 were already sent once above and go out here a second time. Rolls 35
            // to 49 are held for 1 to 4 rounds, and 50 to 99 pass unchanged.
            if (roll >= 35 && roll < 50)
                m_held.push_back({&out, to, bytes, int(1 + m_random() % 4)}); // delayed and reordered
            else
                out.SendTo(to, bytes);
        }
    }

    TestPeer m_front{true}, m_back{true};
    int m_portB;
    int m_portA = 0;
    std::mt19937 m_random;
    std::vector<Held> m_held;
};

TEST_F(UdpTest, ReliableModeDeliversEachPayloadOnceThroughAnImpairedPath)
{
    g_ReliableUdpTiming.ackInterval = 0;
    g_ReliableUdpTiming.resendInterval = 20000;
    const int32_t a = Bound(), b = Bound();
    Call("network_set_config", {2, a});
    Call("network_set_config", {2, b});
    ImpairmentProxy proxy(Network_LocalPort(b), 1234);
    constexpr int kCount = 120;
    for (int i = 0; i < kCount; ++i)
    {
        // The number makes each payload unique and the tail of 3 * i letters varies the length,
        // from none up to 357, so a mixed-up or shortened payload cannot pass for another.
        const std::string payload = "payload " + std::to_string(i) + std::string(size_t(i * 3), 'z');
        EXPECT_EQ(Num("network_send_udp", {a, "127.0.0.1", proxy.FrontPort(), BufferOf(payload), int(payload.size())}),
                  double(payload.size()));
    }
    // A multiset keeps repeats, so a payload delivered twice raises the total above the count of
    // distinct ones.
    std::multiset<std::string> got;
    const bool done = PumpUntil(
        [&]
        {
            proxy.Pump();
            for (const NetEvent& e : m_events)
                got.insert(e.bytes);
            // The events are cleared once copied; otherwise the next call of this condition would
            // count them again as duplicates.
            m_events.clear();
            // Using >= lets a run with duplicates finish and fail on the counts below. Waiting for
            // zero pending also requires that the acknowledgements found their way back through
            // the same damage.
            return got.size() >= size_t(kCount) && ReliableUdp_PendingCount() == 0;
        },
        3000);
    EXPECT_TRUE(done) << "delivered " << got.size() << ", pending " << ReliableUdp_PendingCount();
    std::set<std::string> distinct(got.begin(), got.end());
    EXPECT_EQ(distinct.size(), size_t(kCount));
    EXPECT_EQ(got.size(), size_t(kCount)) << "no payload twice";
    for (int i = 0; i < kCount; ++i)
        EXPECT_EQ(distinct.count("payload " + std::to_string(i) + std::string(size_t(i * 3), 'z')), 1u) << i;
}

} // namespace
