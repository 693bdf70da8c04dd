// Poll lists, the UDP socket and the transport.
#include "Multiplayer/Lib/Udp.h"

#include "Host/Socket/Socket.h"
#include "Multiplayer/Lib/Log.h"

#include <algorithm>

namespace Rollback
{

// Drives the networking from one poll: PollList calls its registered sinks, and Udp, being such a
// sink, drains its socket and hands the datagrams to its callbacks. Outgoing datagrams are counted
// and passed to the backend that Udp owns. Init has to come first, because without a socket a send
// is only counted and a poll does nothing. Remove overwrites a sink with null instead of erasing
// it, so a sink can leave while Poll walks the list by index and no later sink is skipped.
void PollList::Remove(IPollSink* sink)
{
    std::replace(m_sinks.begin(), m_sinks.end(), sink, static_cast<IPollSink*>(nullptr));
}

bool PollList::Poll()
{
    bool anyFalse = false;
    // The size is read again on each round, so a sink added during the poll is reached in the same
    // pass.
    for (size_t i = 0; i < m_sinks.size(); ++i)
        if (m_sinks[i] && !m_sinks[i]->OnLoopPoll()) anyFalse = true;
    return anyFalse;
}

UdpSocket::UdpSocket(uint16_t port, uint32_t address)
{
    // The handle stays in a local until every step has passed; on a failure m_handle keeps -1 and
    // Valid() answers false.
    const Host::SocketHandle s = Host::SocketOpen(true);
    if (s == Host::kNoSocket) return;
    Host::SocketSetReuseAddress(s, true);
    Host::SocketSetLinger(s, false, 0);
    Host::SocketSetNonBlocking(s, true);
    if (Host::SocketBind(s, address, port) != 0)
    {
        Host::SocketClose(s);
        Log("UDP could not bind to port %d.\n", int(port));
        return;
    }
    // With port 0 the system chooses, so the real port is read back for BoundPort().
    uint32_t boundAddress = 0;
    int bound = 0;
    if (!Host::SocketLocalName(s, &boundAddress, &bound))
    {
        Host::SocketClose(s);
        Log("UDP failed to get sockname\n");
        return;
    }
    m_handle = s;
    m_port = uint16_t(bound);
    Log("UDP bound to port %d.\n", bound);
}

UdpSocket::~UdpSocket()
{
    if (m_handle >= 0) Host::SocketClose(m_handle);
}

long UdpSocket::SendTo(const uint8_t* data, size_t length, const NetAddress& to)
{
    const long result = Host::SocketSendTo(m_handle, to.address, to.port, data, length);
    if (result < 0) Log("unknown error in sendto (erro: %ld  wsaerr: %d).\n", result, Host::SocketLastError());
    // The address text is made only for a log that is on.
    if (LogEnabled())
        Log("sent packet length %d to %s:%d (ret:%ld).\n", int(length), Host::AddressText(to.address).c_str(),
            int(to.port), result);
    return result;
}

long UdpSocket::RecvFrom(uint8_t* buffer, NetAddress* from, size_t size)
{
    uint32_t address = 0;
    int port = 0;
    const long result = Host::SocketRecvFrom(m_handle, buffer, size, &address, &port);
    if (result < 0)
    {
        const int error = Host::SocketLastError();
        if (!Host::SocketWouldBlock(error)) Log("recvfrom WSAGetLastError returned %d (%x).\n", error, unsigned(error));
        return -1;
    }
    from->address = address;
    from->port = uint16_t(port);
    if (LogEnabled())
        Log("recvfrom returned (len:%ld  from:%s:%d).\n", result, Host::AddressText(address).c_str(), port);
    return result;
}

void Udp::Init(uint16_t port, PollList* poll, Callbacks* callbacks)
{
    Init(std::make_unique<UdpSocket>(port), poll, callbacks);
}

void Udp::Init(std::unique_ptr<UdpBackend> socket, PollList* poll, Callbacks* callbacks)
{
    m_socket = std::move(socket);
    m_callbacks = callbacks;
    if (poll) poll->Add(this);
}

void Udp::SendDatagram(const uint8_t* data, size_t length, const NetAddress& to)
{
    ++packetsSent;
    bytesSent += uint32_t(length);
    if (m_socket) m_socket->SendTo(data, length, to);
}

bool Udp::OnLoopPoll()
{
    if (!m_socket) return true;
    uint8_t buffer[kMaxUdpDatagram];
    NetAddress from;
    // Reads until RecvFrom answers -1. A datagram of length 0 is counted and does not end the
    // loop.
    for (long length = m_socket->RecvFrom(buffer, &from, sizeof buffer); length >= 0;
         length = m_socket->RecvFrom(buffer, &from, sizeof buffer))
    {
        ++packetsReceived;
        bytesReceived += uint32_t(length);
        // Without callbacks the datagrams are still taken off the socket and counted, then
        // dropped.
        if (!m_callbacks) continue;
        if (IsRelayDatagram(buffer, size_t(length)))
        {
            UdpRelayMsg msg;
            if (DecodeRelayMsg(buffer, size_t(length), &msg) == RelayDecodeError::None)
                m_callbacks->OnRelayMsg(from, msg, size_t(length));
            else
                ++malformedRelay;
        }
        else
        {
            m_callbacks->OnMsg(from, buffer, size_t(length));
        }
    }
    return true;
}

} // namespace Rollback
