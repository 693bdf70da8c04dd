// WebSocket pieces: the address parser, the accept key, the frame reader's limits, and the engine's WebSocket server
// against hostile peers (cut upgrades, bad requests, unmasked and oversized frames).
#include "NetworkFixture.h"

#include "Host/Http/WebSocketFrame.h"
#include "Network/Network_WebSocket.h"

#include <algorithm>

namespace
{

// Tests WebSocket support from the smallest piece outward: address parsing, the accept key, the
// frame reader fed with hand-made bytes, then a live server and the engine's own client. The Frame
// helper builds both the bytes a peer sends and the answers expected back. On a live connection
// the order is fixed: HTTP upgrade, the server's greeting, the peer's answer, the server's
// acknowledgement, and only then data. A connect event is expected after that answer, so peers
// that fail earlier leave just log lines.
TEST(WebSocketUrlTest, ParsesAsTheSocketKindSays)
{
    struct Case
    {
        const char* text;
        bool defaultSecure;
        bool ok;
        uint32_t secure;
        const char* host;
        int port;
        const char* path;
    };
    const Case cases[] = {
        {"example.org:8080", true, true, 1, "example.org", 8080, "/"},
        {"ws://example.org/chat/room", false, true, 0, "example.org", 80, "/chat/room"},
        {"wss://127.0.0.1", false, true, 1, "127.0.0.1", 443, "/"},
        {"ws://h:65535/", false, true, 0, "h", 65535, "/"},
        {"ws://h:99999", false, false, 0, "", 0, ""},
        {"ws://h:", false, false, 0, "", 0, ""},
        {"ws://:80", false, false, 0, "", 0, ""},
        {"http://h", false, false, 0, "", 0, ""},
        {"ws://h:80x", false, false, 0, "", 0, ""},
        {"", false, false, 0, "", 0, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        WebSocketUrl url;
        ASSERT_EQ(ParseWebSocketUrl(c.text, c.defaultSecure, &url), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(url.secure, c.secure);
        EXPECT_EQ(url.host, c.host);
        EXPECT_EQ(url.port, c.port);
        EXPECT_EQ(url.path, c.path);
    }
}

TEST(WebSocketKeyTest, TheAcceptValueOfTheSampleKey)
{
    // The same key is the default of Request further down, so this value appears again in the
    // server's upgrade answer.
    EXPECT_EQ(WebSocket_AcceptKey("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
}

// Builds one frame from its first byte as it stands on the wire: the top bit marks the final
// fragment and the low four bits are the opcode, so 0x89 is a complete ping and 0x09 a fragmented
// one. The three bits between are dropped here, which is why a test that needs a reserved bit
// writes its bytes by hand.
std::string Frame(uint8_t first, const std::string& payload, bool masked)
{
    std::vector<uint8_t> out;
    // A fixed mask keeps the bytes repeatable. Clients must mask and servers must not, so masked
    // is true for what a test peer sends and false for what it expects from the server.
    const uint8_t key[4] = {1, 2, 3, 4};
    Host::WsAppendFrame(out, first & 0x0F, (first & 0x80) != 0, reinterpret_cast<const uint8_t*>(payload.data()),
                        payload.size(), masked ? key : nullptr);
    return std::string(out.begin(), out.end());
}

TEST(WebSocketReaderTest, FaultsCloseWithTheirCode)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        Host::WsReader::Event event;
        uint16_t code;
    };
    // 126 bytes is one more than a control frame may carry, and also the first size that needs the
    // extended length field.
    const std::string bigPing = Frame(0x89, std::string(126, 'p'), true);
    // Code 1002 stands for a broken protocol rule and 1009 for a message that is too big. The two
    // 64-bit lengths are given without mask or payload, so they must be judged from the length
    // alone: with the top bit set the length is malformed, without it merely far over the cap. In
    // the close frame 0x0F 0xA1 is 15 * 256 + 161 = 4001, and a close without a code is reported
    // as 1005.
    const std::vector<Case> cases = {
        {"unmasked client frame", Frame(0x82, "x", false), Host::WsReader::Event::Error, 1002},
        {"control frame over 125", bigPing, Host::WsReader::Event::Error, 1002},
        {"unknown opcode", Frame(0x83, "x", true), Host::WsReader::Event::Error, 1002},
        {"fragmented ping", Frame(0x09, "x", true), Host::WsReader::Event::Error, 1002},
        {"continuation first", Frame(0x80, "x", true), Host::WsReader::Event::Error, 1002},
        {"one-byte close", Frame(0x88, "x", true), Host::WsReader::Event::Error, 1002},
        {"reserved bit", std::string("\xC2\x80\0\0\0\0", 6), Host::WsReader::Event::Error, 1002},
        {"message over the cap", Frame(0x82, std::string(1025, 'x'), true), Host::WsReader::Event::Error, 1009},
        {"64-bit length with its top bit", std::string("\x82\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 10),
         Host::WsReader::Event::Error, 1002},
        {"huge 64-bit length", std::string("\x82\xFF\x7F\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 10),
         Host::WsReader::Event::Error, 1009},
        {"close with code", Frame(0x88, "\x0f\xa1why", true), Host::WsReader::Event::Close, 4001},
        {"empty close", Frame(0x88, "", true), Host::WsReader::Event::Close, 1005},
        {"cut frame", Frame(0x82, "abcdef", true).substr(0, 7), Host::WsReader::Event::None, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh reader for each row keeps an earlier fault from reaching the next one. The first
        // argument makes it demand masked frames, as a server does, and the cap of 1024 is what
        // the 1025-byte row exceeds by one.
        Host::WsReader reader(true, 1024);
        reader.Append(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size());
        std::vector<uint8_t> payload;
        // Starts at zero so that the cut frame, which is no event yet, can be seen to leave the
        // code alone. That frame has 2 + 4 + 6 = 12 bytes, of which 7 are given.
        uint16_t code = 0;
        EXPECT_EQ(reader.Next(payload, nullptr, &code), c.event);
        EXPECT_EQ(code, c.code);
    }
}

TEST(WebSocketReaderTest, FragmentsWithAPingBetweenMakeOneMessage)
{
    Host::WsReader reader(true, 1 << 20);
    // A text message in three fragments with a ping inside it, then a binary message of 300 bytes,
    // which needs the 16-bit length. The type comes from the first fragment, since continuation
    // frames carry none.
    const std::string bytes = Frame(0x01, "ab", true) + Frame(0x89, "hi", true) + Frame(0x00, "cd", true) +
                              Frame(0x80, "ef", true) + Frame(0x82, std::string(300, 'z'), true);
    // Fed one byte at a time.
    std::vector<std::pair<Host::WsReader::Event, std::string>> seen;
    for (char c : bytes)
    {
        reader.Append(reinterpret_cast<const uint8_t*>(&c), 1);
        std::vector<uint8_t> payload;
        bool text = false;
        // Asks until nothing is left, so that an event completed by this byte is taken before the
        // next byte is added.
        for (;;)
        {
            const Host::WsReader::Event e = reader.Next(payload, &text, nullptr);
            if (e == Host::WsReader::Event::None) break;
            seen.emplace_back(e, std::string(payload.begin(), payload.end()) + (text ? "/t" : "/b"));
        }
    }
    ASSERT_EQ(seen.size(), 3u);
    // The ping comes out ahead of the message it interrupted, because it is complete first and
    // must not wait for the remaining fragments.
    EXPECT_EQ(seen[0].first, Host::WsReader::Event::Ping);
    EXPECT_EQ(seen[1].second, "abcdef/t");
    EXPECT_EQ(seen[2].second, std::string(300, 'z') + "/b");
}

class WebSocketServerTest : public NetworkTest
{
  protected:
    // Starts a WebSocket server on a port chosen by the system, after the base fixture is ready,
    // so each test connects to its own server through m_port.
    void SetUp() override
    {
        NetworkTest::SetUp();
        m_server = int32_t(Num("network_create_server", {6, 0, 4}));
        ASSERT_GE(m_server, 0);
        m_port = Network_LocalPort(m_server);
    }
    // Builds an upgrade request with header names and values in unusual case and with Upgrade as
    // one entry of a list, all of which the server must accept. Each line in extra has to bring
    // its own line end, because the blank line that closes the request follows it directly.
    static std::string Request(const std::string& extra, const std::string& key = "dGhlIHNhbXBsZSBub25jZQ==")
    {
        return "GET /game HTTP/1.1\r\nHost: 127.0.0.1\r\nupgrade: WebSocket\r\nCONNECTION: keep-alive, Upgrade\r\n"
               "Sec-WebSocket-Key: " +
               key + "\r\nSec-WebSocket-Version: 13\r\n" + extra + "\r\n";
    }
    int32_t m_server = -1;
    int m_port = 0;
};

TEST_F(WebSocketServerTest, AnUpgradeWithNamesInAnyCaseIsAnswered)
{
    TestPeer peer;
    ASSERT_TRUE(peer.Connect(m_port));
    const std::string request = Request("Origin: http://127.0.0.1:8000\r\n");
    // Cut in two: the server waits for the whole request.
    peer.Send(request.substr(0, 20));
    PumpUntil([] { return false; }, 3);
    peer.Send(request.substr(20));
    std::string answer;
    ASSERT_TRUE(PumpUntil([&] { return Host::SocketReadable(peer.Handle(), 0); }));
    // The answer is 129 bytes long. Reading exactly that many leaves the frame that follows it in
    // the stream for the next read.
    answer = peer.Read(129);
    EXPECT_EQ(answer, "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                      "Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n\r\n");
    EXPECT_EQ(peer.Read(20), Frame(0x82, Greeting(), false)) << "the greeting follows as a binary frame";
}

TEST_F(WebSocketServerTest, HostileClientsAreDroppedWithoutEvents)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        const char* logLine;
    };
    const std::string upgraded = Request("");
    // The endless request never ends its line or its headers and trips the limit on the whole
    // request, while the long line is a complete, shorter request that breaks only the limit for
    // one line. The last two rows send a frame together with the upgrade, so the bytes behind the
    // blank line must reach the frame reader; the final one is a proper masked frame and fails on
    // its content alone.
    const std::vector<Case> cases = {
        {"not HTTP", "HELLO THERE\r\n\r\n", "first packet isn't a HTTP request"},
        {"no key", "GET / HTTP/1.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n\r\n", "was not sent"},
        {"short key", Request("", "c2hvcnQ="), "'Sec-WebSocket-Key' is not 16 bytes"},
        {"other origin", Request("Origin: http://evil.example\r\n"), "'Origin' names another host"},
        {"endless request", "GET / HTTP/1.1\r\n" + std::string(9000, 'a'), "request too long"},
        {"long line", "GET / HTTP/1.1\r\nX: " + std::string(3000, 'a') + "\r\n\r\n", "header line too long"},
        {"unmasked frame", upgraded + Frame(0x82, HandshakeAnswer(), false), "protocol error, closing with code 1002"},
        {"wrong answer", upgraded + Frame(0x82, std::string(16, 'q'), true), "ERROR: login failed"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The log keeps growing over the rows, so the searches start from here; otherwise a line
        // left by an earlier row would satisfy them.
        const size_t mark = Logged().size();
        {
            TestPeer peer;
            ASSERT_TRUE(peer.Connect(m_port));
            peer.Send(c.bytes);
            ASSERT_TRUE(PumpUntil([&] { return Logged().find(c.logLine, mark) != std::string::npos; })) << Logged();
            // The peer is still open at this point and closes at the end of the block, so the
            // disconnection is the server's own doing.
            ASSERT_TRUE(PumpUntil([&] { return Logged().find("Disconnected", mark) != std::string::npos; }));
        }
        EXPECT_TRUE(m_events.empty());
    }
}

TEST_F(WebSocketServerTest, ACloseIsAnsweredAndReportedAsADisconnection)
{
    TestPeer peer;
    ASSERT_TRUE(peer.Connect(m_port));
    peer.Send(Request(""));
    ASSERT_TRUE(PumpUntil([&] { return Host::SocketReadable(peer.Handle(), 0); }));
    // Takes the upgrade answer of 129 bytes and the greeting frame of 20, so that the later reads
    // start at the acknowledgement.
    peer.Read(129 + 20);
    peer.Send(Frame(0x82, HandshakeAnswer(), true));
    ASSERT_TRUE(PumpUntil([&] { return CountType(NETWORK_EVENT_CONNECT) == 1; })) << Logged();
    EXPECT_EQ(peer.Read(14), Frame(0x82, HandshakeAck(), false));
    // Ping, data and close go out in one write and must be handled in that order: the data is
    // delivered although a close is right behind it. The close payload 0x03 0xE8 is 3 * 256 + 232
    // = 1000.
    peer.Send(Frame(0x89, "ping!", true) + Frame(0x82, Framed("after ping"), true) + Frame(0x88, "\x03\xe8", true));
    ASSERT_TRUE(PumpUntil([&] { return CountType(NETWORK_EVENT_DISCONNECT) == 1; })) << Logged();
    // The ping comes back as a pong with the same payload, 2 + 5 = 7 bytes, and the close with the
    // same code, 2 + 2 = 4 bytes, both unmasked.
    EXPECT_EQ(peer.Read(7), Frame(0x8A, "ping!", false));
    EXPECT_EQ(peer.Read(4), Frame(0x88, "\x03\xe8", false));
    ASSERT_EQ(CountType(NETWORK_EVENT_DATA), 1u);
    EXPECT_EQ(OfType(NETWORK_EVENT_DATA)[0].bytes, "after ping");
    EXPECT_NE(Logged().find("Connection closed, error code 1000."), std::string::npos);
}

} // namespace

namespace
{

TEST_F(WebSocketServerTest, TheEnginesClientConnectsToItsServerWithTheHandshake)
{
    const int32_t client = int32_t(Num("network_create_socket", {6}));
    const std::string url = "ws://127.0.0.1:" + std::to_string(m_port) + "/";
    // Synchronous: the waits poll the server in this process.
    ASSERT_EQ(Num("network_connect", {client, url.c_str(), 0}), 0) << Logged();
    ASSERT_TRUE(PumpUntil([&] { return CountType(NETWORK_EVENT_CONNECT) == 1; })) << Logged();
    // The connect event names the server's end of the connection; data sent by the client is
    // reported under this id, and the answer is sent through it.
    const int32_t accepted = int32_t(OfType(NETWORK_EVENT_CONNECT)[0].Num("socket"));
    // Two packets in one message both arrive.
    const std::string two = Framed("first") + Framed("second");
    EXPECT_EQ(Num("network_send_raw", {client, BufferOf(two), int(two.size()), 1}), double(two.size()));
    EXPECT_EQ(Num("network_send_packet", {accepted, BufferOf("back"), 4}), 4);
    ASSERT_TRUE(PumpUntil([&] { return CountType(NETWORK_EVENT_DATA) == 3; })) << Logged();
    const std::vector<NetEvent> data = OfType(NETWORK_EVENT_DATA);
    std::vector<std::string> seen;
    for (const NetEvent& e : data)
        seen.push_back(std::to_string(int(e.Num("id"))) + ":" + e.bytes);
    // The two ends receive independently, so the order between their events is not fixed. Each
    // entry carries its socket id, and sorting both lists compares content and receiver without
    // the order.
    std::sort(seen.begin(), seen.end());
    std::vector<std::string> expected = {std::to_string(accepted) + ":first", std::to_string(accepted) + ":second",
                                         std::to_string(client) + ":back"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(seen, expected);
    // The client goes away: its queue is sent, a close follows, and the server reports the disconnection.
    Call("network_destroy", {client});
    ASSERT_TRUE(PumpUntil([&] { return CountType(NETWORK_EVENT_DISCONNECT) == 1; })) << Logged();
    EXPECT_NE(Logged().find("Connection closed, error code 1000."), std::string::npos);
}

} // namespace
