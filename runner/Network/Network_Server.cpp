// Servers: the listener, accepting and refusing, the server side of the handshake, disconnections, UDP servers.
#include "Network/Network_Server.h"

#include "Debug/Debug_Link.h"
#include "Network/Network_Protocol.h"
#include "Network/Network_Table.h"
#include "Network/Network_WebSocket.h"
#include "Platform/Mutex.h"
#include "Platform/Timing.h"

#include <algorithm>

// Runs a listening socket and the clients accepted on it. Each Poll of a stream server drops
// clients that are late with their handshake, accepts new ones, then reads those with data; the
// bytes come back through HandleClientData, which takes a client through upgrade or handshake and
// afterwards delivers its messages. Data handlers that want a client gone set closing, and PollTcp
// disconnects it once the read has returned. A UDP server delivers each datagram through the
// listener itself. Start has to succeed before polling does anything, and SetId gives the slot
// under which events are posted.
qoServer::qoServer(bool raw) : m_raw(raw) {}

qoServer::~qoServer()
{
    // Clients still listed here have no table slot of their own (debugger clients).
    for (qoSocket* client : m_clients)
        if (client->isDebugger) delete client;
    m_clients.clear();
}

// Returns 0 or a negative value, turning positive system errors round: 13 from Bind becomes -13.
// Each failure after the listener is made also resets it, and Poll and WaitReadable take a null
// listener as nothing to do. isDebugger has to be set before Open, which chooses the linger option
// by it.
int qoServer::Start(int32_t kind, int port, int32_t maxClients, bool forDebugger)
{
    m_maxClients = maxClients;
    m_kind = kind;
    if (kind != eSocketType_tcp && kind != eSocketType_udp && kind != eSocketType_ws) return -1;
    m_listener = std::make_unique<qoSocket>(kind);
    m_listener->isDebugger = forDebugger;
    m_listener->Open();
    if (m_listener->handle == Host::kNoSocket)
    {
        Net_Log("Error: Can't open main server socket\n");
        m_listener.reset();
        return -1;
    }
    // The debugger's server never leaves this machine; others listen where the game configured (loopback at first).
    const uint32_t address = forDebugger ? Host::kLoopbackAddress : g_NetworkSettings.listenAddress;
    if (int r = m_listener->Bind(address, port))
    {
        Net_Log("cannot bind port ");
        m_listener.reset();
        return r > 0 ? -r : -1;
    }
    if (kind != eSocketType_udp)
    {
        if (int r = m_listener->Listen(5))
        {
            Net_Log("cannot listen on selected port");
            m_listener.reset();
            return r > 0 ? -r : -1;
        }
    }
    uint32_t bound = 0;
    int boundPort = port;
    // Asking for port 0 lets the system choose one, so the real port is read back; accepted
    // clients report it in their events.
    Host::SocketLocalName(m_listener->handle, &bound, &boundPort);
    m_listener->port = boundPort;
    m_listener->hasReceiveBuffer = true;
    return 0;
}

void qoServer::SetId(int32_t slot)
{
    m_id = slot;
    // DeliverData posts under the socket's own id, so this is what makes a UDP server's datagrams
    // arrive under the server's slot.
    if (m_listener) m_listener->id = slot;
}

bool qoServer::Lists(const qoSocket* client) const
{
    return std::find(m_clients.begin(), m_clients.end(), client) != m_clients.end();
}

// m_clientCount goes down only together with a list entry, so a repeated call changes nothing and
// the count used for the client limit stays in step.
bool qoServer::RemoveClient(qoSocket* client)
{
    const auto it = std::find(m_clients.begin(), m_clients.end(), client);
    if (it == m_clients.end()) return false;
    m_clients.erase(it);
    --m_clientCount;
    return true;
}

void qoServer::Poll()
{
    if (!m_listener) return;
    if (m_kind != eSocketType_udp)
    {
        PollTcp();
        return;
    }
    // A UDP server's datagrams are the listener's: each reported with its sender's address and port.
    static thread_local std::vector<uint8_t> datagram(NET_MAX_DATAGRAM);
    qoSocket* l = m_listener.get();
    // At most 4096 datagrams are taken per call, so steady traffic cannot hold the loop. Address
    // and port are written to the listener before each delivery because DeliverData reads them
    // from there.
    for (int i = 0; i < 4096; ++i)
    {
        uint32_t address = 0;
        int fromPort = 0;
        const long n = Host::SocketRecvFrom(l->handle, datagram.data(), datagram.size(), &address, &fromPort);
        if (n < 0) return;
        if (n == 0) continue;
        l->addressText = Host::AddressText(address);
        l->port = fromPort;
        l->otherPort = fromPort;
        HandleClientData(l, datagram.data(), size_t(n), 0);
    }
}

bool qoServer::WaitReadable(int timeoutMs)
{
    if (!m_listener) return false;
    std::vector<Host::SocketHandle> handles;
    handles.reserve(m_clients.size() + 1);
    handles.push_back(m_listener->handle);
    for (qoSocket* client : m_clients)
        handles.push_back(client->handle);
    std::unique_ptr<bool[]> ready(new bool[handles.size()]);
    return Host::SocketPollReadable(handles.data(), handles.size(), ready.get(), timeoutMs) > 0;
}

