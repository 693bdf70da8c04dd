// The WebSocket client's worker: connect, TLS (OpenSSL), the opening handshake, then frames both ways.
#include "Host/Http/WebSocketClient.h"

#include "Host/Http/WebSocketFrame.h"
#include "Host/Socket/Socket.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <chrono>
#include <cstring>
#include <thread>

#include <csignal>
#include <ctime>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace Host
{
namespace
{

using Clock = std::chrono::steady_clock;

// Runs a WebSocket connection on a worker thread of its own, while the owner talks to it through
// queues and flags under one mutex. Run connects, adds TLS when asked, upgrades and then serves
// frames until the connection ends or the owner stops it. Send queues a message and writes to the
// wake pipe so that the worker leaves its wait; Receive takes messages the worker has queued.
// State goes from 0 to 1 once open or to 2 on failure, and an opened connection that ends keeps
// state 1 and sets closed.
constexpr char kGuid[] = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
// Checked before each read of up to 4096 bytes, so the response text can reach 20480 bytes before
// it is refused.
constexpr size_t kMaxResponse = 16384;

// EVP_EncodeBlock also writes a closing zero byte, hence the extra one in the buffer, which the
// resize cuts off. For 16 bytes: 6 groups of 4 plus 1 makes 25, of which 24 are kept.
std::string Base64(const uint8_t* bytes, size_t n)
{
    std::string out(((n + 2) / 3) * 4 + 1, '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes, int(n));
    out.resize(size_t(written));
    return out;
}

// The answer a server must give to our key: SHA-1 over the key's Base64 text (not the raw nonce)
// followed by the fixed text, then Base64 again.
std::string AcceptFor(const std::string& key)
{
    const std::string text = key + kGuid;
    uint8_t digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
    return Base64(digest, sizeof digest);
}

std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

std::string Trim(const std::string& s)
{
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t'))
        ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t'))
        --b;
    return s.substr(a, b - a);
}

// Takes the oldest entry off this thread's OpenSSL error queue. The queue can be empty, for
// instance when the peer just dropped the connection, so there is a plain text for that case.
std::string SslError()
{
    const unsigned long e = ERR_get_error();
    if (!e) return "TLS failure";
    char text[256];
    ERR_error_string_n(e, text, sizeof text);
    return text;
}

} // namespace

// The mutex guards state, closed, stop, reason, closeCode and both queues; changed is signalled
// when the worker alters what an owner may be waiting for. The socket, the TLS objects and the
// deadline belong to the worker thread. In both queues the bool is true for text and false for
// binary.
struct WsClientConnection::Worker
{
    explicit Worker(WsClientConfig c) : config(std::move(c)) {}

    WsClientConfig config;
    std::mutex mutex;
    std::condition_variable changed;
    int state = 0;
    bool closed = false;
    bool stop = false;
    std::string reason;
    uint16_t closeCode = 0;
    std::deque<std::pair<std::vector<uint8_t>, bool>> outgoing;
    std::deque<std::pair<std::vector<uint8_t>, bool>> incoming;
    SocketHandle fd = kNoSocket;
    int wake[2] = {-1, -1};
    SSL_CTX* ctx = nullptr;
    SSL* ssl = nullptr;
    Clock::time_point deadline;
    std::thread thread;

    bool Stopping()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return stop;
    }
    // Before the connection opens a failure moves state to 2; afterwards it sets closed instead.
    // The first reason stays, so a later, more general call cannot hide the cause. Returns false
    // so that callers can write return Fail(...). It takes the mutex, so it must not be called
    // with the mutex held.
    bool Fail(const std::string& why)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (state == 1)
            closed = true;
        else
            state = 2;
        if (reason.empty()) reason = why;
        changed.notify_all();
        return false;
    }
    // Never negative, so the result can be passed as a wait time: 0 means the deadline has passed.
    int Remaining() const
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        return left < 0 ? 0 : int(left);
    }
    // Waits for the socket (or the wake pipe) within the deadline: readable, or writable when asked.
    bool WaitIo(bool write, int ms)
    {
        // A wait for writing does not watch the wake pipe; callers keep these waits short.
        if (write) return SocketWaitWritable(fd, ms);
        const SocketHandle handles[2] = {fd, wake[0]};
        bool ready[2] = {false, false};
        SocketPollReadable(handles, 2, ready, ms);
        if (ready[1])
        {
            char drain[64];
            // The bytes carry no meaning, so however many have piled up are thrown away together.
            // The read end is non-blocking, which is what ends this loop once the pipe is empty.
            while (::read(wake[0], drain, sizeof drain) > 0)
            {
            }
        }
        // A wake alone gives false, just as a timeout does: the caller goes round its loop and
        // looks at stop and the queue again.
        return ready[0];
    }
    // -2 would block, 0 end of stream, -1 failure, else bytes read.
    long ReadSome(uint8_t* buffer, size_t size)
    {
        if (ssl)
        {
            const int r = SSL_read(ssl, buffer, int(size));
            if (r > 0) return r;
            const int e = SSL_get_error(ssl, r);
            // TLS may need to write in order to read, or the reverse, so both count as would
            // block.
            if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) return -2;
            return e == SSL_ERROR_ZERO_RETURN ? 0 : -1;
        }
        const long r = SocketRecv(fd, buffer, size);
        if (r >= 0) return r;
        return SocketWouldBlock(SocketLastError()) ? -2 : -1;
    }
    bool WriteAll(const uint8_t* data, size_t size)
    {
        size_t sent = 0;
        // The limit is separate from the connect deadline and starts afresh on each call. A peer
        // that stops reading can therefore hold the worker here for about 30 seconds per frame.
        const auto limit = Clock::now() + std::chrono::seconds(30);
        while (sent < size)
        {
            if (Clock::now() > limit) return false;
            if (ssl)
            {
                // After a would-block result OpenSSL expects the same write to be repeated. That
                // holds here because sent has not moved, so pointer and length are unchanged.
                const int r = SSL_write(ssl, data + sent, int(size - sent));
                if (r > 0)
                {
                    sent += size_t(r);
                    continue;
                }
                const int e = SSL_get_error(ssl, r);
                if (e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE) return false;
                // Waits for the direction TLS asked for, which can be reading even in the middle
                // of a write.
                WaitIo(e == SSL_ERROR_WANT_WRITE, 50);
                continue;
            }
            const long r = SocketSend(fd, data + sent, size - sent);
            if (r > 0)
            {
                sent += size_t(r);
                continue;
            }
            if (r < 0 && !SocketWouldBlock(SocketLastError())) return false;
            WaitIo(true, 50);
        }
        return true;
    }
    // The protocol requires frames from a client to be masked, with a new unpredictable key for
    // each one.
    bool SendFrame(uint8_t opcode, const uint8_t* payload, size_t length)
    {
        uint8_t key[4];
        RAND_bytes(key, sizeof key);
        std::vector<uint8_t> frame;
        WsAppendFrame(frame, opcode, true, payload, length, key);
        return WriteAll(frame.data(), frame.size());
    }

    bool Connect()
    {
        uint32_t address = 0;
        int error = 0;
        if (!ResolveIPv4(config.host.c_str(), &address, &error)) return Fail("cannot resolve " + config.host);
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Checked under the same lock as the open, so a stop that is already set makes no
            // socket.
            if (stop) return false;
            fd = SocketOpen(false);
        }
        if (fd == kNoSocket) return Fail("cannot create a socket");
        SocketSetNoDelay(fd, true);
        SocketSetNonBlocking(fd, true);
        const int r = SocketConnect(fd, address, config.port);
        if (r != 0 && r != kConnectInProgress) return Fail("connect failed");
        // A connect that succeeded at once skips the loop. Otherwise the wait is cut into slices
        // of at most 50 ms, so that a stop is noticed soon; with 20 ms left, the slice is 20.
        while (r != 0)
        {
            if (Stopping()) return false;
            const int w = SocketWaitConnect(fd, std::min(50, Remaining()));
            if (w == 1) break;
            if (w < 0) return Fail("connect failed");
            if (Remaining() == 0) return Fail("connect timed out");
        }
        return true;
    }

    bool StartTls()
    {
        ctx = SSL_CTX_new(TLS_client_method());
        if (!ctx) return Fail(SslError());
        SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
        // With peer verification on, a certificate chain that does not check out ends the
        // handshake.
        SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
        SSL_CTX_set_default_verify_paths(ctx);
        ssl = SSL_new(ctx);
        if (!ssl) return Fail(SslError());
        SSL_set_fd(ssl, fd);
        uint32_t literal = 0;
        int error = 0;
        // Digits and dots alone are not enough, since 1.2.3.4.5 has them too: the text must also
        // resolve. A name with any letter is treated as a host name without a lookup here.
        const bool isAddress = config.host.find_first_not_of("0123456789.") == std::string::npos &&
                               ResolveIPv4(config.host.c_str(), &literal, &error);
        X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
        // Set before SSL_connect, because the match is made while the handshake verifies the
        // certificate. An address is compared with the certificate's IP entries and is not sent as
        // a server name, which TLS allows for host names only.
        if (isAddress)
            X509_VERIFY_PARAM_set1_ip_asc(param, config.host.c_str());
        else
        {
            SSL_set_tlsext_host_name(ssl, config.host.c_str());
            // A pattern such as *.example.com can still match, but one like w*.example.com cannot.
            X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
            X509_VERIFY_PARAM_set1_host(param, config.host.c_str(), 0);
        }
        for (;;)
        {
            if (Stopping()) return false;
            const int r = SSL_connect(ssl);
            if (r == 1) return true;
            const int e = SSL_get_error(ssl, r);
            if (e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE)
            {
                // A refused certificate gets its own message, since the verify result says more
                // than the general TLS error.
                const long verify = SSL_get_verify_result(ssl);
                if (verify != X509_V_OK)
                    return Fail(std::string("certificate refused: ") + X509_verify_cert_error_string(verify));
                return Fail(SslError());
            }
            if (Remaining() == 0) return Fail("TLS handshake timed out");
            // The socket is non-blocking, so SSL_connect is called again after each wait until it
            // finishes, fails or runs out of time.
            WaitIo(e == SSL_ERROR_WANT_WRITE, std::min(50, Remaining()));
        }
    }

    // The opening handshake; bytes after the response's header are frames already.
    bool Upgrade(std::vector<uint8_t>& leftover)
    {
        uint8_t nonce[16];
        RAND_bytes(nonce, sizeof nonce);
        const std::string key = Base64(nonce, sizeof nonce);
        std::string request = "GET " + config.path + " HTTP/1.1\r\nHost: " + config.host + ":" +
                              std::to_string(config.port) +
                              "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " + key +
                              "\r\nSec-WebSocket-Version: 13\r\n";
        if (!config.protocol.empty()) request += "Sec-WebSocket-Protocol: " + config.protocol + "\r\n";
        request += "\r\n";
        if (!WriteAll(reinterpret_cast<const uint8_t*>(request.data()), request.size()))
            return Fail("cannot send the upgrade request");
        std::string response;
        size_t end = std::string::npos;
        // The header may arrive in any number of pieces, so the whole text is searched again after
        // each read.
        while ((end = response.find("\r\n\r\n")) == std::string::npos)
        {
            if (response.size() > kMaxResponse) return Fail("upgrade response too long");
            if (Stopping()) return false;
            uint8_t buffer[4096];
            const long n = ReadSome(buffer, sizeof buffer);
            if (n == 0 || n == -1) return Fail("connection closed during the upgrade");
            if (n > 0)
                response.append(reinterpret_cast<const char*>(buffer), size_t(n));
            else if (Remaining() == 0)
                return Fail("upgrade timed out");
            else
                WaitIo(false, std::min(50, Remaining()));
        }
        // The server may send frames right behind its header, and one read can take both. If the
        // blank line starts at 150 and 170 bytes were read, the last 16 go to the frame reader;
        // dropping them would lose the start of the stream.
        leftover.assign(response.begin() + std::ptrdiff_t(end + 4), response.end());
        const std::string head = response.substr(0, end);
        const size_t lineEnd = head.find("\r\n");
        const std::string status = head.substr(0, lineEnd);
        // In "HTTP/1.1 101 Switching Protocols" the code sits at positions 9 to 11, so a usable
        // line has at least 12 characters.
        if (status.size() < 12 || status.compare(0, 5, "HTTP/") != 0 || status.substr(9, 3) != "101")
            return Fail("Bad HTTP response code from server (" + status + ")");
        bool upgrade = false, connection = false, accept = false;
        size_t at = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
        while (at < head.size())
        {
            size_t next = head.find("\r\n", at);
            if (next == std::string::npos) next = head.size();
            const std::string line = head.substr(at, next - at);
            at = next + 2;
            // Lines without a colon are skipped. When a name is repeated, the last value decides.
            const size_t colon = line.find(':');
            if (colon == std::string::npos) continue;
            const std::string name = Lower(Trim(line.substr(0, colon))), value = Trim(line.substr(colon + 1));
            if (name == "upgrade") upgrade = Lower(value) == "websocket";
            // This header may be a list, such as "keep-alive, Upgrade", so it is searched rather
            // than compared whole.
            if (name == "connection") connection = Lower(value).find("upgrade") != std::string::npos;
            // Compared with case kept, as Base64 text differs by case.
            if (name == "sec-websocket-accept") accept = value == AcceptFor(key);
        }
        if (!upgrade || !connection) return Fail("the server did not upgrade the connection");
        if (!accept) return Fail("wrong Sec-WebSocket-Accept");
        return true;
    }

    // Each pass sends the queue, then takes one event from the reader, and reads the socket only
    // when the reader has nothing complete. Runs until the owner stops it, the server closes, the
    // stream breaks the protocol or the connection fails.
    void Serve(std::vector<uint8_t> leftover)
    {
        WsReader reader(false, config.maxMessage);
        reader.Append(leftover.data(), leftover.size());
        std::vector<uint8_t> buffer(65536);
        for (;;)
        {
            // Everything queued goes out first, also when the owner is closing.
            std::deque<std::pair<std::vector<uint8_t>, bool>> sending;
            bool stopping = false;
            {
                std::lock_guard<std::mutex> lock(mutex);
                // Swapping empties the queue in one step, so the mutex is free during slow writes.
                // Reading stop under the same lock means that messages queued before the stop are
                // in this batch and go out before the close frame.
                sending.swap(outgoing);
                stopping = stop;
            }
            for (auto& m : sending)
                if (!SendFrame(m.second ? WS_TEXT : WS_BINARY, m.first.data(), m.first.size()))
                {
                    Fail("send failed");
                    return;
                }
            if (stopping)
            {
                // A close code travels high byte first: 1000 goes as 0x03, 0xE8.
                const uint8_t normal[2] = {uint8_t(WS_CLOSE_NORMAL >> 8), uint8_t(WS_CLOSE_NORMAL & 0xFF)};
                SendFrame(WS_CLOSE, normal, 2);
                return;
            }
            // Events already buffered are taken before waiting for more bytes.
            std::vector<uint8_t> payload;
            bool text = false;
            uint16_t code = 0;
            const WsReader::Event ev = reader.Next(payload, &text, &code);
            if (ev == WsReader::Event::Message)
            {
                std::lock_guard<std::mutex> lock(mutex);
                incoming.emplace_back(std::move(payload), text);
                changed.notify_all();
                continue;
            }
            if (ev == WsReader::Event::Ping)
            {
                // A pong has to carry the ping's payload back.
                SendFrame(WS_PONG, payload.data(), payload.size());
                continue;
            }
            if (ev == WsReader::Event::Pong) continue;
            if (ev == WsReader::Event::Close || ev == WsReader::Event::Error)
            {
                const uint8_t echo[2] = {uint8_t(code >> 8), uint8_t(code & 0xFF)};
                // The no-status code stands for a close frame that had no code and must not itself
                // be sent, so the answer is then an empty close frame.
                SendFrame(WS_CLOSE, echo, code == WS_CLOSE_NO_STATUS ? 0 : 2);
                std::lock_guard<std::mutex> lock(mutex);
                // After a protocol error the code is ours, not the server's: it appears in the
                // reason, and closeCode stays 0.
                if (ev == WsReader::Event::Close) closeCode = code;
                if (reason.empty())
                    reason = ev == WsReader::Event::Close ? "closed by the server (" + std::to_string(code) + ")"
                                                          : "protocol error (" + std::to_string(code) + ")";
                closed = true;
                changed.notify_all();
                return;
            }
            // Bytes that OpenSSL has already decrypted no longer show on the socket, so waiting
            // would delay them; pending data goes straight to the read. Otherwise an idle pass
            // ends after 100 ms at most, or sooner on a wake.
            if (!(ssl && SSL_pending(ssl) > 0) && !WaitIo(false, 100)) continue;
            const long n = ReadSome(buffer.data(), buffer.size());
            if (n > 0)
                reader.Append(buffer.data(), size_t(n));
            else if (n != -2)
            {
                Fail("connection lost");
                return;
            }
        }
    }

    void Run()
    {
        // TLS writes go through write(): a peer that has gone must fail the write, not raise SIGPIPE in the process.
        // The signal stays blocked on this thread alone and is taken back here when a write raised it.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        // One deadline covers connect, TLS and the wait for the upgrade response. A negative
        // timeout counts as 0, which still gives each step one try before it times out.
        deadline = Clock::now() + std::chrono::milliseconds(config.connectTimeoutMs < 0 ? 0 : config.connectTimeoutMs);
        std::vector<uint8_t> leftover;
        // Steps run in this order and stop at the first that fails. A step that failed has already
        // set its reason, so the Fail below supplies one when a step ended because of a stop.
        if (Connect() && (!config.secure || StartTls()) && Upgrade(leftover))
        {
            {
                std::lock_guard<std::mutex> lock(mutex);
                state = 1;
                changed.notify_all();
            }
            Serve(std::move(leftover));
        }
        else
            Fail("stopped");
        // TLS is taken down before the socket closes, as SSL_shutdown may still write to it.
        // SSL_free leaves a descriptor given by SSL_set_fd open, so the close below is still
        // needed.
        if (ssl)
        {
            SSL_shutdown(ssl);
            SSL_free(ssl);
            ssl = nullptr;
        }
        if (ctx) SSL_CTX_free(ctx);
        ctx = nullptr;
        // A zero timeout makes sigtimedwait a poll: it takes a pending signal or returns at once.
        const timespec none{0, 0};
        while (sigtimedwait(&pipe, nullptr, &none) == SIGPIPE)
        {
        }
        std::lock_guard<std::mutex> lock(mutex);
        SocketClose(fd);
        fd = kNoSocket;
        // Covers the exits from Serve that did not set closed, such as a stop by the owner.
        if (state == 1) closed = true;
        changed.notify_all();
    }
};

