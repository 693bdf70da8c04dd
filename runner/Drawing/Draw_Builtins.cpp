// The drawing built-ins of the draw state, colours and primitives; drawing paths and motion-planning grids.
#include "Drawing/Draw_Builtins.h"

#include "Drawing/Draw_State.h"
#include "Graphics/Graphics_Builtins.h"
#include "Motion/Motion_Grid.h"
#include "Path/Path_Class.h"
#include "Path/Path_Main.h"
#include "Variable/Variable_RunState.h"
#include "Value/Value_Error.h"
#include "Graphics/Graphics_Targets.h"
#include "Graphics/VertexBuilder.h"
#include "Texture/Texture_Blob.h"
#include "Texture/Texture_Table.h"

namespace
{

inline float F(RValue* args, int argc, int n)
{
    return ArgFloat(args, argc, n);
}
inline int32_t I(RValue* args, int argc, int n)
{
    return ArgInt(args, argc, n);
}
inline bool B(RValue* args, int argc, int n)
{
    return ArgBool(args, argc, n);
}
// A flag read as a number that counts when above 0.
inline bool Positive(RValue* args, int argc, int n)
{
    // A fraction such as 0.25 counts as set here, while 0 and -1 do not. draw_roundrect_ext and
    // draw_triangle read their last argument this way; the other shapes with such a flag use B.
    return ArgFloat(args, argc, n) > 0.0f;
}

// The macro defines F_draw_set_colour, the name the table below refers to, and gives the body
// result, args and argc. A built-in with nothing to answer, like this one, leaves result
// untouched.
PW_BUILTIN(draw_set_colour)
{
    Draw_SetColour(I(args, argc, 0));
}
PW_BUILTIN(draw_get_colour)
{
    // The mask drops the top byte, so the script gets a 24-bit colour: a stored 0xFF0000FF is
    // answered as 255.
    SetReal(result, double(Draw_GetColour() & 0xFFFFFFu));
}
PW_BUILTIN(draw_set_alpha)
{
    Draw_SetAlpha(F(args, argc, 0));
}
PW_BUILTIN(draw_get_alpha)
{
    SetReal(result, double(Draw_GetAlpha()));
}
PW_BUILTIN(draw_set_circle_precision)
{
    Draw_SetCirclePrecision(I(args, argc, 0));
}
PW_BUILTIN(draw_get_circle_precision)
{
    SetReal(result, Draw_GetCirclePrecision());
}
PW_BUILTIN(shader_enable_corner_id)
{
    g_DrawState.cornerIds = B(args, argc, 0);
}
// The switch the frame reads: off, the draw phase and the present are skipped.
PW_BUILTIN(draw_enable_drawevent)
{
    g_RunState.drawEvents = B(args, argc, 0);
}
PW_BUILTIN(draw_get_swf_aa_level)
{
    SetReal(result, double(g_DrawState.vectorAALevel));
}
PW_BUILTIN(draw_clear)
{
    // The top byte is forced to 0xFF whatever the argument holds there, so this form clears with
    // full alpha. draw_clear_alpha is the one that lets the script choose.
    Draw_Clear(uint32_t(I(args, argc, 0)) | 0xFF000000u);
}
PW_BUILTIN(draw_clear_alpha)
{
    // The colour goes on as given, and the alpha travels beside it as a number of its own instead
    // of in the top byte.
    Draw_ClearAlpha(I(args, argc, 0), F(args, argc, 1));
}
PW_BUILTIN(draw_getpixel)
{
    // Only the low 24 bits are answered, so the number can be compared with colours from
    // draw_get_colour, which are cut the same way.
    SetReal(result, double(Draw_GetPixel(F(args, argc, 0), F(args, argc, 1)) & 0xFFFFFFu));
}
PW_BUILTIN(draw_getpixel_ext)
{
    // No mask here: the top byte stays in the answer, which a double holds exactly for any 32-bit
    // number.
    SetReal(result, double(Draw_GetPixel(F(args, argc, 0), F(args, argc, 1))));
}
PW_BUILTIN(make_colour_rgb)
{
    SetReal(result, Colour_MakeRGB(I(args, argc, 0), I(args, argc, 1), I(args, argc, 2)));
}
PW_BUILTIN(make_colour_hsv)
{
    // The three components are first packed into one triple, because Colour_FromHSV takes them
    // together. The hue, saturation and value getters go the opposite way through Colour_ToHSV.
    SetReal(result, Colour_FromHSV(Colour_MakeHSVTriple(F(args, argc, 0), F(args, argc, 1), F(args, argc, 2))));
}
PW_BUILTIN(colour_get_red)
{
    SetReal(result, Colour_GetRed(I(args, argc, 0)));
}
PW_BUILTIN(colour_get_green)
{
    SetReal(result, Colour_GetGreen(I(args, argc, 0)));
}
PW_BUILTIN(colour_get_blue)
{
    SetReal(result, Colour_GetBlue(I(args, argc, 0)));
}
PW_BUILTIN(colour_get_hue)
{
    // The whole colour is converted and one component kept. The saturation and value getters
    // repeat the same conversion, so a script that asks for all three pays for it three times.
    SetReal(result, double(Colour_ToHSV(I(args, argc, 0)).h));
}
PW_BUILTIN(colour_get_saturation)
{
    SetReal(result, double(Colour_ToHSV(I(args, argc, 0)).s));
}
PW_BUILTIN(colour_get_value)
{
    SetReal(result, double(Colour_ToHSV(I(args, argc, 0)).v));
}
PW_BUILTIN(merge_colour)
{
    SetReal(result, Colour_Merge(I(args, argc, 0), I(args, argc, 1), F(args, argc, 2)));
}
PW_BUILTIN(draw_point)
{
    Draw_Point(F(args, argc, 0), F(args, argc, 1));
}
PW_BUILTIN(draw_point_colour)
{
    Draw_PointColour(F(args, argc, 0), F(args, argc, 1), I(args, argc, 2));
}
PW_BUILTIN(draw_line)
{
    Draw_Line(F(args, argc, 0), F(args, argc, 1), F(args, argc, 2), F(args, argc, 3));
}
PW_BUILTIN(draw_line_colour)
{
    Draw_LineColour(F(args, argc, 0), F(args, argc, 1), F(args, argc, 2), F(args, argc, 3), I(args, argc, 4),
                    I(args, argc, 5));
}
PW_BUILTIN(draw_line_width)
{
    Draw_LineWidth(F(args, argc, 0), F(args, argc, 1), F(args, argc, 2), F(args, argc, 3), F(args, argc, 4));
}
PW_BUILTIN(draw_line_width_colour)
{
    Draw_LineWidthColour(F(args, argc, 0), F(args, argc, 1), F(args, argc, 2), F(args, argc, 3), F(args, argc, 4),
                         I(args, argc, 5), I(args, argc, 6));
}
PW_BUILTIN(draw_rectangle)
{
    Draw_Rectangle(F(args, argc, 0), F(args, argc, 1), F(args, argc, 2), F(args, argc, 3), B(args, argc, 4));
}
PW_BUILTIN(draw_rectangle_colour)
{
    // Arguments 4 to 7 are four separate colours and the flag moves to index 8; in draw_rectangle
    // the flag sits at index 4.
    Draw_RectangleColour(F(args, argc, 0), F(args, argc, 1), F(args, argc, 2), F(args, argc, 3), I(args, argc, 4),
                         I(args, argc, 5), I(args, argc, 6), I(args, argc, 7), B(args, argc, 8));
}
PW_BUILTIN(draw_roundrect)
{
    // The plain form fixes both corner sizes at 10; draw_roundrect_ext takes them from arguments 4
    // and 5, which pushes its flag to index 6.
    Draw_RoundRect(F(args, argc, 0), F(args, argc, 1), F(args, argc, 2), F(args, argc, 3), 10, 10, B(args, argc, 4));
}
PW_BUILTIN(draw_roundrect_ext)
{
    Draw_RoundRect(F(args, argc, 0), F(args, argc, 1), F(args, argc, 2), F(args, argc, 3), F(args, argc, 4),
                   F(args, argc, 5), Positive(args, argc, 6));
}
PW_BUILTIN(draw_roundrect_colour)
{
    Draw_RoundRectColour(F(args, argc, 0), F(args, argc, 1), F(args, argc, 2), F(args, argc, 3), 10, 10,
                         I(args, argc, 4), I(args, argc, 5), B(args, argc, 6));
}
PW_BUILTIN(draw_roundrect_colour_ext)
{
    Draw_RoundRectColour(F(args, argc, 0), F(args, argc, 1), F(args, argc, 2), F(args, argc, 3), F(args, argc, 4),
                         F(args, argc, 5), I(args, argc, 6), I(args, argc, 7), B(args, argc, 8));
}
PW_BUILTIN(draw_circle)
{
    Draw_Circle(F(args, argc, 0), F(args, argc, 1), F(args, argc, 2), B(args, argc, 3));
}
PW_BUILTIN(draw_circle_colour)
{
    Draw_CircleColour(F(args, argc, 0), F(args, argc, 1), F(args, argc, 2), I(args, argc, 3), I(args, argc, 4),
                      B(args, argc, 5));
}
PW_BUILTIN(draw_ellipse)
{
    Draw_Ellipse(F(args, argc, 0), F(args, argc, 1), F(args, argc, 2), F(args, argc, 3), B(args, argc, 4));
}
PW_BUILTIN(draw_ellipse_colour)
{
    Draw_EllipseColour(F(args, argc, 0), F(args, argc, 1), F(args, argc, 2), F(args, argc, 3), I(args, argc, 4),
                       I(args, argc, 5), B(args, argc, 6));
}
PW_BUILTIN(draw_triangle)
{
    Draw_Triangle(F(args, argc, 0), F(args, argc, 1), F(args, argc, 2), F(args, argc, 3), F(args, argc, 4),
                  F(args, argc, 5), Positive(args, argc, 6));
}
PW_BUILTIN(draw_triangle_colour)
{
    Draw_TriangleColour(F(args, argc, 0), F(args, argc, 1), F(args, argc, 2), F(args, argc, 3), F(args, argc, 4),
                        F(args, argc, 5), I(args, argc, 6), I(args, argc, 7), I(args, argc, 8), B(args, argc, 9));
}
PW_BUILTIN(draw_arrow)
{
    Draw_Arrow(F(args, argc, 0), F(args, argc, 1), F(args, argc, 2), F(args, argc, 3), F(args, argc, 4));
}
PW_BUILTIN(draw_button)
{
    Draw_Button(F(args, argc, 0), F(args, argc, 1), F(args, argc, 2), F(args, argc, 3), B(args, argc, 4));
}
PW_BUILTIN(draw_healthbar)
{
    // Both end colours are read ahead of the call because they are used twice: as they are, and
    // merged at 0.5 into the middle colour. The script gives two colours and Draw_Healthbar
    // receives three.
    const int32_t minColour = I(args, argc, 6), maxColour = I(args, argc, 7);
    Draw_Healthbar(F(args, argc, 0), F(args, argc, 1), F(args, argc, 2), F(args, argc, 3), F(args, argc, 4),
                   I(args, argc, 5), minColour, Colour_Merge(minColour, maxColour, 0.5f), maxColour, I(args, argc, 8),
                   B(args, argc, 9), B(args, argc, 10));
}
PW_BUILTIN(draw_path)
{
    const int32_t index = I(args, argc, 0);
    CPath* path = Path_Get(index);
    // A missing path is reported and nothing is drawn. The test has to come before the call, since
    // Draw_Path takes a reference and the pointer is dereferenced to make it.
    if (!path)
    {
        Error_Report("Trying to drawn non-existing path.");
        return;
    }
    Draw_Path(*path, F(args, argc, 1), F(args, argc, 2), B(args, argc, 3));
}
// The primitive built-ins work as a run: a begin call, the draw_vertex calls that supply the
// points, then draw_primitive_end. This form passes null for the texture.
PW_BUILTIN(draw_primitive_begin)
{
    Draw_PrimitiveBegin(I(args, argc, 0), nullptr);
}
PW_BUILTIN(draw_primitive_begin_texture)
{
    // The texture is passed on as a pointer into the argument array and is not turned into a
    // number here.
    Draw_PrimitiveBegin(I(args, argc, 0), Builtin_ArgArray(args, argc, 1) + 1);
}
PW_BUILTIN(draw_vertex)
{
    Draw_Vertex(F(args, argc, 0), F(args, argc, 1));
}
PW_BUILTIN(draw_vertex_colour)
{
    // Argument 3 is the vertex's own alpha, kept apart from its colour. The plain draw_vertex
    // passes neither.
    Draw_VertexColour(F(args, argc, 0), F(args, argc, 1), I(args, argc, 2), F(args, argc, 3));
}
PW_BUILTIN(draw_vertex_texture)
{
    Draw_VertexTexture(F(args, argc, 0), F(args, argc, 1), F(args, argc, 2), F(args, argc, 3));
}
PW_BUILTIN(draw_vertex_texture_colour)
{
    Draw_VertexTextureColour(F(args, argc, 0), F(args, argc, 1), F(args, argc, 2), F(args, argc, 3), I(args, argc, 4),
                             F(args, argc, 5));
}
PW_BUILTIN(draw_primitive_end)
{
    Draw_PrimitiveEnd();
}

// One table row ties a script name to its function. The British and American spellings are two
// rows with the same function, so a change to the function reaches both names, while a change to
// the count must be made in both rows.
struct Entry
{
    const char* name;
    void (*function)(PW_BUILTIN_ARGS);
    // The number of arguments, one more than the highest index the function reads: draw_healthbar
    // reads 0 to 10 and has 11. Reading a further argument means raising this as well.
    int32_t count;
};

// clang-format off
constexpr Entry kEntries[] = {
    {"draw_set_colour", F_draw_set_colour, 1},
    {"draw_set_color", F_draw_set_colour, 1},
    {"draw_get_colour", F_draw_get_colour, 0},
    {"draw_get_color", F_draw_get_colour, 0},
    {"draw_set_alpha", F_draw_set_alpha, 1},
    {"draw_get_alpha", F_draw_get_alpha, 0},
    {"draw_set_circle_precision", F_draw_set_circle_precision, 1},
    {"draw_get_circle_precision", F_draw_get_circle_precision, 0},
    {"shader_enable_corner_id", F_shader_enable_corner_id, 1},
    {"draw_enable_drawevent", F_draw_enable_drawevent, 1},
    {"draw_get_swf_aa_level", F_draw_get_swf_aa_level, 0},
    {"draw_clear", F_draw_clear, 1},
    {"draw_clear_alpha", F_draw_clear_alpha, 2},
    {"draw_getpixel", F_draw_getpixel, 2},
    {"draw_getpixel_ext", F_draw_getpixel_ext, 2},
    {"make_colour_rgb", F_make_colour_rgb, 3},
    {"make_color_rgb", F_make_colour_rgb, 3},
    {"make_colour_hsv", F_make_colour_hsv, 3},
    {"make_color_hsv", F_make_colour_hsv, 3},
    {"colour_get_red", F_colour_get_red, 1},
    {"color_get_red", F_colour_get_red, 1},
    {"colour_get_green", F_colour_get_green, 1},
    {"color_get_green", F_colour_get_green, 1},
    {"colour_get_blue", F_colour_get_blue, 1},
    {"color_get_blue", F_colour_get_blue, 1},
    {"colour_get_hue", F_colour_get_hue, 1},
    {"color_get_hue", F_colour_get_hue, 1},
    {"colour_get_saturation", F_colour_get_saturation, 1},
    {"color_get_saturation", F_colour_get_saturation, 1},
    {"colour_get_value", F_colour_get_value, 1},
    {"color_get_value", F_colour_get_value, 1},
    {"merge_colour", F_merge_colour, 3},
    {"merge_color", F_merge_colour, 3},
    {"draw_point", F_draw_point, 2},
    {"draw_point_colour", F_draw_point_colour, 3},
    {"draw_point_color", F_draw_point_colour, 3},
    {"draw_line", F_draw_line, 4},
    {"draw_line_colour", F_draw_line_colour, 6},
    {"draw_line_color", F_draw_line_colour, 6},
    {"draw_line_width", F_draw_line_width, 5},
    {"draw_line_width_colour", F_draw_line_width_colour, 7},
    {"draw_line_width_color", F_draw_line_width_colour, 7},
    {"draw_rectangle", F_draw_rectangle, 5},
    {"draw_rectangle_colour", F_draw_rectangle_colour, 9},
    {"draw_rectangle_color", F_draw_rectangle_colour, 9},
    {"draw_roundrect", F_draw_roundrect, 5},
    {"draw_roundrect_ext", F_draw_roundrect_ext, 7},
    {"draw_roundrect_colour", F_draw_roundrect_colour, 7},
    {"draw_roundrect_color", F_draw_roundrect_colour, 7},
    {"draw_roundrect_colour_ext", F_draw_roundrect_colour_ext, 9},
    {"draw_roundrect_color_ext", F_draw_roundrect_colour_ext, 9},
    {"draw_circle", F_draw_circle, 4},
    {"draw_circle_colour", F_draw_circle_colour, 6},
    {"draw_circle_color", F_draw_circle_colour, 6},
    {"draw_ellipse", F_draw_ellipse, 5},
    {"draw_ellipse_colour", F_draw_ellipse_colour, 7},
    {"draw_ellipse_color", F_draw_ellipse_colour, 7},
    {"draw_triangle", F_draw_triangle, 7},
    {"draw_triangle_colour", F_draw_triangle_colour, 10},
    {"draw_triangle_color", F_draw_triangle_colour, 10},
    {"draw_arrow", F_draw_arrow, 5},
    {"draw_button", F_draw_button, 5},
    {"draw_healthbar", F_draw_healthbar, 11},
    {"draw_path", F_draw_path, 4},
    {"draw_primitive_begin", F_draw_primitive_begin, 1},
    {"draw_primitive_begin_texture", F_draw_primitive_begin_texture, 2},
    {"draw_vertex", F_draw_vertex, 2},
    {"draw_vertex_colour", F_draw_vertex_colour, 4},
    {"draw_vertex_color", F_draw_vertex_colour, 4},
    {"draw_vertex_texture", F_draw_vertex_texture, 4},
    {"draw_vertex_texture_colour", F_draw_vertex_texture_colour, 6},
    {"draw_vertex_texture_color", F_draw_vertex_texture_colour, 6},
    {"draw_primitive_end", F_draw_primitive_end, 0},
};
// clang-format on

} // namespace