// Works on a snapshot, because accepting and disconnecting change m_clients during the loop. The
// listener comes first, so newcomers are accepted before clients are read; they are not in this
// snapshot, and their first read is in a later poll.
void qoServer::PollTcp()
{
    MutexGuard lock(Network_SocketMutex());
    DropUnansweredClients();
    std::vector<qoSocket*> polled;
    polled.reserve(m_clients.size() + 1);
    polled.push_back(m_listener.get());
    polled.insert(polled.end(), m_clients.begin(), m_clients.end());
    std::vector<Host::SocketHandle> handles(polled.size());
    for (size_t i = 0; i < polled.size(); ++i)
        handles[i] = polled[i]->handle;
    std::unique_ptr<bool[]> ready(new bool[polled.size()]);
    const int n = Host::SocketPollReadable(handles.data(), handles.size(), ready.get(), 0);
    if (n == 0) return;
    if (n < 0)
    {
        Net_ReportLastError();
        return;
    }
    for (size_t i = 0; i < polled.size(); ++i)
    {
        if (!ready[i]) continue;
        qoSocket* s = polled[i];
        if (s == m_listener.get())
        {
            // Several clients may wait; a bounded number is taken per poll.
            for (int k = 0; k < 64 && Host::SocketReadable(s->handle, 0); ++k)
                AcceptOne();
            continue;
        }
        // Handling an earlier entry may have removed and freed this client. Lists compares the
        // pointer without following it, so this test has to come before the first use of s.
        if (!Lists(s)) continue;
        const bool read = s->ProcessReceive(this);
        // A socket that is readable but has nothing to read is how a closed connection shows, and
        // ProcessReceive then returns false.
        if (!read || s->closing) Disconnect(s);
    }
}

// Disconnect erases from m_clients, so the loop runs over a copy. The limit is widened before it
// becomes microseconds, since 3000000 ms would already overflow 32 bits; a client exactly at the
// limit stays.
void qoServer::DropUnansweredClients()
{
    const int64_t now = Timing_GetMicroseconds();
    const int64_t limit = int64_t(g_NetworkSettings.handshakeLimitMs) * 1000;
    for (qoSocket* client : std::vector<qoSocket*>(m_clients))
    {
        if (client->state != SOCKET_STATE_HANDSHAKE && client->state != SOCKET_STATE_UPGRADE) continue;
        if (now - client->acceptedTime <= limit) continue;
        Net_Log("Client(%d) dropped: no handshake within %d ms: %s\n", client->id, g_NetworkSettings.handshakeLimitMs,
                client->addressText.c_str());
        client->dropSilently = true;
        Disconnect(client);
    }
}

// The new object belongs to this method until it is listed: each exit before that closes and
// deletes it, directly or through Refuse. The count and the list then change together. A raw TCP
// client is reported as connected here, while a greeted one is reported by HandleClientData after
// its answer. A debugger client keeps slot -1.
void qoServer::AcceptOne()
{
    uint32_t address = 0;
    int remotePort = 0;
    const Host::SocketHandle h = m_listener->Accept(&address, &remotePort);
    if (h == Host::kNoSocket) return;
    qoSocket* client = new qoSocket(h, m_kind, true);
    client->ownerServer = this;
    client->addressText = Host::AddressText(address);
    client->otherPort = remotePort;
    client->acceptedTime = Timing_GetMicroseconds();
    // A debugger on this machine must run as this game's user: another user's connection is closed before it is
    // greeted, and never takes the debugger's place.
    if (m_listener->isDebugger && !Debug_PeerAllowed(client))
    {
        client->Close();
        delete client;
        return;
    }
    if (m_clientCount >= m_maxClients)
    {
        Refuse(client);
        return;
    }
    int32_t slot = -1;
    if (m_listener->isDebugger)
        client->isDebugger = true;
    else
    {
        slot = SocketTable_Alloc();
        if (slot < 0)
        {
            Refuse(client);
            return;
        }
        SocketTableEntry* e = SocketTable_Get(slot);
        e->isServerClient = true;
        e->socket = client;
    }
    ++m_clientCount;
    m_clients.push_back(client);
    client->GetPeerName();
    Net_Log("Client(%d) Connected: %s\n", slot, client->addressText.c_str());
    client->port = m_listener->port;
    client->id = slot;
    if (m_kind == eSocketType_ws)
    {
        client->state = SOCKET_STATE_UPGRADE;
        return;
    }
    if (!m_raw)
    {
        // Set before the greeting goes out, so that if sending fails Disconnect sees a client
        // whose connection was never reported and posts no disconnection for it.
        client->state = SOCKET_STATE_HANDSHAKE;
        if (!SendGreeting(client))
        {
            Net_Log("send error");
            client->dropSilently = true;
            Disconnect(client);
        }
        return;
    }
    client->state = SOCKET_STATE_CONNECTED;
    Network_PostConnectEvent(m_id, slot, client->port, client->otherPort, client->addressText.c_str(), true);
}

