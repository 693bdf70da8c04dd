// WebSocket transport of sockets of kinds 6 and 7: the address parser, the server's opening handshake, the client
// behind its small interface, and sends. Engine packets travel as the payload of binary messages.
#pragma once

#include "Network/Network_Socket.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The key text every accept value is made with.
inline constexpr char WS_ACCEPT_GUID[] = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
// The longest opening request a server waits for.
inline constexpr size_t WS_MAX_REQUEST = 8192;
// The longest line of it.
inline constexpr size_t WS_MAX_REQUEST_LINE = 2048;

// "ws://host[:port][/path]", "wss://...", or without a scheme (secure as defaultSecure). False when malformed (empty
// host, a colon without digits, a port above 65535, anything but '/' after the host).
bool ParseWebSocketUrl(const char* text, bool defaultSecure, WebSocketUrl* out);

// Checks an opening request: a GET whose Upgrade is websocket, whose Connection holds Upgrade, with a key of 16
// bytes, version 13 and no Origin of another host (header names in any case). Empty when it may be upgraded, else the
// reason; the key in *key.
std::string WebSocket_CheckUpgrade(const uint8_t* request, size_t length, std::string* key);
// The 28-character Sec-WebSocket-Accept value of a key.
std::string WebSocket_AcceptKey(const std::string& key);

// The transport of a client socket: connects on its own thread; the socket polls it.
class WebSocketClient
{
  public:
    virtual ~WebSocketClient() = default;
    // 0 connecting, 1 connected, 2 failed.
    virtual int PollState() = 0;
    // As PollState after waiting up to ms (negative: no limit) for the connection to be made or to fail.
    virtual int WaitForConnection(int ms) = 0;
    // Queues one message; false when not connected or the connection was lost.
    virtual bool QueueSend(const uint8_t* data, size_t length, bool isText) = 0;
    // Takes the next whole message; false when none is waiting.
    virtual bool Pump(std::vector<uint8_t>* message, bool* isText) = 0;
    // The server closed the connection (or it broke).
    virtual bool IsClosed() = 0;
    // Waits up to ms for a message to arrive.
    virtual void WaitForMessage(int ms) = 0;
};

// A client connecting to the address (subprotocol when not empty); null when it cannot start.
std::unique_ptr<WebSocketClient> WebSocketClient_Create(int32_t socketId, const WebSocketUrl& url,
                                                        const std::string& protocol);
