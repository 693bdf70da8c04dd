// Against peers written independently in Python: the handshake and framing as an engine-style server sees them, and
// the WebSocket server against python3-websockets.
#include "NetworkFixture.h"

#include "PythonPeer.h"

namespace
{

// Runs the engine's network built-ins against peers in a child Python process, so the two ends of
// the wire do not share code. Each test starts a PythonPeer, calls built-ins by name, pumps the
// update until the awaited events are in m_events or the child has ended, and finally expects the
// child's verdict to be "ok". Where the child is the server, its port has to be read before the
// engine connects; where the engine is the server, it has to exist first, because its port is an
// argument of the child. The client tests add a fixture that turns data events into short strings.
class PythonPeerTest : public NetworkTest
{
};

TEST_F(PythonPeerTest, TheHandshakeAndFramingMatchAnIndependentServer)
{
    PythonPeer py({"handshake-server"});
    const int port = py.Port();
    // Port() gives -1 when the child's first line is not a port line, so a peer that did not start
    // ends the test here and shows its output.
    ASSERT_GT(port, 0) << py.Output();
    const int32_t client = int32_t(Num("network_create_socket", {0}));
    ASSERT_EQ(Num("network_connect", {client, "127.0.0.1", port}), 0) << Logged();
    // The result counts the whole frame: a 12-byte header and 3 payload bytes make 15.
    EXPECT_EQ(Num("network_send_packet", {client, BufferOf("abc"), 3}), 15);
    ASSERT_TRUE(PumpUntil([&] { return CountType(NETWORK_EVENT_DATA) == 3 || py.Failed(); }))
        << Logged() << py.Output();
    const std::vector<NetEvent> data = OfType(NETWORK_EVENT_DATA);
    EXPECT_EQ(data[0].bytes, "cba");
    EXPECT_EQ(data[1].bytes, "second");
    // A frame with an empty payload still gives a data event of its own, with zero bytes.
    EXPECT_EQ(data[2].bytes, "");
    Call("network_destroy", {client});
    EXPECT_EQ(py.Result(), "ok");
}

TEST_F(PythonPeerTest, TheWebSocketServerTalksToAnIndependentClient)
{
    // Port 0 lets the system choose a free port, which Network_LocalPort reads back for the
    // child's arguments.
    const int32_t server = int32_t(Num("network_create_server", {6, 0, 4}));
    ASSERT_GE(server, 0);
    PythonPeer py({"ws-client", std::to_string(Network_LocalPort(server))});
    // Six messages are due: the five of the table below and the one of 70000 bytes checked after
    // it.
    ASSERT_TRUE(PumpUntil([&] { return CountType(NETWORK_EVENT_DATA) == 6 || py.Finished(); }, 1000))
        << Logged() << py.Output();
    ASSERT_EQ(CountType(NETWORK_EVENT_CONNECT), 1u) << "connected once the handshake went through";
    const int32_t accepted = int32_t(OfType(NETWORK_EVENT_CONNECT)[0].Num("socket"));
    const std::vector<NetEvent> data = OfType(NETWORK_EVENT_DATA);
    // Message type 1 is binary and 2 is text. A WebSocket frame's short length field holds up to
    // 125, so the 200-byte message needs the 16-bit length.
    const std::vector<std::pair<std::string, int>> expected = {
        {"one", 1}, {"two", 1}, {"plain text", 2}, {"fragmented", 1}, {std::string(200, 'm'), 1},
    };
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(data[i].bytes, expected[i].first) << i;
        EXPECT_EQ(data[i].Num("message_type"), expected[i].second) << i;
        EXPECT_EQ(data[i].Num("id"), accepted);
    }
    // 70000 is above 65535, so this message, if sent as one frame, needs the 64-bit length.
    EXPECT_EQ(data[5].bytes, std::string(70000, 'L'));

    // On a WebSocket the result counts the payload alone: 4 bytes give 4, where a TCP packet of 3
    // bytes gives 15.
    EXPECT_EQ(Num("network_send_packet", {accepted, BufferOf("echo"), 4}), 4);
    EXPECT_EQ(Num("network_send_raw", {accepted, BufferOf("as text"), 7, 2}), 7);
    EXPECT_EQ(Num("network_send_packet", {accepted, BufferOf(std::string(70000, 'B')), 70000}), 70000);
    ASSERT_TRUE(PumpUntil([&] { return CountType(NETWORK_EVENT_DISCONNECT) == 1 || py.Failed(); }, 1000))
        << Logged() << py.Output();
    EXPECT_NE(Logged().find("Connection closed, error code 4001."), std::string::npos);
    EXPECT_EQ(py.Result(), "ok");
}

} // namespace

