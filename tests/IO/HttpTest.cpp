// HTTP requests against a loopback server the test runs: results and headers, chunked bodies, redirects (never to
// file:), eight transfers at once with the ninth waiting, failed file downloads.
#include "IOTestFixture.h"

#include "Buffer/IBuffer.h"
#include "IO/Http.h"
#include "Support/DS_Map.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace
{

// A small HTTP/1.0 server on 127.0.0.1: one thread per connection, canned answers by path. "/slow" answers only
// once the test opens the gate.
class LoopbackServer
{
  public:
    // Binds to port 0, so the system picks a free port and parallel runs do not collide. The
    // socket already listens before the accept thread starts, so a client can connect as soon as
    // the constructor returns.
    LoopbackServer()
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int one = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_listen, 64);
        // Reads back the port that was picked; Url builds its addresses from it.
        socklen_t n = sizeof a;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &n);
        m_port = ntohs(a.sin_port);
        m_accept = std::thread([this] { Accept(); });
    }
    ~LoopbackServer()
    {
        // The gate has to open first, because a worker still waiting in "/slow" could never be
        // joined.
        OpenGate();
        ::shutdown(m_listen, SHUT_RDWR);
        ::close(m_listen);
        // Shutting down the listening socket makes accept fail, which ends this thread. It is
        // joined before the workers because it is the one that adds to m_workers.
        m_accept.join();
        for (std::thread& t : m_workers)
            t.join();
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }
    // The gate stays open once opened, so later "/slow" requests are answered at once and a second
    // call, such as the destructor's, changes nothing.
    void OpenGate()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_gate.notify_all();
    }
    // Returns the raw text of the request read last, head and body. Serve stores it before it
    // answers, so a test that has received the answer can rely on finding its request here.
    std::string LastRequest()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_last;
    }

  private:
    void Accept()
    {
        for (;;)
        {
            const int c = ::accept(m_listen, nullptr, nullptr);
            if (c < 0) return;
            std::lock_guard<std::mutex> lock(m_mutex);
            m_workers.emplace_back([this, c] { Serve(c); });
        }
    }
    void Serve(int c)
    {
        std::string request;
        char buf[4096];
        // TCP may hand over the head in pieces, so bytes are gathered until the blank line that
        // ends it, or until the peer closes.
        while (request.find("\r\n\r\n") == std::string::npos)
        {
            const ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) break;
            request.append(buf, size_t(n));
        }
        const size_t headerEnd = request.find("\r\n\r\n");
        const size_t lengthAt = request.find("Content-Length: ");
        // The length counts only when it stands in the head; the same words inside a body are
        // ignored.
        if (headerEnd != std::string::npos && lengthAt != std::string::npos && lengthAt < headerEnd)
        {
            // 16 is the length of "Content-Length: ". With a length of 5 the loop reads until 5
            // bytes follow the four of the blank line.
            const size_t want = std::stoul(request.substr(lengthAt + 16));
            while (request.size() < headerEnd + 4 + want)
            {
                const ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0) break;
                request.append(buf, size_t(n));
            }
        }
        {
            // The lock is released before an answer is chosen: "/slow" locks the same mutex again,
            // which one thread may not do while it still holds it.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_last = request;
        }
        // Takes what lies between the first two spaces. In "GET /text HTTP/1.1" they are at 3 and
        // 9, so 9 - 3 - 1 = 5 characters from position 4 give "/text".
        const std::string path =
            request.substr(request.find(' ') + 1, request.find(' ', request.find(' ') + 1) - request.find(' ') - 1);
        std::string answer;
        if (path == "/text")
            answer =
                "HTTP/1.1 200 OK\r\nX-Twice: 1\r\nX-Twice: 2\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello";
        else if (path == "/chunked")
            answer = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: "
                     "close\r\n\r\n2\r\nab\r\n2\r\ncd\r\n0\r\n\r\n";
        else if (path == "/redirect")
            answer = "HTTP/1.1 302 Found\r\nLocation: /text\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        else if (path == "/to-file")
            answer =
                "HTTP/1.1 302 Found\r\nLocation: file:///etc/passwd\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        else if (path == "/missing")
            answer = "HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\nConnection: close\r\n\r\ngone";
        else if (path == "/slow")
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // Waiting releases the mutex, so OpenGate and the other workers can take it meanwhile.
            // The condition also covers a gate opened before this request arrived.
            m_gate.wait(lock, [this] { return m_open; });
            answer = "HTTP/1.1 200 OK\r\nContent-Length: 4\r\nConnection: close\r\n\r\nslow";
        }
        else if (path == "/echo")
        {
            const std::string body = headerEnd == std::string::npos ? "" : request.substr(headerEnd + 4);
            answer = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                     "\r\nConnection: close\r\n\r\n" + body;
        }
        else
            answer = "HTTP/1.1 500 Oops\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        ::send(c, answer.data(), answer.size(), MSG_NOSIGNAL);
        ::close(c);
    }

    int m_listen = -1;
    int m_port = 0;
    std::thread m_accept;
    std::vector<std::thread> m_workers;
    // Guards m_last and m_open, and m_workers while connections are being accepted.
    std::mutex m_mutex;
    std::condition_variable m_gate;
    bool m_open = false;
    std::string m_last;
};

