// The font scaffold's defaults.
#include "Scaffold/Scaffold_Fonts.h"

#include "Scaffold/Scaffold.h"

// Holds the font hooks and their defaults, which find no font and report under one shared name.
// The page size is the exception: its setter and getter work together on a kept value.
FontsScaffold g_FontsScaffold;

namespace
{
// Reports are matched by this text, so whichever default runs first decides the one message
// printed for fonts.
constexpr const char* kFonts = "Fonts";
int32_t g_keptPageSize = 0;
} // namespace

int32_t FontsScaffold_NoFind(const char*)
{
    Scaffold_Missing(kFonts, "no font can be found by name");
    return -1;
}

const char* FontsScaffold_NoName(int32_t)
{
    Scaffold_Missing(kFonts, "fonts have no names");
    return nullptr;
}

void FontsScaffold_NotAvailable(const char* name, PW_BUILTIN_ARGS)
{
    (void)self, (void)other, (void)argc, (void)args, (void)result;
    Scaffold_NotAvailable(kFonts, name);
}

int32_t FontsScaffold_KeptPageSize()
{
    Scaffold_Missing(kFonts, "the font texture page size is only kept");
    // Gives the last size set, or 0 before any was set.
    return g_keptPageSize;
}

void FontsScaffold_KeepPageSize(int32_t size)
{
    Scaffold_Missing(kFonts, "the font texture page size is only kept");
    g_keptPageSize = size;
}

void FontsScaffold_Install()
{
    // A fresh struct carries the defaults from its member initialisers, so they are listed only in
    // the header.
    FontsScaffold d;
    if (!g_FontsScaffold.find) g_FontsScaffold.find = d.find;
    if (!g_FontsScaffold.getName) g_FontsScaffold.getName = d.getName;
    if (!g_FontsScaffold.builtin) g_FontsScaffold.builtin = d.builtin;
    if (!g_FontsScaffold.texturePageSize) g_FontsScaffold.texturePageSize = d.texturePageSize;
    if (!g_FontsScaffold.setTexturePageSize) g_FontsScaffold.setTexturePageSize = d.setTexturePageSize;
}

void FontsScaffold_Reset()
{
    g_keptPageSize = 0;
}
