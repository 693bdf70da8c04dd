// The rollback library's transport: poll lists (one poll of a networked session drives every network object), the
// non-blocking UDP socket behind a small interface, and the transport that owns it, counts traffic and sorts incoming
// datagrams into endpoint messages and relay-server messages. The caller has the platform's sockets ready.
#pragma once

#include "Multiplayer/Lib/Network/NetServices.h"
#include "Multiplayer/Lib/Network/RelayMsg.h"

#include <memory>
#include <vector>

namespace Rollback
{

class IPollSink
{
  public:
    virtual ~IPollSink() = default;
    virtual bool OnLoopPoll() { return true; }
};

class PollList
{
  public:
    void Add(IPollSink* sink) { m_sinks.push_back(sink); }
    void Remove(IPollSink* sink);
    // Polls every sink in order of registration; true when any answered false.
    bool Poll();

  private:
    std::vector<IPollSink*> m_sinks;
};

inline constexpr size_t kMaxUdpDatagram = 1200;

class UdpBackend
{
  public:
    virtual ~UdpBackend() = default;
    virtual long SendTo(const uint8_t* data, size_t length, const NetAddress& to) = 0;
    // The datagram's length (cut to `size`), or -1 when nothing waits or on error.
    virtual long RecvFrom(uint8_t* buffer, NetAddress* from, size_t size) = 0;
};

class UdpSocket final : public UdpBackend
{
  public:
    // Bound to `address` (host order; 0: any local address) and `port` (0: the system chooses); invalid when binding
    // fails.
    explicit UdpSocket(uint16_t port, uint32_t address = 0);
    ~UdpSocket() override;
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;
    long SendTo(const uint8_t* data, size_t length, const NetAddress& to) override;
    long RecvFrom(uint8_t* buffer, NetAddress* from, size_t size) override;
    bool Valid() const { return m_handle >= 0; }
    uint16_t BoundPort() const { return m_port; }

  private:
    int m_handle = -1;
    uint16_t m_port = 0;
};

class Udp final : public IPollSink, public DatagramSender
{
  public:
    class Callbacks
    {
      public:
        virtual ~Callbacks() = default;
        virtual void OnMsg(const NetAddress& from, const uint8_t* data, size_t length) = 0;
        virtual void OnRelayMsg(const NetAddress&, const UdpRelayMsg&, size_t) {}
    };

    // Makes the socket bound to `port`, stores the callbacks and joins the poll list.
    void Init(uint16_t port, PollList* poll, Callbacks* callbacks);
    // Tests hand in a socket of their own.
    void Init(std::unique_ptr<UdpBackend> socket, PollList* poll, Callbacks* callbacks);
    void SendDatagram(const uint8_t* data, size_t length, const NetAddress& to) override;
    bool OnLoopPoll() override;

    UdpBackend* Socket() const { return m_socket.get(); }
    uint32_t packetsSent = 0, packetsReceived = 0, bytesSent = 0, bytesReceived = 0;
    uint32_t malformedRelay = 0;

  private:
    std::unique_ptr<UdpBackend> m_socket;
    Callbacks* m_callbacks = nullptr;
};

} // namespace Rollback
