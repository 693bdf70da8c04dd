// WebSocket: addresses, the server's upgrade, frames to and from a server's clients, client sockets' messages, sends.
#include "Network/Network_WebSocket.h"

#include "Host/Http/WebSocketFrame.h"
#include "Network/Network_Protocol.h"
#include "Network/Network_Server.h"
#include "Network/Network_Table.h"
#include "Support/Support_Base64.h"
#include "Support/Support_Sha1.h"

#include <cctype>
#include <cstring>
#include <string_view>

// ---- Addresses ----

bool ParseWebSocketUrl(const char* text, bool defaultSecure, WebSocketUrl* out)
{
    if (!text) return false;
    const std::string_view s(text);
    WebSocketUrl url;
    size_t hostAt = 0;
    // Only a colon directly followed by "//" ends a scheme, so "localhost:8080" is read as a host
    // with a port and takes its security from defaultSecure.
    const size_t colon = s.size() >= 3 ? s.find(':') : std::string_view::npos;
    if (colon != std::string_view::npos && s.substr(colon + 1, 2) == "//")
    {
        const std::string_view scheme = s.substr(0, colon);
        if (scheme == "ws")
            url.secure = 0;
        else if (scheme == "wss")
            url.secure = 1;
        else
            return false;
        hostAt = colon + 1;
        while (hostAt < s.size() && s[hostAt] == '/')
            ++hostAt;
    }
    else
        url.secure = defaultSecure ? 1 : 0;
    size_t at = hostAt;
    while (at < s.size() && s[at] != ':' && s[at] != '/')
        ++at;
    if (at == hostAt) return false;
    url.host = std::string(s.substr(hostAt, at - hostAt));
    url.port = url.secure ? 443 : 80;
    if (at < s.size() && s[at] == ':')
    {
        ++at;
        if (at >= s.size() || !std::isdigit(static_cast<unsigned char>(s[at]))) return false;
        uint32_t port = 0;
        while (at < s.size() && std::isdigit(static_cast<unsigned char>(s[at])))
        {
            port = port * 10 + uint32_t(s[at] - '0');
            // Testing after every digit stops a long run of digits before it can overflow: port is
            // at most 65535 when multiplied, so it never passes 655359.
            if (port > 65535) return false;
            ++at;
        }
        url.port = uint16_t(port);
    }
    if (at == s.size())
        url.path = "/";
    else
    {
        // This can only fail after a port, as in "host:80x", because the host scan stops at
        // nothing but ':', '/' or the end.
        if (s[at] != '/') return false;
        url.path = std::string(s.substr(at));
    }
    *out = std::move(url);
    // *out is written only here, so a refused address leaves the caller's value as it was.
    return true;
}

// ---- The opening handshake ----

