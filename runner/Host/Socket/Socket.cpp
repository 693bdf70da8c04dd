// Host sockets on Linux: BSD sockets, poll(), getaddrinfo.
#include "Host/Socket/Socket.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace Host
{
namespace
{

// The state of an open connection in the kernel's table of TCP sockets.
constexpr unsigned kTcpEstablished = 1;

sockaddr_in Address(uint32_t address, int port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(address);
    a.sin_port = htons(uint16_t(port));
    return a;
}

// Gives 0 or the system's error number, the convention of the setters below.
int Option(SocketHandle handle, int level, int name, const void* value, socklen_t size)
{
    return ::setsockopt(handle, level, name, value, size) == 0 ? 0 : errno;
}

int IntOption(SocketHandle handle, int level, int name, int value)
{
    return Option(handle, level, name, &value, sizeof value);
}

// Splits milliseconds into seconds and microseconds: 1500 becomes 1 and 500000. Zero means no
// timeout to the kernel, so the call may then block without limit.
int TimeOption(SocketHandle handle, int name, uint32_t ms)
{
    timeval t{};
    t.tv_sec = time_t(ms / 1000);
    t.tv_usec = suseconds_t((ms % 1000) * 1000);
    return Option(handle, SOL_SOCKET, name, &t, sizeof t);
}

} // namespace

// IPv4 only. Close-on-exec keeps the socket from leaking into programs this process starts or is
// replaced by.
SocketHandle SocketOpen(bool datagram)
{
    const int fd = datagram ? ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP)
                            : ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    return fd < 0 ? kNoSocket : fd;
}

// A negative handle is passed over.
void SocketClose(SocketHandle handle)
{
    if (handle >= 0) ::close(handle);
}

int SocketSetNoDelay(SocketHandle handle, bool on)
{
    return IntOption(handle, IPPROTO_TCP, TCP_NODELAY, on ? 1 : 0);
}

// With `on` and 0 seconds, closing a TCP socket resets the connection and drops unsent data.
int SocketSetLinger(SocketHandle handle, bool on, int seconds)
{
    linger l{};
    l.l_onoff = on ? 1 : 0;
    l.l_linger = seconds;
    return Option(handle, SOL_SOCKET, SO_LINGER, &l, sizeof l);
}

int SocketSetNonBlocking(SocketHandle handle, bool on)
{
    // The present flags are read first so that only O_NONBLOCK changes.
    const int flags = ::fcntl(handle, F_GETFL, 0);
    if (flags < 0) return errno;
    return ::fcntl(handle, F_SETFL, on ? flags | O_NONBLOCK : flags & ~O_NONBLOCK) == 0 ? 0 : errno;
}

// When the receive timeout fails, its error is returned and the send timeout is left as it was.
int SocketSetTimeouts(SocketHandle handle, uint32_t receiveMs, uint32_t sendMs)
{
    const int r = SocketSetReceiveTimeout(handle, receiveMs);
    return r != 0 ? r : SocketSetSendTimeout(handle, sendMs);
}

int SocketSetReceiveTimeout(SocketHandle handle, uint32_t ms)
{
    return TimeOption(handle, SO_RCVTIMEO, ms);
}

int SocketSetSendTimeout(SocketHandle handle, uint32_t ms)
{
    return TimeOption(handle, SO_SNDTIMEO, ms);
}

// Has to be set before SocketBind to affect it; it lets a server take its port again while old
// connections linger in TIME_WAIT.
int SocketSetReuseAddress(SocketHandle handle, bool on)
{
    return IntOption(handle, SOL_SOCKET, SO_REUSEADDR, on ? 1 : 0);
}

// Without this the kernel refuses datagrams to a broadcast address with EACCES.
int SocketSetBroadcast(SocketHandle handle, bool on)
{
    return IntOption(handle, SOL_SOCKET, SO_BROADCAST, on ? 1 : 0);
}

