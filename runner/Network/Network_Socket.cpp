// The socket object: connects, the client side of the handshake, the stream cutter, datagrams and delivery.
#include "Network/Network_Socket.h"

#include "Buffer/Buffer_Handles.h"
#include "Buffer/IBuffer.h"
#include "Host/Http/WebSocketFrame.h"
#include "Network/Network_Protocol.h"
#include "Network/Network_ReliableUdp.h"
#include "Network/Network_Server.h"
#include "Network/Network_Table.h"
#include "Network/Network_WebSocket.h"
#include "Platform/Console.h"
#include "Platform/Timing.h"
#include "Base/CommandLine.h"

#include <cstdarg>
#include <cstring>

// Carries one connection or datagram socket from connect to delivery. ConnectWrap starts a
// connection: in synchronous mode it loops until connection and handshake are through, in
// asynchronous mode it leaves pending flags that Poll works off later, and both drive the same
// ProcessPWSHandshake. Received stream bytes gather in pendingPacket, CutAndDeliver takes whole
// packets off the front, and DeliverData copies each payload into a new buffer and posts it as an
// event. A socket accepted by a server passes its messages through that server first. Setting
// closing stops the cutting and discards what is left.
NetworkSettings g_NetworkSettings;

void Net_Log(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    g_MainConsole->VOutput(format, args);
    va_end(args);
}

// Gives the IPv4 address as text, or an empty string for a null or unresolvable host, which
// callers have to test for. Received datagrams get their address text from the same
// Host::AddressText, so the two can be compared as strings.
std::string Net_ResolveToText(const char* host)
{
    uint32_t address = 0;
    int error = 0;
    if (!host || !Host::ResolveIPv4(host, &address, &error)) return {};
    return Host::AddressText(address);
}

void Net_ReportLastError()
{
    if (const char* line = Host::SocketErrorLine(Host::SocketLastError())) Net_Log("%s", line);
}

namespace
{

bool IsWebSocketKind(int32_t kind)
{
    return kind == eSocketType_ws || kind == eSocketType_wss;
}

} // namespace

qoSocket::qoSocket(int32_t socketKind) : kind(socketKind) {}

qoSocket::qoSocket(Host::SocketHandle accepted, int32_t socketKind, bool makeBuffer)
    : handle(accepted), kind(socketKind), hasReceiveBuffer(makeBuffer)
{
}

qoSocket::~qoSocket()
{
    DestroyWebSocketClient();
    Close();
    Host::SocketClose(broadcastHandle);
    broadcastHandle = Host::kNoSocket;
}

// ---- The socket layer ----

void qoSocket::CreateHandle()
{
    if (handle == Host::kNoSocket) handle = Host::SocketOpen(kind == eSocketType_udp);
}

// Keeps a handle that already exists and sets its options. The handle stays open when an option
// fails, so a non-zero result does not mean there is no socket; qoServer::Start tests the handle
// instead.
int qoSocket::Open()
{
    if (kind != eSocketType_tcp && kind != eSocketType_udp && !IsWebSocketKind(kind)) return -1;
    if (handle == Host::kNoSocket) handle = Host::SocketOpen(kind == eSocketType_udp);
    if (handle == Host::kNoSocket)
    {
        Net_Log("Error: Can't create socket\n");
        return -1;
    }
    if (kind != eSocketType_udp)
    {
        if (int e = Host::SocketSetNoDelay(handle, true))
        {
            Net_Log("Error (0x%8x): Could not set socket option\n", unsigned(e));
            return e;
        }
        // Linger switched on with zero time makes closing reset the connection and drop unsent
        // data, which leaves no TIME_WAIT behind. Sockets without isDebugger close in the normal
        // way.
        if (int e = Host::SocketSetLinger(handle, isDebugger, 0))
        {
            Net_Log("Error (0x%08x): Could not set socket option\n", unsigned(e));
            return e;
        }
    }
    if (Host::SocketSetNonBlocking(handle, true) != 0) Net_Log("Error: Can't put socket into ASYNC mode\n");
    return Host::SocketSetTimeouts(handle, receiveTimeoutMs, sendTimeoutMs);
}

