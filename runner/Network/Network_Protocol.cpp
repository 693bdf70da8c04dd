// The packet cutter and the header helpers.
#include "Network/Network_Protocol.h"

#include "Platform/Console.h"

#include <cctype>
#include <cstring>
#include <string>

void Net_WriteHeader(uint8_t* out, uint32_t length)
{
    Net_WriteU32(out, NET_PACKET_MAGIC);
    Net_WriteU32(out + 4, NET_PACKET_HEADER_SIZE);
    Net_WriteU32(out + 8, length);
}

namespace
{

// Whether the first size (< 8) bytes agree with the start of a header of this mark.
bool PrefixOf(const uint8_t* data, size_t size, uint32_t magic, uint32_t mark)
{
    // The expected first eight bytes are built in wire order, so the compare works byte by byte on
    // a partial header. With two bytes, DE C0 matches both marks; the third byte tells them apart.
    uint8_t head[8];
    Net_WriteU32(head, magic);
    Net_WriteU32(head + 4, mark);
    return std::memcmp(data, head, size < 8 ? size : 8) == 0;
}

} // namespace

NetCutResult Net_CutPacket(const uint8_t* data, size_t size)
{
    if (size == 0) return {NetCut::Incomplete, 0, false};
    if (size < NET_PACKET_HEADER_SIZE)
    {
        // Eight to eleven bytes must match both words in full, since the length word is not yet
        // complete.
        if (PrefixOf(data, size, NET_PACKET_MAGIC, NET_PACKET_HEADER_SIZE) ||
            PrefixOf(data, size, NET_DEBUG_MAGIC, NET_DEBUG_HEADER_MARK))
            return {NetCut::Incomplete, 0, false};
        return {NetCut::Message, size, false};
    }
    const uint32_t magic = Net_ReadU32(data), mark = Net_ReadU32(data + 4), n = Net_ReadU32(data + 8);
    size_t length = 0;
    bool debugger = false;
    if (magic == NET_PACKET_MAGIC && mark == NET_PACKET_HEADER_SIZE)
    {
        // Checked before the addition below, which is done in 32 bits: n = 0xFFFFFFFF would wrap
        // to a length of 11. The largest n accepted is 16777204.
        if (n > NET_MAX_PACKET - NET_PACKET_HEADER_SIZE) return {NetCut::Invalid, 0, false};
        length = NET_PACKET_HEADER_SIZE + n;
    }
    else if (magic == NET_DEBUG_MAGIC && mark == NET_DEBUG_HEADER_MARK)
    {
        // A debugger packet's length counts its own 12-byte head: less could never move the reader forward.
        if (n < 12 || n > NET_MAX_PACKET) return {NetCut::Invalid, 0, true};
        length = n;
        debugger = true;
    }
    else
        return {NetCut::Message, size, false};
    // Here the full length needed is reported: n = 100 with 50 bytes present gives Incomplete and
    // 112. The short-header cases above report 0.
    if (length > size) return {NetCut::Incomplete, length, debugger};
    return {NetCut::Packet, length, debugger};
}

bool Net_MessagePayload(const uint8_t* data, size_t size, size_t* offset, size_t* length)
{
    *offset = 0;
    *length = size;
    // Anything without the framed header, debugger packets included, is passed on whole.
    if (size < NET_PACKET_HEADER_SIZE || Net_ReadU32(data) != NET_PACKET_MAGIC ||
        Net_ReadU32(data + 4) != NET_PACKET_HEADER_SIZE)
        return true;
    const size_t declared = Net_ReadU32(data + 8);
    // The size test above keeps this subtraction from wrapping. With size 20, a declared 5 gives
    // offset 12 and length 5, dropping three trailing bytes; a declared 9 fails, leaving offset 0
    // and length 20.
    if (declared > size - NET_PACKET_HEADER_SIZE) return false;
    *offset = NET_PACKET_HEADER_SIZE;
    *length = declared;
    return true;
}

void Net_HexDump(const char* title, const uint8_t* data, size_t size)
{
    g_MainConsole->Output("%s", title);
    for (size_t at = 0; at < size; at += 16)
    {
        std::string line;
        char piece[16];
        std::snprintf(piece, sizeof piece, "%08x :: ", unsigned(at));
        line += piece;
        // The last row may be short and is not padded: 20 bytes give rows of 16 and 4.
        const size_t end = at + 16 < size ? at + 16 : size;
        for (size_t i = at; i < end; ++i)
        {
            std::snprintf(piece, sizeof piece, " %02x", data[i]);
            line += piece;
        }
        line += '\t';
        for (size_t i = at; i < end; ++i)
        {
            line += ' ';
            line += std::isalnum(data[i]) ? char(data[i]) : '.';
        }
        g_MainConsole->Output("%s\n", line.c_str());
    }
}
