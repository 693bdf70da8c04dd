// Scaffold of the font table: what the resource built-ins need of fonts.
#pragma once

#include "Function/Function_Builtin.h"

#include <cstdint>

// The defaults: no font is found or named, and a font built-in raises "<name>: not available"; the debug console
// says once that fonts are missing.
int32_t FontsScaffold_NoFind(const char* name);
const char* FontsScaffold_NoName(int32_t index);
void FontsScaffold_NotAvailable(const char* name, PW_BUILTIN_ARGS);
// The font texture page size is only kept here.
int32_t FontsScaffold_KeptPageSize();
void FontsScaffold_KeepPageSize(int32_t size);

struct FontsScaffold
{
    // Font_Find: the first font with exactly this name; -1 when none.
    int32_t (*find)(const char* name) = &FontsScaffold_NoFind;
    // Font_GetName: the name of an existing font; null when there is no such font.
    const char* (*getName)(int32_t index) = &FontsScaffold_NoName;
    // The font built-ins that read or change the font table (font_exists ... font_delete), called with the
    // built-in's name and its arguments.
    void (*builtin)(const char* name, PW_BUILTIN_ARGS) = &FontsScaffold_NotAvailable;
    // `font_texture_page_size`: the size of the glyph cache's texture pages.
    int32_t (*texturePageSize)() = &FontsScaffold_KeptPageSize;
    void (*setTexturePageSize)(int32_t size) = &FontsScaffold_KeepPageSize;
};
extern FontsScaffold g_FontsScaffold;

// Puts the default back into every null hook.
void FontsScaffold_Install();
// The kept page size back to 0 (a new game; tests).
void FontsScaffold_Reset();
