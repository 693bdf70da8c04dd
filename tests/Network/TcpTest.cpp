// TCP through the built-ins: the engine's client and server in one process, the handshake as a peer of our own sees
// it, packets cut at every byte, refusals, hostile peers, disconnections and non-blocking connects.
#include "NetworkFixture.h"

#include <dirent.h>
#include <unistd.h>

namespace
{

// Drives the engine's TCP sockets through the built-ins, with the other end being either an engine
// socket in the same process or a TestPeer that writes raw bytes. Server() starts a listener and
// leaves its port in m_port, which Handshake() and the tests then connect to, so it has to run
// first. The engine makes progress only while something runs its update, and the tests share its
// thread: they pump until a peer's socket is readable or an event has been taken, and only then do
// a blocking read. Further tests cover argument errors, the socket table's limits and the address
// that listeners bind to.
class TcpTest : public NetworkTest
{
  protected:
    // A TCP server of the engine on an ephemeral port: its id and port.
    int32_t Server(bool raw, int maxClients = 8, int kind = 0)
    {
        // The system picks the port, since 0 is passed for it, so tests do not collide on a fixed
        // one.
        const int32_t id =
            int32_t(Num(raw ? "network_create_server_raw" : "network_create_server", {kind, 0, maxClients}));
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns the id.
        EXPECT_GE(id, 0) << Logged();
        m_port = Network_LocalPort(id);
        EXPECT_GT(m_port, 0);
        return id;
    }
    // A peer of the test that has passed the handshake with the engine's server.
    void Handshake(TestPeer& peer)
    {
        ASSERT_TRUE(peer.Connect(m_port));
        // The system completes the connect by itself, but the greeting is sent only once the
        // update runs. Reading straight away would block this thread, and with it the engine,
        // until the read's 5 s limit.
        ASSERT_TRUE(PumpUntil([&] { return Host::SocketReadable(peer.Handle(), 0); }));
        // The greeting is 17 characters and a terminating zero, 18 bytes together.
        ASSERT_EQ(peer.Read(18), Greeting());
        peer.Send(HandshakeAnswer());
        ASSERT_TRUE(PumpUntil([&] { return CountType(NETWORK_EVENT_CONNECT) > 0; })) << Logged();
        // The acknowledgement is three 32-bit words, 12 bytes. Reading it here leaves the stream
        // empty, so whatever a test reads next is its own data.
        ASSERT_EQ(peer.Read(12), HandshakeAck());
    }