using Event = std::map<std::string, std::string>;

// The entries of a delivered map as text (numbers without decimals).
Event Entries(int32_t map)
{
    Event e;
    // Held for the whole walk, so the map cannot change between FindFirst and the last Next.
    DsMutexGuard lock;
    CDS_Map* m = DsMap_Get(map);
    // An index without a map yields an empty Event rather than a crash. Reals lose their fraction,
    // so a status of 200.0 compares as "200".
    for (DsMapEntry* x = m ? m->FindFirst() : nullptr; x; x = m->Next(x))
        e[x->key.GetString()] =
            x->value.Is(ValueKind::String) ? x->value.GetString() : std::to_string(int64_t(x->value.ToReal()));
    return e;
}

class HttpTest : public IOTest
{
  protected:
    void TearDown() override
    {
        // The server goes first because its destructor opens the gate and so lets a "/slow"
        // transfer still running come to its end. Requests are shut down before the base class
        // frees the buffers and maps they may use.
        m_server.reset();
        Http_Shutdown();
        IOTest::TearDown();
    }
    // Runs async phases (thread poll, then delivery of finished records) until `count` events came, or 20 s passed.
    std::vector<Event> Deliver(size_t count)
    {
        // The list is walked to its end once started, so more than `count` events can come back;
        // after the deadline there may be fewer, which is why callers check the size or use at(0).
        std::vector<Event> events;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (events.size() < count && std::chrono::steady_clock::now() < deadline)
        {
            Http_PollThreads();
            for (HTTP_REQ_CONTEXT* r = g_HttpRequests; r;)
            {
                // Taken now because r may be deleted before the loop moves on.
                HTTP_REQ_CONTEXT* next = r->next;
                if (r->status.load() == HTTP_STATUS_FINISHED)
                {
                    int32_t map = -1;
                    // process fills in the index of the event map, which this loop then has to
                    // destroy itself.
                    EXPECT_EQ(r->process(r, r->userData, &map), ASYNC_EVENT_HTTP);
                    Event e = Entries(map);
                    // A made-up key that holds the response headers joined as "name=value;", so a
                    // test can search for "X-Twice=1;". They are copied here because the record is
                    // deleted below.
                    e["#headers"] = "";
                    for (auto& [k, v] : Entries(r->headerMap))
                        e["#headers"] += k + "=" + v + ";";
                    events.push_back(e);
                    DsMutexGuard lock;
                    DsMap_DestroyByIndex(map);
                    // Unlinked before it is deleted, or the list would keep a pointer to freed
                    // memory.
                    Async_Unlink(r);
                    delete r;
                }
                r = next;
            }
            std::this_thread::yield();
        }
        return events;
    }
    std::unique_ptr<LoopbackServer> m_server = std::make_unique<LoopbackServer>();
};

} // namespace

