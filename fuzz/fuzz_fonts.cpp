// Fuzz target: arbitrary bytes as a run-time font file. The face is opened from memory, its glyphs and kerning are
// collected, and every mapped glyph (the first 512) is rendered into a small glyph cache, whose cells must stay
// inside the cache texture.
#include "Font/Font_Class.h"
#include "Font/Font_RunTime.h"
#include "Font/Font_Table.h"
#include "Graphics/GRTexture.h"
#include "Platform/Console.h"
#include "Texture/Texture_Table.h"
#include "Value/Value_Error.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{

DummyConsole g_quiet;

void Quiet(const char*) {}

bool Setup()
{
    g_MainConsole = &g_quiet;
    g_ErrorConsole = &g_quiet;
    g_DebugConsole = &g_quiet;
    Error_SetHandler(&Quiet);
    Font_Init();
    // A small cache, so that cells are reused within one input.
    Font_SetTexturePageSize(64);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = Setup();
    (void)ready;
    CFontPW font;
    if (!font.ConstructFromMemory("fuzz", data, size, 12.0f, 0, 255)) return 0;
    const TextureSlot* slot = Texture_Slot(font.cacheTexture);
    if (!slot || !slot->texture) std::abort();
    const int32_t w = slot->texture->width, h = slot->texture->height;
    int32_t rendered = 0;
    for (FontGlyph* g : font.glyphs)
    {
        if (++rendered > 512) break;
        const FontGlyph* got = font.GetGlyph(g->code);
        if (!got) continue;
        if (got->x >= 0 && (got->x + got->width > w || got->y + got->height > h)) std::abort();
    }
    font.Clear();
    return 0;
}