// The pipe is made before the thread starts, as the worker reads its descriptors without a lock.
WsClientConnection::WsClientConnection(WsClientConfig config) : m_worker(std::make_unique<Worker>(std::move(config)))
{
    Worker* w = m_worker.get();
    // A connection without a pipe still works: wakes are skipped, and Serve looks at the queue
    // again after its short waits.
    if (::pipe2(w->wake, O_CLOEXEC | O_NONBLOCK) != 0) w->wake[0] = w->wake[1] = -1;
    w->thread = std::thread([w] { w->Run(); });
}

// Blocks until the worker has left, including the sending of messages still queued on an open
// connection.
WsClientConnection::~WsClientConnection()
{
    {
        std::lock_guard<std::mutex> lock(m_worker->mutex);
        m_worker->stop = true;
    }
    if (m_worker->wake[1] >= 0)
    {
        const char c = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_worker->wake[1], &c, 1);
    }
    // The pipe is closed after the join, because until then the worker may be waiting on it.
    m_worker->thread.join();
    for (int& fd : m_worker->wake)
        if (fd >= 0) ::close(fd);
}

int WsClientConnection::State()
{
    std::lock_guard<std::mutex> lock(m_worker->mutex);
    return m_worker->state;
}

// A negative time waits without limit. A result of 0 means that the time ran out while still
// connecting.
int WsClientConnection::WaitForConnection(int ms)
{
    std::unique_lock<std::mutex> lock(m_worker->mutex);
    const auto ready = [this] { return m_worker->state != 0; };
    if (ms < 0)
        m_worker->changed.wait(lock, ready);
    else
        m_worker->changed.wait_for(lock, std::chrono::milliseconds(ms), ready);
    return m_worker->state;
}