TEST_F(HttpTest, GetsTextHeadersChunksAndRedirects)
{
    const double id = Num("http_get", {m_server->Url("/text").c_str()});
    ASSERT_GE(id, 0);
    auto events = Deliver(1);
    ASSERT_EQ(events.size(), 1u);
    // The event carries the id that http_get returned, which is how a caller matches an answer to
    // its request.
    EXPECT_EQ(events[0]["id"], std::to_string(int(id)));
    EXPECT_EQ(events[0]["result"], "hello");
    // "status" tells how the transfer went and "http_status" what the server answered; the 404
    // below has status 0 for that reason.
    EXPECT_EQ(events[0]["status"], "0");
    EXPECT_EQ(events[0]["http_status"], "200");
    EXPECT_NE(events[0]["#headers"].find("X-Twice=1;"), std::string::npos) << "the first of a repeated header stays";

    Num("http_get", {m_server->Url("/chunked").c_str()});
    EXPECT_EQ(Deliver(1).at(0)["result"], "abcd");
    Num("http_get", {m_server->Url("/redirect").c_str()});
    EXPECT_EQ(Deliver(1).at(0)["result"], "hello");
    Num("http_get", {m_server->Url("/to-file").c_str()});
    auto refused = Deliver(1);
    EXPECT_EQ(refused.at(0)["status"], "-1") << "a redirect to file: is not followed";
    EXPECT_EQ(refused.at(0)["result"], "");

    // A status other than 200 still delivers what came with it.
    Num("http_get", {m_server->Url("/missing").c_str()});
    auto missing = Deliver(1);
    EXPECT_EQ(missing.at(0)["http_status"], "404");
    EXPECT_EQ(missing.at(0)["result"], "gone");
    EXPECT_EQ(missing.at(0)["status"], "0");

    // Schemes other than http are turned down by the call itself with -1, so there is no event to
    // deliver, unlike the redirect above, which fails only once it is under way.
    EXPECT_EQ(Num("http_get", {"file:///etc/passwd"}), -1);
    EXPECT_EQ(Num("http_get", {"ftp://127.0.0.1/"}), -1);
}

TEST_F(HttpTest, NineRequestsRunEightAndTheNinthWaits)
{
    std::vector<double> ids;
    for (int i = 0; i < 9; ++i)
        ids.push_back(Num("http_get", {m_server->Url("/slow").c_str()}));
    // The count is steady because the closed gate keeps all eight running transfers from
    // finishing.
    EXPECT_EQ(Http_RunningCount(), 8);
    EXPECT_EQ(g_HttpRequests->status.load(), HTTP_STATUS_WAIT_GET) << "the newest request is at the head, waiting";
    // Opening the gate lets the eight finish; the ninth can start only after one of them has,
    // during the polling in Deliver.
    m_server->OpenGate();
    auto events = Deliver(9);
    ASSERT_EQ(events.size(), 9u);
    for (const Event& e : events)
        EXPECT_EQ(e.at("result"), "slow");
}

TEST_F(HttpTest, RequestsSendBodiesAndHeadersAndFillBuffers)
{
    const double map = DsMap_CreateMap();
    {
        DsMutexGuard lock;
        // The buffer below holds ten bytes, "a" to "j", but this header says 5, so only "abcde" is
        // sent and echoed. The key is in lower case, so the match must not depend on case.
        DsMap_AddString(int32_t(map), "content-length", "5");
        DsMap_AddString(int32_t(map), "X-Bad", "a\r\nInjected: yes");
    }
    const double body = Num("buffer_create", {0, 1, 1});
    for (int i = 0; i < 10; ++i)
        Num("buffer_write", {body, 1, 'a' + i});
    Num("http_request", {m_server->Url("/echo").c_str(), "POST", map, body});
    auto events = Deliver(1);
    EXPECT_EQ(events.at(0)["result"], "abcde");
    EXPECT_EQ(m_server->LastRequest().find("Injected"), std::string::npos) << "a header with a line end is left out";

    // With a target buffer the body goes into it and "result" holds the number of bytes, "5",
    // instead of the text. The -1 stands where the request above passed its header map.
    const double target = Num("buffer_create", {0, 1, 1});
    Num("http_request", {m_server->Url("/text").c_str(), "GET", -1, target});
    // The running request holds on to the buffer, so deleting it is refused until the request is
    // over; the data is read from it after delivery.
    Call("buffer_delete", {target});
    EXPECT_EQ(TakeError(), "Cannot delete buffer, it's in use by 1 others");
    events = Deliver(1);
    EXPECT_EQ(events.at(0)["result"], "5");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(Buffer_Get(int32_t(target))->Data()), 5), "hello");

    // A failed download leaves the file that was there.
    WriteFile(save + "keep.txt", "old");
    // Nothing is expected to listen on port 1, so the connection fails and the old file must
    // survive.
    Num("http_get_file", {"http://127.0.0.1:1/", "keep.txt"});
    EXPECT_EQ(Deliver(1).at(0)["status"], "-1");
    EXPECT_EQ(ReadFile(save + "keep.txt"), "old");
    // The folders deep/er do not exist yet, so the download has to create them.
    Num("http_get_file", {m_server->Url("/text").c_str(), "deep/er/got.txt"});
    EXPECT_EQ(Deliver(1).at(0)["status"], "0");
    EXPECT_EQ(ReadFile(save + "deep/er/got.txt"), "hello");
}

