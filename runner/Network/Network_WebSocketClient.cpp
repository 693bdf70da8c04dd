// The transport of WebSocket client sockets.
#include "Network/Network_WebSocket.h"

std::unique_ptr<WebSocketClient> WebSocketClient_Create(int32_t socketId, const WebSocketUrl&, const std::string&)
{
    Net_Log("Socket(%d): WebSocket client connections are not available yet\n", socketId);
    return nullptr;
}
