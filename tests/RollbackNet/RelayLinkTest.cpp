// The relay link on a fake clock: reliable sends and their back-off, acknowledgements, the chat pace, events in
// order and once each, the opening answer's checks, round trips, and the user token.
#include "FakeNet.h"

#include "Multiplayer/Lib/Network/UdpRelayProtocol.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Rollback;

namespace
{

// Drives a relay link on a clock the tests advance by hand, with a recording sender in place of a
// socket. What the link sends is read back through Sent, which decodes the record and empties it.
// What a server would say goes in through FromServer, and Events takes out what the link made of
// it. Resends show up after Poll, so a test has to advance the clock and poll before it can see
// them. The googletest fixture gives each test its own clock, sender and link, so no sequence
// number or pending message carries over.
const NetAddress kServer{0x7f000001, 9000};

class RelayLink : public ::testing::Test
{
  protected:
    RelayLink() : sender(clock), link(&sender, clock, kServer) {}

    // Takes the datagrams recorded since the last call. A test that wants just the effect of its
    // next step must first drain what came before.
    std::vector<UdpRelayMsg> Sent()
    {
        std::vector<UdpRelayMsg> out;
        for (const SentDatagram& d : sender.sent)
        {
            UdpRelayMsg m;
            // EXPECT and not ASSERT: a fatal assertion returns without a value, so googletest
            // allows it only in functions returning void.
            EXPECT_EQ(DecodeRelayMsg(d.bytes.data(), d.bytes.size(), &m), RelayDecodeError::None);
            EXPECT_EQ(d.to, kServer);
            out.push_back(m);
        }
        sender.sent.clear();
        return out;
    }
    // A message from the server, through the wire coding.
    void FromServer(UdpRelayMsg m)
    {
        // Coding and decoding first means the link sees just the fields this message type carries
        // on the wire; a field set on the wrong type is lost here as it would be in play. The
        // ASSERT below leaves this helper only, and the calling test goes on.
        uint8_t buf[kRelayMaxDatagram];
        const size_t n = EncodeRelayMsg(m, buf);
        UdpRelayMsg back;
        ASSERT_EQ(DecodeRelayMsg(buf, n, &back), RelayDecodeError::None);
        link.Receive(back);
    }
    // Builds a message of an ordered type. The sequence places it in its order, while the id is
    // what the link acknowledges, so the two are chosen apart.
    UdpRelayMsg Ordered(RelayMsgType type, uint32_t sequence, uint32_t id)
    {
        UdpRelayMsg m;
        m.type = type;
        m.sequence = sequence;
        m.messageId = id;
        // The text names the sequence, "m2" for sequence 2, so a test can tell from an event alone
        // which message it came from. 128 is the width of the chat text on the wire.
        std::snprintf(m.text, 128, "m%u", sequence);
        return m;
    }
    // Empties the link's event queue, so a second call with nothing received in between gives an
    // empty list.
    std::vector<RelayEvent> Events()
    {
        std::vector<RelayEvent> out;
        RelayEvent e;
        while (link.GetEvent(&e))
            out.push_back(e);
        return out;
    }

    // Members are built in the order they are declared. The clock has to come first because the
    // sender and the link take it in their constructors, and the sender has to come before the
    // link that is given its address.
    FakeNetClock clock;
    RecordingSender sender;
    UdpRelayProtocol link;
};

} // namespace