TEST_F(HttpTest, PostStringSendsItsTextAndCrossOriginIsInert)
{
    const double id = Num("http_post_string", {m_server->Url("/echo").c_str(), "bait=worm&hook=2"});
    ASSERT_GE(id, 0);
    auto events = Deliver(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["id"], std::to_string(int(id)));
    EXPECT_EQ(events[0]["result"], "bait=worm&hook=2");
    // rfind with position 0 matches only at the very start, so this checks the method and path of
    // the request line.
    EXPECT_EQ(m_server->LastRequest().rfind("POST /echo ", 0), 0u) << m_server->LastRequest();
    EXPECT_EQ(Num("http_post_string", {"file:///etc/passwd", "x"}), -1);

    EXPECT_EQ(Call("http_get_request_crossorigin").Text(), "");
    // The setter is accepted and returns undefined, but the getter still gives empty text
    // afterwards.
    EXPECT_TRUE(Call("http_set_request_crossorigin", {"use-credentials"}).Is(ValueKind::Undefined));
    EXPECT_EQ(Call("http_get_request_crossorigin").Text(), "");
}

// A TLS server on 127.0.0.1 whose certificate nobody signed: the transfer is refused before any response.
TEST_F(HttpTest, ASelfSignedServerIsRefused)
{
    const std::string dir = save + "tls/";
    std::filesystem::create_directories(dir);
    const std::string key = dir + "key.pem", cert = dir + "cert.pem";
    const std::string make = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 "
                             "-subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout '" +
                             key + "' -out '" + cert + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(make.c_str()), 0);

    // A free port, then the server on it.
    int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(probe, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&a), &n);
    // The probe socket is closed so that the server can bind this port. `a` keeps the port as well
    // and is used for the connection attempts below.
    const int port = ntohs(a.sin_port);
    ::close(probe);
    const std::string accept = "127.0.0.1:" + std::to_string(port);
    const pid_t server = ::fork();
    ASSERT_GE(server, 0);
    // The child only redirects its streams and becomes the server. If that fails it leaves through
    // _exit, so it never runs on into the test program's own cleanup.
    if (server == 0)
    {
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execlp("openssl", "openssl", "s_server", "-quiet", "-www", "-accept", accept.c_str(), "-key", key.c_str(),
                 "-cert", cert.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Waits until the server takes connections.
    bool up = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!up && std::chrono::steady_clock::now() < deadline)
    {
        // Each attempt gets a fresh socket, since one whose connect failed cannot be relied on for
        // another try.
        const int c = ::socket(AF_INET, SOCK_STREAM, 0);
        up = ::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        ::close(c);
        if (!up) std::this_thread::yield();
    }
    if (up)
    {
        Num("http_get", {("https://127.0.0.1:" + std::to_string(port) + "/").c_str()});
        auto events = Deliver(1);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0]["status"], "-1");
        EXPECT_EQ(events[0]["result"], "");
        // A successful page would show 200 here too, so the refusal is told by the status of -1
        // and the empty result.
        EXPECT_EQ(events[0]["http_status"], "200") << "refused before any response came";
    }
    ::kill(server, SIGTERM);
    int status = 0;
    ::waitpid(server, &status, 0);
    // Checked only after the child has been stopped and waited for, so a server that never took
    // connections is not left running.
    ASSERT_TRUE(up) << "the TLS server never came up";
}
