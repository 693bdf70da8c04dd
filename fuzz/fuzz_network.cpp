// Fuzz target: the readers of everything a network peer sends. The first byte picks one: the stream cutter and the
// payload of a delivered message, the WebSocket frame reader of either side (fed in pieces), the opening-request
// check, the address parser, and the reliable-datagram receive.
#include "Host/Http/WebSocketFrame.h"
#include "Network/Network_Protocol.h"
#include "Network/Network_ReliableUdp.h"
#include "Network/Network_WebSocket.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 20)) return 0;
    const uint8_t mode = data[0];
    ++data;
    --size;
    switch (mode % 6)
    {
    case 0:
    {
        size_t at = 0;
        while (at < size)
        {
            const NetCutResult cut = Net_CutPacket(data + at, size - at);
            if (cut.kind == NetCut::Incomplete || cut.kind == NetCut::Invalid) break;
            if (cut.length == 0 || cut.length > size - at) std::abort(); // the cutter always moves forward, inside
            size_t offset = 0, length = 0;
            if (Net_MessagePayload(data + at, cut.length, &offset, &length) && offset + length > cut.length)
                std::abort();
            at += cut.length;
        }
        break;
    }
    case 1:
    case 2:
    {
        Host::WsReader reader(mode % 6 == 1, 1u << 16);
        size_t at = 0;
        std::vector<uint8_t> payload;
        while (at < size)
        {
            const size_t piece = 1 + data[at] % 64;
            const size_t n = piece < size - at ? piece : size - at;
            reader.Append(data + at, n);
            at += n;
            for (;;)
            {
                bool text = false;
                uint16_t code = 0;
                const Host::WsReader::Event e = reader.Next(payload, &text, &code);
                if (payload.size() > (1u << 16)) std::abort();
                if (e == Host::WsReader::Event::None || e == Host::WsReader::Event::Error ||
                    e == Host::WsReader::Event::Close)
                    break;
            }
        }
        break;
    }
    case 3:
    {
        std::string key;
        if (WebSocket_CheckUpgrade(data, size, &key).empty() && key.size() != 24) std::abort();
        break;
    }
    case 4:
    {
        const std::string text(reinterpret_cast<const char*>(data), size);
        WebSocketUrl url;
        if (ParseWebSocketUrl(text.c_str(), (size & 1) != 0, &url) && (url.host.empty() || url.path.empty()))
            std::abort();
        break;
    }
    default:
    {
        size_t offset = 0, length = 0;
        if (ReliableUdp_Receive(0, data, size, "127.0.0.1", 9, &offset, &length) && offset + length != size)
            std::abort();
        break;
    }
    }
    return 0;
}