TEST_F(RelayLink, ReliableSendsBackOffUntilAcknowledgedAndGiveUpAtTheLast)
{
    link.SendChecksumReport(7, 0xABCD);
    std::vector<uint32_t> times;
    // The listed gaps add up to 7000 ms, so 40 seconds leave ample room for the sends to run out.
    // The 10 ms step divides each gap, which lets the times be compared exactly.
    for (uint32_t t = 0; t < 40000; t += 10)
    {
        link.Poll();
        for (const UdpRelayMsg& m : Sent())
            if (m.type == RelayMsgType::ChecksumReport) times.push_back(t);
        // The clock moves after the poll, so t is the time since the report was first sent.
        clock.Advance(10);
    }
    ASSERT_EQ(times.size(), size_t(kRelayMaxSends));
    // The wait doubles from 200 ms and is held at 2000: after 1600 comes 2000, not 3200.
    const uint32_t gaps[] = {200, 400, 800, 1600, 2000, 2000};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(times[i + 1] - times[i], gaps[i]) << i;
    // Giving up also removes the message from the pending ones, and is counted once for the
    // message, not once for each send.
    EXPECT_EQ(link.PendingCount(), 0u);
    EXPECT_EQ(link.Drops().gaveUp, 1u);

    // Acknowledged: never sent again.
    link.SendChecksumReport(8, 1);
    // The loop above drained the record on each pass, so this holds the new report alone. It was
    // sent by the call itself, with no poll.
    const std::vector<UdpRelayMsg> first = Sent();
    ASSERT_EQ(first.size(), 1u);
    UdpRelayMsg ack;
    ack.type = RelayMsgType::MsgAck;
    ack.ackId = first[0].messageId;
    FromServer(ack);
    // Longer than the largest back-off of 2000 ms, so a report still pending would be sent again
    // by this one poll.
    clock.Advance(5000);
    link.Poll();
    for (const UdpRelayMsg& m : Sent())
        EXPECT_NE(m.type, RelayMsgType::ChecksumReport);
    EXPECT_EQ(link.PendingCount(), 0u);
}

// Two chats are queued 30 ms apart, so the second has to wait for the shared pace, and both then
// fall due for resending. The datagrams are read directly, not through Sent, because the test
// needs the time recorded with each.
TEST_F(RelayLink, ChatGoesOutAtMostOnceEvery100Ms)
{
    const uint32_t t0 = clock.now;
    link.SendChat("one", 2);
    clock.Advance(30);
    link.SendChat("two", 2);
    std::vector<std::pair<uint32_t, std::string>> chats;
    uint32_t firstId = 0;
    for (int t = 0; t < 1500; t += 10)
    {
        link.Poll();
        for (const SentDatagram& d : sender.sent)
        {
            UdpRelayMsg m;
            ASSERT_EQ(DecodeRelayMsg(d.bytes.data(), d.bytes.size(), &m), RelayDecodeError::None);
            if (m.type != RelayMsgType::ChatMsg) continue;
            // The recorded send time is used and not the loop's t: "one" left before the loop
            // began, when the clock stood 30 ms earlier.
            chats.push_back({d.at - t0, m.text});
            if (std::string(m.text) == "one") firstId = m.messageId;
        }
        sender.sent.clear();
        // 450 lies between the second sending of "one" at 200 and its third, due at 600. The
        // acknowledgement must stop that third one.
        if (clock.now - t0 == 450)
        {
            UdpRelayMsg ack;
            ack.type = RelayMsgType::MsgAck;
            ack.ackId = firstId;
            FromServer(ack);
        }
        clock.Advance(10);
    }
    // Each is resent on its own back-off; the shared pace keeps every two transmissions 100 ms apart.
    const std::vector<std::pair<uint32_t, std::string>> expected = {{0, "one"},   {100, "two"}, {200, "one"},
                                                                    {300, "two"}, {700, "two"}, {1500, "two"}};
    // "one" goes at 0 and 200, and is acknowledged before 600. "two" is held from 30 to 100, then
    // follows its own gaps: 100 + 200 = 300, 300 + 400 = 700, 700 + 800 = 1500. The loop polls up
    // to 1520, so the last one is seen.
    EXPECT_EQ(chats, expected);
}

