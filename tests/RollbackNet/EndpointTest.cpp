// The endpoint protocol between two endpoints joined by a hand-carried wire, on a fake clock: the handshake, inputs
// over loss, the timers, sequence numbers, hostile datagrams, acknowledgements and the frame advantage.
#include "FakeNet.h"

#include "Multiplayer/Lib/Network/UdpProtocol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

using namespace Rollback;

namespace
{

// The two addresses differ in port alone, so telling the peers apart depends on the port being
// compared.
const NetAddress kAddrA{0x7f000001, 7001};
const NetAddress kAddrB{0x7f000001, 7002};

// The size comes from the byte count, which has to fit in `in.bits` and match the input size given
// to Init; the longest used here is 30 bytes.
NetInput Input(int generation, int frame, std::vector<uint8_t> bytes)
{
    NetInput in;
    in.generation = generation;
    in.frame = frame;
    in.size = int(bytes.size());
    std::memcpy(in.bits, bytes.data(), bytes.size());
    return in;
}

// Nothing moves by itself: what an endpoint sends is recorded in its RecordingSender until Deliver
// carries it over, and time passes when a test advances the clock. That lets a test drop, edit or
// hold back single datagrams.
class EndpointPair : public ::testing::Test
{
  protected:
    EndpointPair() : sa(clock), sb(clock), a(clock), b(clock) {}

    // Each endpoint is given its peer's index and address: A expects queue 1 at kAddrB, B expects
    // queue 0 at kAddrA.
    void Init(int inputSize = 1, uint32_t connectionId = 0)
    {
        a.Init(&sa, 1, kAddrB, statusA, connectionId, inputSize);
        b.Init(&sb, 0, kAddrA, statusB, connectionId, inputSize);
    }
    // Carries what each side sent to the other; `keep` may drop a datagram (false) on its way.
    void Deliver(const std::function<bool(const SentDatagram&)>& keep = nullptr)
    {
        // Both outboxes are emptied before anything is handed over. Replies sent from within OnMsg
        // land in the fresh vectors and wait for the next Deliver, and the vectors being walked
        // cannot grow under the loops.
        std::vector<SentDatagram> fromA, fromB;
        fromA.swap(sa.sent);
        fromB.swap(sb.sent);
        // `keep` is asked before HandlesMsg, so a filter that counts sees each recorded datagram,
        // including those the endpoint would refuse.
        for (const SentDatagram& d : fromA)
            if ((!keep || keep(d)) && b.HandlesMsg(kAddrA, d.bytes.data(), d.bytes.size()))
                b.OnMsg(d.bytes.data(), d.bytes.size());
        for (const SentDatagram& d : fromB)
            if ((!keep || keep(d)) && a.HandlesMsg(kAddrB, d.bytes.data(), d.bytes.size()))
                a.OnMsg(d.bytes.data(), d.bytes.size());
    }
    // What the polls send here arrives in the next step, so a one-way trip takes 1 ms of fake
    // time.
    void Step(const std::function<bool(const SentDatagram&)>& keep = nullptr)
    {
        Deliver(keep);
        a.OnLoopPoll();
        b.OnLoopPoll();
        clock.Advance(1);
    }
    void SyncBoth(int inputSize = 1)
    {
        Init(inputSize);
        a.Synchronize();
        b.Synchronize();
        // The bound turns a stalled handshake into a failed assertion instead of an endless loop.
        for (int i = 0; i < 50 && !(a.IsRunning() && b.IsRunning()); ++i)
            Step();
        ASSERT_TRUE(a.IsRunning() && b.IsRunning());
        // Tests start with the handshake events gone; the last Deliver then hands over what was
        // still waiting in the outboxes.
        Drain(a);
        Drain(b);
        Deliver();
    }
    static std::vector<EndpointEvent> Drain(UdpProtocol& e)
    {
        std::vector<EndpointEvent> out;
        EndpointEvent ev;
        while (e.GetEvent(&ev))
            out.push_back(ev);
        return out;
    }
    // Datagrams that fail to decode are left out, so the result can be shorter than `sent`.
    static std::vector<UdpMsg> Decoded(const std::vector<SentDatagram>& sent)
    {
        std::vector<UdpMsg> out;
        for (const SentDatagram& d : sent)
        {
            UdpMsg m;
            if (DecodeUdpMsg(d.bytes.data(), d.bytes.size(), &m) == UdpDecodeError::None) out.push_back(m);
        }
        return out;
    }

