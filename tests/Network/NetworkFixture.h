// Fixture of the network tests: the built-ins registered by the real start-up, console lines and error reports
// captured, built-ins called by name, the update pumped until a condition holds (waiting on the engine's sockets,
// never on a clock), and the networking events taken from the async queue with their buffers' bytes.
#pragma once

#include "support/Builtins.h"
#include "support/Values.h"

#include "Buffer/Buffer_Handles.h"
#include "Buffer/IBuffer.h"
#include "Host/Socket/Socket.h"
#include "Support/Async.h"
#include "Network/Network_ReliableUdp.h"
#include "Network/Network_Server.h"
#include "Network/Network_Socket.h"
#include "Network/Network_Table.h"
#include "Network/Network_WebSocket.h"
#include "Platform/Console.h"
#include "Run/Run_Startup.h"
#include "Support/DS_Common.h"
#include "Support/DS_Map.h"
#include "VM/VM_FunctionTable.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

struct NetEvent
{
    int32_t event = 0;
    std::map<std::string, double> numbers;
    std::map<std::string, std::string> texts;
    std::string bytes; // the data event's buffer

    double Num(const std::string& key) const
    {
        auto it = numbers.find(key);
        return it == numbers.end() ? -9999 : it->second;
    }
    bool Has(const std::string& key) const { return numbers.count(key) || texts.count(key); }
    int Type() const { return int(Num("type")); }
};

class NetworkTest : public ::testing::Test, public ReportCapture, public KeptBuiltinCalls
{
  protected:
    void SetUp() override
    {
        m_previousMain = g_MainConsole;
        m_previousDebug = g_DebugConsole;
        g_MainConsole = &m_log;
        g_DebugConsole = &m_debug;
        StartCapture();
        g_NetworkSettings = NetworkSettings{};
        g_NetworkSettings.connectTimeoutMs = 5000;
        g_ReliableUdpTiming = ReliableUdpTiming{};
        Builtin_Clear();
        InitPWLFunctions();
    }
    void TearDown() override
    {
        Network_ShutdownAll();
        Async_DropPending();
        Buffer_FreeAll();
        DS_DestroyAll();
        ClearKept();
        Builtin_Clear();
        StopCapture();
        g_NetworkSettings = NetworkSettings{};
        g_ReliableUdpTiming = ReliableUdpTiming{};
        g_MainConsole = m_previousMain;
        g_DebugConsole = m_previousDebug;
    }

    // A buffer holding the bytes.
    int32_t BufferOf(const std::string& bytes)
    {
        const int32_t b = Buffer_Create(int32_t(bytes.size()), 1, 1);
        if (!bytes.empty()) std::memcpy(Buffer_Get(b)->m_data, bytes.data(), bytes.size());
        Buffer_Get(b)->m_usedSize = int32_t(bytes.size());
        return b;
    }

    // Moves every posted event out of the queue into m_events.
    void TakeEvents()
    {
        std::vector<HTTP_REQ_CONTEXT*> records;
        {
            MutexGuard lock(Http_RequestMutex());
            for (HTTP_REQ_CONTEXT* r = g_HttpRequests; r; r = r->next)
                if (r->status.load() == HTTP_STATUS_FINISHED && r->process) records.push_back(r);
        }
        for (HTTP_REQ_CONTEXT* r : records)
        {
            NetEvent e;
            int32_t map = -1;
            e.event = r->process(r, r->userData, &map);
            if (CDS_Map* m = DsMap_Get(map))
                for (DsMapEntry* x = m->FindFirst(); x; x = m->Next(x))
                {
                    const std::string key = x->key.GetString() ? x->key.GetString() : "";
                    if (x->value.GetString())
                        e.texts[key] = x->value.GetString();
                    else
                        e.numbers[key] = x->value.ToReal();
                }
            if (e.numbers.count("buffer"))
                if (IBuffer* b = Buffer_Get(int32_t(e.numbers["buffer"])))
                    e.bytes.assign(reinterpret_cast<const char*>(b->Data()), size_t(b->UsedSize()));
            // As the async phase does after delivery: the map and the buffer go with the record.
            Async_Unlink(r);
            if (r->cleanup) r->cleanup(r);
            delete r;
            m_events.push_back(std::move(e));
        }
    }

