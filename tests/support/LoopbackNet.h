// What the online rollback tests, benchmarks and fuzz targets share: a clock that moves only when told with a small
// seeded random source, addresses in network byte order, and endpoints on datagram sockets of their own on 127.0.0.1.
#pragma once

#include "Multiplayer/Lib/Network/NetServices.h"
#include "Multiplayer/Lib/Network/UdpProtocol.h"

#include "Host/Socket/Socket.h"

#include <cstdint>
#include <cstring>

namespace loopnet
{

// Starts at 1000 ms; Random runs a linear congruential sequence from `seed`.
class StepClock final : public Rollback::NetClock
{
  public:
    uint32_t NowMs() override { return now; }
    uint32_t Random() override { return seed = seed * 1103515245u + 12345u; }
    uint32_t now = 1000, seed = 1;
};

// An IPv4 address in network byte order, as session player records take it.
inline uint32_t NetworkOrder(uint32_t host)
{
    const uint8_t b[4] = {uint8_t(host >> 24), uint8_t(host >> 16), uint8_t(host >> 8), uint8_t(host)};
    uint32_t out;
    std::memcpy(&out, b, 4);
    return out;
}

// A non-blocking datagram socket bound to 127.0.0.1 on a port the system picks; `self` gets its address.
inline Host::SocketHandle OpenLoopbackSocket(Rollback::NetAddress& self)
{
    const Host::SocketHandle socket = Host::SocketOpen(true);
    Host::SocketBind(socket, Host::kLoopbackAddress, 0);
    Host::SocketSetNonBlocking(socket, true);
    uint32_t address = 0;
    int port = 0;
    Host::SocketLocalName(socket, &address, &port);
    self = {address, uint16_t(port)};
    return socket;
}

// One endpoint on a loopback socket of its own (a spectator of a session, say).
class SocketEndpoint final : public Rollback::DatagramSender
{
  public:
    explicit SocketEndpoint(Rollback::NetClock& clock) : endpoint(clock) { socket = OpenLoopbackSocket(self); }
    ~SocketEndpoint() override { Host::SocketClose(socket); }
    SocketEndpoint(const SocketEndpoint&) = delete;
    SocketEndpoint& operator=(const SocketEndpoint&) = delete;

    void SendDatagram(const uint8_t* data, size_t length, const Rollback::NetAddress& to) override
    {
        Host::SocketSendTo(socket, to.address, to.port, data, length);
    }
    // Hands the endpoint every waiting datagram it takes, lets it poll, and passes each of its events to `onEvent`.
    template <typename OnEvent> void Pump(OnEvent&& onEvent)
    {
        uint8_t buf[2048];
        uint32_t address = 0;
        int port = 0;
        for (long n; (n = Host::SocketRecvFrom(socket, buf, sizeof buf, &address, &port)) >= 0;)
            if (endpoint.HandlesMsg({address, uint16_t(port)}, buf, size_t(n))) endpoint.OnMsg(buf, size_t(n));
        endpoint.OnLoopPoll();
        Rollback::EndpointEvent e;
        while (endpoint.GetEvent(&e))
            onEvent(e);
    }

    Rollback::UdpProtocol endpoint;
    Host::SocketHandle socket = Host::kNoSocket;
    Rollback::NetAddress self;
};

} // namespace loopnet
