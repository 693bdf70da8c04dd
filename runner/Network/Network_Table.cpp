// The socket table, the update poll, shutdown and the networking async event.
#include "Network/Network_Table.h"

#include "Support/Async.h"
#include "Network/Network_ReliableUdp.h"
#include "Network/Network_Server.h"
#include "Network/Network_Socket.h"
#include "Platform/Console.h"
#include "Platform/Mutex.h"
#include "Support/DS_Common.h"
#include "Support/DS_Map.h"

namespace
{

// Turns the ids the game holds into sockets and servers, and drives their network work. An entry
// in use is either a server or a single socket, and sockets accepted by a server have entries of
// their own, marked as server clients. Network_Update walks the table under the socket lock, polls
// servers and game-made sockets, and reports what happened by posting maps to the networking async
// event. Freeing an entry deletes the object behind it, so a pointer taken from the table is good
// only while the lock is held.
SocketTableEntry g_SocketTable[SOCKET_TABLE_SIZE];

// Expects a valid index and the lock held. The entry is marked free before anything is deleted, so
// a second call for the same id returns at once and the scans below skip it.
void FreeEntry(int32_t id)
{
    SocketTableEntry& e = g_SocketTable[id];
    if (!e.inUse) return;
    e.inUse = false;
    e.isServerClient = false;
    if (qoServer* server = e.server)
    {
        e.server = nullptr;
        // The server's accepted clients go with it.
        for (int32_t i = 0; i < SOCKET_TABLE_SIZE; ++i)
        {
            // Lists needs the live server, so its clients are found and deleted before the server
            // itself.
            SocketTableEntry& c = g_SocketTable[i];
            if (!c.inUse || !c.isServerClient || !c.socket || !server->Lists(c.socket)) continue;
            qoSocket* client = c.socket;
            server->RemoveClient(client);
            c = SocketTableEntry{};
            delete client;
        }
        delete server;
    }
    if (qoSocket* socket = e.socket)
    {
        e.socket = nullptr;
        // An accepted client can be freed by its own id, so every live server drops its pointer
        // before the socket is deleted.
        for (SocketTableEntry& s : g_SocketTable)
            if (s.inUse && s.server) s.server->RemoveClient(socket);
        socket->Close();
        socket->state = SOCKET_STATE_CLOSED;
        delete socket;
    }
}

} // namespace

// The holding thread locks this again, as when Network_Update posts a disconnect through
// Network_PostConnectEvent, so the mutex has to allow nested locking.
Mutex& Network_SocketMutex()
{
    static Mutex mutex("SocketMutex");
    return mutex;
}

// Takes no lock; the caller holds it for as long as it uses the entry.
SocketTableEntry* SocketTable_Get(int32_t id)
{
    if (id < 0 || id >= SOCKET_TABLE_SIZE || !g_SocketTable[id].inUse) return nullptr;
    return &g_SocketTable[id];
}

qoSocket* SocketTable_Socket(int32_t id)
{
    SocketTableEntry* e = SocketTable_Get(id);
    if (!e) return nullptr;
    if (e->socket) return e->socket;
    // A server's id stands for its listening socket.
    return e->server ? e->server->Listener() : nullptr;
}

int32_t SocketTable_Alloc()
{
    MutexGuard lock(Network_SocketMutex());
    for (int32_t i = 0; i < SOCKET_TABLE_SIZE; ++i)
        if (!g_SocketTable[i].inUse)
        {
            // The slot is claimed with neither socket nor server, and Network_Update passes over
            // it until the caller fills one in.
            g_SocketTable[i] = SocketTableEntry{};
            g_SocketTable[i].inUse = true;
            return i;
        }
    return -1;
}

void SocketTable_Free(int32_t id)
{
    MutexGuard lock(Network_SocketMutex());
    if (id < 0 || id >= SOCKET_TABLE_SIZE)
    {
        Net_Log("FreeSocket: Specified socket %d invalid\n", id);
        return;
    }
    FreeEntry(id);
}

// Matches entry sockets only, so a server's listener gives -1. After any other result the caller's
// pointer is dangling.
int32_t FreeSocket(qoSocket* socket)
{
    MutexGuard lock(Network_SocketMutex());
    for (int32_t i = 0; i < SOCKET_TABLE_SIZE; ++i)
        if (g_SocketTable[i].inUse && g_SocketTable[i].socket == socket)
        {
            FreeEntry(i);
            return i;
        }
    return -1;
}

// Only forgets the entries: nothing is closed or deleted, unlike in Network_ShutdownAll.
void SocketTable_Clear()
{
    MutexGuard lock(Network_SocketMutex());
    for (SocketTableEntry& e : g_SocketTable)
        e = SocketTableEntry{};
}

void Network_PollServers()
{
    MutexGuard lock(Network_SocketMutex());
    for (SocketTableEntry& e : g_SocketTable)
        if (e.inUse && e.server) e.server->Poll();
}

