// The sprite scaffold's defaults.
#include "Scaffold/Scaffold_Sprites.h"

#include "Scaffold/Scaffold.h"

SpritesScaffold g_SpritesScaffold;

namespace
{
constexpr const char* kSprites = "Sprites";
}

void SpritesScaffold_NotAvailable(const char* name, PW_BUILTIN_ARGS)
{
    (void)self, (void)other, (void)argc, (void)args, (void)result;
    Scaffold_NotAvailable(kSprites, name);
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
    if (!g_SpritesScaffold.builtin) g_SpritesScaffold.builtin = d.builtin;
    if (!g_SpritesScaffold.drawInstance) g_SpritesScaffold.drawInstance = d.drawInstance;
    if (!g_SpritesScaffold.draw) g_SpritesScaffold.draw = d.draw;
    if (!g_SpritesScaffold.drawPart) g_SpritesScaffold.drawPart = d.drawPart;
    if (!g_SpritesScaffold.drawTiled) g_SpritesScaffold.drawTiled = d.drawTiled;
}
