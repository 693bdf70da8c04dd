// Header chunk writer: the words of "GEN8" as the format version lays them out, and the room order.
#include "lib/ChunkWriters.h"

namespace gamedata::detail
{

void WriteHeader(DataFileBuilder& out, const HeaderDesc& h, uint8_t v)
{
    ChunkBuilder& c = out.Chunk(h.tag);
    c.U32(uint32_t(h.quiet) | uint32_t(v) << 8);
    c.Text(h.overlayName ? *h.overlayName : h.gameName);
    c.OptionalText(h.configName);
    c.I32(h.lastInstanceId);
    c.I32(h.lastLayerElementId);
    c.U32(h.gameId);
    for (uint32_t w : h.gameIdWords)
        c.U32(w);
    c.Text(h.gameName);
    if (v < 8)
    {
        // Word 11 is the room-order count and the indices follow from word 12; nothing else fits before them.
        c.U32(uint32_t(h.roomOrder.size()));
        for (int32_t room : h.roomOrder)
            c.I32(room);
        return;
    }
    c.I32(h.runtimeMajor);
    c.Zeros(12); // words 12-14
    c.U32(h.windowWidth);
    c.U32(h.windowHeight);
    c.U32(h.windowFlags);
    c.U32(h.gameSpeed);
    for (uint32_t w : h.words19to22)
        c.U32(w);
    c.U64(h.rollbackGameId);
    if (v >= 10) c.OptionalText(h.displayName);
    if (v >= 11) c.U64(h.words26to27);
    if (v >= 12) c.U64(h.optionFlags);
    if (v >= 13) c.U32(h.word30);
    if (v >= 14) c.U32(h.word31);
    c.U32(uint32_t(h.roomOrder.size()));
    for (int32_t room : h.roomOrder)
        c.I32(room);
}

} // namespace gamedata::detail
