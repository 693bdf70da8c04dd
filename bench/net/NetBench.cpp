// Networking: the stream cutter over in-memory packets, framed TCP packets over loopback between the engine's client
// and server, WebSocket echo between the engine's client and server, reliable datagrams through 5 % loss.
#include "Buffer/Buffer_Handles.h"
#include "Buffer/IBuffer.h"
#include "Support/Async.h"
#include "Function/Function_Network.h"
#include "Network/Network_Protocol.h"
#include "Network/Network_ReliableUdp.h"
#include "Network/Network_Socket.h"
#include "Network/Network_Table.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Support/DS_Common.h"
#include "VM/VM_FunctionTable.h"
#include "Value/RValue.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

namespace
{

// The stream of whole packets, at least 8 MiB long, is built before the timed loop, so only the
// cutting and the payload look-up are measured.
void BM_PacketCut(benchmark::State& state)
{
    const size_t payload = size_t(state.range(0));
    std::vector<uint8_t> stream;
    while (stream.size() < (8u << 20))
    {
        const size_t at = stream.size();
        // Grows by one packet, header bytes included; the header is then written over the filler.
        // The pointer is taken after the resize, which may move the data.
        stream.resize(at + NET_PACKET_HEADER_SIZE + payload, 0x5A);
        Net_WriteHeader(stream.data() + at, uint32_t(payload));
    }
    for (auto _ : state)
    {
        size_t at = 0, total = 0;
        while (at < stream.size())
        {
            const NetCutResult cut = Net_CutPacket(stream.data() + at, stream.size() - at);
            // The stream ends exactly at a packet's end, so a full pass leaves through the loop's
            // condition; any other result stops the pass.
            if (cut.kind != NetCut::Packet) break;
            size_t offset = 0, length = 0;
            Net_MessagePayload(stream.data() + at, cut.length, &offset, &length);
            total += length;
            at += cut.length;
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(stream.size()));
}
BENCHMARK(BM_PacketCut)->Arg(64)->Arg(1024)->Arg(65536);

// Built-ins by name, with numbers and texts as arguments.
double Call(const char* name, std::vector<RValue> args)
{
    // The name is looked up on every call, so that cost is part of the timed loops. The table must
    // have been filled by a living Setup. Arguments are freed here, so callers hand over their
    // values and must not use them again; the number is read before the result is freed.
    int32_t id = -1;
    Builtin_Resolve(name, &id);
    RValue result;
    Builtin_Entry(id)->function(result, nullptr, nullptr, int(args.size()), args.data());
    const double r = result.ToReal();
    result.Free();
    for (RValue& a : args)
        a.Free();
    return r;
}

RValue Text(const char* s)
{
    RValue v;
    v.SetString(s);
    return v;
}

// Gives each benchmark a fresh engine state: an empty function table holding the network built-ins
// on entry, and no sockets, events or buffers left on exit. It works on globals, so two must not
// overlap.
struct Setup
{
    DummyConsole quiet;
    tagIConsole* previous;
    Setup()
    {
        previous = g_MainConsole;
        g_MainConsole = &quiet;
        Builtin_Clear();
        InitNetworkFunctions();
    }
    ~Setup()
    {
        // The console is put back last: output of the teardown still goes to the quiet one, and
        // the global must not point at this member once the object is gone.
        Network_ShutdownAll();
        Async_DropPending();
        Buffer_FreeAll();
        DS_DestroyAll();
        Builtin_Clear();
        g_MainConsole = previous;
    }
    // Pumps until `events` events are queued, then drops them; false when they never came.
    static bool Drain(int events)
    {
        // The limit counts updates, not time, and there is no sleep between them. The queue is
        // emptied on failure too, so leftovers do not count towards the next wait.
        for (int i = 0; i < 100000 && Async_PendingCount() < events; ++i)
            Network_Update();
        const bool ok = Async_PendingCount() >= events;
        Async_DropPending();
        return ok;
    }
};

void BM_LoopbackTcpPackets(benchmark::State& state)
{
    Setup setup;
    // Port 0 lets the system choose a free port, which is read back below for the client. Both
    // ends live in this thread, so nothing arrives unless Network_Update is called.
    const double server = Call("network_create_server", {RValue(0.0), RValue(0.0), RValue(4.0)});
    const int port = Network_LocalPort(int32_t(server));
    const double client = Call("network_create_socket", {RValue(0.0)});
    Call("network_connect", {RValue(client), Text("127.0.0.1"), RValue(double(port))});
    Setup::Drain(1);
    const int32_t buffer = Buffer_Create(64, 1, 1);
    constexpr int kBatch = 64;
    int64_t blocks = 0, batches = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < kBatch; ++i)
            Call("network_send_packet", {RValue(client), RValue(double(buffer)), RValue(64.0)});
        // Blocks the queued events hold: what each received packet costs in allocations that outlive the update.
        const int64_t before = MemoryManager_GetLiveBlocks();
        // Drain cannot do this wait, as it would drop the events before their blocks are counted.
        // Once this loop has succeeded, the Drain below finds the batch already queued and just
        // drops it.
        for (int i = 0; i < 100000 && Async_PendingCount() < kBatch; ++i)
            Network_Update();
        blocks += MemoryManager_GetLiveBlocks() - before;
        ++batches;
        if (!Setup::Drain(kBatch)) state.SkipWithError("packets lost");
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kBatch);
    // An average over all batches: 128 more live blocks after a batch of 64 packets is 2 per
    // packet.
    state.counters["blocks_per_packet"] = double(blocks) / double(batches * kBatch);
}
BENCHMARK(BM_LoopbackTcpPackets)->UseRealTime();

