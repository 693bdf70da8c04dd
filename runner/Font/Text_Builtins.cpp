// The text built-ins (alignment, font selection, the draw_text family, measuring) and the font built-ins that read a
// font's texture and glyphs.
#include "Font/Font_Class.h"
#include "Font/Font_Table.h"
#include "Font/Text.h"

#include "Collector/QoObjectBase.h"
#include "Graphics/Graphics_Builtins.h"
#include "Texture/Texture_Table.h"
#include "Collector/Object_Struct.h"
#include "Value/UTF8.h"

#include <string>

namespace
{

// Connects script calls to the text functions and to the data of the fonts. A built-in reads its
// arguments by position through the small helpers, calls the matching Text function or looks the
// font up in the table, and writes its answer into result. The drawing and measuring ones keep no
// state here; font and alignments live behind the Text setters. The table at the end ties script
// names to functions and is registered in one pass.
inline float F(RValue* args, int argc, int n)
{
    return ArgFloat(args, argc, n);
}
inline int32_t I(RValue* args, int argc, int n)
{
    return ArgInt(args, argc, n);
}
// A null string becomes an empty one, so the text functions get a valid pointer; an empty text
// yields no lines.
inline const char* S(RValue* args, int argc, int n)
{
    const char* s = QoGetString(Builtin_ArgArray(args, argc, n), n);
    return s ? s : "";
}

// The font of argument 0, or null after "trying to get texture from non-existing font".
CFontPW* FontArg(RValue* args, int argc)
{
    CFontPW* f = Font_Get(I(args, argc, 0));
    if (!f) Error_Report("trying to get texture from non-existing font");
    return f;
}

PW_BUILTIN(draw_set_font)
{
    Text_SetFont(I(args, argc, 0));
}
PW_BUILTIN(draw_get_font)
{
    SetReal(result, Text_GetFont());
}
PW_BUILTIN(draw_set_halign)
{
    Text_SetHalign(I(args, argc, 0));
}
PW_BUILTIN(draw_get_halign)
{
    SetReal(result, Text_GetHalign());
}
PW_BUILTIN(draw_set_valign)
{
    Text_SetValign(I(args, argc, 0));
}
PW_BUILTIN(draw_get_valign)
{
    SetReal(result, Text_GetValign());
}
PW_BUILTIN(draw_text)
{
    // The two -1 stand for the separation and the wrap width: line height as distance and no
    // wrapping. The ext variants take both from the script, in that order.
    Text_Draw(F(args, argc, 0), F(args, argc, 1), S(args, argc, 2), -1, -1);
}
PW_BUILTIN(draw_text_ext)
{
    Text_Draw(F(args, argc, 0), F(args, argc, 1), S(args, argc, 2), I(args, argc, 3), I(args, argc, 4));
}
PW_BUILTIN(draw_text_colour)
{
    Text_DrawColour(F(args, argc, 0), F(args, argc, 1), S(args, argc, 2), -1, -1, I(args, argc, 3), I(args, argc, 4),
                    I(args, argc, 5), I(args, argc, 6), F(args, argc, 7));
}
PW_BUILTIN(draw_text_ext_colour)
{
    Text_DrawColour(F(args, argc, 0), F(args, argc, 1), S(args, argc, 2), I(args, argc, 3), I(args, argc, 4),
                    I(args, argc, 5), I(args, argc, 6), I(args, argc, 7), I(args, argc, 8), F(args, argc, 9));
}
PW_BUILTIN(draw_text_transformed)
{
    Text_DrawTransformed(F(args, argc, 0), F(args, argc, 1), S(args, argc, 2), -1, -1, F(args, argc, 3),
                         F(args, argc, 4), F(args, argc, 5));
}
PW_BUILTIN(draw_text_ext_transformed)
{
    Text_DrawTransformed(F(args, argc, 0), F(args, argc, 1), S(args, argc, 2), I(args, argc, 3), I(args, argc, 4),
                         F(args, argc, 5), F(args, argc, 6), F(args, argc, 7));
}
PW_BUILTIN(draw_text_transformed_colour)
{
    Text_DrawTransformedColour(F(args, argc, 0), F(args, argc, 1), S(args, argc, 2), -1, -1, F(args, argc, 3),
                               F(args, argc, 4), F(args, argc, 5), I(args, argc, 6), I(args, argc, 7), I(args, argc, 8),
                               I(args, argc, 9), F(args, argc, 10));
}
PW_BUILTIN(draw_text_ext_transformed_colour)
{
    Text_DrawTransformedColour(F(args, argc, 0), F(args, argc, 1), S(args, argc, 2), I(args, argc, 3), I(args, argc, 4),
                               F(args, argc, 5), F(args, argc, 6), F(args, argc, 7), I(args, argc, 8), I(args, argc, 9),
                               I(args, argc, 10), I(args, argc, 11), F(args, argc, 12));
}
PW_BUILTIN(string_width)
{
    SetReal(result, Text_StringWidth(S(args, argc, 0), -1, -1));
}
PW_BUILTIN(string_width_ext)
{
    SetReal(result, Text_StringWidth(S(args, argc, 0), I(args, argc, 1), I(args, argc, 2)));
}
PW_BUILTIN(string_height)
{
    SetReal(result, Text_StringHeight(S(args, argc, 0), -1, -1));
}
PW_BUILTIN(string_height_ext)
{
    SetReal(result, Text_StringHeight(S(args, argc, 0), I(args, argc, 1), I(args, argc, 2)));
}

// ---- font built-ins ----

PW_BUILTIN(font_get_texture)
{
    // The texture handle travels to the script as a pointer value, not as a number. For a missing
    // font result stays as it was passed in.
    if (const CFontPW* f = FontArg(args, argc))
        result.SetPtr(reinterpret_cast<void*>(static_cast<uintptr_t>(f->GetTexture())));
}
PW_BUILTIN(font_get_uvs)
{
    const CFontPW* f = FontArg(args, argc);
    if (!f) return;
    // The whole texture is the answer unless the font lies on a texture page whose slot exists and
    // has a positive size, which also rules out a division by zero.
    double uv[4] = {0, 0, 1, 1};
    if (const TexturePageEntry* e = f->pageEntry)
        if (const TextureSlot* s = Texture_Slot(e->texture); s && s->width > 0 && s->height > 0)
        {
            // Doubles, so the divisions keep their fractions. On a 1024 by 512 texture an entry at
            // 256, 128 with a crop of 128 by 64 gives 0.25, 0.25, 0.375, 0.375.
            const double w = s->width, h = s->height;
            uv[0] = e->x / w, uv[1] = e->y / h, uv[2] = (e->x + e->cropWidth) / w, uv[3] = (e->y + e->cropHeight) / h;
        }
    SetRealArray(result, uv, 4);
}
PW_BUILTIN(font_cache_glyph)
{
    CFontPW* f = FontArg(args, argc);
    if (!f) return;
    // A negative code turns into a large unsigned one. When the font has no such glyph, result is
    // left alone and no object is made.
    const FontGlyph* g = f->GetGlyph(uint32_t(I(args, argc, 1)));
    if (!g) return;
    // Glyph positions count from the font's own corner; adding the entry's place gives texture
    // page coordinates. Without a page entry they are used as they are.
    const int32_t ex = f->pageEntry ? f->pageEntry->x : 0, ey = f->pageEntry ? f->pageEntry->y : 0;
    JS_NewObject(&result);
    result.pObj->SetMemberReal("x", g->x + ex, VALUE_FLAGS_NEW_VARIABLE);
    result.pObj->SetMemberReal("y", g->y + ey, VALUE_FLAGS_NEW_VARIABLE);
}
PW_BUILTIN(font_get_info)
{
    // Goes to the table directly instead of through FontArg, so an unused index reports no error
    // and leaves result untouched.
    CFontPW* f = Font_Get(I(args, argc, 0));
    if (!f) return;
    JS_NewObject(&result);
    QoObjectBase* info = result.pObj;
    constexpr uint32_t N = VALUE_FLAGS_NEW_VARIABLE;
    info->SetMemberReal("ascenderOffset", f->ascenderOffset, N);
    info->SetMemberReal("ascender", f->ascender, N);
    info->SetMemberReal("size", f->size, N);
    info->SetMemberReal("spriteIndex", f->sprite, N);
    // A font on a texture page names that page's texture; one without an entry names its cache
    // texture.
    info->SetMemberReal("texture", f->pageEntry ? f->pageEntry->texture : f->cacheTexture, N);
    info->SetMemberString("name", f->name.c_str(), N);
    info->SetMemberBool("bold", f->bold, N);
    info->SetMemberBool("italic", f->italic, N);
    RValue glyphs;
    JS_NewObject(&glyphs);
    // Stored before it is filled: the glyphs added below go through the local value, so both must
    // refer to the same object. The local one is freed at the end.
    info->SetMemberValue("glyphs", &glyphs, N);
    // The same shift to page coordinates as in font_cache_glyph.
    const int32_t ex = f->pageEntry ? f->pageEntry->x : 0, ey = f->pageEntry ? f->pageEntry->y : 0;
    for (const FontGlyph* g : f->glyphs)
    {
        if (!g) continue;
        // The member name is the glyph's character in UTF-8, so code 65 is found under "A". The
        // array starts zeroed, and the zeros after the encoded bytes end the string.
        char key[8] = {};
        char* p = key;
        UTF8_PutChar(&p, g->code);
        RValue entry;
        JS_NewObject(&entry);
        QoObjectBase* e = entry.pObj;
        // Position, size, advance and offset are set just for fonts that are not sprite fonts, so
        // a script has to expect entries without them.
        if (f->IsSprite())
            e->SetMemberReal("char", g->width, N);
        else
        {
            e->SetMemberReal("char", g->code, N);
            e->SetMemberReal("x", g->x + ex, N);
            e->SetMemberReal("y", g->y + ey, N);
            e->SetMemberReal("w", g->width, N);
            e->SetMemberReal("h", g->height, N);
            e->SetMemberReal("shift", g->advance, N);
            e->SetMemberReal("offset", g->xOffset, N);
            if (g->kerningCount > 0)
            {
                // A flat list of the other character and the amount in turn: two kerning pairs
                // give an array of four numbers. A glyph without kerning has no such member.
                std::vector<double> pairs;
                for (int32_t k = 0; k < g->kerningCount; ++k)
                {
                    pairs.push_back(g->Kerning()[k].other);
                    pairs.push_back(g->Kerning()[k].amount);
                }
                RValue kerning;
                SetRealArray(kerning, pairs.data(), int32_t(pairs.size()));
                e->SetMemberValue("kerning", &kerning, N);
                kerning.Free();
            }
        }
        // Two glyphs with the same code would share one member name, so codes have to be unique
        // for all glyphs to appear.
        glyphs.pObj->SetMemberValue(key, &entry, N);
        entry.Free();
    }
    glyphs.Free();
}

// One script name with its function and argument count. The built-ins do not check argc
// themselves, so the count has to cover the highest position they read.
struct TextBuiltin
{
    const char* name;
    BuiltinFunctionPtr function;
    int32_t argumentCount;
};

// The colour and color spellings share one function. The counts follow from the positions read:
// draw_text_colour ends with alpha at position 7 and has 8, and the ext form adds separation and
// width and has 10. A new parameter needs its count raised in all rows that name the function.
constexpr TextBuiltin kTextBuiltins[] = {
    {"draw_set_font", F_draw_set_font, 1},
    {"draw_get_font", F_draw_get_font, 0},
    {"draw_set_halign", F_draw_set_halign, 1},
    {"draw_get_halign", F_draw_get_halign, 0},
    {"draw_set_valign", F_draw_set_valign, 1},
    {"draw_get_valign", F_draw_get_valign, 0},
    {"draw_text", F_draw_text, 3},
    {"draw_text_ext", F_draw_text_ext, 5},
    {"draw_text_colour", F_draw_text_colour, 8},
    {"draw_text_color", F_draw_text_colour, 8},
    {"draw_text_ext_colour", F_draw_text_ext_colour, 10},
    {"draw_text_ext_color", F_draw_text_ext_colour, 10},
    {"draw_text_transformed", F_draw_text_transformed, 6},
    {"draw_text_ext_transformed", F_draw_text_ext_transformed, 8},
    {"draw_text_transformed_colour", F_draw_text_transformed_colour, 11},
    {"draw_text_transformed_color", F_draw_text_transformed_colour, 11},
    {"draw_text_ext_transformed_colour", F_draw_text_ext_transformed_colour, 13},
    {"draw_text_ext_transformed_color", F_draw_text_ext_transformed_colour, 13},
    {"string_width", F_string_width, 1},
    {"string_width_ext", F_string_width_ext, 3},
    {"string_height", F_string_height, 1},
    {"string_height_ext", F_string_height_ext, 3},
    {"font_get_texture", F_font_get_texture, 1},
    {"font_get_uvs", F_font_get_uvs, 2},
    {"font_cache_glyph", F_font_cache_glyph, 2},
    {"font_get_info", F_font_get_info, 1},
};

} // namespace

// Goes through the table from top to bottom, so the order of its rows is the order of
// registration.
void Text_RegisterBuiltins()
{
    for (const TextBuiltin& b : kTextBuiltins)
        Builtin_Register(b.name, b.function, b.argumentCount);
}