// Serves both the draw_path built-in and CPath::Draw. It joins the path's precomputed samples with
// straight segments, so the smoothness of a curve depends on how many samples the path holds.
void Draw_Path(const CPath& path, float x, float y, bool absolute)
{
    const int32_t n = path.GetSampleCount();
    // A line needs two ends, so an empty path or one with a single sample draws nothing. This also
    // guarantees that sample 0 exists for the offset below.
    if (n < 2) return;
    float dx = 0.0f, dy = 0.0f;
    if (!absolute)
    {
        // The offset carries sample 0 onto (x, y) and the rest follow unchanged in shape. With
        // sample 0 at (100, 50) and a target of (300, 80) it is (200, 30), so a sample at (120,
        // 70) is drawn at (320, 100). When absolute is set the offset stays 0 and x and y have no
        // effect.
        dx = x - path.GetSample(0).x;
        dy = y - path.GetSample(0).y;
    }
    // Space for exactly n vertices is taken, and the loop must fill each of them. As a strip they
    // give n - 1 segments: 5 samples make 4. The strip is not closed back to its start.
    auto* v = static_cast<ColouredVertex*>(VertexBuilder_AllocVerts(PR_LINESTRIP, GR_WhiteTexture(), 16, n));
    if (!v) return;
    for (int32_t i = 0; i < n; ++i)
    {
        const PathSamplePoint& p = path.GetSample(i);
        // Every vertex takes the current depth and colour word of the shared draw state, so a
        // script sets the look of the path before drawing it.
        v[i] = {p.x + dx, p.y + dy, g_DrawState.depth, g_DrawState.colour};
    }
}

