// The texture and texture-group members of the "Resource.." family, answered by the texture table's owner.
#include "Function/Function_Resource.h"

#include "Scaffold/Scaffold_Textures.h"

void F_TextureIsReady(PW_BUILTIN_ARGS)
{
    g_TexturesScaffold.builtin("texture_is_ready", result, self, other, argc, args);
}

void F_TexturePrefetch(PW_BUILTIN_ARGS)
{
    g_TexturesScaffold.builtin("texture_prefetch", result, self, other, argc, args);
}

void F_TextureFlush(PW_BUILTIN_ARGS)
{
    g_TexturesScaffold.builtin("texture_flush", result, self, other, argc, args);
}

void F_TexturegroupGetTextures(PW_BUILTIN_ARGS)
{
    g_TexturesScaffold.builtin("texturegroup_get_textures", result, self, other, argc, args);
}

void F_TexturegroupGetSprites(PW_BUILTIN_ARGS)
{
    g_TexturesScaffold.builtin("texturegroup_get_sprites", result, self, other, argc, args);
}

void F_TexturegroupGetFonts(PW_BUILTIN_ARGS)
{
    g_TexturesScaffold.builtin("texturegroup_get_fonts", result, self, other, argc, args);
}

void F_TexturegroupGetTilesets(PW_BUILTIN_ARGS)
{
    g_TexturesScaffold.builtin("texturegroup_get_tilesets", result, self, other, argc, args);
}

void F_TexturegroupLoad(PW_BUILTIN_ARGS)
{
    g_TexturesScaffold.builtin("texturegroup_load", result, self, other, argc, args);
}

void F_TexturegroupUnload(PW_BUILTIN_ARGS)
{
    g_TexturesScaffold.builtin("texturegroup_unload", result, self, other, argc, args);
}

void F_TexturegroupGetStatus(PW_BUILTIN_ARGS)
{
    g_TexturesScaffold.builtin("texturegroup_get_status", result, self, other, argc, args);
}

void F_TexturegroupSetMode(PW_BUILTIN_ARGS)
{
    g_TexturesScaffold.builtin("texturegroup_set_mode", result, self, other, argc, args);
}

void F_TextureDebugMessages(PW_BUILTIN_ARGS)
{
    g_TexturesScaffold.builtin("texture_debug_messages", result, self, other, argc, args);
}