void BM_WebSocketEcho(benchmark::State& state)
{
    Setup setup;
    const double server = Call("network_create_server_raw", {RValue(6.0), RValue(0.0), RValue(4.0)});
    const int port = Network_LocalPort(int32_t(server));
    const double client = Call("network_create_socket", {RValue(6.0)});
    const std::string url = "ws://127.0.0.1:" + std::to_string(port) + "/";
    Call("network_connect_raw", {RValue(client), Text(url.c_str()), RValue(0.0)});
    Setup::Drain(1);
    // The server's own id stands for the listening socket; replies need the id of the accepted
    // connection, found by its flag in the socket table.
    int32_t accepted = -1;
    for (int32_t id = 0; id < SOCKET_TABLE_SIZE; ++id)
        if (SocketTableEntry* e = SocketTable_Get(id); e && e->isServerClient) accepted = id;
    const int32_t buffer = Buffer_Create(size_t(state.range(0)), 1, 1);
    for (auto _ : state)
    {
        // One message is in flight at a time, so an iteration, counted as one item, is a full
        // round trip. The reply is sent from the same buffer rather than from the received data.
        Call("network_send_packet", {RValue(client), RValue(double(buffer)), RValue(double(state.range(0)))});
        if (!Setup::Drain(1)) state.SkipWithError("no message");
        Call("network_send_packet", {RValue(double(accepted)), RValue(double(buffer)), RValue(double(state.range(0)))});
        if (!Setup::Drain(1)) state.SkipWithError("no echo");
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_WebSocketEcho)->Arg(64)->Arg(16384)->UseRealTime();

// Reliable datagrams of 1 KB through a path that loses 5 % of them in each direction, with the acknowledgement batch
// sent every update and resends after 20 ms (the shipped timers are 1 s and 3 s).
void BM_ReliableUdpGoodput(benchmark::State& state)
{
    Setup setup;
    // These timers are global and outlast the Setup, so they are put back at the end. The unit is
    // microseconds: 20000 is 20 ms.
    g_ReliableUdpTiming.ackInterval = 0;
    g_ReliableUdpTiming.resendInterval = 20000;
    const double a = Call("network_create_socket_ext", {RValue(1.0), RValue(0.0)});
    const double b = Call("network_create_socket_ext", {RValue(1.0), RValue(0.0)});
    Call("network_set_config", {RValue(2.0), RValue(a)});
    Call("network_set_config", {RValue(2.0), RValue(b)});
    // The lossy path: a socket of its own in front of b, forwarding both ways.
    const Host::SocketHandle front = Host::SocketOpen(true), back = Host::SocketOpen(true);
    // Only front's port has to be known, as the address a sends to. Datagrams reach b from back,
    // so its answers return there.
    Host::SocketBind(front, Host::kLoopbackAddress, 0);
    Host::SocketBind(back, Host::kLoopbackAddress, 0);
    int frontPort = 0, aPort = 0;
    Host::SocketLocalName(front, nullptr, &frontPort);
    const int bPort = Network_LocalPort(int32_t(b));
    // A fixed seed repeats the same series of draws in every run.
    std::mt19937 random(7);
    std::vector<uint8_t> datagram(65536);
    const auto forward = [&]
    {
        // Front is emptied first, and back is read only when front has nothing; the pass ends when
        // both are empty or after 4096 turns.
        for (int k = 0; k < 4096; ++k)
        {
            int port = 0;
            long n = Host::SocketRecvFrom(front, datagram.data(), datagram.size(), nullptr, &port);
            if (n >= 0)
            {
                // The sender's port is learnt from its first datagram, which comes before b has
                // anything to answer.
                aPort = port;
                // Draws 0 to 4 of 0..99 are dropped. With the same loss on the way back, a
                // datagram and its acknowledgement both get through with a chance of 0.95 x 0.95,
                // about 90 %.
                if (random() % 100 >= 5)
                    Host::SocketSendTo(back, Host::kLoopbackAddress, bPort, datagram.data(), size_t(n));
                continue;
            }
            n = Host::SocketRecvFrom(back, datagram.data(), datagram.size(), nullptr, nullptr);
            if (n < 0) break;
            if (random() % 100 >= 5)
                Host::SocketSendTo(front, Host::kLoopbackAddress, aPort, datagram.data(), size_t(n));
        }
    };
    const int32_t buffer = Buffer_Create(1024, 1, 1);
    constexpr int kBatch = 128;
    for (auto _ : state)
    {
        for (int i = 0; i < kBatch; ++i)
            Call("network_send_udp",
                 {RValue(a), Text("127.0.0.1"), RValue(double(frontPort)), RValue(double(buffer)), RValue(1024.0)});
        int round = 0;
        // Waiting for the pending count as well keeps the last acknowledgements inside the timing
        // and stops this batch's resends from running into the next one.
        for (; round < 200000 && (Async_PendingCount() < kBatch || ReliableUdp_PendingCount() > 0); ++round)
        {
            // Without this step nothing passes between a and b, since a sends to front's port and
            // not to b's.
            forward();
            Network_Update();
        }
        if (Async_PendingCount() < kBatch) state.SkipWithError("datagrams lost");
        Async_DropPending();
    }
    // Each payload counts once, 128 x 1024 = 131072 bytes an iteration, however often it was
    // resent.
    state.SetBytesProcessed(int64_t(state.iterations()) * kBatch * 1024);
    // These two were opened directly through Host, so they are closed here by hand.
    Host::SocketClose(front);
    Host::SocketClose(back);
    g_ReliableUdpTiming = ReliableUdpTiming{};
}
BENCHMARK(BM_ReliableUdpGoodput)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