    // Waits (up to ms) for any engine socket to become readable.
    static void WaitOnSockets(int ms)
    {
        std::vector<Host::SocketHandle> handles;
        WebSocketClient* client = nullptr;
        for (int32_t id = 0; id < SOCKET_TABLE_SIZE; ++id)
            if (qoSocket* s = SocketTable_Socket(id))
            {
                if (s->handle != Host::kNoSocket) handles.push_back(s->handle);
                if (s->wsClient) client = s->wsClient.get();
            }
        // A WebSocket client's messages arrive on its own thread.
        if (client) client->WaitForMessage(handles.empty() ? ms : 1);
        if (handles.empty()) return;
        std::unique_ptr<bool[]> ready(new bool[handles.size()]);
        Host::SocketPollReadable(handles.data(), handles.size(), ready.get(), ms);
    }

    // Runs the update until the condition holds over the events taken so far; false when it never did.
    bool PumpUntil(const std::function<bool()>& done, int rounds = 1000)
    {
        for (int i = 0; i < rounds; ++i)
        {
            Network_Update();
            TakeEvents();
            if (done()) return true;
            WaitOnSockets(10);
        }
        return done();
    }
    size_t CountType(int type) const
    {
        size_t n = 0;
        for (const NetEvent& e : m_events)
            if (e.Type() == type) ++n;
        return n;
    }
    std::vector<NetEvent> OfType(int type) const
    {
        std::vector<NetEvent> out;
        for (const NetEvent& e : m_events)
            if (e.Type() == type) out.push_back(e);
        return out;
    }
    std::string Logged() const { return m_log.Text() ? m_log.Text() : ""; }

    std::vector<NetEvent> m_events;
    TErrStreamConsole m_log;

  private:
    tagIConsole* m_previousMain = nullptr;
    tagIConsole* m_previousDebug = nullptr;
    DummyConsole m_debug;
};

// A plain blocking TCP or UDP socket of the test itself on 127.0.0.1.
class TestPeer
{
  public:
    explicit TestPeer(bool datagram = false)
    {
        m_handle = Host::SocketOpen(datagram);
        if (datagram) Host::SocketBind(m_handle, Host::kLoopbackAddress, 0);
    }
    ~TestPeer() { Host::SocketClose(m_handle); }
    TestPeer(const TestPeer&) = delete;
    TestPeer& operator=(const TestPeer&) = delete;

    bool Connect(int port) { return Host::SocketConnect(m_handle, Host::kLoopbackAddress, port) == 0; }
    void Send(const std::string& bytes) { Host::SocketSend(m_handle, bytes.data(), bytes.size()); }
    void SendTo(int port, const std::string& bytes)
    {
        Host::SocketSendTo(m_handle, Host::kLoopbackAddress, port, bytes.data(), bytes.size());
    }
    // Reads exactly n bytes (waiting up to 5 s for each piece); fewer when the stream ended.
    std::string Read(size_t n)
    {
        std::string out;
        char buf[4096];
        while (out.size() < n && Host::SocketReadable(m_handle, 5000))
        {
            const long got = Host::SocketRecv(m_handle, buf, std::min(sizeof buf, n - out.size()));
            if (got <= 0) break;
            out.append(buf, size_t(got));
        }
        return out;
    }
    std::string ReadDatagram()
    {
        char buf[65536];
        if (!Host::SocketReadable(m_handle, 5000)) return {};
        const long got = Host::SocketRecvFrom(m_handle, buf, sizeof buf, nullptr, nullptr);
        return got > 0 ? std::string(buf, size_t(got)) : std::string();
    }
    // True when the peer closed (the next read ends the stream), waiting up to 5 s.
    bool Closed()
    {
        char c;
        return Host::SocketReadable(m_handle, 5000) && Host::SocketRecv(m_handle, &c, 1) <= 0;
    }
    int LocalPort() const
    {
        int port = 0;
        Host::SocketLocalName(m_handle, nullptr, &port);
        return port;
    }
    Host::SocketHandle Handle() const { return m_handle; }

  private:
    Host::SocketHandle m_handle;
};

// The engine's wire records built independently of the engine's own writers.
inline std::string U32(uint32_t v)
{
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[size_t(i)] = char(v >> (8 * i));
    return s;
}
inline std::string Framed(const std::string& payload)
{
    return U32(0xDEADC0DEu) + U32(12) + U32(uint32_t(payload.size())) + payload;
}
inline std::string HandshakeAnswer()
{
    return U32(0x504C4E31u) + U32(0x544E4C43u) + U32(16) + std::string(4, '\0');
}
inline std::string Greeting()
{
    return std::string("PLINTHWORK:HELLO!") + '\0';
}
inline std::string HandshakeAck()
{
    return U32(0x504C4E32u) + U32(0x52565253u) + U32(12);
}
