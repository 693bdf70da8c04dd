// The font members of the "Resource.." family: the anti-alias switch of fonts added from files here, the font
// table's queries and changes.
#include "Function/Function_Resource.h"

#include "Function/Function_ResourceArgs.h"
#include "Font/Font_Class.h"
#include "Font/Font_Table.h"
#include "Scaffold/Scaffold.h"
#include "Value/Code_Error.h"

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
    (void)self, (void)other;
    result.SetReal(Font_Exists(Int(args, argc, 0)) ? 1.0 : 0.0);
}

void F_FontGetName(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    result.SetString(Font_GetName(Int(args, argc, 0)));
}

void F_FontGetFontname(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    const CFontPW* f = Font_Get(Int(args, argc, 0));
    result.SetString(f ? f->name.c_str() : "<undefined>");
}

void F_FontGetSize(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    const CFontPW* f = Font_Get(Int(args, argc, 0));
    result.SetReal(f ? double(f->size) : 0.0);
}

void F_FontGetBold(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    const CFontPW* f = Font_Get(Int(args, argc, 0));
    result.SetReal(f && f->bold ? 1.0 : 0.0);
}

void F_FontGetItalic(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    const CFontPW* f = Font_Get(Int(args, argc, 0));
    result.SetReal(f && f->italic ? 1.0 : 0.0);
}

void F_FontGetFirst(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    const CFontPW* f = Font_Get(Int(args, argc, 0));
    result.SetReal(f ? double(f->first) : -1.0);
}

void F_FontGetLast(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    const CFontPW* f = Font_Get(Int(args, argc, 0));
    result.SetReal(f ? double(f->last) : -1.0);
}

void F_FontAdd(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    const char* name = Text(args, argc, 0);
    result.SetReal(Font_AddFromFile(name, Float(args, argc, 1), Bool(args, argc, 2), Bool(args, argc, 3),
                                    Int(args, argc, 4), Int(args, argc, 5)));
}

// Sprite fonts draw through the sprite table, which this runner does not have yet.
void F_FontAddSprite(PW_BUILTIN_ARGS)
{
    (void)self, (void)other, (void)argc, (void)args, (void)result;
    Scaffold_NotAvailable("Sprites", "font_add_sprite");
}

void F_FontAddSpriteExt(PW_BUILTIN_ARGS)
{
    (void)self, (void)other, (void)argc, (void)args, (void)result;
    Scaffold_NotAvailable("Sprites", "font_add_sprite_ext");
}

void F_FontReplaceSprite(PW_BUILTIN_ARGS)
{
    (void)self, (void)other, (void)argc, (void)args, (void)result;
    Scaffold_NotAvailable("Sprites", "font_replace_sprite");
}

void F_FontReplaceSpriteExt(PW_BUILTIN_ARGS)
{
    (void)self, (void)other, (void)argc, (void)args, (void)result;
    Scaffold_NotAvailable("Sprites", "font_replace_sprite_ext");
}

void F_FontDelete(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    if (!Font_Delete(Int(args, argc, 0))) Error_Report("Trying to delete non-existing font.");
}