void CPath::Draw(float x, float y, bool absolute) const
{
    // Forwarding keeps the method and the built-in identical; change the drawing in Draw_Path.
    Draw_Path(*this, x, y, absolute);
}

// A motion-planning grid: blocked cells red, free ones green.
void MPGrid_Draw(int32_t handle)
{
    // An unknown handle gives null and nothing is drawn or reported, unlike draw_path, which
    // raises an error for a missing path.
    CGrid* g = MPGrid_Get(handle);
    if (!g) return;
    // The outer loop steps across and the inner one down, the order in which the cells are stored,
    // so memory is read front to back.
    for (int32_t cx = 0; cx < g->h; ++cx)
        for (int32_t cy = 0; cy < g->v; ++cy)
        {
            // Cells lie column after column, g->v to a column: with g->v at 10, cell (2, 3) is
            // entry 23. Red sits in the low byte of a colour and green in the second, so 0xFF is
            // full red and 0x8000 is green at 128. Any state other than MPGRID_BLOCKED counts as
            // free.
            const int32_t colour = g->cells[cx * g->v + cy] == MPGRID_BLOCKED ? 0xFF : 0x8000;
            // The far edges come from cx + 1 and cy + 1, so neighbours share an edge without a
            // gap: with left 0 and a cell width of 32, column 2 spans 64 to 96. The same colour at
            // all four corners keeps the cell flat.
            Draw_RectangleColour(float(g->left + cx * g->cellWidth), float(g->top + cy * g->cellHeight),
                                 float(g->left + (cx + 1) * g->cellWidth), float(g->top + (cy + 1) * g->cellHeight),
                                 colour, colour, colour, colour, false);
        }
}

