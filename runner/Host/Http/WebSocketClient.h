// A WebSocket client (RFC 6455) over Host sockets, with TLS through OpenSSL for secure addresses: the server's
// certificate is checked against the system's trusted roots (OpenSSL's default paths, so SSL_CERT_FILE and
// SSL_CERT_DIR apply) and against the host name (or IP address) of the address, and the host name goes out as SNI.
// Connections are direct: no proxy is used.
//
// Each client runs on one worker thread of its own: connect, TLS, the opening handshake, then frames both ways (every
// frame it sends is masked with a fresh random key; pings are answered; a close is answered and ends the
// connection). The destructor sends what is queued, closes, and joins the thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Host
{

struct WsClientConfig
{
    std::string host;
    uint16_t port = 80;
    std::string path = "/";
    bool secure = false;
    std::string protocol;         // Sec-WebSocket-Protocol when not empty
    int connectTimeoutMs = 50000; // for the connect, the TLS handshake and the opening handshake together
    size_t maxMessage = 16u * 1024 * 1024;
};

class WsClientConnection
{
  public:
    explicit WsClientConnection(WsClientConfig config);
    ~WsClientConnection();
    WsClientConnection(const WsClientConnection&) = delete;
    WsClientConnection& operator=(const WsClientConnection&) = delete;

    // 0 connecting, 1 connected, 2 failed.
    int State();
    // As State after waiting up to ms (negative: no limit) for the connection to be made or to fail.
    int WaitForConnection(int ms);
    // Queues one message; false unless connected and not closed.
    bool Send(const uint8_t* data, size_t length, bool text);
    // The next whole message received; false when none waits.
    bool Receive(std::vector<uint8_t>* message, bool* text);
    // Waits up to ms for a message (or the end of the connection).
    void WaitForMessage(int ms);
    // The connection ended after it was made (closed by the server, or broken).
    bool Closed();
    // Why the connection failed or ended, for the log; the server's close code (0 when none came).
    std::string Reason();
    uint16_t CloseCode();

    struct Worker;

  private:
    std::unique_ptr<Worker> m_worker;
};

} // namespace Host