    // Construction follows this order: the clock comes before the senders and endpoints built from
    // it, and the senders before the endpoints that Init points at them.
    FakeNetClock clock;
    RecordingSender sa, sb;
    WireConnectStatus statusA[kUdpMaxPlayers], statusB[kUdpMaxPlayers];
    UdpProtocol a, b;
};

} // namespace

TEST_F(EndpointPair, TheHandshakeTakesFiveRoundTripsThenFixesTheMagic)
{
    Init();
    a.Synchronize();
    b.Synchronize();
    for (int i = 0; i < 50 && !(a.IsRunning() && b.IsRunning()); ++i)
        Step();
    ASSERT_TRUE(a.IsRunning() && b.IsRunning());
    const std::vector<EndpointEvent> events = Drain(a);
    // One connected event, four progress events counting 1 to 4 of 5, and one synchronized event.
    // The fifth round trip reports completion in place of a count of 5.
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events[0].type, EndpointEvent::kConnected);
    for (int i = 1; i <= 4; ++i)
    {
        EXPECT_EQ(events[size_t(i)].type, EndpointEvent::kSynchronizing);
        EXPECT_EQ(events[size_t(i)].count, i);
        EXPECT_EQ(events[size_t(i)].total, 5);
    }
    EXPECT_EQ(events[5].type, EndpointEvent::kSynchronized);
    EXPECT_TRUE(a.IsConnected());

    // From now on only B's magic counts: a keep-alive under another magic is rejected.
    UdpMsg alien;
    alien.header.type = UdpMsgType::KeepAlive;
    // The cast wraps 65535 + 1 to 0, so the value differs from B's magic whatever that magic is.
    alien.header.magic = uint16_t(b.Magic() + 1);
    uint8_t buf[kEndpointMaxDatagram];
    const size_t n = EncodeUdpMsg(alien, buf);
    const uint32_t before = a.Drops().foreign;
    a.OnMsg(buf, n);
    EXPECT_EQ(a.Drops().foreign, before + 1);
}

TEST_F(EndpointPair, InputsArriveOnceAndInOrderOverLoss)
{
    SyncBoth(2);
    uint32_t dropped = 0;
    std::vector<int> frames;
    for (int f = 0; f < 300; ++f)
    {
        // Both bytes can be recomputed from the frame number on arrival. The first changes with
        // each frame and wraps (frame 37 gives 259, stored as 3); the second changes once in 8
        // frames.
        a.SendInput(Input(0, f, {uint8_t(f * 7), uint8_t(f >> 3)}));
        // Two of every five datagrams are lost, both ways.
        Step([&](const SentDatagram&) { return ++dropped % 5 >= 2; });
        for (const EndpointEvent& e : Drain(b))
            if (e.type == EndpointEvent::kInput)
            {
                frames.push_back(e.input.frame);
                EXPECT_EQ(e.input.bits[0], uint8_t(e.input.frame * 7));
                EXPECT_EQ(e.input.bits[1], uint8_t(e.input.frame >> 3));
            }
        // With the 1 ms in Step a frame lasts 21 ms, so the 300 frames span 6.3 seconds and the
        // resend timer has time to act.
        clock.Advance(20);
    }
    // An empty list would pass the loop below without checking anything.
    ASSERT_FALSE(frames.empty());
    for (size_t i = 0; i < frames.size(); ++i)
        ASSERT_EQ(frames[i], int(i));
    // Inputs from the last few frames may still be under way, since nothing is delivered after the
    // loop. Fewer than 300 are therefore accepted, though without gaps.
    EXPECT_GT(frames.size(), 290u);
    EXPECT_LT(a.PendingOutput(), 12u) << "acknowledged inputs leave the window";
}