// Tries without SO_REUSEADDR first and sets it only when the port is refused, for instance because
// old connections on it are still in TIME_WAIT. Returns 0 or the error of the second try.
int qoSocket::Bind(uint32_t address, int bindPort)
{
    int r = Host::SocketBind(handle, address, bindPort);
    if (r == 0) return 0;
    Net_Log("Error (0x%8x): Can't bind port\n", unsigned(r));
    Net_Log("Setting SO_REUSEADDR and retrying...");
    Host::SocketSetReuseAddress(handle, true);
    r = Host::SocketBind(handle, address, bindPort);
    if (r != 0) Net_Log("Error (0x%8x): Can't bind port even with SO_REUSEADDR\n", unsigned(r));
    return r;
}

int qoSocket::Listen(int backlog)
{
    const int r = Host::SocketListen(handle, backlog);
    if (r != 0) Net_Log("Error: Can't listen to socket\n");
    return r;
}

Host::SocketHandle qoSocket::Accept(uint32_t* address, int* peerPort)
{
    const Host::SocketHandle h = Host::SocketAccept(handle, address, peerPort);
    if (h == Host::kNoSocket && !Host::SocketWouldBlock(Host::SocketLastError())) Net_ReportLastError();
    return h;
}

// Returns 0 both for a finished connect and for one still under way in asynchronous mode;
// connectPending tells them apart. The handle is non-blocking during the connect so that
// connectTimeoutMs bounds the wait, and goes back to blocking afterwards, here or in PollConnect.
// A connect that fails closes the handle and returns -1 or the system's error.
int qoSocket::Connect(const char* host, int connectPort)
{
    uint32_t address = 0;
    int error = 0;
    if (!host || !Host::ResolveIPv4(host, &address, &error)) return -1;
    addressText = Host::AddressText(address);
    port = connectPort;
    if (handle == Host::kNoSocket) handle = Host::SocketOpen(false);
    if (handle == Host::kNoSocket)
    {
        Net_ReportLastError();
        return -1;
    }
    // No zero-time linger here: closing a client sends what is still queued.
    Host::SocketSetNoDelay(handle, true);
    if (int e = Host::SocketSetNonBlocking(handle, true)) Net_Log("ioctlsocket failed with error: %ld\n", long(e));
    const int r = Host::SocketConnect(handle, address, connectPort);
    if (r != 0 && r != Host::kConnectInProgress)
    {
        Net_Log("Error (0x%8x): Could not set socket option\n", unsigned(r));
        Close();
        return r;
    }
    if (g_NetworkSettings.asyncConnect && r != 0)
    {
        connectPending = true;
        connectStartTime = Timing_GetMicroseconds();
        return 0;
    }
    const int w = r == 0 ? 1 : Host::SocketWaitConnect(handle, g_NetworkSettings.connectTimeoutMs);
    if (w == 1)
    {
        Host::SocketSetNonBlocking(handle, false);
        hasReceiveBuffer = true;
        streamConnected = true;
        return 0;
    }
    Net_Log(w < 0 ? "Socket error connecting\n" : "Socket timeout connecting\n");
    Close();
    return -1;
}

int qoSocket::Available()
{
    return handle == Host::kNoSocket ? 0 : Host::SocketAvailable(handle);
}

int qoSocket::PollConnect()
{
    const int r = Host::SocketWaitConnect(handle, 0);
    if (r == 1) Host::SocketSetNonBlocking(handle, false);
    return r;
}

// Gives 0 for a datagram sent whole, not a byte count: -1 is an address that does not resolve, -2
// a failed send, -3 a short one. SendUdp and the reliable layer put in the length themselves.
int qoSocket::SendTo(const char* host, int toPort, const uint8_t* data, int length)
{
    uint32_t address = 0;
    int error = 0;
    if (!host || !Host::ResolveIPv4(host, &address, &error)) return -1;
    if (handle == Host::kNoSocket) CreateHandle();
    const long n = Host::SocketSendTo(handle, address, toPort, data, size_t(length));
    if (n < 0)
    {
        Net_ReportLastError();
        return -2;
    }
    return n < length ? -3 : 0;
}

// Uses a separate UDP socket, made on first use and kept, so it works whatever the kind of the
// main handle. Receivers see that socket's source port, not the one this socket is bound to.
int qoSocket::Broadcast(int toPort, const uint8_t* data, int length)
{
    if (broadcastHandle == Host::kNoSocket)
    {
        broadcastHandle = Host::SocketOpen(true);
        if (broadcastHandle == Host::kNoSocket) return -1;
        Host::SocketSetBroadcast(broadcastHandle, true);
    }
    const long n = Host::SocketSendTo(broadcastHandle, Host::kBroadcastAddress, toPort, data, size_t(length));
    if (n < 0)
    {
        Net_ReportLastError();
        return -2;
    }
    return n < length ? -3 : 0;
}

