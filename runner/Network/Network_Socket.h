// The runner's socket object: one for every socket the game makes, every client a server accepts and every server's
// listening socket. It connects (with or without the engine's handshake), frames and cuts packets, reads datagrams
// and hands every message to the game as a networking async event. Main thread, under the socket lock.
#pragma once

#include "Host/Socket/Socket.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class qoServer;
class WebSocketClient;
namespace Host
{
class WsReader;
}

// Socket kinds chosen by the game.
enum eSocketType : int32_t
{
    eSocketType_tcp = 0,
    eSocketType_udp = 1,
    eSocketType_bluetooth = 2,
    eSocketType_ws = 6,
    eSocketType_wss = 7,
};

// Socket states.
inline constexpr uint32_t SOCKET_STATE_NEW = 0;
inline constexpr uint32_t SOCKET_STATE_HANDSHAKE = 1; // accepted, waiting for the handshake answer
inline constexpr uint32_t SOCKET_STATE_CONNECTED = 2;
inline constexpr uint32_t SOCKET_STATE_CLOSED = 3;
inline constexpr uint32_t SOCKET_STATE_UPGRADE = 4; // accepted by a WebSocket server, waiting for the HTTP upgrade

// A parsed WebSocket address.
struct WebSocketUrl
{
    uint32_t secure = 0;
    std::string host;
    uint16_t port = 0;
    std::string path = "/";
};

class qoSocket
{
  public:
    explicit qoSocket(int32_t kind);
    // Around an accepted handle, with a 4,096-byte receive area when asked.
    qoSocket(Host::SocketHandle handle, int32_t kind, bool makeBuffer);
    ~qoSocket();
    qoSocket(const qoSocket&) = delete;
    qoSocket& operator=(const qoSocket&) = delete;

    // ---- The socket layer ----
    void CreateHandle();
    // The listening handle of a server, with its options: 0, -1 for a kind without one, or the error.
    int Open();
    // Binds; a failure retries once with the address reuse option. 0 or the error.
    int Bind(uint32_t address, int port);
    int Listen(int backlog);
    Host::SocketHandle Accept(uint32_t* address, int* port);
    // TCP connect to host:port; 0, -1 when the host does not resolve or the wait failed, else the system error.
    int Connect(const char* host, int port);
    int Available();
    int PollConnect();
    // Sends the whole datagram: 0, -1 when the host does not resolve, -2 on a system error, -3 when cut short.
    int SendTo(const char* host, int port, const uint8_t* data, int length);
    int Broadcast(int port, const uint8_t* data, int length);
    int SetTimeouts(uint32_t receiveMs, uint32_t sendMs);
    int AvoidTimeWait();
    void GetPeerName();
    void Close();

    // ---- Connections and messages ----
    int ConnectWrap(const char* address, int port, bool doHandshake);
    // Client side of the handshake: 0 failed, 1 in progress, 2 done.
    int ProcessPWSHandshake();
    // Pending connects and handshakes of a client socket.
    void Poll();
    // Reads a stream socket and delivers each message; false when nothing could be read (a server takes that as the
    // client's disconnection).
    bool ProcessReceive(qoServer* server);
    void ReceiveDatagrams();
    // 2 when exactly size bytes were read, 1 when they are not all there yet, 0 on a mismatch.
    int ReadExact(uint8_t* buffer, int size);
    // Hands one message to the game (the packet header removed); messageType 0 for none.
    void DeliverData(const uint8_t* data, size_t length, int32_t messageType);
    // Framed TCP send: what the send gave (size + 12 when whole), negative on failure.
    long SendPacket(const uint8_t* data, int size);
    // Datagram send: negative on failure, else the bytes handed over (size + 12 when framed).
    long SendUdp(const char* host, int port, const uint8_t* data, int size, bool framed);
    // WebSocket send: length, or -1.
    long SendWebSocket(const uint8_t* data, int length, bool addHeader, bool asText);
    // The whole of data through the stream (a short count only on failure).
    long Send(const uint8_t* data, size_t length);
    // A client socket made by the game whose peer closed it; true once (the disconnect is reported once).
    bool TakePeerClosed();

    bool IsClient() const { return ownerServer == nullptr; }

    Host::SocketHandle handle = Host::kNoSocket;
    Host::SocketHandle broadcastHandle = Host::kNoSocket;
    int32_t kind = 0;
    uint32_t state = SOCKET_STATE_NEW;
    bool isDebugger = false;
    bool connectPending = false;
    bool wsConnectPending = false;
    bool doHandshake = false;
    bool handshakePending = false;
    bool reliableUdp = false;
    bool peerClosedReported = false;
    bool streamConnected = false; // a client stream whose connect (and handshake) finished
    bool dropSilently = false;    // a server drops this client without a disconnect event
    bool closing = false;         // the reader found the stream unusable: the server drops the client
    int32_t handshakeStep = 0;
    int64_t stepStartTime = 0;
    int64_t connectStartTime = 0;
    int64_t acceptedTime = 0; // when a server accepted this client (Timing_GetMicroseconds)
    bool hasReceiveBuffer = false;
    std::vector<uint8_t> pendingPacket; // bytes of a message that has not fully arrived
    std::vector<uint8_t> pendingFrame;  // bytes of a WebSocket frame that has not fully arrived
    std::vector<uint8_t> sendBuffer;
    int32_t id = -1;
    std::string addressText;
    int32_t port = 0;
    int32_t otherPort = 0;
    uint32_t receiveTimeoutMs = 120;
    uint32_t sendTimeoutMs = 120;
    std::string wsProtocol;
    WebSocketUrl url;
    std::unique_ptr<WebSocketClient> wsClient;
    std::unique_ptr<Host::WsReader> wsReader; // frames from a WebSocket server's client
    qoServer* ownerServer = nullptr;

  private:
    // Cuts the gathered stream bytes into messages (to the server when given).
    void CutAndDeliver(qoServer* server, int32_t messageType);
    // Sends a close frame with the code (a WebSocket server's client).
    void SendWebSocketClose(uint16_t code);
    void DeliverMessage(qoServer* server, const uint8_t* data, size_t length, int32_t messageType);
    bool ReceiveWebSocketClient();
    void ReceiveWebSocketServerClient(qoServer* server);
    void DestroyWebSocketClient();
    bool InTime(int64_t now) const;
};

// The process-wide settings of the socket layer.
struct NetworkSettings
{
    int32_t connectTimeoutMs = 50000;
    // A server drops a client that has not finished the handshake (or the WebSocket upgrade) this long after it was
    // accepted, so that connections that never answer cannot hold a server's client places.
    int32_t handshakeLimitMs = 5000;
    bool asyncConnect = false;
    // The address servers and bound sockets listen on (host order); loopback unless the game asks otherwise.
    uint32_t listenAddress = Host::kLoopbackAddress;
};
extern NetworkSettings g_NetworkSettings;

// Console lines of the networking subsystem (the runner's main console).
void Net_Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The resolved address text of a host, or empty.
std::string Net_ResolveToText(const char* host);
// The line of the last system error, if it has one.
void Net_ReportLastError();
