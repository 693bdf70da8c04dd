// Fuzz target: what an online peer sends to an endpoint. The first byte picks one: the datagram decoder (a decoded
// message must encode back to the same bytes), the input stream reader over raw bits, or a run of datagrams (each
// prefixed by a 16-bit length) fed to a synchronised endpoint whose clock moves between them.
#include "Multiplayer/Lib/Network/InputStream.h"
#include "Multiplayer/Lib/Network/UdpMsg.h"
#include "Multiplayer/Lib/Network/UdpProtocol.h"

#include "support/LoopbackNet.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace Rollback;

namespace
{

class Sink final : public DatagramSender
{
  public:
    void SendDatagram(const uint8_t* data, size_t length, const NetAddress&) override
    {
        if (length > kEndpointMaxDatagram) std::abort();
        out.emplace_back(data, data + length);
    }
    std::vector<std::vector<uint8_t>> out;
};

const NetAddress kA{0x7f000001, 1}, kB{0x7f000001, 2};

void FeedEndpoint(const uint8_t* data, size_t size)
{
    loopnet::StepClock clock;
    Sink sa, sb;
    WireConnectStatus status[kUdpMaxPlayers];
    UdpProtocol a(clock), b(clock);
    const int inputSize = size ? 1 + data[0] % kMaxInputBytes : 1;
    a.Init(&sa, 1, kB, status, 0, inputSize);
    b.Init(&sb, 0, kA, status, 0, inputSize);
    a.Synchronize();
    b.Synchronize();
    for (int i = 0; i < 40 && !(a.IsRunning() && b.IsRunning()); ++i)
    {
        std::vector<std::vector<uint8_t>> fromA, fromB;
        fromA.swap(sa.out);
        fromB.swap(sb.out);
        for (auto& d : fromA)
            b.OnMsg(d.data(), d.size());
        for (auto& d : fromB)
            a.OnMsg(d.data(), d.size());
        a.OnLoopPoll();
        b.OnLoopPoll();
        clock.now++;
    }
    if (!a.IsRunning()) std::abort();
    a.SetDisconnectTimeout(5000);
    a.SetDisconnectNotifyStart(750);
    size_t at = size ? 1 : 0;
    uint16_t sequence = b.Magic() ? 1000 : 0;
    while (at + 3 <= size)
    {
        const size_t n = std::min<size_t>(size_t(data[at] | (data[at + 1] << 8)) % 1300, size - at - 3);
        const uint8_t flags = data[at + 2];
        std::vector<uint8_t> d(data + at + 3, data + at + 3 + n);
        at += 3 + n;
        // Half the datagrams carry the peer's magic and a fresh sequence, so they reach the handlers.
        if ((flags & 1) && d.size() >= kUdpHeaderSize)
        {
            d[5] = uint8_t(b.Magic());
            d[6] = uint8_t(b.Magic() >> 8);
            d[7] = uint8_t(sequence);
            d[8] = uint8_t(sequence >> 8);
            sequence = uint16_t(sequence + 1 + (flags >> 6));
            StampUdpCheck(d.data(), d.size());
        }
        if (a.HandlesMsg((flags & 2) ? kA : kB, d.data(), d.size())) a.OnMsg(d.data(), d.size());
        if (flags & 4)
        {
            NetInput in;
            in.generation = 0;
            in.frame = int32_t(flags >> 3);
            in.size = inputSize;
            a.SendInput(in);
        }
        clock.now += uint32_t(flags >> 4) * 50;
        a.OnLoopPoll();
        a.SetLocalFrameNumber(int(flags), 2);
        (void)a.RecommendFrameDelay();
        EndpointEvent e;
        while (a.GetEvent(&e))
            if (e.type == EndpointEvent::kInput && (e.input.size != inputSize)) std::abort();
        sa.out.clear();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 16)) return 0;
    const uint8_t mode = data[0];
    ++data;
    --size;
    switch (mode % 3)
    {
    case 0:
    {
        UdpMsg msg;
        if (DecodeUdpMsg(data, size, &msg) != UdpDecodeError::None) break;
        uint8_t out[kEndpointMaxDatagram];
        const size_t n = EncodeUdpMsg(msg, out);
        // A datagram that decodes is rebuilt with the same header (its check differs where an ignored bit was set).
        if (n != size) std::abort();
        if (std::memcmp(out, data, 10) != 0) std::abort();
        break;
    }
    case 1:
    {
        if (size < 2) break;
        const int inputSize = 1 + data[0] % kMaxInputBytes;
        const int bits = int(std::min<size_t>((size - 1) * 8, kMaxCompressedBits - 1));
        std::vector<uint8_t> stream(kStreamBytes, 0);
        std::memcpy(stream.data(), data + 1, std::min<size_t>(size - 1, kStreamBytes));
        const int frames = CountStreamFrames(stream.data(), bits, inputSize);
        InputStreamReader reader(stream.data(), bits, inputSize);
        uint8_t input[kMaxInputBytes + 1] = {};
        input[inputSize] = 0x5A;
        int read = 0;
        while (reader.NextFrame(input, true) == StreamStatus::Ok)
            ++read;
        if (input[inputSize] != 0x5A) std::abort();
        if (frames >= 0 && read != frames) std::abort();
        break;
    }
    default:
        FeedEndpoint(data, size);
        break;
    }
    return 0;
}
