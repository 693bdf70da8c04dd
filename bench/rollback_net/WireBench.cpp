// Online rollback datagrams: header checks and dispatch of a recorded mix of endpoint and relay datagrams (bytes per
// second), and the full decode of input messages with their streams walked (time per message).
#include "Multiplayer/Lib/Network/InputStream.h"
#include "Multiplayer/Lib/Network/RelayMsg.h"
#include "Multiplayer/Lib/Network/UdpMsg.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

using namespace Rollback;

namespace
{

// A session's traffic: mostly input messages carrying a few frames of 2-byte inputs, with the other types mixed in.
std::vector<std::vector<uint8_t>> Recorded()
{
    // The fixed seed makes every call return the same datagrams, so runs and both benchmarks work
    // on the same mix.
    std::mt19937 random(39);
    std::vector<std::vector<uint8_t>> out;
    uint8_t buf[kEndpointMaxDatagram];
    for (int i = 0; i < 512; ++i)
    {
        UdpMsg m;
        m.header.magic = 0x1234;
        m.header.sequence = uint16_t(i);
        // Kinds 0 to 4 are always input messages, which makes at least 320 of the 512; the other
        // kinds draw their type at random.
        const int kind = i % 8;
        m.header.type = kind < 5 ? UdpMsgType::Input : UdpMsgType(1 + random() % 7);
        if (m.header.type == UdpMsgType::Input)
        {
            m.input.inputSize = 2;
            m.input.startFrame = uint32_t(i);
            InputStreamWriter w(m.input.bits);
            uint8_t prev[2] = {}, cur[2] = {};
            // The bound is drawn anew at each test, so a message holds 1 to 8 frames and long ones
            // are rarer. Each frame flips one bit of the one before, which keeps the stream short
            // but never without a change.
            for (int f = 0; f < 1 + int(random() % 8); ++f)
            {
                cur[random() % 2] ^= uint8_t(1u << (random() % 8));
                w.WriteFrame(prev, cur, 2);
                prev[0] = cur[0];
                prev[1] = cur[1];
            }
            // The bit count is known only after the last frame is written and must be set before
            // encoding.
            m.input.numBits = uint16_t(w.BitCount());
        }
        const size_t n = EncodeUdpMsg(m, buf);
        out.emplace_back(buf, buf + n);
        // One relay datagram follows every 32nd message, 16 in all, so the list holds 528 entries.
        if (i % 32 == 0)
        {
            UdpRelayMsg r;
            r.type = RelayMsgType::ChatMsg;
            uint8_t rb[kRelayMaxDatagram];
            const size_t rn = EncodeRelayMsg(r, rb);
            out.emplace_back(rb, rb + rn);
        }
    }
    return out;
}

void BM_HeaderDispatch(benchmark::State& state)
{
    const auto datagrams = Recorded();
    size_t bytes = 0;
    for (const auto& d : datagrams)
        bytes += d.size();
    uint32_t counts[16] = {};
    for (auto _ : state)
    {
        for (const auto& d : datagrams)
        {
            // Relay datagrams are sorted out first and counted in the last slot, so they never
            // reach the endpoint header decoder.
            if (IsRelayDatagram(d.data(), d.size()))
            {
                counts[15]++;
                continue;
            }
            UdpMsgHeader h;
            if (!DecodeUdpHeader(d.data(), d.size(), &h) || h.magic != 0x1234 || h.connectionId != 0) continue;
            // The size check every type makes before its fields are read.
            const int bits = h.type == UdpMsgType::Input ? (d[60] | (d[61] << 8)) : 0;
            // The length must match exactly, not just suffice. For input it depends on the bit
            // count, stored low byte first: bytes 0x2C and 0x01 mean 300 bits.
            if (d.size() != UdpMsgSize(h.type, bits)) continue;
            counts[int(h.type)]++;
        }
        benchmark::DoNotOptimize(counts);
    }
    // bytes is the sum of one pass over the list, so it is multiplied by the number of passes.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_HeaderDispatch);

void BM_DecodeInputMessage(benchmark::State& state)
{
    std::vector<std::vector<uint8_t>> inputs;
    // The length test must come before the type byte is read.
    for (auto& d : Recorded())
        if (d.size() > 9 && d[9] == uint8_t(UdpMsgType::Input)) inputs.push_back(d);
    UdpMsg msg;
    uint8_t bits[kMaxInputBytes];
    for (auto _ : state)
    {
        for (const auto& d : inputs)
        {
            if (DecodeUdpMsg(d.data(), d.size(), &msg) != UdpDecodeError::None) continue;
            // The whole stream is counted first, and a negative result drops the message before
            // the reader walks it.
            if (CountStreamFrames(msg.input.bits, msg.input.numBits, msg.input.inputSize) < 0) continue;
            InputStreamReader r(msg.input.bits, msg.input.numBits, msg.input.inputSize);
            while (r.NextFrame(bits, true) == StreamStatus::Ok)
                benchmark::DoNotOptimize(bits);
        }
    }
    // An item is a message, not a frame, although the time includes walking each message's frames.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(inputs.size()));
}
BENCHMARK(BM_DecodeInputMessage);

} // namespace