// The values are stored even without a handle, and Open applies them later. sendTimeoutMs also
// bounds the wait in Send.
int qoSocket::SetTimeouts(uint32_t receiveMs, uint32_t sendMs)
{
    receiveTimeoutMs = receiveMs;
    sendTimeoutMs = sendMs;
    if (handle == Host::kNoSocket) return 0;
    return Host::SocketSetTimeouts(handle, receiveMs, sendMs);
}

// Closing then resets the connection and throws away data still queued, so it suits only a
// connection whose last bytes no longer matter.
int qoSocket::AvoidTimeWait()
{
    if (handle == Host::kNoSocket) return -1;
    const int r = Host::SocketSetLinger(handle, true, 0);
    if (r != 0) Net_Log("Error (0x%08x): Could not set socket option\n", unsigned(r));
    return r;
}

void qoSocket::GetPeerName()
{
    uint32_t address = 0;
    int peerPort = 0;
    if (!Host::SocketPeerName(handle, &address, &peerPort)) return;
    addressText = Host::AddressText(address);
    otherPort = peerPort;
}

// Forgetting the handle keeps a later Close or the destructor from closing a number the system has
// since given to another socket.
void qoSocket::Close()
{
    Host::SocketClose(handle);
    handle = Host::kNoSocket;
}

// Goes on until everything is taken or the handle fails. A failure part way gives the count so
// far, so 1000 bytes of which 600 went out return 600, and -1 means none did. Callers compare with
// the full length to know that a whole packet left.
long qoSocket::Send(const uint8_t* data, size_t length)
{
    size_t sent = 0;
    while (sent < length)
    {
        const long n = Host::SocketSend(handle, data + sent, length - sent);
        if (n > 0)
        {
            sent += size_t(n);
            continue;
        }
        const int e = Host::SocketLastError();
        // A handle still in non-blocking mode waits for room (bounded by the send time-out) instead of cutting a
        // packet in two.
        if (n < 0 && Host::SocketWouldBlock(e) && Host::SocketWaitWritable(handle, int(sendTimeoutMs))) continue;
        return sent ? long(sent) : -1;
    }
    return long(sent);
}

// ---- Connections ----

void qoSocket::DestroyWebSocketClient()
{
    wsClient.reset();
}

bool qoSocket::InTime(int64_t now) const
{
    return int64_t(g_NetworkSettings.connectTimeoutMs) * 1000 >= now - connectStartTime;
}

