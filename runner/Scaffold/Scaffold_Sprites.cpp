// The sprite scaffold's defaults.
#include "Scaffold/Scaffold_Sprites.h"

#include "Scaffold/Scaffold.h"

SpritesScaffold g_SpritesScaffold;

namespace
{
constexpr const char* kSprites = "Sprites";
}

int32_t SpritesScaffold_NoFind(const char*)
{
    Scaffold_Missing(kSprites, "no sprite can be found by name");
    return -1;
}

const char* SpritesScaffold_NoName(int32_t)
{
    Scaffold_Missing(kSprites, "sprites have no names");
    return nullptr;
}

int32_t SpritesScaffold_NoBBoxMode(int32_t)
{
    Scaffold_Missing(kSprites, "sprites have no bounding-box mode");
    return -1;
}

void SpritesScaffold_NotAvailable(const char* name, PW_BUILTIN_ARGS)
{
    (void)self, (void)other, (void)argc, (void)args, (void)result;
    Scaffold_NotAvailable(kSprites, name);
}

int32_t SpritesScaffold_NoTexture(int32_t)
{
    Scaffold_Missing(kSprites, "no sprite frame lends its texture");
    return -1;
}

int32_t SpritesScaffold_NoAtlasPages(int32_t)
{
    Scaffold_Missing(kSprites, "skeleton sprites have no atlas pages");
    return 0;
}

int32_t SpritesScaffold_NoAtlasPage(int32_t, int32_t)
{
    Scaffold_Missing(kSprites, "skeleton sprites have no atlas pages");
    return -1;
}

void SpritesScaffold_NoDrawInstance(CInstance*, bool)
{
    Scaffold_Missing(kSprites, "sprites are not drawn");
}

void SpritesScaffold_NoDraw(int32_t, float, float, float, float, float, float, uint32_t, float)
{
    Scaffold_Missing(kSprites, "sprites are not drawn");
}

void SpritesScaffold_NoDrawPart(int32_t, int32_t, float, float, float, float, float, float, float, float, uint32_t,
                                float)
{
    Scaffold_Missing(kSprites, "sprites are not drawn");
}

void SpritesScaffold_NoDrawTiled(int32_t, int32_t, float, float, float, float, bool, bool, float, float, float, float,
                                 uint32_t, float)
{
    Scaffold_Missing(kSprites, "sprites are not drawn");
}

void SpritesScaffold_Install()
{
    SpritesScaffold d;
    if (!g_SpritesScaffold.find) g_SpritesScaffold.find = d.find;
    if (!g_SpritesScaffold.getName) g_SpritesScaffold.getName = d.getName;
    if (!g_SpritesScaffold.bboxMode) g_SpritesScaffold.bboxMode = d.bboxMode;
    if (!g_SpritesScaffold.builtin) g_SpritesScaffold.builtin = d.builtin;
    if (!g_SpritesScaffold.firstFrameTexture) g_SpritesScaffold.firstFrameTexture = d.firstFrameTexture;
    if (!g_SpritesScaffold.atlasPageCount) g_SpritesScaffold.atlasPageCount = d.atlasPageCount;
    if (!g_SpritesScaffold.atlasPageTexture) g_SpritesScaffold.atlasPageTexture = d.atlasPageTexture;
    if (!g_SpritesScaffold.drawInstance) g_SpritesScaffold.drawInstance = d.drawInstance;
    if (!g_SpritesScaffold.draw) g_SpritesScaffold.draw = d.draw;
    if (!g_SpritesScaffold.drawPart) g_SpritesScaffold.drawPart = d.drawPart;
    if (!g_SpritesScaffold.drawTiled) g_SpritesScaffold.drawTiled = d.drawTiled;
}