// Takes over a client that was never listed and has no slot, so it is deleted directly and the
// count is untouched. A refusal that cannot be sent is only logged.
void qoServer::Refuse(qoSocket* client)
{
    client->GetPeerName();
    Net_Log("Client Refused: %s\n", client->addressText.c_str());
    if (client->Send(reinterpret_cast<const uint8_t*>(NET_REFUSAL), NET_REFUSAL_SIZE) != long(NET_REFUSAL_SIZE))
        Net_Log("send error");
    client->Close();
    delete client;
}

bool qoServer::SendGreeting(qoSocket* client)
{
    const uint8_t* greeting = reinterpret_cast<const uint8_t*>(NET_HANDSHAKE_GREETING);
    if (m_kind == eSocketType_ws)
        return client->SendWebSocket(greeting, int(NET_HANDSHAKE_GREETING_SIZE), false, false) >= 0;
    return client->Send(greeting, NET_HANDSHAKE_GREETING_SIZE) == long(NET_HANDSHAKE_GREETING_SIZE);
}

// Ports, address, state and the silent flag are copied first, because the client must not be used
// after delete or FreeSocket. A disconnection is posted only when the client had got past upgrade
// and handshake, which pairs it with an earlier connection event. A debugger has no slot and goes
// to the debug link instead.
void qoServer::Disconnect(qoSocket* client)
{
    Net_Log("Client(%d) Disconnected: %s\n", client->id, client->addressText.c_str());
    const int32_t clientPort = client->port, remotePort = client->otherPort;
    const std::string address = client->addressText.substr(0, 64);
    const uint32_t before = client->state;
    const bool silent = client->dropSilently;
    RemoveClient(client);
    client->Close();
    client->state = SOCKET_STATE_CLOSED;
    if (client->isDebugger)
    {
        if (before == SOCKET_STATE_CONNECTED) Debug_ClientDisconnected(client);
        delete client;
        return;
    }
    const int32_t slot = FreeSocket(client);
    if (before > SOCKET_STATE_HANDSHAKE && before != SOCKET_STATE_UPGRADE && !silent)
        Network_PostConnectEvent(m_id, slot, clientPort, remotePort, address.c_str(), false);
}

// What the bytes mean depends on the client's state: an upgrade request, a handshake answer or a
// message. Failures only set closing, since ProcessReceive is still working on this client further
// up the call chain; disconnecting here would free it under its caller.
void qoServer::HandleClientData(qoSocket* client, const uint8_t* data, size_t length, int32_t messageType)
{
    if (m_kind == eSocketType_udp)
    {
        client->DeliverData(data, length, messageType);
        return;
    }
    if (client->state == SOCKET_STATE_UPGRADE)
    {
        if (!UpgradeWebSocket(client, data, length))
        {
            client->dropSilently = true;
            client->closing = true;
        }
        return;
    }
    if (client->state == SOCKET_STATE_HANDSHAKE)
    {
        // The answer is a whole 16-byte record; anything shorter is refused rather than read past.
        if (length >= NET_HANDSHAKE_ANSWER_SIZE && Net_ReadU32(data) == NET_HANDSHAKE_CLIENT_WORD1 &&
            Net_ReadU32(data + 4) == NET_HANDSHAKE_CLIENT_WORD2 &&
            Net_ReadU32(data + 8) == uint32_t(NET_HANDSHAKE_ANSWER_SIZE))
        {
            uint8_t ack[NET_HANDSHAKE_ACK_SIZE];
            Net_WriteU32(ack, NET_HANDSHAKE_SERVER_WORD1);
            Net_WriteU32(ack + 4, NET_HANDSHAKE_SERVER_WORD2);
            Net_WriteU32(ack + 8, uint32_t(NET_HANDSHAKE_ACK_SIZE));
            const bool sent = m_kind == eSocketType_ws ? client->SendWebSocket(ack, sizeof ack, false, false) >= 0
                                                       : client->Send(ack, sizeof ack) == long(sizeof ack);
            if (!sent)
            {
                Net_Log("send error");
                client->dropSilently = true;
                client->closing = true;
                return;
            }
            client->state = SOCKET_STATE_CONNECTED;
            if (client->isDebugger)
            {
                if (!Debug_ClientConnected(client))
                {
                    client->dropSilently = true;
                    client->closing = true;
                }
                return;
            }
            Network_PostConnectEvent(m_id, client->id, client->port, client->otherPort, client->addressText.c_str(),
                                     true);
            return;
        }
        Net_Log("ERROR: login failed\n");
        client->dropSilently = true;
        client->closing = true;
        return;
    }
    if (client->state != SOCKET_STATE_CONNECTED) return;
    if (client->isDebugger)
    {
        // The debugger speaks only in its own packets.
        if (length < 8 || Net_ReadU32(data) != NET_DEBUG_MAGIC || Net_ReadU32(data + 4) != NET_DEBUG_HEADER_MARK)
        {
            Net_Log("Debugger sent something that is no debugger packet: closing the debugger link\n");
            client->closing = true;
            return;
        }
        Debug_ProcessPacket(client, data, length);
        return;
    }
    client->DeliverData(data, length, messageType);
}
