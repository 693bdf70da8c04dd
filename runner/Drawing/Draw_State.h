// The process-wide draw state (colour word, alpha, circle precision, corner ids, depth), the colour arithmetic of
// scripts, the untextured primitives and the script-side primitive builder. Every primitive writes its vertices
// straight into the vertex batch.
#pragma once

#include <cstdint>

struct GRTexture;
struct RValue;

// The batch's two built-in vertex layouts this layer fills.
struct ColouredVertex
{
    float x, y, z;
    uint32_t colour;
};
static_assert(sizeof(ColouredVertex) == 16);
struct TexturedVertex
{
    float u, v;
    uint32_t colour;
    float x, y, z;
};
static_assert(sizeof(TexturedVertex) == 24);

inline constexpr int32_t DRAW_MAX_PRECISION = 64;

struct DrawState
{
    uint32_t colour = 0xFF000000u; // current colour with the current alpha in bits 24-31
    uint32_t alpha = 255;
    float offsetX = 1.0f, offsetY = 1.0f; // added by primitives to the coordinates they are given
    int32_t defaultColour = int32_t(0xFFFFFFFFu);
    int32_t precision = 24;
    float cosTable[DRAW_MAX_PRECISION + 1] = {};
    float sinTable[DRAW_MAX_PRECISION + 1] = {};
    bool cornerIds = false;
    float vectorAALevel = 1.0f;
    float depth = 0.0f; // the z of every vertex: set by the room drawing for each thing it draws
    // The white-quad cache of Draw_GetQuadColours.
    float cachedAlpha = -1.0f;
    uint32_t whitePlain[4] = {};
    uint32_t whiteIds[4] = {};
    uint32_t shared[4] = {};
};
extern DrawState g_DrawState;

// ---- Colours ----
inline uint32_t Colour_CombineAlpha(uint32_t colour, uint32_t alphaByte)
{
    return (alphaByte << 24) | (colour & 0xFFFFFFu);
}
uint32_t Colour_UnitToByte(float alpha);
int32_t Colour_MakeRGB(int32_t r, int32_t g, int32_t b);
int32_t Colour_MakeRGBBytes(int32_t r, int32_t g, int32_t b);
inline int32_t Colour_GetRed(int32_t c)
{
    return c & 255;
}
inline int32_t Colour_GetGreen(int32_t c)
{
    return (c >> 8) & 255;
}
inline int32_t Colour_GetBlue(int32_t c)
{
    return (c >> 16) & 255;
}
struct HSVTriple
{
    float h, s, v;
};
HSVTriple Colour_ToHSV(int32_t colour);
HSVTriple Colour_MakeHSVTriple(float h, float s, float v);
int32_t Colour_FromHSV(const HSVTriple& hsv);
int32_t Colour_Merge(int32_t c1, int32_t c2, float t);

// ---- Draw state ----
uint32_t Draw_SetColour(int32_t colour);
uint32_t Draw_SetAlpha(float alpha);
inline uint32_t Draw_GetColour()
{
    return g_DrawState.colour;
}
float Draw_GetAlpha();
void Draw_SetCirclePrecision(int32_t n);
int32_t Draw_GetCirclePrecision();
void Draw_ResetCirclePrecision();
// Four corner colour words for a textured quad (valid until the next call).
const uint32_t* Draw_GetQuadColours(int32_t colour, float alpha);
// Everything back to the state before the game file is read (start-up and tests).
void Draw_ResetState();
// Game restart: colour word to the default colour, alpha 255.
void Draw_ResetToDefaultColour();
// The "@@DrawColour" option: both the colour word and the default colour.
void Draw_UseOptionsColour(int32_t colour);
// The colour word itself (the back end's state restores and the newer data format's white start).
void Draw_SetColourWord(uint32_t word);

// ---- Primitives ----
void Draw_Point(float x, float y);
void Draw_PointColour(float x, float y, int32_t colour);
void Draw_Line(float x1, float y1, float x2, float y2);
void Draw_LineColour(float x1, float y1, float x2, float y2, int32_t c1, int32_t c2);
void Draw_LineWidth(float x1, float y1, float x2, float y2, float width);
void Draw_LineWidthColour(float x1, float y1, float x2, float y2, float width, int32_t c1, int32_t c2);
void Draw_Rectangle(float x1, float y1, float x2, float y2, bool outline);
void Draw_RectangleColour(float x1, float y1, float x2, float y2, int32_t c1, int32_t c2, int32_t c3, int32_t c4,
                          bool outline);
void Draw_RoundRect(float x1, float y1, float x2, float y2, float xr, float yr, bool outline);
void Draw_RoundRectColour(float x1, float y1, float x2, float y2, float xr, float yr, int32_t c1, int32_t c2,
                          bool outline);
void Draw_RoundRectGradient(float x1, float y1, float x2, float y2, float xr, float yr, uint32_t centre, uint32_t edge,
                            bool outline);
void Draw_Circle(float x, float y, float r, bool outline);
void Draw_CircleColour(float x, float y, float r, int32_t c1, int32_t c2, bool outline);
void Draw_Ellipse(float x1, float y1, float x2, float y2, bool outline);
void Draw_EllipseColour(float x1, float y1, float x2, float y2, int32_t c1, int32_t c2, bool outline);
void Draw_EllipseGradient(float x1, float y1, float x2, float y2, uint32_t centre, uint32_t edge, bool outline);
void Draw_Triangle(float x1, float y1, float x2, float y2, float x3, float y3, bool outline);
void Draw_TriangleColour(float x1, float y1, float x2, float y2, float x3, float y3, int32_t c1, int32_t c2, int32_t c3,
                         bool outline);
void Draw_Arrow(float x1, float y1, float x2, float y2, float size);
void Draw_Button(float x1, float y1, float x2, float y2, bool up);
void Draw_Healthbar(float x1, float y1, float x2, float y2, float amount, int32_t back, int32_t minColour,
                    int32_t midColour, int32_t maxColour, int32_t direction, bool showBack, bool showBorder);
void Draw_Clear(uint32_t colourWord);
void Draw_ClearAlpha(int32_t colour, float alpha);
// The back-buffer pixel under a room point (through the view being drawn); 0 when nothing can be read.
uint32_t Draw_GetPixel(float x, float y);

// ---- Primitive builder ----
inline constexpr int32_t PRIMITIVE_MAX_VERTICES = 1001;
struct PrimitiveBuilder
{
    int32_t kind = 0;
    GRTexture* texture = nullptr;
    bool hasEntry = false; // u and v map into a page entry's rectangle
    float entryX = 0, entryY = 0, entryCropW = 1, entryCropH = 1, textureW = 1, textureH = 1;
    int32_t count = 0;
    TexturedVertex vertices[PRIMITIVE_MAX_VERTICES];
};
extern PrimitiveBuilder g_PrimitiveBuilder;
// False (with "Illegal texture supplied.") when the value is neither a usable texture, -1 nor a known page entry;
// the kind is stored and the list emptied first either way.
bool Draw_PrimitiveBegin(int32_t kind, const RValue* texture);
void Draw_Vertex(float x, float y);
void Draw_VertexColour(float x, float y, int32_t colour, float alpha);
void Draw_VertexTexture(float x, float y, float u, float v);
void Draw_VertexTextureColour(float x, float y, float u, float v, int32_t colour, float alpha);
void Draw_PrimitiveEnd();

// Preparing a game of the newer data format: the colour word becomes the default colour ("@@DrawColour" when the
// options give it).
void Draw_PrepareGameColour();