void Draw_RegisterBuiltins()
{
    // A function becomes reachable from scripts only through its row, so a new built-in needs
    // both. The names are string literals and stay valid for the whole run.
    for (const Entry& e : kEntries)
        Builtin_Register(e.name, e.function, e.count);
}

// ---- Textures ----

namespace
{

PW_BUILTIN(texture_get_width)
{
    // A texture value can arrive as a pointer or as a plain number, so it is read with
    // QoGetPtrOrInt and not with ArgInt; the height and coordinate built-ins do the same.
    SetReal(result, Texture_GetUVWidth(QoGetPtrOrInt(args, 0)));
}
PW_BUILTIN(texture_get_height)
{
    SetReal(result, Texture_GetUVHeight(QoGetPtrOrInt(args, 0)));
}
PW_BUILTIN(texture_get_uvs)
{
    // The answer is an array of eight numbers. The size here and the count given to SetRealArray
    // must stay equal.
    double uvs[8];
    TexturePage_UVs(TexturePage_FromValue(QoGetPtrOrInt(args, 0)), uvs);
    SetRealArray(result, uvs, 8);
}
PW_BUILTIN(texture_preload)
{
    Texture_Preload(ArgInt(args, argc, 0));
}
PW_BUILTIN(texture_set_priority)
{
    Texture_SetPriority(ArgInt(args, argc, 0));
}
// Pages decoded from now on are halved while the scale, halved each time, is 2 or more.
PW_BUILTIN(texture_global_scale)
{
    const int32_t v = ArgInt(args, argc, 0);
    // A power of two has a single bit set, so clearing the lowest one leaves 0: 8 & 7 is 0, but 6
    // & 5 is 4 and is refused. The sign test must come first, because 0 would pass the bit test
    // and the smallest integer would overflow in v - 1.
    if (v <= 0 || (v & (v - 1)) != 0)
    {
        Error_Report("texture global scale needs to be a positive power of 2 integer (i.e. 1, 2, 4, 8....)");
        // Leaving here keeps the scale that was set before.
        return;
    }
    Texture_SetGlobalScale(v);
}

} // namespace

// These rows stand apart from kEntries because Graphics_RegisterBuiltins adds them at a later
// point, after the window and surface families.
void Texture_RegisterDrawingBuiltins()
{
    Builtin_Register("texture_get_width", F_texture_get_width, 1);
    Builtin_Register("texture_get_height", F_texture_get_height, 1);
    Builtin_Register("texture_get_uvs", F_texture_get_uvs, 1);
    Builtin_Register("texture_preload", F_texture_preload, 1);
    Builtin_Register("texture_set_priority", F_texture_set_priority, 2);
    Builtin_Register("texture_global_scale", F_texture_global_scale, 1);
}