TEST_F(RelayLink, OrderedEventsComeInOrderAndOnceEach)
{
    // Player preferences (sequence 1) before the start-game (sequence 0) of the same order: they wait.
    UdpRelayMsg prefs = Ordered(RelayMsgType::PlayerPrefs, 1, 10);
    // The length travels with the waiting message, and the event must still carry it after the
    // wait.
    prefs.length = 3;
    FromServer(prefs);
    EXPECT_TRUE(Events().empty());
    FromServer(Ordered(RelayMsgType::StartGame, 0, 11));
    std::vector<RelayEvent> e = Events();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].kind, RelayEventKind::StartGame);
    EXPECT_EQ(e[1].kind, RelayEventKind::PlayerPrefs);
    EXPECT_EQ(e[1].length, 3);

    // Chat: 2 and 1 wait for 0; a gap in chat holds back nothing of the other order; a duplicate is acknowledged again
    // and makes no second event.
    FromServer(Ordered(RelayMsgType::ChatMsg, 2, 20));
    FromServer(Ordered(RelayMsgType::ChatMsg, 1, 21));
    // Sequences 0 and 1 of this order are used up by the start-game and the preferences above, so
    // 2 is the next expected and comes out at once, though chat still waits for its 0.
    FromServer(Ordered(RelayMsgType::StartGame, 2, 22));
    e = Events();
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].kind, RelayEventKind::StartGame);
    FromServer(Ordered(RelayMsgType::ChatMsg, 0, 23));
    e = Events();
    ASSERT_EQ(e.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(std::string(e[size_t(i)].text), "m" + std::to_string(i));
    // Drops the acknowledgements of the messages above, so that the one counted below can only
    // answer the duplicate.
    sender.sent.clear();
    // The same id and sequence as before. Sequence 1 is already behind the next expected chat, 3.
    // It still needs an acknowledgement, since a sender that missed the first would go on
    // resending.
    FromServer(Ordered(RelayMsgType::ChatMsg, 1, 21));
    EXPECT_TRUE(Events().empty());
    const std::vector<UdpRelayMsg> acks = Sent();
    ASSERT_EQ(acks.size(), 1u);
    EXPECT_EQ(acks[0].type, RelayMsgType::MsgAck);
    EXPECT_EQ(acks[0].ackId, 21u);
    // Id 0 marks a message that expects no acknowledgement. If acknowledgements had ids of their
    // own, each would call for another.
    EXPECT_EQ(acks[0].messageId, 0u) << "acknowledgements are not reliable messages";
    EXPECT_EQ(link.PendingCount(), 0u);

    // Far ahead of the next expected chat: neither kept nor acknowledged; the heap stays bounded.
    for (uint32_t s = 3 + kRelayOrderWindow; s < 3 + 4 * kRelayOrderWindow; ++s)
        FromServer(Ordered(RelayMsgType::ChatMsg, s, 100 + s));
    // Chat 3 is expected next, so the first sequence refused is 3 + kRelayOrderWindow, the nearest
    // one outside the window. The loop sends three windows' worth, and each one is counted.
    EXPECT_EQ(link.Drops().windowFull, 3 * kRelayOrderWindow);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(link.HeapSize(), 0u);
}

TEST_F(RelayLink, TheAnswerToTheOpeningIsCheckedAndTaken)
{
    ASSERT_EQ(link.SetUserToken("8280337374edecad3952822235FDACFD----"), 0);
    RelayOpening opening;
    opening.roomId = 3;
    opening.roomSize = 2;
    link.Open(opening);
    const std::vector<UdpRelayMsg> sent = Sent();
    // The request and a first ping go out from Open itself, before any poll.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].type, RelayMsgType::RequestInfo);
    EXPECT_EQ(sent[0].roomId, 3u);
    const uint8_t token[16] = {0x82, 0x80, 0x33, 0x73, 0x74, 0xed, 0xec, 0xad,
                               0x39, 0x52, 0x82, 0x22, 0x35, 0xFD, 0xAC, 0xFD};
    EXPECT_EQ(0, std::memcmp(sent[0].userToken, token, 16)) << "the request carries the user token";
    EXPECT_EQ(sent[1].type, RelayMsgType::Ping);
    EXPECT_EQ(link.GetState(), UdpRelayProtocol::kWaitingForAnswer);

    // Room sizes and player indices outside the room are dropped; the link keeps waiting.
    const struct
    {
        // The size of the room and the receiver's own index in it. A room of 2 has players 0 and
        // 1, so {2, 2} is the first index past the end.
        uint8_t size, you;
    } bad[] = {{0, 0}, {5, 0}, {2, 2}, {1, 255}};
    for (const auto& row : bad)
    {
        UdpRelayMsg m;
        m.type = RelayMsgType::ResponseInfo;
        m.roomSize = row.size;
        m.you = row.you;
        FromServer(m);
        EXPECT_EQ(link.GetState(), UdpRelayProtocol::kWaitingForAnswer);
    }
    // Checked before the good answer, so the single event below must come from that answer.
    EXPECT_TRUE(Events().empty());
    UdpRelayMsg ok;
    ok.type = RelayMsgType::ResponseInfo;
    ok.roomSize = 2;
    ok.you = 1;
    FromServer(ok);
    const std::vector<RelayEvent> e = Events();
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].kind, RelayEventKind::Connected);
    EXPECT_EQ(e[0].roomSize, 2);
    EXPECT_EQ(e[0].playerIndex, 1);
    EXPECT_EQ(link.GetState(), UdpRelayProtocol::kAnswered);
    // A second answer changes nothing.
    FromServer(ok);
    EXPECT_TRUE(Events().empty());
}