TEST_F(EndpointPair, TimersOnTheClock)
{
    SyncBoth();
    a.SetDisconnectTimeout(5000);
    a.SetDisconnectNotifyStart(750);
    const uint32_t t0 = clock.now;
    std::vector<uint32_t> inputs, reports;
    std::vector<std::pair<uint32_t, EndpointEvent>> events;
    // From here A's datagrams are discarded and B is not polled, so A hears nothing and its
    // silence timers run undisturbed.
    sa.sent.clear();
    for (uint32_t t = 0; t <= 5100; ++t)
    {
        a.OnLoopPoll();
        for (const UdpMsg& m : Decoded(sa.sent))
        {
            if (m.header.type == UdpMsgType::Input) inputs.push_back(clock.now - t0);
            if (m.header.type == UdpMsgType::QualityReport) reports.push_back(clock.now - t0);
            EXPECT_NE(m.header.type, UdpMsgType::KeepAlive) << "the resends keep the link alive";
        }
        sa.sent.clear();
        for (const EndpointEvent& e : Drain(a))
            events.push_back({clock.now - t0, e});
        clock.Advance(1);
    }
    ASSERT_GE(inputs.size(), 3u);
    // The wait has to exceed 200 ms. Polled each millisecond, 200 is not enough and 201 is the
    // first poll that sends. The report interval of 1001 follows the same way. No input was
    // queued, yet Input messages still go out.
    EXPECT_EQ(inputs[1] - inputs[0], 201u) << "inputs are sent again after 200 ms without an exchange";
    EXPECT_EQ(inputs[2] - inputs[1], 201u);
    ASSERT_GE(reports.size(), 2u);
    EXPECT_EQ(reports[1] - reports[0], 1001u) << "a quality report each second";
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].second.type, EndpointEvent::kNetworkInterrupted);
    // The event carries the time left before the disconnect: 5000 - 750 = 4250.
    EXPECT_EQ(events[0].second.disconnectTimeout, 4250);
    EXPECT_EQ(events[1].second.type, EndpointEvent::kDisconnected);
    // Both moments are measured from the same last arrival, so their difference does not depend on
    // when that was.
    EXPECT_EQ(events[1].first - events[0].first, 5000u - 750u) << "the notice at 750 ms, the disconnect at 5000 ms";

    a.Disconnect();
    // This limit is inclusive, unlike the resend wait: at 4999 ms the endpoint is still up, and at
    // exactly 5000 it is gone.
    clock.Advance(4999);
    a.OnLoopPoll();
    EXPECT_TRUE(a.IsInitialized());
    clock.Advance(1);
    a.OnLoopPoll();
    EXPECT_FALSE(a.IsInitialized()) << "the endpoint shuts down 5000 ms after its disconnect";
}

TEST_F(EndpointPair, SilenceIsNoticedAndADatagramResumes)
{
    SyncBoth();
    a.SetDisconnectTimeout(5000);
    a.SetDisconnectNotifyStart(750);
    // One millisecond past the notice limit, in a single jump; the one poll must still yield one
    // event.
    clock.Advance(751);
    a.OnLoopPoll();
    // B's own timers are overdue as well, so this poll makes it send the datagram that ends A's
    // silence.
    b.OnLoopPoll();
    std::vector<EndpointEvent> e = Drain(a);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].type, EndpointEvent::kNetworkInterrupted);
    Deliver();
    e = Drain(a);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].type, EndpointEvent::kNetworkResumed);
}

TEST_F(EndpointPair, AKeepAliveGoesOutWhenOnlyThePeerSends)
{
    SyncBoth();
    sa.sent.clear();
    a.OnLoopPoll();
    sa.sent.clear();
    // A's own input never reaches B (so A's window stays unacknowledged); B streams inputs every 50 ms, which refresh
    // A's resend stamp, so A has nothing to resend and sends keep-alives instead.
    a.SendInput(Input(0, 0, {1}));
    std::vector<uint32_t> keepAlives;
    for (int f = 0; f < 20; ++f)
    {
        b.SendInput(Input(0, f, {uint8_t(f)}));
        // Keeping what is addressed to A loses A's own traffic. The swap in Deliver still empties
        // A's outbox, so the list decoded below holds just what A sent in this round.
        Deliver([](const SentDatagram& d) { return d.to == kAddrA; });
        a.OnLoopPoll();
        for (const UdpMsg& m : Decoded(sa.sent))
            if (m.header.type == UdpMsgType::KeepAlive) keepAlives.push_back(clock.now);
        sa.sent.clear();
        clock.Advance(50);
    }
    ASSERT_GE(keepAlives.size(), 2u);
    // Polls fall on multiples of 50 ms. At 200 ms the wait is not yet exceeded, so the keep-alive
    // leaves at 250.
    EXPECT_EQ(keepAlives[1] - keepAlives[0], 250u) << "more than 200 ms after the last send, polled every 50 ms";
}