// In synchronous mode 0 means connected; in asynchronous mode it means only started, and the
// outcome arrives as a posted result. Failures are negative, and positive system errors from
// Connect become -1. The synchronous path runs the servers between waits, so a server in this same
// process can answer the connection being waited for.
int qoSocket::ConnectWrap(const char* address, int connectPort, bool handshake)
{
    const bool ws = IsWebSocketKind(kind);
    if (ws)
    {
        WebSocketUrl parsed;
        if (!ParseWebSocketUrl(address, kind == eSocketType_wss, &parsed))
        {
            Net_Log("Unable to parse WebSocket URL '%s'\n", address ? address : "");
            return -1;
        }
        if (kind == eSocketType_wss && !parsed.secure)
        {
            Net_Log("Socket type is eSocketType_wss, but URL (%s) is insecure - upgrading to wss://\n", address);
            parsed.secure = 1;
            if (parsed.port == 80) parsed.port = 443;
        }
        // Applied last, so a port given by the caller beats both the URL's own and the change from
        // 80 to 443. A port of 0 or above 65535 leaves the URL's.
        if (connectPort > 0 && connectPort <= 65535) parsed.port = uint16_t(connectPort);
        url = parsed;
    }
    doHandshake = handshake;
    connectStartTime = Timing_GetMicroseconds();
    if (ws)
    {
        addressText = url.host;
        port = url.port;
        wsClient = WebSocketClient_Create(id, url, wsProtocol);
        if (!wsClient) return -1;
        wsConnectPending = true;
    }
    else
    {
        const int r = Connect(address, connectPort);
        if (r != 0)
        {
            const int value = r > 0 ? -1 : r;
            Net_Log("Socket ConnectWrap failed error:%d\n", value);
            return value;
        }
        // Connected only once the handshake (when asked) is through.
        streamConnected = false;
    }
    if (g_NetworkSettings.asyncConnect)
    {
        Net_Log("ConnectWrap with g_network_async_connect setting handshake state to %d %d\n", int(handshake), id);
        // A connect that finished at once still reports through the poll.
        if (!ws && !connectPending)
        {
            // Poll's connect stage runs only while connectPending is set, so after an immediate
            // connect the handshake has to be handed over to Poll here.
            if (handshake)
            {
                handshakeStep = 0;
                handshakePending = true;
            }
            else
                Network_PostConnectResult(id, true);
        }
        return 0;
    }
    if (ws)
    {
        Net_Log("Socket(%d): Waiting for synchronous connection to %s to complete...\n", id, url.host.c_str());
        int w = 0;
        while (w == 0)
        {
            if (!InTime(Timing_GetMicroseconds())) break;
            w = wsClient->WaitForConnection(50);
            Network_PollServers();
        }
        wsConnectPending = false;
        if (w != 1)
        {
            DestroyWebSocketClient();
            return -1;
        }
    }
    if (handshake)
    {
        handshakeStep = 0;
        // Ends by itself, since ProcessPWSHandshake returns 0 once a step exceeds its time limit.
        // The wait of 1 ms keeps the loop from spinning while nothing has come.
        for (;;)
        {
            const int r = ProcessPWSHandshake();
            if (r == 2) break;
            if (r == 0)
            {
                DestroyWebSocketClient();
                wsConnectPending = false;
                Close();
                return -1;
            }
            Network_PollServers();
            if (ws)
                wsClient->WaitForMessage(1);
            else
                Host::SocketReadable(handle, 1);
        }
    }
    streamConnected = true;
    Net_Log("Socket(%d): Synchronous connection completed\n", id);
    return 0;
}

// Does at most one step per call and returns 2 when complete, 0 on failure and 1 to be called
// again. Step 0 starts the clock, 1 waits for the greeting and answers it, 3 waits for the
// acknowledgement. stepStartTime restarts after the answer, so each wait has the full limit: with
// 5000 ms the two together may take about 10 seconds. handshakeStep has to be 0 before the first
// call.
int qoSocket::ProcessPWSHandshake()
{
    const int64_t now = Timing_GetMicroseconds();
    const int64_t limit = int64_t(g_NetworkSettings.connectTimeoutMs) * 1000;
    if (handshakeStep == 0)
    {
        if (!doHandshake)
        {
            Net_Log("ProcessPWSHandshake shouldn't happen %d\n", id);
            return 2;
        }
        stepStartTime = now;
        Net_Log("Starting PWS handshake for socket(%d) at t=%lld\n", id, static_cast<long long>(now));
        handshakeStep = 1;
        return 1;
    }
    if (handshakeStep == 1)
    {
        uint8_t greeting[NET_HANDSHAKE_GREETING_SIZE];
        const int r = ReadExact(greeting, int(sizeof greeting));
        if (r == 0 || (r == 2 && std::strncmp(reinterpret_cast<const char*>(greeting), NET_HANDSHAKE_GREETING,
                                              sizeof greeting) != 0))
        {
            Net_Log("Socket(%d): Handshake step 1 failed (format mismatch).\n", id);
            return 0;
        }
        if (r == 2)
        {
            // Zeroed because only the first 12 bytes are written below, while the server waits for
            // the whole fixed-size record.
            uint8_t answer[NET_HANDSHAKE_ANSWER_SIZE] = {};
            Net_WriteU32(answer, NET_HANDSHAKE_CLIENT_WORD1);
            Net_WriteU32(answer + 4, NET_HANDSHAKE_CLIENT_WORD2);
            Net_WriteU32(answer + 8, uint32_t(NET_HANDSHAKE_ANSWER_SIZE));
            const bool sent = IsWebSocketKind(kind) ? wsClient && wsClient->QueueSend(answer, sizeof answer, false)
                                                    : Send(answer, sizeof answer) == long(sizeof answer);
            if (!sent)
            {
                Net_Log("Socket(%d): Handshake step 1 failed (format mismatch).\n", id);
                return 0;
            }
            Net_Log("Socket(%d): Handshake step 1 completed.\n", id);
            stepStartTime = now;
            handshakeStep = 3;
            return 1;
        }
        if (now - stepStartTime > limit)
        {
            Net_Log("Socket(%d): Handshake step 1 timed out (start=%lld, now=%lld).\n", id,
                    static_cast<long long>(stepStartTime), static_cast<long long>(now));
            return 0;
        }
        return 1;
    }
    if (handshakeStep == 3)
    {
        uint8_t ack[NET_HANDSHAKE_ACK_SIZE];
        const int r = ReadExact(ack, int(sizeof ack));
        if (r == 2)
        {
            const uint32_t w1 = Net_ReadU32(ack), w2 = Net_ReadU32(ack + 4), size = Net_ReadU32(ack + 8);
            if (w1 == NET_HANDSHAKE_SERVER_WORD1 && w2 == NET_HANDSHAKE_SERVER_WORD2 && size == NET_HANDSHAKE_ACK_SIZE)
            {
                Net_Log("ProcessPWSHandshakeData2 returning true %d\n", id);
                Net_Log("Socket(%d): Handshake completed.\n", id);
                return 2;
            }
            Net_Log("ProcessPWSHandshakeData2 failed SIG1 %d SIG2 %d Size %d\n", int(w1), int(w2), int(size));
            Net_Log("Socket(%d): Handshake step 2 failed (format mismatch).\n", id);
            return 0;
        }
        if (r == 0)
        {
            Net_Log("Socket(%d): Handshake step 2 failed (format mismatch).\n", id);
            return 0;
        }
        if (now - stepStartTime > limit)
        {
            Net_Log("Socket(%d): Handshake step 2 timed out (start=%lld, now=%lld).\n", id,
                    static_cast<long long>(stepStartTime), static_cast<long long>(now));
            return 0;
        }
        return 1;
    }
    return 1;
}

