// The font members of the "Resource.." family: the anti-alias switch of fonts added from files, the font
// table's queries and changes, sprite fonts.
#include "Function/Function_Resource.h"

#include "Function/Function_ResourceArgs.h"
#include "Font/Font_Class.h"
#include "Font/Font_RunTime.h"
#include "Font/Font_Table.h"
#include "Resource/Sprite_Table.h"
#include "Value/Value_Error.h"

using namespace resource_args;

// Changes nothing: the arguments are ignored and the result is 0 for every call.
void F_FontSetCacheSize(PW_BUILTIN_ARGS)
{
    (void)self, (void)other, (void)argc, (void)args;
    result.SetReal(0);
}

void F_FontAddEnableAA(PW_BUILTIN_ARGS)
{
    (void)self, (void)other, (void)result;
    // There is one switch for the whole font module, so the argument is the new state and not a
    // font index. font_add_get_enable_aa reads the same switch back.
    Font_SetAddAntiAlias(Bool(args, argc, 0));
}

void F_FontAddGetEnableAA(PW_BUILTIN_ARGS)
{
    (void)self, (void)other, (void)argc, (void)args;
    result.SetReal(Font_AddAntiAlias() ? 1.0 : 0.0);
}

void F_FontExists(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    result.SetReal(Font_Exists(Int(args, argc, 0)) ? 1.0 : 0.0);
}

void F_FontGetName(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    // The index goes straight to the font table without a test here, so the answer for a missing
    // font is the one Font_GetName gives.
    result.SetString(Font_GetName(Int(args, argc, 0)));
}

void F_FontGetFontname(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    const CFontPW* f = Font_Get(Int(args, argc, 0));
    // This is the name stored in the font record, while font_get_name asks the table by index. A
    // missing font still yields a string, so the result has the same kind either way.
    result.SetString(f ? f->name.c_str() : "<undefined>");
}

void F_FontGetSize(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    const CFontPW* f = Font_Get(Int(args, argc, 0));
    // A missing font gives size 0, not the -1 that the first and last queries use.
    result.SetReal(f ? double(f->size) : 0.0);
}

void F_FontGetBold(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    const CFontPW* f = Font_Get(Int(args, argc, 0));
    // 0 means either a font that is not bold or no font at all; a script has to ask font_exists to
    // tell them apart.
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
    // A missing font gives -1 here and in font_get_last.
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
    // The arguments go on in script order: name, a float, two switches and two integers. Whatever
    // Font_AddFromFile returns becomes the result, without a check or message here.
    result.SetReal(Font_AddFromFile(name, Float(args, argc, 1), Bool(args, argc, 2), Bool(args, argc, 3),
                                    Int(args, argc, 4), Int(args, argc, 5)));
}

void F_FontAddSprite(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    // Set before the sprite test, so the early return leaves -1 as the failure value.
    result.SetReal(-1.0);
    const int32_t sprite = Int(args, argc, 0);
    if (!Sprite_Exists(sprite)) return Error_Report("Trying to create font from non-existing sprite.");
    // The second argument is an integer here; font_add_sprite_ext takes a text in the same place,
    // and the rest of the two calls matches.
    result.SetReal(Font_AddSprite(sprite, Int(args, argc, 1), Bool(args, argc, 2), Int(args, argc, 3)));
}

void F_FontAddSpriteExt(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    result.SetReal(-1.0);
    const int32_t sprite = Int(args, argc, 0);
    if (!Sprite_Exists(sprite)) return Error_Report("Trying to create font from non-existing sprite.");
    // The sprite is known to exist by now, so the result is whatever the font table answers for
    // the new font.
    result.SetReal(Font_AddSpriteExt(sprite, Text(args, argc, 1), Bool(args, argc, 2), Int(args, argc, 3)));
}

namespace
{
// The checks of both replace built-ins: a missing font is reported and the replacement still tried; a missing sprite
// ends it with 0.
bool ReplaceChecks(RValue* args, int argc, RValue& result)
{
    // The 0 is stored first, so both callers can simply return when the checks fail.
    result.SetReal(0.0);
    if (!Font_Exists(Int(args, argc, 0))) Error_Report("Trying to replace non-existing font.");
    if (Sprite_Exists(Int(args, argc, 1))) return true;
    Error_Report("Trying to replace font from non-existing sprite.");
    return false;
}
} // namespace

void F_FontReplaceSprite(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    if (!ReplaceChecks(args, argc, result)) return;
    // The sprite exists at this point but the font may not, as ReplaceChecks lets that case
    // through; the returned flag then decides between 1 and 0.
    const bool ok = Font_ReplaceSprite(Int(args, argc, 0), Int(args, argc, 1), Int(args, argc, 2), Bool(args, argc, 3),
                                       Int(args, argc, 4));
    result.SetReal(ok ? 1.0 : 0.0);
}

void F_FontReplaceSpriteExt(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    if (!ReplaceChecks(args, argc, result)) return;
    // Same path as font_replace_sprite, with a text in place of the integer third argument.
    const bool ok = Font_ReplaceSpriteExt(Int(args, argc, 0), Int(args, argc, 1), Text(args, argc, 2),
                                          Bool(args, argc, 3), Int(args, argc, 4));
    result.SetReal(ok ? 1.0 : 0.0);
}

void F_FontDelete(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    // The table tests and deletes in one call, so no separate Font_Exists is needed; false is what
    // leads to the message.
    if (!Font_Delete(Int(args, argc, 0))) Error_Report("Trying to delete non-existing font.");
}