TEST_F(EndpointPair, SequenceNumbersWrap)
{
    SyncBoth();
    // Each row: the sequence taken last, then the one that arrives.
    const struct
    {
        uint16_t last, next;
        bool taken;
    } rows[] = {{65535, 2, true}, {100, 65000, false}, {500, 500, true}, {500, 499, false}, {0x7fff, 0xffff, true}};
    // The forward distance modulo 65536 decides. From 65535 to 2 it is 3, taken; from 100 to 65000
    // it is 64900, which counts as going back. A repeat (distance 0) is taken, and so is exactly
    // half the range: 0x7fff to 0xffff is 32768.
    for (const auto& row : rows)
    {
        uint8_t buf[kEndpointMaxDatagram];
        UdpMsg m;
        m.header.type = UdpMsgType::KeepAlive;
        m.header.magic = b.Magic();
        // Walk up to the row's last sequence in steps the endpoint takes.
        while (a.NextReceiveSequence() != row.last)
        {
            // NextReceiveSequence serves here as the sequence taken last. The cast keeps the gap
            // modulo 65536, and steps of at most 0x4000 stay below half the range, so the endpoint
            // does not see them as stale. From 500 to 32767 the gap is 32267, walked as 16384 and
            // then 15883.
            const uint16_t gap = uint16_t(row.last - a.NextReceiveSequence());
            m.header.sequence = uint16_t(a.NextReceiveSequence() + std::min<uint16_t>(gap, 0x4000));
            // The call passes a pointer to `buf`, and the encoding finishes before OnMsg starts,
            // so the endpoint reads the new bytes.
            a.OnMsg(buf, EncodeUdpMsg(m, buf));
        }
        const uint32_t stale = a.Drops().stale;
        m.header.sequence = row.next;
        a.OnMsg(buf, EncodeUdpMsg(m, buf));
        EXPECT_EQ(a.Drops().stale == stale, row.taken) << row.last << " then " << row.next;
    }
}

// A valid input message from A, then one field broken per row: B drops it, counts it, and queues nothing; the valid
// message that follows is still taken as if the bad one had never come.
TEST_F(EndpointPair, HostileInputsChangeNothing)
{
    SyncBoth(2);
    // After frames 0 and 1 B waits for frame 2, which gives the broken rows a stream in progress
    // to disturb.
    a.SendInput(Input(0, 0, {1, 0}));
    a.SendInput(Input(0, 1, {3, 0}));
    Deliver();
    Drain(b);
    sa.sent.clear();
    a.SendInput(Input(0, 2, {7, 1}));
    // SendInput must send at once, without a poll, and in one datagram, which then serves as the
    // template for the rows.
    ASSERT_EQ(sa.sent.size(), 1u);
    const std::vector<uint8_t> good = sa.sent[0].bytes;
    sa.sent.clear();
    UdpMsg base;
    ASSERT_EQ(DecodeUdpMsg(good.data(), good.size(), &base), UdpDecodeError::None);

    const struct
    {
        const char* what;
        std::function<void(UdpMsg&)> edit;
        NetAddress from;
    } rows[] = {
        {"magic", [](UdpMsg& m) { m.header.magic ^= 0x100; }, kAddrA},
        {"input size", [](UdpMsg& m) { m.input.inputSize = 3; }, kAddrA},
        {"start frame past the next", [](UdpMsg& m) { m.input.startFrame = 5; }, kAddrA},
        {"older generation", [](UdpMsg& m) { m.input.startGeneration = uint32_t(-1); }, kAddrA},
        {"bit index past the input",
         [](UdpMsg& m)
         {
             // One frame changing bit 200 of a 2-byte input.
             std::memset(m.input.bits, 0, sizeof m.input.bits);
             // The eight entries from the third on are 200 with its lowest bit first: 8 + 64 +
             // 128. A 2-byte input has bits 0 to 15, so the index lies far outside it. The closing
             // 0 ends the frame, which leaves the index as the broken part.
             const int bits[] = {1, 1, 0, 0, 0, 1, 0, 0, 1, 1, 0};
             // Bits fill each byte from the lowest up: entries 0, 1 and 5 make the first byte 1 +
             // 2 + 32 = 35, and entries 8 and 9 make the second 3.
             for (int p = 0; p < 11; ++p)
                 m.input.bits[p / 8] |= uint8_t(bits[p] << (p % 8));
             m.input.numBits = 11;
         },
         kAddrA},
        {"stream without its end", [](UdpMsg& m) { m.input.bits[0] = 0xff, m.input.numBits = 3; }, kAddrA},
        {"sender port", [](UdpMsg&) {}, NetAddress{kAddrA.address, 7003}},
        {"sender address", [](UdpMsg&) {}, NetAddress{0x7f000002, kAddrA.port}},
    };
    for (const auto& row : rows)
    {
        // A fresh copy per row keeps one row's damage out of the next. The edit is made on the
        // decoded message and encoded anew, whereas the raw damage further down alters encoded
        // bytes.
        UdpMsg m = base;
        row.edit(m);
        uint8_t buf[kEndpointMaxDatagram];
        const size_t n = EncodeUdpMsg(m, buf);
        const NetDropCounters before = b.Drops();
        if (b.HandlesMsg(row.from, buf, n)) b.OnMsg(buf, n);
        const NetDropCounters& after = b.Drops();
        // A datagram from a wrong port or address is turned away by HandlesMsg, so OnMsg does not
        // run and no counter may move. Rows from the right address must raise the sum by exactly
        // one, whichever of the three counters takes it.
        const bool addressed = row.from == kAddrA;
        EXPECT_EQ(after.foreign + after.badStream + after.malformed,
                  before.foreign + before.badStream + before.malformed + (addressed ? 1u : 0u))
            << row.what;
        EXPECT_TRUE(Drain(b).empty()) << row.what;
        // sb is not cleared after the valid inputs were delivered, so this also requires that B
        // sent nothing straight back for those.
        EXPECT_TRUE(sb.sent.empty()) << row.what;
    }
    // Raw damage: a cut datagram, a bit count past the datagram, one bit flipped in the stream.
    for (size_t cut : {good.size() - 1, size_t(40)})
    {
        const uint32_t malformed = b.Drops().malformed;
        // OnMsg is called directly, without HandlesMsg in front, so the endpoint's own decoding
        // has to refuse the cut datagram.
        b.OnMsg(good.data(), cut);
        EXPECT_EQ(b.Drops().malformed, malformed + 1);
    }
    std::vector<uint8_t> flipped = good;
    flipped.back() ^= 1;
    const uint32_t malformed = b.Drops().malformed;
    b.OnMsg(flipped.data(), flipped.size());
    EXPECT_EQ(b.Drops().malformed, malformed + 1);
    EXPECT_TRUE(Drain(b).empty());
    b.OnMsg(good.data(), good.size());
    const std::vector<EndpointEvent> e = Drain(b);
    // One event for frame 2 shows that the refused messages neither used up the frame nor changed
    // the state it is decoded against.
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].input.frame, 2);
    EXPECT_EQ(e[0].input.bits[0], 7);
    EXPECT_EQ(e[0].input.bits[1], 1);
}