// Port 0 lets the kernel choose a free port, which SocketLocalName then tells.
int SocketBind(SocketHandle handle, uint32_t address, int port)
{
    const sockaddr_in a = Address(address, port);
    return ::bind(handle, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0 ? 0 : errno;
}

int SocketListen(SocketHandle handle, int backlog)
{
    return ::listen(handle, backlog) == 0 ? 0 : errno;
}

// Either output may be null, and neither is written on failure. On Linux the new socket does not
// inherit the listener's non-blocking mode, so that has to be set again where it is wanted.
SocketHandle SocketAccept(SocketHandle handle, uint32_t* address, int* port)
{
    sockaddr_in a{};
    socklen_t n = sizeof a;
    const int fd = ::accept4(handle, reinterpret_cast<sockaddr*>(&a), &n, SOCK_CLOEXEC);
    if (fd < 0) return kNoSocket;
    if (address) *address = ntohl(a.sin_addr.s_addr);
    if (port) *port = ntohs(a.sin_port);
    return fd;
}

int SocketConnect(SocketHandle handle, uint32_t address, int port)
{
    const sockaddr_in a = Address(address, port);
    if (::connect(handle, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0) return 0;
    // The attempt goes on in the kernel, even after an interrupting signal; SocketWaitConnect
    // tells how it ended.
    if (errno == EINPROGRESS || errno == EAGAIN || errno == EINTR) return kConnectInProgress;
    return errno;
}

// Gives 1 when connected, 0 when still undecided and -1 on failure with errno set. An interrupted
// wait also gives 0, possibly before the timeout has passed.
int SocketWaitConnect(SocketHandle handle, int timeoutMs)
{
    pollfd p{handle, POLLOUT, 0};
    const int n = ::poll(&p, 1, timeoutMs);
    if (n < 0) return errno == EINTR ? 0 : -1;
    if (n == 0) return 0;
    int error = 0;
    socklen_t size = sizeof error;
    // A failed attempt makes the socket writable as well, so only the pending error tells the two
    // apart. Reading it clears it, hence the copy into errno for SocketLastError.
    if (::getsockopt(handle, SOL_SOCKET, SO_ERROR, &error, &size) != 0) return -1;
    if (error != 0)
    {
        errno = error;
        return -1;
    }
    return 1;
}

// The count of bytes waiting. 0 also stands for a failed query, so it does not show that the peer
// has closed.
int SocketAvailable(SocketHandle handle)
{
    int n = 0;
    if (::ioctl(handle, FIONREAD, &n) != 0) return 0;
    return n > 0 ? n : 0;
}

bool SocketReadable(SocketHandle handle, int timeoutMs)
{
    pollfd p{handle, POLLIN, 0};
    // A hang-up or an error counts as readable because a receive would then return at once instead
    // of blocking.
    return ::poll(&p, 1, timeoutMs) > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

bool SocketWaitWritable(SocketHandle handle, int timeoutMs)
{
    pollfd p{handle, POLLOUT, 0};
    // Unlike in SocketReadable, a hang-up or an error alone does not count here.
    return ::poll(&p, 1, timeoutMs) > 0 && (p.revents & POLLOUT) != 0;
}

// Peeks at one byte without taking it. While unread data waits the answer is false even if the
// peer has already closed; the close shows once that data has been read.
bool SocketPeerClosed(SocketHandle handle)
{
    if (!SocketReadable(handle, 0)) return false;
    char c;
    const ssize_t n = ::recv(handle, &c, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n == 0) return true;
    return n < 0 && !SocketWouldBlock(errno);
}

// On a stream, 0 means the peer has closed its side; -1 leaves the reason in errno.
long SocketRecv(SocketHandle handle, void* buffer, size_t size)
{
    return long(::recv(handle, buffer, size, 0));
}

long SocketSend(SocketHandle handle, const void* data, size_t size)
{
    // A vanished peer gives EPIPE instead of raising SIGPIPE, which InstallEndingSignals would
    // turn into a request to end the program. Fewer bytes than asked for may be sent, so the
    // caller has to go by the result.
    return long(::send(handle, data, size, MSG_NOSIGNAL));
}

long SocketRecvFrom(SocketHandle handle, void* buffer, size_t size, uint32_t* address, int* port)
{
    sockaddr_in a{};
    socklen_t n = sizeof a;
    // Never waits, whatever the socket's mode; with nothing there it gives -1 and an error that
    // SocketWouldBlock accepts.
    const ssize_t r = ::recvfrom(handle, buffer, size, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&a), &n);
    if (r >= 0)
    {
        if (address) *address = ntohl(a.sin_addr.s_addr);
        if (port) *port = ntohs(a.sin_port);
    }
    return long(r);
}

long SocketSendTo(SocketHandle handle, uint32_t address, int port, const void* data, size_t size)
{
    const sockaddr_in a = Address(address, port);
    return long(::sendto(handle, data, size, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&a), sizeof a));
}

// The far end of a connection; false when the socket is not connected.
bool SocketPeerName(SocketHandle handle, uint32_t* address, int* port)
{
    sockaddr_in a{};
    socklen_t n = sizeof a;
    if (::getpeername(handle, reinterpret_cast<sockaddr*>(&a), &n) != 0) return false;
    if (address) *address = ntohl(a.sin_addr.s_addr);
    if (port) *port = ntohs(a.sin_port);
    return true;
}

// This end's address, including a port the kernel picked at bind or connect.
bool SocketLocalName(SocketHandle handle, uint32_t* address, int* port)
{
    sockaddr_in a{};
    socklen_t n = sizeof a;
    if (::getsockname(handle, reinterpret_cast<sockaddr*>(&a), &n) != 0) return false;
    if (address) *address = ntohl(a.sin_addr.s_addr);
    if (port) *port = ntohs(a.sin_port);
    return true;
}

int64_t SocketPeerUid(SocketHandle handle)
{
    // A local socket's peer: the kernel's own record of the process at the other end. A TCP socket has no such record
    // (the call gives no process), so its peer is looked up in the table of TCP sockets.
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt(handle, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer && peer.pid > 0)
        return int64_t(peer.uid);
    // For TCP the credentials come back with process id 0, which leads here.
    return SocketLoopbackPeerUid(handle);
}

// Works only when both ends are on this machine, since the peer's own socket must be in the local
// IPv4 table; otherwise the result is -1. If we are port 8080 and the peer is port 50000, the row
// sought has local port 50000 and remote port 8080.
int64_t SocketLoopbackPeerUid(SocketHandle handle)
{
    uint32_t localAddress = 0, peerAddress = 0;
    int localPort = 0, peerPort = 0;
    if (!SocketLocalName(handle, &localAddress, &localPort) || !SocketPeerName(handle, &peerAddress, &peerPort))
        return -1;
    // The peer's socket is the line whose local end is our peer and whose remote end is us. The table prints
    // addresses as the kernel stores them (network order read as a native word) and ports in hexadecimal.
    std::FILE* f = std::fopen("/proc/net/tcp", "r");
    if (!f) return -1;
    char line[512];
    int64_t uid = -1;
    const unsigned wantLocal = htonl(peerAddress), wantRemote = htonl(localAddress);
    if (!std::fgets(line, sizeof line, f)) line[0] = 0; // the heading
    while (std::fgets(line, sizeof line, f))
    {
        unsigned la = 0, lp = 0, ra = 0, rp = 0, state = 0;
        long owner = -1;
        unsigned long inode = 0;
        // Skipped fields (%*) do not count, so a complete row gives 7: two addresses, two ports,
        // state, owner and inode.
        if (std::sscanf(line, " %*d: %8X:%4X %8X:%4X %2X %*x:%*x %*x:%*x %*x %ld %*d %lu", &la, &lp, &ra, &rp, &state,
                        &owner, &inode) != 7)
            continue;
        if (la == wantLocal && int(lp) == peerPort && ra == wantRemote && int(rp) == localPort)
        {
            // Only a socket a process still holds tells its owner: once the peer has closed its end, the kernel keeps
            // the connection's row with no socket behind it (inode 0) and shows user 0 for it, whoever opened it.
            if (state == kTcpEstablished && inode != 0) uid = owner;
            // The two address and port pairs identify one connection, so the search ends here even
            // if the row told no owner.
            break;
        }
    }
    std::fclose(f);
    return uid;
}

// The real user id. getuid cannot fail, so this is never the -1 that the peer lookups use for
// unknown.
int64_t ProcessUid()
{
    return int64_t(::getuid());
}

int SocketPollReadable(const SocketHandle* handles, size_t count, bool* ready, int timeoutMs)
{
    // poll passes over negative handles, so their entries come out as not ready.
    std::vector<pollfd> fds(count);
    for (size_t i = 0; i < count; ++i)
        fds[i] = pollfd{handles[i], POLLIN, 0};
    const int n = ::poll(fds.data(), nfds_t(count), timeoutMs);
    // Every entry is written even when poll fails or times out, so `ready` never holds old values.
    for (size_t i = 0; i < count; ++i)
        ready[i] = n > 0 && (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
    if (n < 0) return errno == EINTR ? 0 : -1;
    return n;
}

// errno belongs to the thread and later calls may overwrite it, so read it directly after the call
// that failed.
int SocketLastError()
{
    return errno;
}

// Covers errors after which the same call may be tried again, an interruption included, not just a
// socket that is not ready.
bool SocketWouldBlock(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK || error == EINTR || error == EINPROGRESS;
}

// The lines are string literals, so the caller must not free them; other errors give null. EAGAIN
// has the same value as EWOULDBLOCK on Linux and gets that line.
const char* SocketErrorLine(int error)
{
    switch (error)
    {
    case EINTR:
        return "Error (WSAEINTR): interrupted system call\n";
    case EBADF:
        return "Error (WSAEBADF): bad file number\n";
    case EACCES:
        return "Error (WSAEACCES): permission denied\n";
    case EFAULT:
        return "Error (WSAEFAULT): bad address\n";
    case EINVAL:
        return "Error (WSAEINVAL): invalid argument\n";
    case EMFILE:
        return "Error (WSAEMFILE): too many open files\n";
    case EWOULDBLOCK:
        return "Error (WSAEWOULDBLOCK): operation would block\n";
    case EINPROGRESS:
        return "Error (WSAEINPROGRESS): operation now in progress\n";
    case EALREADY:
        return "Error (WSAEALREADY): operation already in progress\n";
    case ENOTSOCK:
        return "Error (WSAENOTSOCK): socket operation on non-socket\n";
    case EDESTADDRREQ:
        return "Error (WSAEDESTADDRREQ): destination address required\n";
    case EPROTOTYPE:
        return "Error (WSAEPROTOTYPE): protocol wrong type for socket\n";
    case EPROTONOSUPPORT:
        return "Error (WSAEPROTONOSUPPORT): protocol not suppported\n";
    case EOPNOTSUPP:
        return "Error (WSAEOPNOTSUPP): operation not supported on socket\n";
    case ETIMEDOUT:
        return "Error (WSAETIMEDOUT): Connection timed out.\n";
    case ECONNREFUSED:
        return "Error (WSAECONNREFUSED): Connection refused.\n";
    case EMSGSIZE:
        return "Error (WSAEMSGSIZE): message too long\n";
    case ENOPROTOOPT:
        return "Error (WSAENOPROTOOPT): bad protocol option / protocol not available\n";
    default:
        return nullptr;
    }
}

bool ResolveIPv4(const char* host, uint32_t* address, int* error)
{
    if (error) *error = 0;
    if (!host || !*host)
    {
        if (error) *error = EAI_NONAME;
        return false;
    }
    // Keeps localhost independent of the resolver and its configuration.
    if (std::strcmp(host, "localhost") == 0) host = "127.0.0.1";
    in_addr dotted{};
    // Dotted addresses are converted directly, without a lookup that could block.
    if (::inet_pton(AF_INET, host, &dotted) == 1)
    {
        *address = ntohl(dotted.s_addr);
        return true;
    }
    addrinfo hints{};
    // Restricts the answers to IPv4, which makes the cast to sockaddr_in below valid. Only the
    // first answer is used.
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    const int r = ::getaddrinfo(host, nullptr, &hints, &found);
    if (r != 0 || !found)
    {
        if (error) *error = r < 0 ? -r : (r ? r : EAI_NONAME);
        if (found) ::freeaddrinfo(found);
        return false;
    }
    *address = ntohl(reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
    ::freeaddrinfo(found);
    return true;
}

std::string AddressText(uint32_t address)
{
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", (address >> 24) & 255, (address >> 16) & 255, (address >> 8) & 255,
                  address & 255);
    return text;
}

} // namespace Host