namespace
{

class WebSocketClientTest : public NetworkTest
{
  protected:
    // Messages the echo server sent back, in order, as text with "/t" or "/b".
    std::vector<std::string> Echoes() const
    {
        std::vector<std::string> out;
        for (const NetEvent& e : OfType(NETWORK_EVENT_DATA))
            out.push_back(e.bytes + (e.Num("message_type") == 2 ? "/t" : "/b"));
        return out;
    }
};

TEST_F(WebSocketClientTest, MessagesFragmentsAndTheServersCloseOverPlainWebSocket)
{
    // The variable is set only around the peer's construction, so that peers started later in this
    // process do not find it.
    setenv("PW_EXPECT_PROTOCOL", "plinth.v1", 1);
    PythonPeer py({"ws-server"});
    unsetenv("PW_EXPECT_PROTOCOL");
    const int port = py.Port();
    ASSERT_GT(port, 0) << py.Output();
    const int32_t s = int32_t(Num("network_create_socket", {6}));
    // A WebSocket subprotocol is agreed in the opening handshake, so it is set before the connect,
    // with the same string the peer was given.
    EXPECT_EQ(Num("network_set_config", {5, s, "plinth.v1"}), 0);
    const std::string url = "ws://127.0.0.1:" + std::to_string(port) + "/echo";
    // The URL already carries the port and the path, so the port argument is 0.
    ASSERT_EQ(Num("network_connect_raw", {s, url.c_str(), 0}), 0) << Logged();
    EXPECT_EQ(Num("network_send_raw", {s, BufferOf("hello"), 5, 2}), 5);
    EXPECT_EQ(Num("network_send_raw", {s, BufferOf("bin"), 3, 1}), 3);
    EXPECT_EQ(Num("network_send_packet", {s, BufferOf("pkt"), 3}), 3);
    EXPECT_EQ(Num("network_send_raw", {s, BufferOf("frag"), 4, 2}), 4);
    ASSERT_TRUE(PumpUntil([&] { return CountType(NETWORK_EVENT_DATA) == 4 || py.Failed(); }))
        << Logged() << py.Output();
    // The order of the replies is checked too. The last one differs from what was sent: "frag" is
    // answered with "fragment".
    EXPECT_EQ(Echoes(), (std::vector<std::string>{"hello/t", "bin/b", "pkt/b", "fragment/t"}));
    EXPECT_EQ(Num("network_send_raw", {s, BufferOf("close"), 5, 2}), 5);
    ASSERT_TRUE(PumpUntil([&] { return CountType(NETWORK_EVENT_DISCONNECT) == 1 || py.Failed(); }))
        << Logged() << py.Output();
    // The condition never holds, so this runs exactly three more updates, in which a second
    // disconnect event would show up.
    PumpUntil([] { return false; }, 3);
    EXPECT_EQ(CountType(NETWORK_EVENT_DISCONNECT), 1u) << "the close is reported once";
    EXPECT_NE(Logged().find("Lost connection to 127.0.0.1"), std::string::npos);
    EXPECT_EQ(Num("network_send_raw", {s, BufferOf("late"), 4, 2}), -1);
    EXPECT_EQ(py.Result(), "ok");
}

TEST_F(WebSocketClientTest, ANonBlockingConnectReportsItsResult)
{
    PythonPeer py({"ws-server"});
    const int port = py.Port();
    const int32_t s = int32_t(Num("network_create_socket", {6}));
    // The result is the socket's id, not 0 as in the blocking form; whether the connect succeeded
    // comes later in an event.
    EXPECT_EQ(Num("network_connect_raw_async", {s, "127.0.0.1", port}), s);
    ASSERT_TRUE(PumpUntil([&] { return CountType(NETWORK_EVENT_CONNECT_RESULT) == 1 || py.Failed(); }, 1000))
        << Logged() << py.Output();
    EXPECT_EQ(OfType(NETWORK_EVENT_CONNECT_RESULT)[0].Num("succeeded"), 1);
    EXPECT_EQ(Num("network_send_raw", {s, BufferOf("close"), 5, 2}), 5);
    EXPECT_EQ(py.Result(), "ok");
}

// A test authority and a server certificate for "localhost" only, made with the openssl tool.
class TestCertificates
{
  public:
    TestCertificates()
    {
        std::string pattern = ::testing::TempDir() + "pwcertXXXXXX";
        // mkdtemp writes the final name into its argument, so it needs a writable, zero-terminated
        // copy of the pattern.
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back(0);
        dir = mkdtemp(buf.data()) ? std::string(buf.data()) + "/" : std::string();
        const std::string key = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes ";
        // The steps are joined with &&, so the first one that fails gives the whole script a
        // failing status. other.pem is a second authority that did not sign the server's
        // certificate.
        const std::string script =
            "cd " + dir + " && printf 'subjectAltName=DNS:localhost\\nbasicConstraints=CA:FALSE\\n' > ext.cnf && " +
            "openssl req -x509" + key + "-keyout ca.key -out ca.pem -days 2 -subj /CN=PlinthTestCA && " +
            "openssl req" + key + "-keyout server.key -out server.csr -subj /CN=localhost && " +
            "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days 2 " +
            "-extfile ext.cnf && openssl req -x509" + key + "-keyout other.key -out other.pem -days 2 " +
            "-subj /CN=OtherCA";
        // The directory is tested first: with an empty name, "cd" would go to the home directory
        // and the files would be written there.
        ok = !dir.empty() && std::system(("(" + script + ") >/dev/null 2>&1").c_str()) == 0;
    }
    ~TestCertificates() { std::system(("rm -rf " + dir).c_str()); }
    std::string dir;
    bool ok = false;
};

TEST_F(WebSocketClientTest, SecureConnectionsCheckTheCertificateAndTheHost)
{
    TestCertificates certs;
    ASSERT_TRUE(certs.ok);
    // A later setenv may invalidate the pointer from getenv, so the value is copied now; the
    // pointer itself is afterwards only compared with null.
    const char* saved = std::getenv("SSL_CERT_FILE");
    const std::string savedValue = saved ? saved : "";
    // The peer is declared after the certificates and so is destroyed before their directory is
    // removed.
    PythonPeer py({"ws-server", certs.dir + "server.pem", certs.dir + "server.key"});
    const int port = py.Port();
    ASSERT_GT(port, 0) << py.Output();
    const std::string tail = ":" + std::to_string(port) + "/";

    // Only the other authority is trusted here, so the server's certificate has no trusted signer
    // and the connect fails.
    setenv("SSL_CERT_FILE", (certs.dir + "other.pem").c_str(), 1);
    const int32_t untrusted = int32_t(Num("network_create_socket", {7}));
    EXPECT_EQ(Num("network_connect_raw", {untrusted, ("wss://localhost" + tail).c_str(), 0}), -1);
    EXPECT_NE(Logged().find("certificate refused"), std::string::npos) << Logged();

    // Now the signer is trusted, but the certificate names only "localhost", so connecting by
    // address has to fail on the host name alone.
    setenv("SSL_CERT_FILE", (certs.dir + "ca.pem").c_str(), 1);
    const int32_t wrongHost = int32_t(Num("network_create_socket", {7}));
    EXPECT_EQ(Num("network_connect_raw", {wrongHost, ("wss://127.0.0.1" + tail).c_str(), 0}), -1);

    const int32_t good = int32_t(Num("network_create_socket", {7}));
    // A ws address on a secure socket is made secure.
    ASSERT_EQ(Num("network_connect_raw", {good, ("ws://localhost" + tail).c_str(), 0}), 0) << Logged();
    EXPECT_NE(Logged().find("is insecure - upgrading to wss://"), std::string::npos);
    EXPECT_EQ(Num("network_send_raw", {good, BufferOf("secret"), 6, 2}), 6);
    ASSERT_TRUE(PumpUntil([&] { return CountType(NETWORK_EVENT_DATA) == 1 || py.Failed(); }))
        << Logged() << py.Output();
    EXPECT_EQ(Echoes(), (std::vector<std::string>{"secret/t"}));
    EXPECT_EQ(Num("network_send_raw", {good, BufferOf("close"), 5, 2}), 5);
    EXPECT_EQ(py.Result(), "ok");
    // A variable that was set to an empty string is put back as empty; one that did not exist is
    // removed again.
    if (saved)
        setenv("SSL_CERT_FILE", savedValue.c_str(), 1);
    else
        unsetenv("SSL_CERT_FILE");
}

} // namespace
