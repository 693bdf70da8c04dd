// The font members of the "Resource.." family: the anti-alias switch of fonts added from files here, the font
// table's queries and changes with its owner.
#include "Function/Function_Resource.h"

#include "Function/Function_ResourceArgs.h"
#include "Scaffold/Scaffold_Fonts.h"

using namespace resource_args;

namespace
{
bool g_addAntiAlias = true;
}

bool Font_AddAntiAlias()
{
    return g_addAntiAlias;
}

void F_FontSetCacheSize(PW_BUILTIN_ARGS)
{
    (void)self, (void)other, (void)argc, (void)args;
    result.SetReal(0);
}

void F_FontAddEnableAA(PW_BUILTIN_ARGS)
{
    (void)self, (void)other, (void)result;
    g_addAntiAlias = Bool(args, argc, 0);
}

void F_FontAddGetEnableAA(PW_BUILTIN_ARGS)
{
    (void)self, (void)other, (void)argc, (void)args;
    result.SetReal(g_addAntiAlias ? 1.0 : 0.0);
}

void F_FontExists(PW_BUILTIN_ARGS)
{
    g_FontsScaffold.builtin("font_exists", result, self, other, argc, args);
}

void F_FontGetName(PW_BUILTIN_ARGS)
{
    g_FontsScaffold.builtin("font_get_name", result, self, other, argc, args);
}

void F_FontGetFontname(PW_BUILTIN_ARGS)
{
    g_FontsScaffold.builtin("font_get_fontname", result, self, other, argc, args);
}

void F_FontGetSize(PW_BUILTIN_ARGS)
{
    g_FontsScaffold.builtin("font_get_size", result, self, other, argc, args);
}

void F_FontGetBold(PW_BUILTIN_ARGS)
{
    g_FontsScaffold.builtin("font_get_bold", result, self, other, argc, args);
}

void F_FontGetItalic(PW_BUILTIN_ARGS)
{
    g_FontsScaffold.builtin("font_get_italic", result, self, other, argc, args);
}

void F_FontGetFirst(PW_BUILTIN_ARGS)
{
    g_FontsScaffold.builtin("font_get_first", result, self, other, argc, args);
}

void F_FontGetLast(PW_BUILTIN_ARGS)
{
    g_FontsScaffold.builtin("font_get_last", result, self, other, argc, args);
}

void F_FontAdd(PW_BUILTIN_ARGS)
{
    g_FontsScaffold.builtin("font_add", result, self, other, argc, args);
}

void F_FontAddSprite(PW_BUILTIN_ARGS)
{
    g_FontsScaffold.builtin("font_add_sprite", result, self, other, argc, args);
}

void F_FontAddSpriteExt(PW_BUILTIN_ARGS)
{
    g_FontsScaffold.builtin("font_add_sprite_ext", result, self, other, argc, args);
}

void F_FontReplaceSprite(PW_BUILTIN_ARGS)
{
    g_FontsScaffold.builtin("font_replace_sprite", result, self, other, argc, args);
}

void F_FontReplaceSpriteExt(PW_BUILTIN_ARGS)
{
    g_FontsScaffold.builtin("font_replace_sprite_ext", result, self, other, argc, args);
}

void F_FontDelete(PW_BUILTIN_ARGS)
{
    g_FontsScaffold.builtin("font_delete", result, self, other, argc, args);
}
