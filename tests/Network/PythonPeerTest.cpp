// Against peers written independently in Python: the handshake and framing as an engine-style server sees them, and
// the WebSocket server against python3-websockets.
#include "NetworkFixture.h"

#include "PythonPeer.h"

namespace
{

class PythonPeerTest : public NetworkTest
{
};

TEST_F(PythonPeerTest, TheHandshakeAndFramingMatchAnIndependentServer)
{
    PythonPeer py({"handshake-server"});
    const int port = py.Port();
    ASSERT_GT(port, 0) << py.Output();
    const int32_t client = int32_t(Num("network_create_socket", {0}));
    ASSERT_EQ(Num("network_connect", {client, "127.0.0.1", port}), 0) << Logged();
    EXPECT_EQ(Num("network_send_packet", {client, BufferOf("abc"), 3}), 15);
    ASSERT_TRUE(PumpUntil([&] { return CountType(NETWORK_EVENT_DATA) == 3; })) << Logged();
    const std::vector<NetEvent> data = OfType(NETWORK_EVENT_DATA);
    EXPECT_EQ(data[0].bytes, "cba");
    EXPECT_EQ(data[1].bytes, "second");
    EXPECT_EQ(data[2].bytes, "");
    Call("network_destroy", {client});
    EXPECT_EQ(py.Result(), "ok");
}

TEST_F(PythonPeerTest, TheWebSocketServerTalksToAnIndependentClient)
{
    const int32_t server = int32_t(Num("network_create_server", {6, 0, 4}));
    ASSERT_GE(server, 0);
    PythonPeer py({"ws-client", std::to_string(Network_LocalPort(server))});
    ASSERT_TRUE(PumpUntil([&] { return CountType(NETWORK_EVENT_DATA) == 6 || py.Finished(); }, 1000))
        << Logged() << py.Output();
    ASSERT_EQ(CountType(NETWORK_EVENT_CONNECT), 1u) << "connected once the handshake went through";
    const int32_t accepted = int32_t(OfType(NETWORK_EVENT_CONNECT)[0].Num("socket"));
    const std::vector<NetEvent> data = OfType(NETWORK_EVENT_DATA);
    const std::vector<std::pair<std::string, int>> expected = {
        {"one", 1}, {"two", 1}, {"plain text", 2}, {"fragmented", 1}, {std::string(200, 'm'), 1},
    };
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(data[i].bytes, expected[i].first) << i;
        EXPECT_EQ(data[i].Num("message_type"), expected[i].second) << i;
        EXPECT_EQ(data[i].Num("id"), accepted);
    }
    EXPECT_EQ(data[5].bytes, std::string(70000, 'L'));

    EXPECT_EQ(Num("network_send_packet", {accepted, BufferOf("echo"), 4}), 4);
    EXPECT_EQ(Num("network_send_raw", {accepted, BufferOf("as text"), 7, 2}), 7);
    EXPECT_EQ(Num("network_send_packet", {accepted, BufferOf(std::string(70000, 'B')), 70000}), 70000);
    ASSERT_TRUE(PumpUntil([&] { return CountType(NETWORK_EVENT_DISCONNECT) == 1; }, 1000)) << Logged();
    EXPECT_NE(Logged().find("Connection closed, error code 4001."), std::string::npos);
    EXPECT_EQ(py.Result(), "ok");
}

} // namespace