// True means queued, not sent: a later write failure shows through Closed and Reason. Nothing is
// accepted before the connection opens or after it ends.
bool WsClientConnection::Send(const uint8_t* data, size_t length, bool text)
{
    {
        std::lock_guard<std::mutex> lock(m_worker->mutex);
        if (m_worker->state != 1 || m_worker->closed) return false;
        m_worker->outgoing.emplace_back(std::vector<uint8_t>(data, data + length), text);
    }
    if (m_worker->wake[1] >= 0)
    {
        const char c = 1;
        // The result can be ignored: if the pipe is full, it is already readable and the worker
        // will wake anyway.
        [[maybe_unused]] const ssize_t n = ::write(m_worker->wake[1], &c, 1);
    }
    return true;
}

// Never waits, and leaves both outputs alone when it returns false. Messages that arrived before
// the connection ended can still be taken afterwards.
bool WsClientConnection::Receive(std::vector<uint8_t>* message, bool* text)
{
    std::lock_guard<std::mutex> lock(m_worker->mutex);
    if (m_worker->incoming.empty()) return false;
    *message = std::move(m_worker->incoming.front().first);
    *text = m_worker->incoming.front().second;
    m_worker->incoming.pop_front();
    return true;
}

// Also returns when the connection ends, so the caller must check Receive and not assume a
// message. Unlike WaitForConnection, a negative time does not wait for ever.
void WsClientConnection::WaitForMessage(int ms)
{
    std::unique_lock<std::mutex> lock(m_worker->mutex);
    m_worker->changed.wait_for(lock, std::chrono::milliseconds(ms),
                               [this] { return !m_worker->incoming.empty() || m_worker->closed; });
}

// Stays false while messages are left, so a loop that receives until Closed loses none of them.
bool WsClientConnection::Closed()
{
    std::lock_guard<std::mutex> lock(m_worker->mutex);
    return m_worker->closed && m_worker->incoming.empty();
}

std::string WsClientConnection::Reason()
{
    std::lock_guard<std::mutex> lock(m_worker->mutex);
    return m_worker->reason;
}

// Stays 0 unless the server sent a close frame.
uint16_t WsClientConnection::CloseCode()
{
    std::lock_guard<std::mutex> lock(m_worker->mutex);
    return m_worker->closeCode;
}

} // namespace Host