// Returns 2 with the buffer filled, 1 when it is too early and 0 when the read has failed. On TCP
// nothing is taken until the whole record waits: 10 of 16 bytes give 1 and stay with the system,
// and bytes behind the record are left for ProcessReceive. On a WebSocket the record has to be
// exactly one message.
int qoSocket::ReadExact(uint8_t* buffer, int size)
{
    if (IsWebSocketKind(kind))
    {
        if (!wsClient) return 0;
        std::vector<uint8_t> message;
        bool isText = false;
        if (!wsClient->Pump(&message, &isText)) return wsClient->IsClosed() ? 0 : 1;
        if (message.size() != size_t(size)) return 0;
        std::memcpy(buffer, message.data(), message.size());
        return 2;
    }
    if (handle == Host::kNoSocket) return 0;
    if (Available() < size) return Host::SocketPeerClosed(handle) ? 0 : 1;
    const long n = Host::SocketRecv(handle, buffer, size_t(size));
    return n == size ? 2 : 0;
}

// Runs the stages in order, so a connect that finishes here can start its handshake in the same
// call. Each pending flag is cleared before a result is posted, and with a handshake success is
// posted only at its end, so one attempt gives one result.
void qoSocket::Poll()
{
    const int64_t now = Timing_GetMicroseconds();
    if (connectPending)
    {
        const int r = PollConnect();
        if (r == 0 && !InTime(now))
        {
            Net_Log("Socket(%d): Socket connection timed out (start=%lld, now=%lld)\n", id,
                    static_cast<long long>(connectStartTime), static_cast<long long>(now));
            connectPending = false;
            Close();
            Network_PostConnectResult(id, false);
        }
        else if (r < 0)
        {
            connectPending = false;
            Close();
            Network_PostConnectResult(id, false);
        }
        else if (r == 1)
        {
            connectPending = false;
            hasReceiveBuffer = true;
            if (doHandshake)
            {
                handshakeStep = 0;
                handshakePending = true;
            }
            else
            {
                streamConnected = true;
                Network_PostConnectResult(id, true);
            }
        }
    }
    if (wsConnectPending && wsClient)
    {
        const int r = wsClient->PollState();
        if (r == 0 && !InTime(now))
        {
            Net_Log("Socket(%d): WebSocket connection timed out (start=%lld, now=%lld)\n", id,
                    static_cast<long long>(connectStartTime), static_cast<long long>(now));
            DestroyWebSocketClient();
            wsConnectPending = false;
            Network_PostConnectResult(id, false);
        }
        else if (r == 1)
        {
            wsConnectPending = false;
            if (doHandshake)
            {
                handshakeStep = 0;
                handshakePending = true;
            }
            else
            {
                streamConnected = true;
                Network_PostConnectResult(id, true);
            }
        }
        else if (r == 2)
        {
            DestroyWebSocketClient();
            wsConnectPending = false;
            Network_PostConnectResult(id, false);
        }
    }
    if (handshakePending)
    {
        const int r = ProcessPWSHandshake();
        if (r == 0)
        {
            DestroyWebSocketClient();
            wsConnectPending = false;
            Close();
            handshakePending = false;
            Network_PostConnectResult(id, false);
        }
        else if (r == 2)
        {
            handshakePending = false;
            streamConnected = true;
            Network_PostConnectResult(id, true);
        }
    }
}

