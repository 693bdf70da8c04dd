// Soak harness (run by hand, not a test): for a bounded time, feeds a synchronised endpoint and an open relay link
// spoofed datagrams (foreign magics and senders, acknowledgements of frames never sent, relay messages with random
// ids and sequences far and near) while the clock runs, and prints the resident memory every second. Memory must
// stay flat: nothing a stranger sends may grow a queue, a heap or a pending map.
//
//   soak_rollback_net [seconds]   (default 20)
#include "Multiplayer/Lib/Network/RelayMsg.h"
#include "Multiplayer/Lib/Network/UdpMsg.h"
#include "Multiplayer/Lib/Network/UdpProtocol.h"
#include "Multiplayer/Lib/Network/UdpRelayProtocol.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

using namespace Rollback;

namespace
{

// Two endpoints are synchronised through in-memory sinks, then forged messages are poured into
// endpoint b and a relay link until the time is up. Every 50th message a genuine input from a, a
// clock step and a round of polls keep normal traffic going beside them. The protocols see only
// the stepped Clock, while the length of the run is measured in real time. The exit code compares
// the resident memory at the end with the first reading.
class Clock final : public NetClock
{
  public:
    uint32_t NowMs() override { return now; }
    uint32_t Random() override { return uint32_t(random()); }
    uint32_t now = 1000;
    std::mt19937 random{39};
};

// Keeps the newest 256 datagrams and drops the oldest, so the harness does not grow memory itself.
// The address is ignored: each sender has its own sink, and the caller of Carry picks the
// receiver.
class Sink final : public DatagramSender
{
  public:
    void SendDatagram(const uint8_t* data, size_t length, const NetAddress&) override
    {
        out.emplace_back(data, data + length);
        if (out.size() > 256) out.erase(out.begin());
    }
    std::vector<std::vector<uint8_t>> out;
};

// Delivers what one side sent to the other.
void Carry(Sink& from, UdpProtocol& to)
{
    std::vector<std::vector<uint8_t>> all;
    // The swap empties the sink before delivery. Replies go into the receiver's own sink and wait
    // for the Carry in the other direction.
    all.swap(from.out);
    for (const auto& d : all)
        to.OnMsg(d.data(), d.size());
}

// The second number in statm is the resident size in pages, taken here as 4 kB each: 2560 pages
// give 10240 kB. An unreadable file gives 0.
long ResidentKb()
{
    FILE* f = std::fopen("/proc/self/statm", "r");
    long pages = 0, resident = 0;
    if (f)
    {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * 4;
}

} // namespace

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 20;
    Clock clock;
    Sink sa, sb, sr;
    WireConnectStatus status[kUdpMaxPlayers];
    const NetAddress addrA{0x7f000001, 1}, addrB{0x7f000001, 2};
    UdpProtocol a(clock), b(clock);
    a.Init(&sa, 1, addrB, status, 0, 2);
    b.Init(&sb, 0, addrA, status, 0, 2);
    a.Synchronize();
    b.Synchronize();
    // The handshake gets at most 100 rounds of 1 ms on the stepped clock.
    for (int i = 0; i < 100 && !(a.IsRunning() && b.IsRunning()); ++i)
    {
        Carry(sa, b);
        Carry(sb, a);
        a.OnLoopPoll();
        b.OnLoopPoll();
        clock.now++;
    }
    UdpRelayProtocol link(&sr, clock, NetAddress{0x7f000001, 9});
    link.Open(RelayOpening{});
    std::mt19937 random(7);
    const auto start = std::chrono::steady_clock::now();
    long first = 0;
    int frame = 0;
    // second counts printed reports, not passes. The time is checked only between passes of 20000
    // messages, so a run can outlast its limit by one pass.
    for (int second = 0; std::chrono::steady_clock::now() - start < std::chrono::seconds(seconds);)
    {
        for (int k = 0; k < 20000; ++k)
        {
            uint8_t buf[kEndpointMaxDatagram];
            UdpMsg m;
            m.header.type = UdpMsgType(1 + random() % 7);
            // One message in four carries a's real magic, and half come from a's address, so about
            // one in eight gets both right and goes deeper into b.
            m.header.magic = random() % 4 ? uint16_t(random()) : a.Magic();
            m.header.sequence = uint16_t(random());
            m.ackGeneration = random() % 3;
            m.ackFrame = int32_t(random() % 100000);
            m.input.inputSize = 2;
            // At most 63 bits are announced, which fits the 8 random bytes filled in below.
            m.input.numBits = uint16_t(random() % 64);
            m.input.startFrame = random() % 100000;
            for (int i = 0; i < 8; ++i)
                m.input.bits[i] = uint8_t(random());
            const size_t n = EncodeUdpMsg(m, buf);
            const NetAddress from = random() % 2 ? addrA : NetAddress{uint32_t(random()), uint16_t(random())};
            // b sends no inputs of its own in this program, so the acknowledgements forged here
            // name frames it never sent.
            if (b.HandlesMsg(from, buf, n)) b.OnMsg(buf, n);

            UdpRelayMsg r;
            r.type = RelayMsgType(1 + random() % 12);
            r.messageId = uint32_t(random());
            r.ackId = uint32_t(random());
            // Half the sequences lie below 200 and the rest anywhere in 32 bits, to reach both the
            // near and the far case.
            r.sequence = random() % 2 ? uint32_t(random()) : random() % 200;
            r.pingValue = random();
            link.Receive(r);
            // This happens 400 times per pass and moves the clock by 6400 ms, so timers in the
            // protocols keep firing during the flood.
            if (k % 50 == 0)
            {
                NetInput in;
                in.generation = 0;
                in.frame = frame++;
                in.size = 2;
                a.SendInput(in);
                clock.now += 16;
                Carry(sa, b);
                Carry(sb, a);
                // Nobody answers the relay link; what it sends is thrown away.
                sr.out.clear();
                a.OnLoopPoll();
                b.OnLoopPoll();
                link.Poll();
                RelayEvent e;
                // The event queues are emptied each round, since events left unread would show up
                // as growth.
                while (link.GetEvent(&e))
                {
                }
                EndpointEvent ee;
                while (b.GetEvent(&ee))
                {
                }
                while (a.GetEvent(&ee))
                {
                }
            }
        }
        const auto elapsed = std::chrono::steady_clock::now() - start;
        if (elapsed >= std::chrono::seconds(second + 1))
        {
            ++second;
            const long kb = ResidentKb();
            // The baseline is the first report, so memory taken while starting up does not count
            // as growth.
            if (!first) first = kb;
            std::printf(
                "%3d s  resident %ld kB  endpoint pending %zu  relay pending %zu  heap %zu  drops %u/%u/%u/%u\n",
                second, kb, a.PendingOutput(), link.PendingCount(), link.HeapSize(), b.Drops().malformed,
                b.Drops().foreign, b.Drops().stale, b.Drops().badStream);
        }
    }
    const long last = ResidentKb();
    std::printf("resident at the first second %ld kB, at the end %ld kB\n", first, last);
    // Growth of up to 4096 kB is accepted: from 9000 kB, an end of 13096 passes and 13097 returns
    // 1.
    return last > first + 4096 ? 1 : 0;
}
