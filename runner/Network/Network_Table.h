// The socket table (1,024 ids naming sockets and servers), its lock "SocketMutex", the per-update poll, the shutdown
// of every socket, and the networking async event (68).
#pragma once

#include <cstdint>

class Mutex;
class qoSocket;
class qoServer;

inline constexpr int32_t SOCKET_TABLE_SIZE = 1024;
inline constexpr int32_t ASYNC_EVENT_NETWORKING = 68;

// Event types of the networking async event.
inline constexpr int32_t NETWORK_EVENT_CONNECT = 1;
inline constexpr int32_t NETWORK_EVENT_DISCONNECT = 2;
inline constexpr int32_t NETWORK_EVENT_DATA = 3;
inline constexpr int32_t NETWORK_EVENT_CONNECT_RESULT = 4;

struct SocketTableEntry
{
    bool inUse = false;
    bool isServerClient = false;
    qoSocket* socket = nullptr;
    qoServer* server = nullptr;
};

// The re-entrant lock of the table and of every socket and server operation. The data-structure lock is taken inside
// it, never around it.
Mutex& Network_SocketMutex();

// The entry of a valid id (0-1,023, in use), else null.
SocketTableEntry* SocketTable_Get(int32_t id);
// The socket of a valid id: the entry's socket, or a server's listening socket; null otherwise.
qoSocket* SocketTable_Socket(int32_t id);
// The first free entry, taken (both pointers clear); -1 when none.
int32_t SocketTable_Alloc();
// Frees an entry and its object (a server's accepted clients first).
void SocketTable_Free(int32_t id);
// Frees the entry holding this socket and the socket; its former id, or -1.
int32_t FreeSocket(qoSocket* socket);
// Empties every entry without freeing anything (the family's registration).
void SocketTable_Clear();

// Runs every server's poll (the synchronous connect waits use it so a server in this process can answer).
void Network_PollServers();
// The per-update poll: connects, handshakes, servers, received data, the reliable-datagram timers.
void Network_Update();
// Frees every entry (runner shutdown).
void Network_ShutdownAll();
// The local port a socket or server of the id is bound to; -1 when none.
int32_t Network_LocalPort(int32_t id);

// Event 68 posts.
void Network_PostConnectEvent(int32_t serverId, int32_t socketId, int32_t port, int32_t otherPort, const char* address,
                              bool connected);
void Network_PostDataEvent(int32_t socketId, int32_t buffer, int32_t size, int32_t messageType, const char* address,
                           int32_t port);
void Network_PostConnectResult(int32_t socketId, bool succeeded);