// ---- Receiving ----

bool qoSocket::ProcessReceive(qoServer* server)
{
    // A WebSocket connection opened from this side reads through its own client object; the path
    // below is for TCP and for clients accepted by a server. False from that path means nothing
    // was read, which PollTcp, having seen the socket readable, takes as a closed connection.
    if (IsWebSocketKind(kind) && !ownerServer)
    {
        const bool took = ReceiveWebSocketClient();
        return took;
    }
    if (!hasReceiveBuffer || handle == Host::kNoSocket) return false;
    const int available = Available();
    if (available <= 0) return false;
    const size_t want = size_t(available) < NET_MAX_READ_PER_UPDATE ? size_t(available) : NET_MAX_READ_PER_UPDATE;
    // Bytes from an accepted WebSocket client are still frames and must be decoded before packets
    // can be cut, so they gather apart from pendingPacket.
    std::vector<uint8_t>& into = (kind == eSocketType_ws && ownerServer) ? pendingFrame : pendingPacket;
    const size_t at = into.size();
    into.resize(at + want);
    // One read of what was reported waiting: a blocking handle never waits here.
    const long n = Host::SocketRecv(handle, into.data() + at, want);
    const size_t got = n > 0 ? size_t(n) : 0;
    // Shrinks to what really came; the zero bytes added by the first resize would otherwise be cut
    // as packet data.
    into.resize(at + got);
    if (got == 0) return false;
    if (kind == eSocketType_ws && ownerServer)
        ReceiveWebSocketServerClient(server);
    else
        CutAndDeliver(server, 0);
    return true;
}

void qoSocket::DeliverMessage(qoServer* server, const uint8_t* data, size_t length, int32_t messageType)
{
    if (server)
        server->HandleClientData(this, data, length, messageType);
    else
        DeliverData(data, length, messageType);
}

// Keeps an unfinished packet for the next read: with a 100-byte packet and 40 bytes of the next,
// 100 are delivered and 40 stay. p points into the vector, so nothing called from here may change
// pendingPacket. Once closing is set, by a bad length or by the server, cutting stops and the rest
// is thrown away.
void qoSocket::CutAndDeliver(qoServer* server, int32_t messageType)
{
    size_t at = 0;
    const size_t size = pendingPacket.size();
    while (at < size && !closing)
    {
        const uint8_t* p = pendingPacket.data() + at;
        // The handshake answer is a fixed-size record: wait for all of it, and take exactly it.
        if (server && state == SOCKET_STATE_HANDSHAKE)
        {
            if (size - at < NET_HANDSHAKE_ANSWER_SIZE) break;
            DeliverMessage(server, p, NET_HANDSHAKE_ANSWER_SIZE, 0);
            // Delivering the answer may have changed the state, so bytes behind it from the same
            // read are cut as ordinary packets on the next turn.
            at += NET_HANDSHAKE_ANSWER_SIZE;
            continue;
        }
        const NetCutResult cut = Net_CutPacket(p, size - at);
        if (cut.kind == NetCut::Incomplete) break;
        if (cut.kind == NetCut::Invalid)
        {
            Net_Log("Socket(%d): %s packet length out of range, closing the connection\n", id,
                    cut.debugger ? "debugger" : "engine");
            closing = true;
            break;
        }
        DeliverMessage(server, p, cut.length, messageType);
        at += cut.length;
    }
    if (closing)
        pendingPacket.clear();
    else
        pendingPacket.erase(pendingPacket.begin(), pendingPacket.begin() + std::ptrdiff_t(at));
}