void Network_Update()
{
    MutexGuard lock(Network_SocketMutex());
    for (int32_t id = 0; id < SOCKET_TABLE_SIZE; ++id)
    {
        SocketTableEntry& e = g_SocketTable[id];
        if (!e.inUse) continue;
        if (e.server)
        {
            e.server->Poll();
            continue;
        }
        qoSocket* s = e.socket;
        // Accepted clients are left to their server's Poll.
        if (!s || e.isServerClient) continue;
        s->Poll();
        // Poll may end with this entry freed or reused, so s is compared but not dereferenced
        // until the entry is known to hold it still.
        if (!e.inUse || e.socket != s) continue;
        // Until the connect and handshake finish, incoming bytes belong to Poll; reading them here
        // would take them for game messages.
        if (!s->hasReceiveBuffer || s->connectPending || s->wsConnectPending || s->handshakePending) continue;
        if (s->kind == eSocketType_udp)
        {
            s->ReceiveDatagrams();
            continue;
        }
        s->ProcessReceive(nullptr);
        // Closes the handle but keeps the entry, so the id stays taken until it is freed.
        if (s->closing && s->handle != Host::kNoSocket) s->Close();
        // A client made by the game whose peer closed the connection reports it once.
        if (s->TakePeerClosed()) Network_PostConnectEvent(id, id, s->port, s->otherPort, s->addressText.c_str(), false);
    }
    ReliableUdp_Timers();
}

void Network_ShutdownAll()
{
    for (int32_t id = 0; id < SOCKET_TABLE_SIZE; ++id)
    {
        // Locked per entry, so the lock is released between ids. Clients that went with their
        // server are found free when their turn comes.
        MutexGuard lock(Network_SocketMutex());
        FreeEntry(id);
    }
    ReliableUdp_Reset();
}

// Asks the system for the bound port, so a socket bound to port 0 reports the one it was given; -1
// on failure.
int32_t Network_LocalPort(int32_t id)
{
    MutexGuard lock(Network_SocketMutex());
    qoSocket* s = SocketTable_Socket(id);
    uint32_t address = 0;
    int port = -1;
    if (!s || s->handle == Host::kNoSocket || !Host::SocketLocalName(s->handle, &address, &port)) return -1;
    return port;
}

void Network_PostConnectEvent(int32_t serverId, int32_t socketId, int32_t port, int32_t otherPort, const char* address,
                              bool connected)
{
    MutexGuard lock(Network_SocketMutex());
    const DsMapTriple entries[] = {
        {"type", double(connected ? NETWORK_EVENT_CONNECT : NETWORK_EVENT_DISCONNECT), nullptr},
        {"id", double(serverId), nullptr},
        {"socket", double(socketId), nullptr},
        {"ip", 0, address ? address : ""},
        {"port", double(port), nullptr},
        {"other_port", double(otherPort), nullptr},
    };
    Async_PostEvent(DsMap_Create(int32_t(std::size(entries)), entries), ASYNC_EVENT_NETWORKING);
}

void Network_PostDataEvent(int32_t socketId, int32_t buffer, int32_t size, int32_t messageType, const char* address,
                           int32_t port)
{
    MutexGuard lock(Network_SocketMutex());
    // message_type must stay last: for type 0 the count drops from 7 to 6, which cuts off the
    // final entry.
    const DsMapTriple entries[] = {
        {"type", double(NETWORK_EVENT_DATA), nullptr},
        {"id", double(socketId), nullptr},
        {"ip", 0, address ? address : ""},
        {"port", double(port), nullptr},
        {"buffer", double(buffer), nullptr},
        {"size", double(size), nullptr},
        {"message_type", double(messageType), nullptr},
    };
    // The message type is only told for WebSocket messages.
    const int32_t count = int32_t(std::size(entries)) - (messageType > 0 ? 0 : 1);
    Async_PostEventWithBuffer(DsMap_Create(count, entries), buffer, ASYNC_EVENT_NETWORKING);
}

void Network_PostConnectResult(int32_t socketId, bool succeeded)
{
    MutexGuard lock(Network_SocketMutex());
    qoSocket* s = SocketTable_Socket(socketId);
    // An id that no longer has a socket still gets its result, with an empty ip and port 0.
    const DsMapTriple entries[] = {
        {"type", double(NETWORK_EVENT_CONNECT_RESULT), nullptr},
        {"id", double(socketId), nullptr},
        {"socket", double(socketId), nullptr},
        {"ip", 0, s ? s->addressText.c_str() : ""},
        {"port", double(s ? s->port : 0), nullptr},
        {"succeeded", succeeded ? 1.0 : 0.0, nullptr},
    };
    Async_PostEvent(DsMap_Create(int32_t(std::size(entries)), entries), ASYNC_EVENT_NETWORKING);
}