TEST_F(EndpointPair, ThroughARelayOnlyTheSessionsConnectionAndThePeersQueueCount)
{
    a.Init(&sa, 1, kAddrB, statusA, 0x5eed, 1);
    a.Synchronize();
    ASSERT_EQ(sa.sent.size(), 1u);
    std::vector<uint8_t> d = sa.sent[0].bytes;
    UdpMsgHeader h;
    ASSERT_TRUE(DecodeUdpHeader(d.data(), d.size(), &h));
    EXPECT_EQ(h.connectionId, 0x5eedu);
    EXPECT_EQ(h.queue, 1);
    // A's own datagram stands in for one from B. That works because the header carries the same
    // queue and connection id that A was given in Init and checks on arrival.
    EXPECT_TRUE(a.HandlesMsg(kAddrB, d.data(), d.size()));
    // The edits rely on the header layout: byte 4 is the queue, byte 0 belongs to the connection
    // id.
    d[4] = 2; // another player's queue
    EXPECT_FALSE(a.HandlesMsg(kAddrB, d.data(), d.size()));
    // Putting the queue back leaves the connection id as the sole reason for the last refusal.
    d[4] = 1;
    d[0] ^= 1; // another session
    EXPECT_FALSE(a.HandlesMsg(kAddrB, d.data(), d.size()));
}

