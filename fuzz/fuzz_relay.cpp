// Fuzz target: what a relay server sends to a session. Datagrams (each prefixed by a 16-bit length and a flags byte)
// are decoded and handed to a relay link whose clock moves between them; the link's sends, its ordering heap and its
// pending messages must stay within their bounds.
#include "Multiplayer/Lib/Network/RelayMsg.h"
#include "Multiplayer/Lib/Network/UdpRelayProtocol.h"

#include "support/LoopbackNet.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace Rollback;

namespace
{

class Sink final : public DatagramSender
{
  public:
    void SendDatagram(const uint8_t* data, size_t length, const NetAddress&) override
    {
        UdpRelayMsg m;
        if (length > kRelayMaxDatagram || DecodeRelayMsg(data, length, &m) != RelayDecodeError::None) std::abort();
        ++sent;
    }
    size_t sent = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16)) return 0;
    loopnet::StepClock clock;
    Sink sink;
    UdpRelayProtocol link(&sink, clock, NetAddress{0x7f000001, 9});
    RelayOpening opening;
    opening.roomSize = 2;
    link.Open(opening);
    size_t at = 0;
    while (at + 3 <= size)
    {
        const size_t n = std::min<size_t>(size_t(data[at] | (data[at + 1] << 8)) % 1300, size - at - 3);
        const uint8_t flags = data[at + 2];
        const uint8_t* d = data + at + 3;
        at += 3 + n;
        UdpRelayMsg msg;
        if (DecodeRelayMsg(d, n, &msg) == RelayDecodeError::None)
        {
            if (std::strlen(msg.text) >= kRelayTextSize || msg.length > kRelayMaxPrefs) std::abort();
            link.Receive(msg);
        }
        if (flags & 1) link.SendChat("x", flags >> 4);
        if (flags & 2) link.SendChecksumReport(flags, flags);
        if (flags & 4) link.SetExtraLatency(flags >> 3);
        clock.now += uint32_t(flags >> 4) * 37;
        link.Poll();
        RelayEvent e;
        while (link.GetEvent(&e))
        {
            if (e.length < 0 || e.length > int32_t(kRelayMaxPrefs)) std::abort();
            if (std::strlen(e.text) >= kRelayTextSize) std::abort();
        }
        if (link.HeapSize() > 2 * kRelayOrderWindow) std::abort();
    }
    return 0;
}
