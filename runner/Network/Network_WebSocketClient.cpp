// The transport of WebSocket client sockets: the host's client connection, with the socket's log lines.
#include "Network/Network_WebSocket.h"

#include "Host/Http/WebSocketClient.h"
#include "Network/Network_Protocol.h"

namespace
{

// Wraps the host's connection and logs each turning point once, however often the socket polls.
// PollState and WaitForConnection pass their result through Report, while QueueSend and IsClosed
// share the check for a lost connection.
class HostWebSocketClient : public WebSocketClient
{
  public:
    // All settings are copied into the config before the connection is made from it, so later
    // changes to g_NetworkSettings do not reach this client.
    HostWebSocketClient(int32_t socketId, const WebSocketUrl& url, const std::string& protocol)
        : m_id(socketId), m_host(url.host)
    {
        Host::WsClientConfig config;
        config.host = url.host;
        config.port = url.port;
        config.path = url.path;
        config.secure = url.secure != 0;
        config.protocol = protocol;
        config.connectTimeoutMs = g_NetworkSettings.connectTimeoutMs;
        config.maxMessage = NET_MAX_PACKET;
        m_connection = std::make_unique<Host::WsClientConnection>(config);
    }

    int PollState() override { return Report(m_connection->State()); }
    int WaitForConnection(int ms) override { return Report(m_connection->WaitForConnection(ms)); }
    bool QueueSend(const uint8_t* data, size_t length, bool isText) override
    {
        // Going through IsClosed rather than asking the connection directly also logs the loss, if
        // this send is the first to notice it.
        if (IsClosed())
        {
            Net_Log("Attempted to send packet on closed WebSocket\n");
            return false;
        }
        return m_connection->Send(data, length, isText);
    }
    bool Pump(std::vector<uint8_t>* message, bool* isText) override { return m_connection->Receive(message, isText); }
    bool IsClosed() override
    {
        // A closed connection keeps answering true; the flag holds back only the repeated log
        // line.
        if (!m_connection->Closed()) return false;
        if (!m_lostReported)
        {
            m_lostReported = true;
            Net_Log("Socket(%d) - Lost connection to %s\n", m_id, m_host.c_str());
        }
        return true;
    }
    void WaitForMessage(int ms) override { m_connection->WaitForMessage(ms); }

  private:
    // Logs the first change of state.
    int Report(int state)
    {
        // State 0 is still connecting and is not logged. The first other state sets the flag, so
        // just one of the two lines appears in the client's life.
        if (state != 0 && !m_stateReported)
        {
            m_stateReported = true;
            if (state == 1)
                Net_Log("Socket(%d): WebSocket connection established\n", m_id);
            else
                Net_Log("Socket(%d): WebSocket connection failed (%s)\n", m_id, m_connection->Reason().c_str());
        }
        return state;
    }

    int32_t m_id;
    // Kept for the log line about the lost connection.
    std::string m_host;
    std::unique_ptr<Host::WsClientConnection> m_connection;
    bool m_stateReported = false;
    bool m_lostReported = false;
};

} // namespace

std::unique_ptr<WebSocketClient> WebSocketClient_Create(int32_t socketId, const WebSocketUrl& url,
                                                        const std::string& protocol)
{
    return std::make_unique<HostWebSocketClient>(socketId, url, protocol);
}
