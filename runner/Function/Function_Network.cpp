// The "Networking.." family: the seventeen network built-ins over the socket table.
//
// network_set_config options: 0 connect time-out (ms), 1 non-blocking connects, 2 and 3 reliable datagrams on and
// off for a socket, 4 close without TIME_WAIT, 5 WebSocket subprotocol (socket, text), and 6 the listen address of
// servers and bound sockets made afterwards (text: "127.0.0.1", the default, keeps them on this machine; "0.0.0.0"
// opens them to every interface).
#include "Function/Function_Network.h"

#include "Value/Value_Builtin.h"
#include "Buffer/Buffer_Handles.h"
#include "Buffer/IBuffer.h"
#include "Function/Function_Family.h"
#include "Network/Network_ReliableUdp.h"
#include "Network/Network_Server.h"
#include "Network/Network_Socket.h"
#include "Network/Network_Table.h"
#include "Platform/Mutex.h"
#include "Value/Value_Error.h"

namespace
{

// Kinds the game may make: TCP, UDP and the two WebSocket kinds. Bluetooth (2) and the unsettled kinds 3 to 5 are
// refused.
bool KindAccepted(int32_t kind, bool server)
{
    if (kind == eSocketType_bluetooth)
    {
        Error_Report("Error: Bluetooth not yet implemented");
        return false;
    }
    if (server && kind == eSocketType_wss)
    {
        Error_Report("Error: WSS not yet implemented");
        return false;
    }
    if (kind != eSocketType_tcp && kind != eSocketType_udp && kind != eSocketType_ws && kind != eSocketType_wss)
    {
        Error_Report("Error: socket type %d is not supported", kind);
        return false;
    }
    return true;
}

// A new socket entry of the kind; -1 after the report.
int32_t CreateSocket(int32_t kind)
{
    if (!KindAccepted(kind, false)) return -1;
    const int32_t id = SocketTable_Alloc();
    if (id < 0)
    {
        Error_Report("Cannot allocate any more sockets");
        return -1;
    }
    qoSocket* s = new qoSocket(kind);
    s->id = id;
    s->hasReceiveBuffer = true;
    if (kind == eSocketType_udp) s->CreateHandle();
    SocketTable_Get(id)->socket = s;
    return id;
}

void F_NetworkCreateSocket(PW_BUILTIN_ARGS)
{
    result.SetReal(-1);
    MutexGuard lock(Network_SocketMutex());
    result.SetReal(CreateSocket(ArgInt(args, argc, 0)));
}

void F_NetworkCreateSocketExt(PW_BUILTIN_ARGS)
{
    result.SetReal(-1);
    const int32_t kind = ArgInt(args, argc, 0), port = ArgInt(args, argc, 1);
    MutexGuard lock(Network_SocketMutex());
    const int32_t id = CreateSocket(kind);
    if (id < 0) return;
    qoSocket* s = SocketTable_Socket(id);
    s->CreateHandle();
    if (s->handle == Host::kNoSocket || s->Bind(g_NetworkSettings.listenAddress, port) != 0)
    {
        SocketTable_Free(id);
        return;
    }
    result.SetReal(id);
}

int32_t CreateServer(int32_t kind, int32_t port, int32_t maxClients, bool raw)
{
    if (maxClients > SERVER_MAX_CLIENTS)
    {
        Error_Report("Maximum number of clients for server must be less than %d on this platform", SERVER_MAX_CLIENTS);
        return -1;
    }
    if (maxClients < 1)
    {
        Error_Report("Maximum number of clients for server cannot be less than 1");
        return -1;
    }
    if (!KindAccepted(kind, true)) return -1;
    MutexGuard lock(Network_SocketMutex());
    const int32_t id = SocketTable_Alloc();
    if (id < 0)
    {
        Error_Report("Cannot allocate anymore sockets");
        return -1;
    }
    qoServer* server = new qoServer(raw);
    SocketTable_Get(id)->server = server;
    if (server->Start(kind, port, maxClients, false) < 0)
    {
        SocketTable_Free(id);
        return -1;
    }
    server->SetId(id);
    return id;
}

template <bool Raw> void F_NetworkCreateServer(PW_BUILTIN_ARGS)
{
    result.SetReal(-1);
    result.SetReal(CreateServer(ArgInt(args, argc, 0), ArgInt(args, argc, 1), ArgInt(args, argc, 2), Raw));
}

// A socket entry (not a server) for the connect built-ins; null after "Illegal socket index".
qoSocket* ConnectTarget(int32_t id)
{
    SocketTableEntry* e = SocketTable_Get(id);
    if (!e || !e->socket)
    {
        Error_Report("Illegal socket index");
        return nullptr;
    }
    return e->socket;
}

// Runs a connect with the non-blocking setting forced on when asked.
template <typename F> int32_t WithAsync(bool async, F connect)
{
    const bool before = g_NetworkSettings.asyncConnect;
    if (async) g_NetworkSettings.asyncConnect = true;
    const int32_t r = connect();
    g_NetworkSettings.asyncConnect = before;
    return r;
}

template <bool Async> void F_NetworkConnect(PW_BUILTIN_ARGS)
{
    result.SetReal(-1);
    if (argc != 3)
    {
        Error_Report("Illegal argument count");
        return;
    }
    const int32_t id = ArgInt(args, argc, 0), port = ArgInt(args, argc, 2);
    const char* address = ArgText(args, argc, 1);
    MutexGuard lock(Network_SocketMutex());
    qoSocket* s = ConnectTarget(id);
    if (!s) return;
    const int32_t r = WithAsync(Async, [&] { return s->ConnectWrap(address, port, true); });
    result.SetReal(Async ? (r == 0 ? id : -1) : r);
}

template <bool Async> void F_NetworkConnectRaw(PW_BUILTIN_ARGS)
{
    result.SetReal(-1);
    const int32_t id = ArgInt(args, argc, 0), port = ArgInt(args, argc, 2);
    const char* address = ArgText(args, argc, 1);
    MutexGuard lock(Network_SocketMutex());
    qoSocket* s = ConnectTarget(id);
    if (!s) return;
    const int32_t r = WithAsync(Async,
                                [&]
                                {
                                    if (Async || s->kind == eSocketType_ws || s->kind == eSocketType_wss)
                                        return s->ConnectWrap(address, port, false);
                                    s->doHandshake = false;
                                    const int c = s->Connect(address, port);
                                    return c > 0 ? -1 : c;
                                });
    result.SetReal(Async ? (r == 0 ? id : -1) : r);
}

// The buffer's first size bytes, or null when the buffer is missing or smaller than size.
const uint8_t* SendBytes(int32_t bufferId, int32_t size)
{
    IBuffer* b = Buffer_Get(bufferId);
    if (!b || size < 0 || size > b->Capacity()) return nullptr;
    return b->Data();
}

void F_NetworkSendPacket(PW_BUILTIN_ARGS)
{
    result.SetReal(-1);
    const int32_t id = ArgInt(args, argc, 0), buffer = ArgInt(args, argc, 1), size = ArgInt(args, argc, 2);
    MutexGuard lock(Network_SocketMutex());
    qoSocket* s = SocketTable_Socket(id);
    const uint8_t* data = SendBytes(buffer, size);
    if (!s || !data) return;
    // Both WebSocket kinds carry packets as binary messages.
    if (s->kind == eSocketType_ws || s->kind == eSocketType_wss)
        result.SetReal(double(s->SendWebSocket(data, size, true, false)));
    else
        result.SetReal(double(s->SendPacket(data, size)));
}

void F_NetworkSendRaw(PW_BUILTIN_ARGS)
{
    result.SetReal(-1);
    const int32_t id = ArgInt(args, argc, 0), buffer = ArgInt(args, argc, 1), size = ArgInt(args, argc, 2);
    const int32_t options = argc > 3 ? ArgInt(args, argc, 3) : 0;
    MutexGuard lock(Network_SocketMutex());
    qoSocket* s = SocketTable_Socket(id);
    const uint8_t* data = SendBytes(buffer, size);
    if (!s || !data) return;
    const bool ws = s->kind == eSocketType_ws || s->kind == eSocketType_wss;
    // After an options error nothing is sent.
    if (options == 3)
    {
        Error_Report("network_send_raw() - Invalid combined use of network_send_binary and network_send_text");
        return;
    }
    if (options > 3 || options < 0)
    {
        Error_Report("network_send_raw() - Invalid 'options' parameter");
        return;
    }
    if (!ws && options == 1)
    {
        Error_Report("network_send_raw() - Invalid use of network_send_binary option with non-WebSocket socket");
        return;
    }
    if (!ws && options == 2)
    {
        Error_Report("network_send_raw() - Invalid use of network_send_text option with non-WebSocket socket");
        return;
    }
    if (ws)
        result.SetReal(double(s->SendWebSocket(data, size, false, options == 2)));
    else if (s->handle != Host::kNoSocket)
        result.SetReal(double(s->Send(data, size_t(size))));
}

void F_NetworkSendBroadcast(PW_BUILTIN_ARGS)
{
    result.SetReal(-1);
    const int32_t id = ArgInt(args, argc, 0), port = ArgInt(args, argc, 1), buffer = ArgInt(args, argc, 2),
                  size = ArgInt(args, argc, 3);
    MutexGuard lock(Network_SocketMutex());
    if (!Buffer_Get(buffer))
    {
        Error_Report("Illegal Buffer ID");
        return;
    }
    qoSocket* s = SocketTable_Socket(id);
    const uint8_t* data = SendBytes(buffer, size);
    if (!s || !data) return;
    const int r = s->Broadcast(port, data, size);
    result.SetReal(r < 0 ? r : size);
}

template <bool Framed> void F_NetworkSendUdp(PW_BUILTIN_ARGS)
{
    result.SetReal(-1);
    const int32_t id = ArgInt(args, argc, 0), port = ArgInt(args, argc, 2), buffer = ArgInt(args, argc, 3),
                  size = ArgInt(args, argc, 4);
    const char* host = ArgText(args, argc, 1);
    result.SetReal(double(Network_SendUdp(id, host, port, buffer, size, Framed)));
}

void F_NetworkResolve(PW_BUILTIN_ARGS)
{
    result.SetString(Net_ResolveToText(ArgText(args, argc, 0)).c_str());
}

void F_NetworkDestroy(PW_BUILTIN_ARGS)
{
    result.SetUndefined();
    SocketTable_Free(ArgInt(args, argc, 0));
}

void F_NetworkSetTimeout(PW_BUILTIN_ARGS)
{
    result.SetReal(0);
    const int32_t id = ArgInt(args, argc, 0), readMs = ArgInt(args, argc, 1), writeMs = ArgInt(args, argc, 2);
    MutexGuard lock(Network_SocketMutex());
    qoSocket* s = SocketTable_Socket(id);
    if (!s) return;
    result.SetReal(s->SetTimeouts(uint32_t(readMs < 0 ? 0 : readMs), uint32_t(writeMs < 0 ? 0 : writeMs)));
}

// The socket entry of an option's id; null (nothing done) for an id that is not valid, and after the report for a
// server.
qoSocket* OptionSocket(int32_t id, const char* serverMessage)
{
    SocketTableEntry* e = SocketTable_Get(id);
    if (!e) return nullptr;
    if (e->server)
    {
        Error_Report("%s", serverMessage);
        return nullptr;
    }
    return e->socket;
}

void F_NetworkSetConfig(PW_BUILTIN_ARGS)
{
    result.SetReal(0);
    const int32_t option = ArgInt(args, argc, 0);
    MutexGuard lock(Network_SocketMutex());
    switch (option)
    {
    case 0:
        g_NetworkSettings.connectTimeoutMs = ArgInt(args, argc, 1);
        break;
    case 1:
        g_NetworkSettings.asyncConnect = QoGetBool(Builtin_ArgArray(args, argc, 1), 1);
        break;
    case 2:
    case 3:
        if (qoSocket* s = OptionSocket(ArgInt(args, argc, 1),
                                       option == 2 ? "unable to enable reliable UDP on a server it must be a socket"
                                                   : "unable to disable reliable UDP on a server it must be a socket"))
            s->reliableUdp = option == 2;
        break;
    case 4:
        if (qoSocket* s = SocketTable_Socket(ArgInt(args, argc, 1))) result.SetReal(s->AvoidTimeWait());
        break;
    case 5:
        if (qoSocket* s =
                OptionSocket(ArgInt(args, argc, 1), "unable to set WS Protocol on a server it must be a socket"))
            s->wsProtocol = ArgText(args, argc, 2);
        break;
    case 6:
    {
        uint32_t address = 0;
        int error = 0;
        const char* text = ArgText(args, argc, 1);
        if (!Host::ResolveIPv4(text, &address, &error))
        {
            result.SetReal(-1);
            break;
        }
        g_NetworkSettings.listenAddress = address;
        break;
    }
    default:
        Error_Report("network_set_config : unknown parameter");
        result.SetReal(-1);
        break;
    }
}

// clang-format off
constexpr FamilyRow kNetwork[] = {
    {"network_create_socket", F_NetworkCreateSocket, 1},
    {"network_create_socket_ext", F_NetworkCreateSocketExt, 2},
    {"network_create_server", F_NetworkCreateServer<false>, 3},
    {"network_create_server_raw", F_NetworkCreateServer<true>, 3},
    {"network_connect", F_NetworkConnect<false>, 3},
    {"network_connect_async", F_NetworkConnect<true>, 3},
    {"network_connect_raw", F_NetworkConnectRaw<false>, 3},
    {"network_connect_raw_async", F_NetworkConnectRaw<true>, 3},
    {"network_send_packet", F_NetworkSendPacket, 3},
    {"network_send_raw", F_NetworkSendRaw, 3},
    {"network_send_broadcast", F_NetworkSendBroadcast, 3},
    {"network_send_udp", F_NetworkSendUdp<true>, 5},
    {"network_send_udp_raw", F_NetworkSendUdp<false>, 5},
    {"network_resolve", F_NetworkResolve, 1},
    {"network_destroy", F_NetworkDestroy, 1},
    {"network_set_timeout", F_NetworkSetTimeout, 3},
    {"network_set_config", F_NetworkSetConfig, -1},
};
// clang-format on

} // namespace

void InitNetworkFunctions()
{
    SocketTable_Clear();
    Family_Register(kNetwork);
}