TEST_F(EndpointPair, AnAckCancelsOnlyInputsThatWentOut)
{
    Init(30);
    a.Synchronize();
    b.Synchronize();
    for (int i = 0; i < 50 && !(a.IsRunning() && b.IsRunning()); ++i)
        Step();
    ASSERT_TRUE(a.IsRunning());
    // Every bit changes every frame: one frame fills most of a stream, so each message carries one frame.
    std::vector<uint8_t> ones(30, 0xff), zeros(30, 0);
    a.SendInput(Input(0, 0, ones));
    a.SendInput(Input(0, 1, zeros));
    a.SendInput(Input(0, 2, ones));
    EXPECT_EQ(a.PendingOutput(), 3u);
    UdpMsg ack;
    ack.header.type = UdpMsgType::InputAck;
    ack.header.magic = b.Magic();
    // One past the last sequence taken, so the forged message is not dropped as stale before its
    // contents count.
    ack.header.sequence = uint16_t(a.NextReceiveSequence() + 1);
    ack.ackGeneration = 0;
    // Far beyond what A has queued. If the acknowledgement were believed as it stands, all three
    // inputs would leave the window and B could not get frames 1 and 2.
    ack.ackFrame = 1000;
    uint8_t buf[kEndpointMaxDatagram];
    a.OnMsg(buf, EncodeUdpMsg(ack, buf));
    EXPECT_EQ(a.PendingOutput(), 2u) << "only frame 0 was ever in a stream";
    // The rest still reach B, one a message.
    std::vector<int> frames;
    // B has not seen frame 0 yet although A has dropped it as acknowledged. It still arrives,
    // because the datagram holding it waits in A's outbox for the first Step.
    for (int i = 0; i < 20; ++i)
    {
        Step();
        // Longer than the 200 ms resend wait, so a poll in the next round can send what is still
        // pending.
        clock.Advance(250);
        for (const EndpointEvent& e : Drain(b))
            if (e.type == EndpointEvent::kInput) frames.push_back(e.input.frame);
    }
    EXPECT_EQ(frames, (std::vector<int>{0, 1, 2}));
}

TEST_F(EndpointPair, RoundTripsAreClampedAndTheAdvantageRecommendsAWait)
{
    SyncBoth();
    a.SetDisconnectTimeout(5000);
    uint8_t buf[kEndpointMaxDatagram];
    UdpMsg reply;
    reply.header.type = UdpMsgType::QualityReply;
    reply.header.magic = b.Magic();
    reply.header.sequence = a.NextReceiveSequence();
    // The round trip is the clock minus the echoed ping. 40 ms ago gives 40, a time in the future
    // gives 0 instead of a negative or huge value, and 900000 ms ago is cut to 5000. Being
    // unsigned, the subtraction also works if it wraps below zero.
    const struct
    {
        uint32_t pong;
        int rtt;
    } rows[] = {{clock.now - 40, 40}, {clock.now + 1000, 0}, {clock.now - 900000, 5000}};
    for (const auto& row : rows)
    {
        reply.ping = row.pong;
        // Raised before each send, as the starting value is the sequence A took last.
        reply.header.sequence++;
        a.OnMsg(buf, EncodeUdpMsg(reply, buf));
        EXPECT_EQ(a.RoundTripTime(), row.rtt);
    }
    reply.ping = clock.now; // round trip 0 from here on
    reply.header.sequence++;
    a.OnMsg(buf, EncodeUdpMsg(reply, buf));

    // B's frame 10 arrives now; A is on frame 22: 12 frames ahead.
    for (int f = 0; f <= 10; ++f)
        b.SendInput(Input(0, f, {uint8_t(f)}));
    Deliver();
    a.SetLocalFrameNumber(22, 0);
    // With a round trip of 0 nothing is added for travel time, so the advantage is the plain
    // difference 22 - 10.
    EXPECT_EQ(a.LocalFrameAdvantage(), 12);
    // Each send adds one sample of the advantage; 40 of them at 12 settle the average.
    for (int f = 0; f < 40; ++f)
        a.SendInput(Input(0, f, {0}));
    EXPECT_EQ(a.RecommendFrameDelay(), 9) << "an average of 12 asks for the most, 9";
    // 24 frames at 2 and 16 at 3 average 2.4: no wait.
    a.SetLocalFrameNumber(12, 0);
    // Frame numbers go on from 40, since inputs must follow one another. These samples are 12 - 10
    // = 2, the next ones 13 - 10 = 3.
    for (int f = 40; f < 64; ++f)
        a.SendInput(Input(0, f, {0}));
    a.SetLocalFrameNumber(13, 0);
    for (int f = 64; f < 80; ++f)
        a.SendInput(Input(0, f, {0}));
    // (24 * 2 + 16 * 3) / 40 = 2.4, which holds only if the 40 new samples have pushed out the
    // earlier ones at 12.
    EXPECT_EQ(a.RecommendFrameDelay(), 0);
}