namespace
{

bool SameName(std::string_view a, std::string_view b)
{
    // The casts below matter because std::tolower is undefined for negative values, which a plain
    // char above 127 can be.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string Lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The result is a view into the caller's characters, so it lives no longer than they do.
std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// Whether a comma-separated list holds the token (any case).
bool HasToken(std::string_view list, std::string_view token)
{
    while (!list.empty())
    {
        // For "keep-alive, Upgrade" the first round compares "keep-alive" and the second, after
        // trimming, "Upgrade"; without a comma, substr takes the whole rest.
        const size_t comma = list.find(',');
        if (SameName(Trim(list.substr(0, comma)), token)) return true;
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return false;
}

// The host of "host[:port]" (brackets of an IPv6 literal kept), lower case.
std::string HostOf(std::string_view hostPort)
{
    if (!hostPort.empty() && hostPort.front() == '[')
    {
        // "[::1]:8080" gives "[::1]": the colons inside the brackets must not be taken for the
        // start of a port.
        const size_t end = hostPort.find(']');
        return Lower(hostPort.substr(0, end == std::string_view::npos ? hostPort.size() : end + 1));
    }
    return Lower(hostPort.substr(0, hostPort.find(':')));
}

} // namespace

// One pass over the header lines refuses bad values as they turn up; what was never sent is
// noticed only after the loop. *key may already be filled when a later check refuses the request,
// so it counts only when the result is empty.
std::string WebSocket_CheckUpgrade(const uint8_t* request, size_t length, std::string* key)
{
    // UpgradeWebSocket compares the reason with this exact text to decide on its dump, so both
    // must change together.
    if (length < 4 || std::memcmp(request, "GET", 3) != 0) return "first packet isn't a HTTP request";
    if (length > WS_MAX_REQUEST) return "request too long";
    const std::string_view text(reinterpret_cast<const char*>(request), length);
    bool upgrade = false, connection = false, version = false, haveKey = false;
    std::string host, origin;
    size_t at = 0;
    bool firstLine = true;
    while (at < text.size())
    {
        size_t end = at;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n')
            ++end;
        const std::string_view line = text.substr(at, end - at);
        if (line.size() > WS_MAX_REQUEST_LINE) return "header line too long";
        at = end;
        // "\r\n", a lone '\r' and a lone '\n' each end one line, so "\r\n\r\n" yields an empty
        // line and ends the loop.
        if (at < text.size() && text[at] == '\r') ++at;
        if (at < text.size() && text[at] == '\n') ++at;
        // The request line is passed over; its path and HTTP version play no part in the decision.
        if (firstLine)
        {
            firstLine = false;
            continue;
        }
        if (line.empty()) break; // the end of the header
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string_view name = Trim(line.substr(0, colon)), value = Trim(line.substr(colon + 1));
        if (SameName(name, "Upgrade"))
        {
            if (!SameName(value.substr(0, 9), "websocket")) return "'Upgrade' is not 'websocket'";
            upgrade = true;
        }
        else if (SameName(name, "Connection"))
        {
            if (!HasToken(value, "Upgrade")) return "'Connection' does not contain 'Upgrade'";
            connection = true;
        }
        else if (SameName(name, "Sec-WebSocket-Key"))
        {
            // The key is 16 random bytes in Base64: 24 characters ending in "==".
            if (value.size() != 24 || value.substr(22) != "==" ||
                Base64_DecodedLength(std::string(value).c_str()) != 16)
                return "'Sec-WebSocket-Key' is not 16 bytes";
            *key = std::string(value);
            haveKey = true;
        }
        else if (SameName(name, "Sec-WebSocket-Version"))
        {
            if (value != "13") return "'Sec-WebSocket-Version' is not 13";
            version = true;
        }
        else if (SameName(name, "Host"))
            host = HostOf(value);
        else if (SameName(name, "Origin"))
            origin = std::string(value);
    }
    if (!haveKey) return "'Sec-WebSocket-Key' was not sent";
    if (!connection) return "'Connection' was not sent";
    if (!upgrade) return "'Upgrade' was not sent";
    if (!version) return "'Sec-WebSocket-Version' is not 13";
    // A request without Origin is accepted, since programs other than browsers need not send one.
    if (!origin.empty())
    {
        // A page of another site may not talk to the game through the player's browser.
        const size_t scheme = origin.find("://");
        const std::string originHost = scheme == std::string::npos ? std::string() : HostOf(origin.substr(scheme + 3));
        if (originHost.empty() || originHost != host) return "'Origin' names another host";
    }
    return {};
}

// The value is the SHA-1 digest of the key text, still in Base64, followed by the fixed text, and
// the digest is then put into Base64 itself.
std::string WebSocket_AcceptKey(const std::string& key)
{
    const std::string text = key + WS_ACCEPT_GUID;
    Sha1Context sha;
    Sha1_Reset(&sha);
    Sha1_Input(&sha, text.data(), text.size());
    Sha1_Result(&sha);
    uint8_t digest[20];
    // The five 32-bit words are written highest byte first, whatever the machine's byte order:
    // 0x01020304 becomes 1, 2, 3, 4.
    for (int i = 0; i < 5; ++i)
        for (int b = 0; b < 4; ++b)
            digest[i * 4 + b] = uint8_t(sha.hash[i] >> (24 - 8 * b));
    // 20 bytes make 28 Base64 characters, which leaves room for the terminator that the return as
    // a C string relies on.
    char encoded[32];
    Base64_Encode(digest, 20, encoded, int(sizeof encoded));
    return encoded;
}

// Answers the request and moves the client to its next state. False means that the request was
// refused or that the answer, or the greeting after it, could not be sent.
bool qoServer::UpgradeWebSocket(qoSocket* client, const uint8_t* request, size_t length)
{
    std::string key;
    const std::string reason = WebSocket_CheckUpgrade(request, length, &key);
    if (!reason.empty())
    {
        Net_Log("Socket(%d): WS handshake failed (%s).\n", client->id, reason.c_str());
        if (reason == "first packet isn't a HTTP request")
        {
            std::string dump = "Request data:";
            char piece[8];
            for (size_t i = 0; i < length && i < 256; ++i)
            {
                // Bytes above 31 are shown as characters and the rest as two hex digits; the
                // longest piece is three characters and its terminator.
                std::snprintf(piece, sizeof piece, request[i] > 31 ? " %c" : " %02x", request[i]);
                dump += piece;
            }
            Net_Log("%s\n", dump.c_str());
        }
        return false;
    }
    const std::string answer = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: "
                               "Upgrade\r\nSec-WebSocket-Accept: " +
                               WebSocket_AcceptKey(key) + "\r\n\r\n";
    // A partly sent answer counts as a failure, because the client could not complete the
    // handshake with it.
    if (client->Send(reinterpret_cast<const uint8_t*>(answer.data()), answer.size()) != long(answer.size()))
        return false;
    Net_Log("Socket(%d): WebSocket handshake completed, switching to WS protocol.\n", client->id);
    // A raw server has no engine handshake, so the client is connected and announced at once;
    // otherwise the greeting opens that handshake and no connect event is posted here.
    if (m_raw)
    {
        client->state = SOCKET_STATE_CONNECTED;
        Network_PostConnectEvent(m_id, client->id, client->port, client->otherPort, client->addressText.c_str(), true);
        return true;
    }
    client->state = SOCKET_STATE_HANDSHAKE;
    return SendGreeting(client);
}

// ---- A WebSocket server's clients ----

void qoSocket::SendWebSocketClose(uint16_t code)
{
    // The code goes out highest byte first: 1000 (0x03E8) becomes 0x03, 0xE8. WS_CLOSE_NO_STATUS
    // is never sent itself; it gives a frame with an empty payload.
    const uint8_t payload[2] = {uint8_t(code >> 8), uint8_t(code)};
    std::vector<uint8_t> frame;
    Host::WsAppendFrame(frame, Host::WS_CLOSE, true, payload, code == Host::WS_CLOSE_NO_STATUS ? 0 : 2, nullptr);
    Send(frame.data(), frame.size());
}

// Works on the bytes gathered in pendingFrame: first as the opening request, then as frames. One
// call can do both when the client's first frames arrive together with its request.
void qoSocket::ReceiveWebSocketServerClient(qoServer* server)
{
    if (state == SOCKET_STATE_UPGRADE)
    {
        // The whole request, up to its empty line, must be here before it is read.
        const std::string_view text(reinterpret_cast<const char*>(pendingFrame.data()), pendingFrame.size());
        const size_t end = text.find("\r\n\r\n");
        if (end == std::string_view::npos)
        {
            // An unfinished request is normally left to grow. One that is too long or does not
            // start with "GET" cannot become valid, so it is passed on as it is and the client is
            // closed.
            if (pendingFrame.size() > WS_MAX_REQUEST || (pendingFrame.size() >= 4 && text.substr(0, 3) != "GET"))
            {
                server->HandleClientData(this, pendingFrame.data(), pendingFrame.size(), 0);
                closing = true;
                dropSilently = true;
            }
            return;
        }
        const size_t requestSize = end + 4;
        server->HandleClientData(this, pendingFrame.data(), requestSize, 0);
        // Whatever follows the empty line already belongs to the frames and must stay for the
        // reader below.
        pendingFrame.erase(pendingFrame.begin(), pendingFrame.begin() + std::ptrdiff_t(requestSize));
        if (closing) return;
    }
    // The reader is kept between calls because a frame or message may be spread over several
    // receives.
    if (!wsReader) wsReader = std::make_unique<Host::WsReader>(true, NET_MAX_PACKET);
    wsReader->Append(pendingFrame.data(), pendingFrame.size());
    pendingFrame.clear();
    std::vector<uint8_t> payload;
    // One receive can complete several frames, so events are taken until none is left or a handler
    // sets closing, which also stops frames after a close from being handled.
    while (!closing)
    {
        bool isText = false;
        uint16_t code = 0;
        const Host::WsReader::Event ev = wsReader->Next(payload, &isText, &code);
        if (ev == Host::WsReader::Event::None) break;
        switch (ev)
        {
        case Host::WsReader::Event::Message:
            // Every engine packet of the message is delivered.
            pendingPacket.clear();
            // The swap hands the message over without copying and leaves payload empty for the
            // next event. Clearing first means that packets are not joined across messages here.
            pendingPacket.swap(payload);
            CutAndDeliver(server, isText ? 2 : 1);
            // Bytes that CutAndDeliver left behind are delivered as one piece, so a message
            // without complete engine packets still arrives.
            if (!pendingPacket.empty() && !closing)
                DeliverMessage(server, pendingPacket.data(), pendingPacket.size(), isText ? 2 : 1);
            pendingPacket.clear();
            break;
        case Host::WsReader::Event::Ping:
        {
            std::vector<uint8_t> frame;
            // The pong carries the payload of the ping back unchanged, as the protocol requires.
            Host::WsAppendFrame(frame, Host::WS_PONG, true, payload.data(), payload.size(), nullptr);
            Send(frame.data(), frame.size());
            break;
        }
        case Host::WsReader::Event::Close:
            if (code != Host::WS_CLOSE_NO_STATUS)
                Net_Log("Socket(%d): Connection closed, error code %d.\n", id, int(code));
            else
                Net_Log("Socket(%d): Connection closed, no error.\n", id);
            // The client's own code is sent back to complete the closing handshake before the
            // socket is marked for closing.
            SendWebSocketClose(code);
            closing = true;
            break;
        case Host::WsReader::Event::Error:
            Net_Log("Socket(%d): WebSocket protocol error, closing with code %d\n", id, int(code));
            SendWebSocketClose(code);
            closing = true;
            break;
        default:
            break;
        }
    }
}

// ---- Client sockets ----

bool qoSocket::ReceiveWebSocketClient()
{
    if (!wsClient) return false;
    bool took = false;
    std::vector<uint8_t> message;
    bool isText = false;
    while (!closing && wsClient->Pump(&message, &isText))
    {
        // Empty messages count as taken too, so the result tells whether anything arrived, not
        // whether something was delivered.
        took = true;
        if (message.empty())
        {
            Net_Log("Got a WebSocket message, but UnpackPWS() didn't like it, dropping!\n");
            continue;
        }
        // Unlike on the server side, the bytes are added to what is left of earlier messages, so
        // an engine packet may span several of them.
        pendingPacket.insert(pendingPacket.end(), message.begin(), message.end());
        CutAndDeliver(nullptr, isText ? 2 : 1);
    }
    return took;
}

// Returns the caller's length, without the engine header, or -1. The header and data are joined
// first so that they travel in one message.
long qoSocket::SendWebSocket(const uint8_t* data, int length, bool addHeader, bool asText)
{
    if (!ownerServer && !wsClient) return -1;
    std::vector<uint8_t> body;
    const uint8_t* bytes = data;
    size_t size = size_t(length);
    if (addHeader)
    {
        body.resize(size + NET_PACKET_HEADER_SIZE);
        Net_WriteHeader(body.data(), uint32_t(length));
        // With a length of 0 the message is the header alone and data is not touched.
        if (length) std::memcpy(body.data() + NET_PACKET_HEADER_SIZE, data, size);
        bytes = body.data();
        size = body.size();
    }
    if (ownerServer)
    {
        sendBuffer.clear();
        Host::WsAppendFrame(sendBuffer, asText ? Host::WS_TEXT : Host::WS_BINARY, true, bytes, size, nullptr);
        return Send(sendBuffer.data(), sendBuffer.size()) == long(sendBuffer.size()) ? length : -1;
    }
    // Success on a client socket means only that the message was queued, not that it has left the
    // machine.
    return wsClient->QueueSend(bytes, size, asText) ? length : -1;
}