void qoSocket::ReceiveDatagrams()
{
    if (handle == Host::kNoSocket) return;
    static thread_local std::vector<uint8_t> datagram(NET_MAX_DATAGRAM);
    // Bounded so that a flood cannot hold the update.
    for (int i = 0; i < 4096; ++i)
    {
        uint32_t address = 0;
        int fromPort = 0;
        const long n = Host::SocketRecvFrom(handle, datagram.data(), datagram.size(), &address, &fromPort);
        if (n < 0) return;
        addressText = Host::AddressText(address);
        port = fromPort;
        // Reliable mode also passes on empty datagrams, which are dropped there as too short.
        // offset and length count only when the call returns true; acknowledgements and duplicates
        // return false.
        if (reliableUdp)
        {
            size_t offset = 0, length = 0;
            if (ReliableUdp_Receive(id, datagram.data(), size_t(n), addressText, port, &offset, &length))
                DeliverData(datagram.data() + offset, length, 0);
        }
        else if (n > 0)
            DeliverData(datagram.data(), size_t(n), 0);
    }
}

// Copies the payload into a new buffer, so the caller may reuse data as soon as this returns, and
// passes the buffer's number to the event. An empty payload is still posted, with size 0. A
// message that declares more payload than came is dropped before a buffer is made.
void qoSocket::DeliverData(const uint8_t* data, size_t length, int32_t messageType)
{
    if (g_CommandLine.networkDebug) Net_HexDump("RCV : ", data, length);
    size_t offset = 0, size = 0;
    if (!Net_MessagePayload(data, length, &offset, &size))
    {
        Net_Log("Socket(%d): message of %d bytes declares a longer payload, dropped\n", id, int(length));
        return;
    }
    const int32_t buffer = Buffer_Create(int32_t(size), 0, 1);
    IBuffer* b = Buffer_Get(buffer);
    if (!b) return;
    if (size) std::memcpy(b->m_data, data + offset, size);
    b->m_usedSize = int32_t(size) < b->Capacity() ? int32_t(size) : b->Capacity();
    Network_PostDataEvent(id, buffer, int32_t(size), messageType, addressText.c_str(), port);
}

// Returns true at most once per socket, and only after streamConnected was set. For TCP the
// closing flag counts as closed too, so a stream stopped by a bad packet length is also reported.
// A UDP socket never is.
bool qoSocket::TakePeerClosed()
{
    if (peerClosedReported || !IsClient() || !streamConnected) return false;
    bool closed = false;
    if (IsWebSocketKind(kind))
        closed = !wsClient || wsClient->IsClosed();
    else if (kind == eSocketType_tcp)
        closed = closing || handle == Host::kNoSocket || Host::SocketPeerClosed(handle);
    if (!closed) return false;
    peerClosedReported = true;
    return true;
}

// ---- Sending ----

long qoSocket::SendPacket(const uint8_t* data, int size)
{
    if (g_CommandLine.networkDebug) Net_HexDump("WRI : ", data, size_t(size));
    // Header and payload go into one buffer and out through one Send. The result counts the
    // header, so a 100-byte payload sent whole gives 100 plus NET_PACKET_HEADER_SIZE. size must
    // not be negative, as the cast would make it huge.
    sendBuffer.resize(size_t(size) + NET_PACKET_HEADER_SIZE);
    Net_WriteHeader(sendBuffer.data(), uint32_t(size));
    if (size) std::memcpy(sendBuffer.data() + NET_PACKET_HEADER_SIZE, data, size_t(size));
    if (handle == Host::kNoSocket) return -1;
    return Send(sendBuffer.data(), sendBuffer.size());
}

long qoSocket::SendUdp(const char* host, int toPort, const uint8_t* data, int size, bool framed)
{
    const uint8_t* bytes = data;
    size_t length = size_t(size);
    if (framed)
    {
        sendBuffer.resize(size_t(size) + NET_PACKET_HEADER_SIZE);
        Net_WriteHeader(sendBuffer.data(), uint32_t(size));
        if (size) std::memcpy(sendBuffer.data() + NET_PACKET_HEADER_SIZE, data, size_t(size));
        bytes = sendBuffer.data();
        length = sendBuffer.size();
    }
    // SendTo gives 0 on success, so the length is returned in its place, header included when
    // framed.
    const int r = SendTo(host, toPort, bytes, int(length));
    if (r < 0) return r;
    return long(length);
}
