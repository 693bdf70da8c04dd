// Host sockets: IPv4 stream and datagram sockets over POSIX, waits through poll(), sends that never raise SIGPIPE,
// the name resolver, and the diagnostic line of each system error. The only place of the runner that includes the
// system's socket headers. Addresses are IPv4 in host byte order; ports in host order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Host
{

using SocketHandle = int;
inline constexpr SocketHandle kNoSocket = -1;
inline constexpr uint32_t kLoopbackAddress = 0x7F000001u;
inline constexpr uint32_t kAnyAddress = 0;
inline constexpr uint32_t kBroadcastAddress = 0xFFFFFFFFu;

// A new socket (datagram: UDP, else TCP), close-on-exec, blocking; kNoSocket with the error in SocketLastError.
SocketHandle SocketOpen(bool datagram);
void SocketClose(SocketHandle handle);

// Options: 0 on success, else the system error (also in SocketLastError).
int SocketSetNoDelay(SocketHandle handle, bool on);
// Linger on with zero time makes close() reset the connection instead of sending what is queued.
int SocketSetLinger(SocketHandle handle, bool on, int seconds);
int SocketSetNonBlocking(SocketHandle handle, bool on);
int SocketSetTimeouts(SocketHandle handle, uint32_t receiveMs, uint32_t sendMs);
int SocketSetReceiveTimeout(SocketHandle handle, uint32_t ms);
int SocketSetSendTimeout(SocketHandle handle, uint32_t ms);
int SocketSetReuseAddress(SocketHandle handle, bool on);
int SocketSetBroadcast(SocketHandle handle, bool on);

// 0 or the system error.
int SocketBind(SocketHandle handle, uint32_t address, int port);
int SocketListen(SocketHandle handle, int backlog);
// The accepted connection (blocking) with the peer's address and port, or kNoSocket (error in SocketLastError).
SocketHandle SocketAccept(SocketHandle handle, uint32_t* address, int* port);

// Starts a connect: 0 connected at once, kConnectInProgress when it goes on (non-blocking handle), else the error.
inline constexpr int kConnectInProgress = -1;
int SocketConnect(SocketHandle handle, uint32_t address, int port);
// Waits up to timeoutMs (0: no wait) for the connect to end, watching writability only, then reads the socket's
// error: 1 connected, 0 still pending, -1 failed.
int SocketWaitConnect(SocketHandle handle, int timeoutMs);

// Bytes waiting to be read (0 when none or on error).
int SocketAvailable(SocketHandle handle);
// Whether a read would not block within timeoutMs (0: no wait): data, end of stream or an error is waiting.
bool SocketReadable(SocketHandle handle, int timeoutMs);
// Whether a send would not block within timeoutMs.
bool SocketWaitWritable(SocketHandle handle, int timeoutMs);
// True when the peer has closed the stream (readable, nothing waiting, a peek finds the end) or it failed.
bool SocketPeerClosed(SocketHandle handle);

// Counts as the system gives them (negative with SocketLastError on failure). Sends never raise SIGPIPE.
long SocketRecv(SocketHandle handle, void* buffer, size_t size);
long SocketSend(SocketHandle handle, const void* data, size_t size);
long SocketRecvFrom(SocketHandle handle, void* buffer, size_t size, uint32_t* address, int* port);
long SocketSendTo(SocketHandle handle, uint32_t address, int port, const void* data, size_t size);

// The peer's or the socket's own address and port; false on failure.
bool SocketPeerName(SocketHandle handle, uint32_t* address, int* port);
bool SocketLocalName(SocketHandle handle, uint32_t* address, int* port);

// The user owning the other end of a loopback TCP connection (found by the connection's address and port pair in
// the kernel's table of TCP sockets, while that end is an open, connected socket), or -1 when it cannot be told (a
// peer that has closed its end included).
int64_t SocketLoopbackPeerUid(SocketHandle handle);
// The user of the process at the other end of a connected socket: the kernel's peer credentials of a local socket,
// else the owner of a loopback TCP peer as SocketLoopbackPeerUid finds it; -1 when it cannot be told.
int64_t SocketPeerUid(SocketHandle handle);
// The user this process runs as.
int64_t ProcessUid();

// Waits up to timeoutMs (0: no wait) for any of the handles to become readable; ready[i] tells which. The number of
// ready handles, or -1 on failure.
int SocketPollReadable(const SocketHandle* handles, size_t count, bool* ready, int timeoutMs);

// The system error of the last failed call on this thread.
int SocketLastError();
// The diagnostic line (ending in a new line) of a system error, or null for errors without one.
const char* SocketErrorLine(int error);
// True for the errors that mean "try again later" on a non-blocking handle.
bool SocketWouldBlock(int error);

// "localhost" is 127.0.0.1, a dotted address is taken as it is, any other name is looked up (IPv4 only). False when
// it cannot be resolved; *error then holds the resolver's code (positive).
bool ResolveIPv4(const char* host, uint32_t* address, int* error);
// "%d.%d.%d.%d" of an address.
std::string AddressText(uint32_t address);

} // namespace Host