    int m_port = 0;
};

TEST_F(TcpTest, EngineClientAndServerTalkInOneProcess)
{
    const int32_t server = Server(false);
    const int32_t client = int32_t(Num("network_create_socket", {0}));
    // The synchronous connect polls the servers while it waits, so the server in this process answers it.
    ASSERT_EQ(Num("network_connect", {client, "127.0.0.1", m_port}), 0) << Logged();
    ASSERT_TRUE(PumpUntil([&] { return CountType(NETWORK_EVENT_CONNECT) == 1; }));
    const NetEvent connect = OfType(NETWORK_EVENT_CONNECT)[0];
    // In a connect event "id" is the listening server and "socket" the new connection; in a data
    // event "id" is the socket that received the bytes.
    EXPECT_EQ(connect.Num("id"), server);
    EXPECT_EQ(connect.texts.at("ip"), "127.0.0.1");
    EXPECT_EQ(connect.Num("port"), m_port);
    EXPECT_GT(connect.Num("other_port"), 0);
    const int32_t accepted = int32_t(connect.Num("socket"));
    EXPECT_NE(accepted, client);

    std::string payload(100, '\0');
    // Multiplying by 7 gives 100 different byte values, so a lost or shifted byte shows up. The
    // values wrap at 256: index 37 gives 259, stored as 3.
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = char(i * 7);
    const int32_t buffer = BufferOf(payload);
    // 100 payload bytes and the 12-byte header make 112.
    EXPECT_EQ(Num("network_send_packet", {client, buffer, 100}), 112);
    ASSERT_TRUE(PumpUntil([&] { return CountType(NETWORK_EVENT_DATA) == 1; }));
    NetEvent data = OfType(NETWORK_EVENT_DATA)[0];
    EXPECT_EQ(data.Num("id"), accepted);
    EXPECT_EQ(data.Num("size"), 100);
    EXPECT_EQ(data.bytes, payload);
    EXPECT_FALSE(data.Has("message_type")) << "only WebSocket messages tell their type";
    EXPECT_EQ(Buffer_Get(int32_t(data.Num("buffer"))), nullptr) << "the event's buffer goes with the event";

    // And back from the server's side of the connection.
    EXPECT_EQ(Num("network_send_packet", {accepted, buffer, 5}), 17);
    // The count is 2 because m_events keeps the first data event; the new one is at index 1.
    ASSERT_TRUE(PumpUntil([&] { return CountType(NETWORK_EVENT_DATA) == 2; }));
    data = OfType(NETWORK_EVENT_DATA)[1];
    EXPECT_EQ(data.Num("id"), client);
    EXPECT_EQ(data.bytes, payload.substr(0, 5));

    // The client goes: the server reports the disconnection of the accepted socket, whose id is free again.
    Call("network_destroy", {client});
    ASSERT_TRUE(PumpUntil([&] { return CountType(NETWORK_EVENT_DISCONNECT) == 1; }));
    const NetEvent gone = OfType(NETWORK_EVENT_DISCONNECT)[0];
    // The event is addressed to the server, and "socket" tells which of its connections ended.
    EXPECT_EQ(gone.Num("id"), server);
    EXPECT_EQ(gone.Num("socket"), accepted);
    EXPECT_EQ(SocketTable_Get(accepted), nullptr);
}

TEST_F(TcpTest, PacketsSplitAtEveryByteAndSeveralPerSegmentGiveOneEventEach)
{
    Server(false);
    TestPeer peer;
    Handshake(peer);
    // The sizes lie around the 12-byte header: none, 1, 11, 12 and well above. The last payload is
    // DE C0, the first two bytes of a header as it lies on the wire, which must be taken as data
    // and not as the start of a new frame.
    const std::vector<std::string> payloads = {
        "", "a", std::string(11, 'b'), std::string(12, 'c'), std::string(300, 'd'), std::string("\xDE\xC0", 2)};
    std::string stream;
    for (const std::string& p : payloads)
        stream += Framed(p);
    // One byte at a time, the engine reading after each.
    qoSocket* accepted = SocketTable_Socket(int32_t(OfType(NETWORK_EVENT_CONNECT)[0].Num("socket")));
    ASSERT_NE(accepted, nullptr);
    for (char c : stream)
    {
        peer.Send(std::string(1, c));
        // Waits until the byte has arrived, so that the update reads it now; otherwise several
        // bytes could pile up and be read together, and not every split would be tried. The events
        // stay in the queue until the pump below takes them.
        ASSERT_TRUE(Host::SocketReadable(accepted->handle, 5000));
        Network_Update();
    }
    // Then all of them again in one segment.
    peer.Send(stream);
    // Six payloads sent twice make 12 events.
    ASSERT_TRUE(PumpUntil([&] { return CountType(NETWORK_EVENT_DATA) == 2 * payloads.size(); })) << Logged();
    const std::vector<NetEvent> data = OfType(NETWORK_EVENT_DATA);
    for (size_t i = 0; i < data.size(); ++i)
    {
        // The second round repeats the list, so event 7 is compared with payload 7 % 6 = 1.
        EXPECT_EQ(data[i].bytes, payloads[i % payloads.size()]) << i;
        EXPECT_EQ(data[i].Num("size"), double(payloads[i % payloads.size()].size()));
    }
}

TEST_F(TcpTest, RawMessagesWithoutHeaderArriveAsTheyAre)
{
    Server(true);
    TestPeer peer;
    ASSERT_TRUE(peer.Connect(m_port));
    // No greeting or answer is exchanged, so the connect event comes without the peer having sent
    // anything.
    ASSERT_TRUE(PumpUntil([&] { return CountType(NETWORK_EVENT_CONNECT) == 1; })) << "a raw server connects at once";
    peer.Send("hello");
    ASSERT_TRUE(PumpUntil([&] { return CountType(NETWORK_EVENT_DATA) == 1; }));
    EXPECT_EQ(OfType(NETWORK_EVENT_DATA)[0].bytes, "hello");
    // A raw send from the accepted socket carries no header.
    const int32_t accepted = int32_t(OfType(NETWORK_EVENT_CONNECT)[0].Num("socket"));
    EXPECT_EQ(Num("network_send_raw", {accepted, BufferOf("pong!"), 5}), 5);
    EXPECT_EQ(peer.Read(5), "pong!");
}

TEST_F(TcpTest, AFullServerRefusesWithByeAndTakesANewClientOnceOneLeaves)
{
    Server(false, 1);
    // Held by pointer so that the test can close this connection midway with reset().
    auto first = std::make_unique<TestPeer>();
    Handshake(*first);
    TestPeer second;
    // This succeeds even though the server is full: the system accepts the connection, and the
    // refusal follows once the engine's update gets to it.
    ASSERT_TRUE(second.Connect(m_port));
    ASSERT_TRUE(PumpUntil([&] { return Host::SocketReadable(second.Handle(), 0); }));
    EXPECT_EQ(second.Read(6), "PW:BYE");
    EXPECT_TRUE(second.Closed());
    EXPECT_NE(Logged().find("Client Refused: 127.0.0.1"), std::string::npos);
    // Closing the first peer frees the only place. The disconnect event shows that the server has
    // noticed, so the third peer connects only after that.
    first.reset();
    ASSERT_TRUE(PumpUntil([&] { return CountType(NETWORK_EVENT_DISCONNECT) == 1; }));
    TestPeer third;
    Handshake(third);
    // The first and the third peer connected; the refused one gave no connect event.
    EXPECT_EQ(CountType(NETWORK_EVENT_CONNECT), 2u);
}

// Connections that never answer the greeting are dropped once the handshake limit passes, so that they cannot hold
// a full server's places; a real client then gets in.
TEST_F(TcpTest, ClientsThatNeverAnswerTheGreetingAreDropped)
{
    // The limit is lowered before the server starts, to keep the test short; the fixture restores
    // the defaults for the next test.
    g_NetworkSettings.handshakeLimitMs = 300;
    // Two places, both taken by the silent peers, so the real client below gets in only if they
    // are dropped.
    Server(false, 2);
    TestPeer silent[2];
    for (TestPeer& peer : silent)
    {
        ASSERT_TRUE(peer.Connect(m_port));
        ASSERT_TRUE(PumpUntil([&] { return Host::SocketReadable(peer.Handle(), 0); }));
        ASSERT_EQ(peer.Read(18), Greeting());
    }
    for (TestPeer& peer : silent)
    {
        // The greeting has already been read, so a socket that becomes readable again has reached
        // the end of its stream, which Closed() then confirms.
        ASSERT_TRUE(PumpUntil([&] { return Host::SocketReadable(peer.Handle(), 0); })) << "still held\n" << Logged();
        EXPECT_TRUE(peer.Closed());
    }
    EXPECT_NE(Logged().find("dropped: no handshake within 300 ms"), std::string::npos) << Logged();
    TestPeer real;
    Handshake(real);
    EXPECT_EQ(CountType(NETWORK_EVENT_CONNECT), 1u);
    EXPECT_EQ(CountType(NETWORK_EVENT_DISCONNECT), 0u) << "the dropped never connected";
}

// Peers that break the protocol: the connection closes (or the bytes are dropped), nothing hangs, and only clients
// that had connected report a disconnection.
TEST_F(TcpTest, HostilePeersAreClosedWithoutHanging)
{
    struct Case
    {
        const char* name;
        bool handshake;      // pass the handshake before sending
        std::string bytes;   // then send these
        const char* logLine; // a console line that must appear
        size_t disconnects;  // disconnect events expected
    };
    // The first two send a header whose length field is bad and no payload: 0x7FFFFFF0 is about 2
    // GB, and 5 is the other extreme. The wrong answer has the right size, 16 bytes, but not the
    // right content. The short one is the first 3 bytes of a correct answer, after which the peer
    // leaves.
    const std::vector<Case> cases = {
        {"huge length", true, U32(0xDEADC0DEu) + U32(12) + U32(0x7FFFFFF0u), "packet length out of range", 1},
        {"debugger length below 12", true, U32(0xBE11C0DEu) + U32(44) + U32(5), "packet length out of range", 1},
        {"wrong answer", false, std::string(16, 'x'), "ERROR: login failed", 0},
        {"short answer then gone", false, std::string("\x31\x4E\x4C", 3), "Disconnected", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_events.clear();
        // The log grows through all cases, so each one searches only from the length it had at its
        // start; otherwise a line from an earlier case would match.
        const size_t mark = Logged().size();
        const auto logged = [&](const char* line) { return Logged().find(line, mark) != std::string::npos; };
        Server(false);
        {
            // The peer lives only in this block; leaving it closes the socket, which is what ends
            // the connection in the short-answer case.
            TestPeer peer;
            if (c.handshake)
                Handshake(peer);
            else
            {
                ASSERT_TRUE(peer.Connect(m_port));
                ASSERT_TRUE(PumpUntil([&] { return Host::SocketReadable(peer.Handle(), 0); }));
                ASSERT_EQ(peer.Read(18), Greeting());
            }
            peer.Send(c.bytes);
            // The short-answer case is the one that skips this wait: its line, "Disconnected", can
            // appear only after the peer has closed, at the end of the block.
            if (c.disconnects || std::string(c.logLine) != "Disconnected")
            {
                ASSERT_TRUE(PumpUntil([&] { return logged(c.logLine); })) << Logged();
            }
        }
        ASSERT_TRUE(PumpUntil([&] { return logged("Disconnected"); })) << Logged();
        // Three more updates give a surplus disconnect or data event the chance to appear before
        // the counts are checked.
        PumpUntil([] { return false; }, 3);
        EXPECT_EQ(CountType(NETWORK_EVENT_DISCONNECT), c.disconnects);
        EXPECT_EQ(CountType(NETWORK_EVENT_DATA), 0u);
        // Closes this case's server, so that the next case starts without sockets left over.
        Network_ShutdownAll();
    }
}

TEST_F(TcpTest, AGameClientWhosePeerClosesGetsOneDisconnectAfterItsData)
{
    const int32_t server = Server(true);
    const int32_t client = int32_t(Num("network_create_socket", {0}));
    ASSERT_EQ(Num("network_connect_raw", {client, "127.0.0.1", m_port}), 0);
    ASSERT_TRUE(PumpUntil([&] { return CountType(NETWORK_EVENT_CONNECT) == 1; }));
    const int32_t accepted = int32_t(OfType(NETWORK_EVENT_CONNECT)[0].Num("socket"));
    EXPECT_EQ(Num("network_send_raw", {accepted, BufferOf("last words"), 10}), 10);
    // No update runs between the send and this call, so the client has not read the bytes yet when
    // its connection is closed.
    Call("network_destroy", {server}); // the accepted socket goes with its server
    EXPECT_EQ(SocketTable_Get(accepted), nullptr);
    ASSERT_TRUE(PumpUntil([&] { return CountType(NETWORK_EVENT_DISCONNECT) == 1; }));
    PumpUntil([] { return false; }, 3);
    EXPECT_EQ(CountType(NETWORK_EVENT_DISCONNECT), 1u);
    ASSERT_EQ(CountType(NETWORK_EVENT_DATA), 1u);
    EXPECT_EQ(OfType(NETWORK_EVENT_DATA)[0].bytes, "last words") << "the data comes before the disconnection";
    // On the client's side "socket" is the client itself; on a server's side it is the accepted
    // connection.
    EXPECT_EQ(OfType(NETWORK_EVENT_DISCONNECT)[0].Num("socket"), client);
}

TEST_F(TcpTest, NonBlockingConnectsReportTheirResult)
{
    Server(false);
    const int32_t client = int32_t(Num("network_create_socket", {0}));
    // The id comes back at once. This is the form with the handshake, so the server, which is not
    // raw, has to answer during the pump.
    EXPECT_EQ(Num("network_connect_async", {client, "127.0.0.1", m_port}), client);
    ASSERT_TRUE(PumpUntil([&] { return CountType(NETWORK_EVENT_CONNECT_RESULT) == 1; })) << Logged();
    NetEvent result = OfType(NETWORK_EVENT_CONNECT_RESULT)[0];
    EXPECT_EQ(result.Num("succeeded"), 1);
    EXPECT_EQ(result.Num("id"), client);
    EXPECT_EQ(result.Num("port"), m_port);
    EXPECT_EQ(result.texts.at("ip"), "127.0.0.1");

    // A port nobody listens on.
    TestPeer closed;
    // A bound socket that never listens refuses connections, and keeping it open holds the port so
    // that nothing else can take it. TestPeer binds only datagram sockets itself, hence the call
    // here.
    Host::SocketBind(closed.Handle(), Host::kLoopbackAddress, 0);
    const int deadPort = closed.LocalPort();
    const int32_t other = int32_t(Num("network_create_socket", {0}));
    EXPECT_EQ(Num("network_connect_raw_async", {other, "127.0.0.1", deadPort}), other);
    ASSERT_TRUE(PumpUntil([&] { return CountType(NETWORK_EVENT_CONNECT_RESULT) == 2; })) << Logged();
    // The failure is reported by the same kind of event as the success, told apart by "succeeded"
    // alone.
    EXPECT_EQ(OfType(NETWORK_EVENT_CONNECT_RESULT)[1].Num("succeeded"), 0);
    // The synchronous form fails with a negative result.
    const int32_t third = int32_t(Num("network_create_socket", {0}));
    EXPECT_LT(Num("network_connect_raw", {third, "127.0.0.1", deadPort}), 0);
}

TEST_F(TcpTest, AHandshakeToARawServerTimesOut)
{
    Server(true);
    // A raw server sends no greeting, so a client that waits for one can only run into its time
    // limit; 200 keeps that wait short.
    Call("network_set_config", {0, 200});
    const int32_t client = int32_t(Num("network_create_socket", {0}));
    EXPECT_EQ(Num("network_connect", {client, "127.0.0.1", m_port}), -1);
    EXPECT_NE(Logged().find("Handshake step 1 timed out"), std::string::npos) << Logged();
}

int CountSockets()
{
    int n = 0;
    // On Linux this directory has a symbolic link for each open descriptor of the process, and a
    // socket's link reads "socket:[number]".
    DIR* d = opendir("/proc/self/fd");
    while (dirent* e = readdir(d))
    {
        char target[256] = {};
        const std::string link = std::string("/proc/self/fd/") + e->d_name;
        // readlink does not write a terminating zero, so one byte less than the array is offered
        // and the zero fill ends the string. Entries that are not links, "." and "..", make it
        // fail and are skipped.
        if (readlink(link.c_str(), target, sizeof target - 1) > 0 && std::string(target).rfind("socket:", 0) == 0) ++n;
    }
    closedir(d);
    return n;
}

TEST_F(TcpTest, AGameThatCallsNoNetworkBuiltinOpensNoSocket)
{
    // The fixture has already run the start-up once, so the count is taken first and the start-up
    // repeated, to cover registration as well as the updates. Comparing with this count allows for
    // sockets the process had open before.
    const int before = CountSockets();
    Builtin_Clear();
    InitPWLFunctions();
    for (int i = 0; i < 5; ++i)
        Network_Update();
    EXPECT_EQ(CountSockets(), before);
}

TEST_F(TcpTest, BuiltinArgumentErrors)
{
    struct Case
    {
        const char* builtin;
        std::vector<ScopedValue> args;
        double result;
        const char* error;
    };
    // One unconnected TCP socket and one 3-byte buffer serve the rows that need valid ids, so that
    // such a row fails only on the argument it is about.
    const int32_t tcp = int32_t(Num("network_create_socket", {0}));
    const int32_t buffer = BufferOf("abc");
    // An empty error text means that the call fails through its result alone, without a report. In
    // the network_send_raw rows, option 3 is 1 and 2 together, binary and text at once, while 2
    // alone is valid but only for a WebSocket.
    const std::vector<Case> cases = {
        {"network_create_socket", {2}, -1, "Error: Bluetooth not yet implemented"},
        {"network_create_socket", {4}, -1, "Error: socket type 4 is not supported"},
        {"network_create_server", {7, 0, 4}, -1, "Error: WSS not yet implemented"},
        {"network_create_server",
         {0, 0, 1015},
         -1,
         "Maximum number of clients for server must be less than 1014 on this platform"},
        {"network_create_server", {0, 0, 0}, -1, "Maximum number of clients for server cannot be less than 1"},
        {"network_connect", {tcp, "127.0.0.1"}, -1, "Illegal argument count"},
        {"network_connect", {999, "127.0.0.1", 1}, -1, "Illegal socket index"},
        {"network_connect_raw_async", {-3, "127.0.0.1", 1}, -1, "Illegal socket index"},
        {"network_send_raw",
         {tcp, buffer, 3, 3},
         -1,
         "network_send_raw() - Invalid combined use of network_send_binary and network_send_text"},
        {"network_send_raw", {tcp, buffer, 3, 9}, -1, "network_send_raw() - Invalid 'options' parameter"},
        {"network_send_raw",
         {tcp, buffer, 3, 2},
         -1,
         "network_send_raw() - Invalid use of network_send_text option with non-WebSocket socket"},
        {"network_send_broadcast", {tcp, 9, 12345, 3}, -1, "Illegal Buffer ID"},
        {"network_set_config", {42, 0}, -1, "network_set_config : unknown parameter"},
        {"network_send_packet", {tcp, buffer, 4}, -1, ""}, // more than the buffer holds
        {"network_send_packet", {tcp, buffer, -1}, -1, ""},
        {"network_send_udp", {tcp, "127.0.0.1", 9, 777, 1}, -1, ""},
        {"network_resolve", {"no.such.host.invalid"}, 0, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.builtin);
        ScopedValue& r = Call(c.builtin, c.args);
        // This built-in answers with a string, so the row's number is not used. The "x" makes the
        // comparison fail if the result is not a string.
        if (std::string(c.builtin) == "network_resolve")
            EXPECT_EQ(r.GetString() ? std::string(r.GetString()) : "x", "");
        else
            EXPECT_EQ(r.ToReal(), c.result);
        // Read in each round, also where no message is expected, so that an unexpected report is
        // noticed in the row that caused it.
        EXPECT_EQ(TakeError(), c.error);
    }
    EXPECT_EQ(Call("network_resolve", {"localhost"}).GetString(), std::string("127.0.0.1"));
}

TEST_F(TcpTest, TheTableHoldsAThousandAndTwentyFourIdsReusedLowestFirst)
{
    std::vector<int32_t> ids;
    for (int i = 0; i < SOCKET_TABLE_SIZE; ++i)
        ids.push_back(int32_t(Num("network_create_socket", {0})));
    EXPECT_EQ(ids.front(), 0);
    EXPECT_EQ(ids.back(), SOCKET_TABLE_SIZE - 1);
    // Every id is taken by now, so one more socket is refused with -1 and a report.
    EXPECT_EQ(Num("network_create_socket", {0}), -1);
    EXPECT_EQ(TakeError(), "Cannot allocate any more sockets");
    // 700 is freed before 3, so handing ids out in the order they were freed would give 700 and
    // not 3.
    Call("network_destroy", {700});
    Call("network_destroy", {3});
    EXPECT_EQ(Num("network_create_socket", {0}), 3);
}

} // namespace

namespace
{

uint32_t LocalAddress(int32_t id)
{
    // The start value is neither of the two addresses the test compares with, so an id without a
    // socket fails the check.
    uint32_t address = 1;
    qoSocket* s = SocketTable_Socket(id);
    if (s) Host::SocketLocalName(s->handle, &address, nullptr);
    return address;
}

TEST_F(TcpTest, ServersAndBoundSocketsListenOnLoopbackUnlessTheGameSaysOtherwise)
{
    EXPECT_EQ(LocalAddress(Server(false)), Host::kLoopbackAddress);
    EXPECT_EQ(LocalAddress(int32_t(Num("network_create_socket_ext", {1, 0}))), Host::kLoopbackAddress);
    EXPECT_EQ(Num("network_set_config", {6, "0.0.0.0"}), 0);
    EXPECT_EQ(LocalAddress(Server(true)), Host::kAnyAddress);
    // A name that cannot be resolved is refused and leaves the earlier setting in place, so the
    // next socket is still bound to 0.0.0.0.
    EXPECT_EQ(Num("network_set_config", {6, "no.such.host.invalid"}), -1);
    EXPECT_EQ(LocalAddress(int32_t(Num("network_create_socket_ext", {0, 0}))), Host::kAnyAddress);
}

} // namespace
