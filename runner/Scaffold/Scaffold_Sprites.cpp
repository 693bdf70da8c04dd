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

void SpritesScaffold_Install()
{
    SpritesScaffold d;
    if (!g_SpritesScaffold.find) g_SpritesScaffold.find = d.find;
    if (!g_SpritesScaffold.getName) g_SpritesScaffold.getName = d.getName;
    if (!g_SpritesScaffold.bboxMode) g_SpritesScaffold.bboxMode = d.bboxMode;
    if (!g_SpritesScaffold.builtin) g_SpritesScaffold.builtin = d.builtin;
}