TEST_F(RelayLink, RejectionReasonsMapToTheirEvents)
{
    const struct
    {
        uint8_t reason;
        RelayEventKind kind;
    } rows[] = {{0, RelayEventKind::GameFull},           {1, RelayEventKind::GameFull},
                {7, RelayEventKind::GameFull},           {2, RelayEventKind::ConnectionRejected},
                {3, RelayEventKind::ConnectionRejected}, {5, RelayEventKind::ConnectionRejected},
                {6, RelayEventKind::HighLatency},        {4, RelayEventKind::NotSupportedProtocolVersion}};
    for (const auto& row : rows)
    {
        // Each row needs a link of its own, because the first rejection already moves a link to
        // kAnswered. Open is not called: a new link takes the rejection as it stands.
        FakeNetClock c;
        RecordingSender s(c);
        UdpRelayProtocol l(&s, c, kServer);
        UdpRelayMsg m;
        m.type = RelayMsgType::ConnectionRejected;
        m.reason = row.reason;
        std::strcpy(m.text, "old client");
        l.Receive(m);
        RelayEvent e;
        ASSERT_TRUE(l.GetEvent(&e));
        EXPECT_EQ(e.kind, row.kind) << int(row.reason);
        // The version rejection is the one row whose reason and text are checked in the event.
        if (row.kind == RelayEventKind::NotSupportedProtocolVersion)
        {
            EXPECT_EQ(e.reason, 4);
            EXPECT_STREQ(e.text, "old client");
        }
        EXPECT_EQ(l.GetState(), UdpRelayProtocol::kAnswered);
    }
}

TEST_F(RelayLink, PongsGiveClampedRoundTrips)
{
    const struct
    {
        int32_t ago;
        // The running mean after this row, not the row's own round trip. -500 counts as 0, giving
        // (40 + 60 + 0) / 3, and 900000 counts as 5000, giving 5100 / 4 = 1275.
        float average;
    } rows[] = {{40, 40}, {60, 50}, {-500, 100.0f / 3}, {900000, (100.0f + 5000) / 4}};
    for (const auto& row : rows)
    {
        UdpRelayMsg pong;
        pong.type = RelayMsgType::Pong;
        // The low 32 bits hold the time the ping left; the filled high half must not disturb the
        // result. For -500 the unsigned subtraction wraps to a time 500 ms ahead of the clock.
        pong.pingValue = uint64_t(0x1234) << 32 | uint32_t(clock.now - uint32_t(row.ago));
        FromServer(pong);
        EXPECT_FLOAT_EQ(link.AverageLatency(), row.average) << row.ago;
    }
    EXPECT_TRUE(Sent().empty()) << "pongs are not acknowledged";
}

TEST_F(RelayLink, UserTokens)
{
    const struct
    {
        const char* text;
        int result;
        // The start of the printed line; the refused text and a newline follow it. Thirty-six hex
        // digits get one message, while a wrong length or a foreign symbol gets the other.
        const char* message;
    } rows[] = {
        {"8280337374edecad3952822235FDACFD----", 0, ""},
        {"82803373-74ed-ecad-3952-822235FDACFD", 0, ""},
        {"8280337374edecad3952822235FDACFD1234", 13, "Wrong format: "},
        {"8280337374edecad3952822235FDACFD---", 13, "wrong symbols or has invalid length: "},
        {"8280337374edecad3952822235FDACFDxx--", 13, "wrong symbols or has invalid length: "},
        {"", 13, "wrong symbols or has invalid length: "},
    };
    for (const auto& row : rows)
    {
        // The refusal is printed to standard output. Each capture must be ended before the next
        // begins, so it is read back on each row, accepted or not.
        testing::internal::CaptureStdout();
        EXPECT_EQ(link.SetUserToken(row.text), row.result) << row.text;
        const std::string out = testing::internal::GetCapturedStdout();
        if (row.result)
        {
            EXPECT_NE(out.find(std::string(row.message) + row.text + "\n"), std::string::npos) << out;
        }
    }
    EXPECT_EQ(link.UserToken()[3], 0x73) << "a refused token keeps the last good one";
}
