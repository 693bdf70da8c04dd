// Scaffold of textures and texture groups: what the texture built-ins need of the texture table and its loader.
#pragma once

#include "Function/Function_Builtin.h"

// The default: a texture built-in raises "<name>: not available"; the debug console says once that textures are
// missing.
void TexturesScaffold_NotAvailable(const char* name, PW_BUILTIN_ARGS);

struct TexturesScaffold
{
    // The tile-set texture built-ins (tileset_get_texture, tileset_get_uvs), called with the built-in's name and its
    // arguments.
    void (*builtin)(const char* name, PW_BUILTIN_ARGS) = &TexturesScaffold_NotAvailable;
};
extern TexturesScaffold g_TexturesScaffold;

// Puts the default back into every null hook.
void TexturesScaffold_Install();
