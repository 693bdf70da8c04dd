// The draw state, the colour rules against an independent reference, the vertices primitives put into the batch,
// the primitive builder and the built-ins as scripts call them.
#include "DrawingTestSupport.h"

#include "Drawing/Draw_Arrays.h"
#include "Drawing/Draw_Overlay.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_Gui.h"
#include "Input/IO_Input.h"
#include "Platform/Timing.h"
#include "Value/RValue.h"

#include <algorithm>
#include <cmath>

namespace
{

// Reference values from Python 3's colorsys (double precision), computed once and kept here:
//   h, s, v = colorsys.rgb_to_hsv(r / 255, g / 255, b / 255)  ->  h * 255, s * 255, v * 255
// over the eight corners of the 24-bit cube and eight colours from random.seed(19).
struct HsvCase
{
    int32_t colour;
    double h, s, v;
};
constexpr HsvCase kToHsv[] = {
    {0x000000, 0.0000, 0.0000, 0.0000},       {0xFFFFFF, 0.0000, 0.0000, 255.0000},
    {0x0000FF, 0.0000, 255.0000, 255.0000},   {0x00FF00, 85.0000, 255.0000, 255.0000},
    {0xFF0000, 170.0000, 255.0000, 255.0000}, {0x00FFFF, 42.5000, 255.0000, 255.0000},
    {0xFF00FF, 212.5000, 255.0000, 255.0000}, {0xFFFF00, 127.5000, 255.0000, 255.0000},
    {0x16255C, 9.1071, 194.0217, 92.0000},    {0x3DCAE0, 36.7638, 185.5580, 224.0000},
    {0x662483, 225.4737, 184.9237, 131.0000}, {0xC97D60, 158.2619, 133.2090, 201.0000},
    {0xB1C01D, 123.5890, 216.4844, 192.0000}, {0x9427A4, 217.9400, 194.3598, 164.0000},
    {0x4BE8B5, 56.3057, 172.5647, 232.0000},  {0x85AC17, 116.3758, 220.9012, 172.0000},
};

// r, g, b = colorsys.hsv_to_rgb((h / 255) % 1, s / 255, v / 255), each channel int(x * 255 + 0.5) clamped to 0..255,
// r + g * 256 + b * 65536; random triples (random.seed(7), two decimals) whose channels lie at least 0.01 from a
// rounding edge, so single and double precision agree.
struct FromHsvCase
{
    float h, s, v;
    int32_t colour;
};
constexpr FromHsvCase kFromHsv[] = {
    {0.00f, 0.00f, 255.00f, 16777215},     {255.00f, 255.00f, 255.00f, 255},    {85.00f, 255.00f, 255.00f, 65280},
    {170.00f, 255.00f, 255.00f, 16711680}, {42.50f, 128.00f, 200.00f, 6605000}, {82.58f, 38.47f, 165.99f, 9283214},
    {18.47f, 136.65f, 93.25f, 2834781},    {14.79f, 129.40f, 9.56f, 329226},    {110.58f, 17.81f, 23.13f, 1447702},
    {108.25f, 210.85f, 31.57f, 1318917},   {56.93f, 160.00f, 241.67f, 5960382}, {147.16f, 101.15f, 248.95f, 16370582},
};

// Per channel round(a * (1 - t) + b * t) & 255 with Python's round (ties to even).
struct MergeCase
{
    int32_t a, b;
    float t;
    int32_t merged;
};
constexpr MergeCase kMerge[] = {
    {0x000000, 0xFFFFFF, 0.50f, 0x808080}, {0x000000, 0xFFFFFF, 2.00f, 0xFEFEFE}, {0x102030, 0x405060, 0.25f, 0x1C2C3C},
    {0xCAC8D0, 0xE16F2D, 0.50f, 0xD69C7E}, {0x991D2F, 0x51296F, 0.50f, 0x75234F}, {0xD012C0, 0x7736F9, 0.50f, 0xA424DC},
    {0x3726CA, 0x6A26AF, 0.50f, 0x5026BC}, {0xC7D2CB, 0x620E0B, 0.50f, 0x94706B},
};

TEST(ColourRules, AgreeWithTheReference)
{
    for (const HsvCase& c : kToHsv)
    {
        const HSVTriple hsv = Colour_ToHSV(c.colour);
        EXPECT_NEAR(hsv.h, c.h, 1e-3) << std::hex << c.colour;
        EXPECT_NEAR(hsv.s, c.s, 1e-3) << std::hex << c.colour;
        EXPECT_NEAR(hsv.v, c.v, 1e-3) << std::hex << c.colour;
    }
    for (const FromHsvCase& c : kFromHsv)
        EXPECT_EQ(Colour_FromHSV(Colour_MakeHSVTriple(c.h, c.s, c.v)), c.colour) << c.h << " " << c.s << " " << c.v;
    for (const MergeCase& c : kMerge)
        EXPECT_EQ(Colour_Merge(c.a, c.b, c.t), c.merged) << std::hex << c.a << " " << c.b;
    // A round trip through HSV keeps every corner of the cube.
    for (int32_t corner : {0x000000, 0xFFFFFF, 0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF, 0xFFFF00})
        EXPECT_EQ(Colour_FromHSV(Colour_ToHSV(corner)), corner);
    EXPECT_EQ(Colour_MakeRGB(300, 0, 1), 300 + 65536); // no clamping
    EXPECT_EQ(Colour_MakeRGBBytes(300, 0, 1), 44 + 65536);
}

TEST_F(DrawingTest, AlphaColourAndPrecisionFollowTheirRules)
{
    Call("draw_set_alpha", {ScopedValue(0.5)});
    EXPECT_DOUBLE_EQ(Call("draw_get_alpha").val, double(127.0f / 255.0f));
    Call("draw_set_colour", {ScopedValue(255.0)});
    EXPECT_EQ(Call("draw_get_colour").val, 255.0);
    EXPECT_EQ(Draw_GetColour(), 0x7F0000FFu);
    Call("draw_set_alpha", {ScopedValue(2.0)});
    EXPECT_EQ(g_DrawState.alpha, 255u);
    Call("draw_set_alpha", {ScopedValue(-1.0)});
    EXPECT_EQ(g_DrawState.alpha, 0u);

    const int32_t kPrecisions[][2] = {{30, 28}, {3, 4}, {2, 4}, {100, 64}, {64, 64}, {24, 24}};
    for (const auto& p : kPrecisions)
    {
        Call("draw_set_circle_precision", {ScopedValue(double(p[0]))});
        EXPECT_EQ(Call("draw_get_circle_precision").val, double(p[1])) << p[0];
        // The last table entry closes the figure.
        EXPECT_NEAR(g_DrawState.cosTable[p[1]], 1.0f, 1e-5f);
        EXPECT_NEAR(g_DrawState.sinTable[p[1]], 0.0f, 1e-5f);
    }
}

TEST_F(DrawingTest, RectanglesSpanWithTheOffsetOnTheSecondCorner)
{
    struct Case
    {
        float x1, y1, x2, y2;
        float left, top, right, bottom;
    };
    const Case kCases[] = {
        {0, 0, 10, 10, 0, 0, 11.01f, 11.01f},
        {10, 10, 0, 0, 1, 1, 10.01f, 10.01f},
        {0.5f, 0, 9.5f, 4.25f, 0.5f, 0, 10.5f, 5.25f},
    };
    for (const Case& c : kCases)
    {
        Draw_Rectangle(c.x1, c.y1, c.x2, c.y2, false);
        const auto v = Drawn<TexturedVertex>();
        ASSERT_EQ(v.size(), 6u);
        float l = 1e9f, t = 1e9f, r = -1e9f, b = -1e9f;
        for (const TexturedVertex& p : v)
            l = std::min(l, p.x), t = std::min(t, p.y), r = std::max(r, p.x), b = std::max(b, p.y);
        EXPECT_FLOAT_EQ(l, c.left);
        EXPECT_FLOAT_EQ(t, c.top);
        EXPECT_FLOAT_EQ(r, c.right);
        EXPECT_FLOAT_EQ(b, c.bottom);
    }
    // Corners given right to left: colour 1 still lands on the sorted top-left corner.
    Draw_RectangleColour(10, 10, 0, 0, 0x11, 0x22, 0x33, 0x44, false);
    for (const TexturedVertex& p : Drawn<TexturedVertex>())
    {
        const uint32_t expected = p.x == 1.0f ? (p.y == 1.0f ? 0x11 : 0x44) : (p.y == 1.0f ? 0x22 : 0x33);
        EXPECT_EQ(p.colour, 0xFF000000u | expected) << p.x << "," << p.y;
    }
    // An outline is a closed strip and the four corner points.
    Draw_Rectangle(0, 0, 10, 10, true);
    EXPECT_EQ(DrawKinds(), (std::vector<int64_t>{3, 1}));
}

TEST_F(DrawingTest, ConsecutiveFilledShapesShareOneBatch)
{
    // The batch's staging block grows by flushing first; once grown, shapes join.
    for (int i = 0; i < 2000; ++i)
        Draw_Rectangle(0, 0, 1, 1, false);
    DrawKinds();
    for (int i = 0; i < 50; ++i)
    {
        Draw_Rectangle(float(i), 0, float(i) + 5, 5, false);
        Draw_Healthbar(0, 0, 100, 10, 50, 0x202020, 0xFF, 0xFFFF, 0xFF00, 0, true, false);
    }
    EXPECT_EQ(DrawKinds().size(), 1u);
    for (int i = 0; i < 50; ++i)
        Draw_Line(0, 0, float(i), 10);
    EXPECT_EQ(DrawKinds().size(), 1u);
}

TEST_F(DrawingTest, HealthBarsGrowAndColourByTheirAmount)
{
    // Nothing at all for an empty bar without its back.
    Draw_Healthbar(0, 0, 100, 10, 0, 0x202020, 0xFF, 0x80FF, 0xFF00, 0, false, true);
    EXPECT_TRUE(Drawn<TexturedVertex>().empty());

    struct Case
    {
        float amount;
        int32_t direction;
        float left, top, right, bottom; // of the bar, before the offset of the second corner
        uint32_t colour;
    };
    const int32_t mid = Colour_Merge(0xFF, 0xFF00, 0.5f);
    const Case kCases[] = {
        {150, 0, 0, 0, 100, 10, 0xFF00},                                // full, in the maximum colour
        {50, 0, 0, 0, 50, 10, uint32_t(mid)},                           // from the left
        {50, 1, 50, 0, 100, 10, uint32_t(mid)},                         // from the right
        {50, 2, 0, 0, 100, 5, uint32_t(mid)},                           // from the top
        {50, 3, 0, 5, 100, 10, uint32_t(mid)},                          // from the bottom
        {25, 7, 0, 0, 25, 10, uint32_t(Colour_Merge(0xFF, mid, 0.5f))}, // any other direction: from the left
    };
    for (const Case& c : kCases)
    {
        Draw_Healthbar(0, 0, 100, 10, c.amount, 0x202020, 0xFF, mid, 0xFF00, c.direction, false, false);
        const auto v = Drawn<TexturedVertex>();
        ASSERT_EQ(v.size(), 6u) << c.amount << " " << c.direction;
        float l = 1e9f, t = 1e9f, r = -1e9f, b = -1e9f;
        for (const TexturedVertex& p : v)
            l = std::min(l, p.x), t = std::min(t, p.y), r = std::max(r, p.x), b = std::max(b, p.y);
        EXPECT_FLOAT_EQ(l, c.left) << c.direction;
        EXPECT_FLOAT_EQ(t, c.top) << c.direction;
        EXPECT_FLOAT_EQ(r, c.right + 1.01f) << c.direction;
        EXPECT_FLOAT_EQ(b, c.bottom + 1.01f) << c.direction;
        EXPECT_EQ(v[0].colour, 0xFF000000u | c.colour) << c.direction;
    }
    // With a border, the second outline is around the bar, not the box.
    Draw_Healthbar(0, 0, 100, 10, 50, 0x202020, 0xFF, mid, 0xFF00, 0, true, true);
    auto v = Drawn<TexturedVertex>();
    ASSERT_EQ(v.size(), 6u + 5 + 4 + 6 + 5 + 4);
    EXPECT_FLOAT_EQ(v[6 + 5 + 4 + 6 + 1].x, 51.01f);
}

TEST_F(DrawingTest, CirclesAndRoundRectanglesFollowThePrecision)
{
    Draw_SetCirclePrecision(8);
    Draw_Circle(10, 20, 5, false);
    auto v = Drawn<ColouredVertex>();
    ASSERT_EQ(v.size(), 24u);
    EXPECT_FLOAT_EQ(v[0].x, 11);
    EXPECT_FLOAT_EQ(v[0].y, 21);
    EXPECT_FLOAT_EQ(v[1].x, 16);
    Draw_Circle(10, 20, 5, true);
    EXPECT_EQ(Drawn<ColouredVertex>().size(), 9u);
    // precision + 6 vertices as a fan around the centre: (precision + 4) triangles.
    Draw_RoundRect(0, 0, 40, 20, 10, 10, false);
    EXPECT_EQ(Drawn<TexturedVertex>().size(), size_t(3 * (8 + 4)));
    // Zero-length wide lines and arrows draw nothing.
    Draw_LineWidth(5, 5, 5, 5, 3);
    Draw_Arrow(5, 5, 5, 5, 3);
    EXPECT_TRUE(DrawKinds().empty());
}

TEST_F(DrawingTest, TheBuilderSendsWholePrimitivesOnly)
{
    // A triangle list of seven vertices sends six; the seventh must not join the next batch.
    Call("draw_primitive_begin", {ScopedValue(4.0)});
    for (int i = 0; i < 7; ++i)
        Call("draw_vertex", {ScopedValue(double(i)), ScopedValue(double(i * 2))});
    Call("draw_primitive_end");
    Draw_Line(100, 100, 200, 200);
    VertexBuilder_Flush();
    const auto draws = CallsOf(Host::NullGpu::Op::Draw);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].d, 6);
    EXPECT_EQ(draws[1].d, 2);
    gpu.ClearCalls();

    struct Case
    {
        int32_t kind, vertices;
        int64_t sent; // 0: nothing drawn
    };
    const Case kCases[] = {{1, 3, 3}, {2, 5, 4}, {3, 1, 0}, {3, 4, 4}, {5, 2, 0}, {5, 5, 5}, {6, 3, 3}, {99, 9, 0}};
    for (const Case& c : kCases)
    {
        Draw_PrimitiveBegin(c.kind, nullptr);
        for (int i = 0; i < c.vertices; ++i)
            Draw_VertexColour(float(i), 1, 0x123456, 1.0f);
        Draw_PrimitiveEnd();
        const auto v = Drawn<TexturedVertex>();
        EXPECT_EQ(int64_t(v.size()), c.sent) << c.kind << " " << c.vertices;
        if (!v.empty())
        {
            EXPECT_EQ(v[0].colour, 0xFF123456u);
        }
    }
    // 1001 vertices at most; ending twice draws twice; no pixel offset on builder vertices.
    Draw_PrimitiveBegin(1, nullptr);
    for (int i = 0; i < 1100; ++i)
        Draw_Vertex(float(i), 2);
    Draw_PrimitiveEnd();
    Draw_PrimitiveEnd();
    const auto v = Drawn<TexturedVertex>();
    ASSERT_EQ(v.size(), 2002u);
    EXPECT_EQ(v[1000].x, 1000.0f);
    EXPECT_EQ(v[1001].x, 0.0f);
    EXPECT_EQ(v[0].y, 2.0f);
}

TEST_F(DrawingTest, QuadColoursMarkCornersOnlyWithCornerIds)
{
    const uint32_t* plain = Draw_GetQuadColours(0xFFFFFF, 0.5f);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(plain[k], 0x7FFFFFFFu);
    Call("shader_enable_corner_id", {ScopedValue(1.0)});
    for (int32_t colour : {0xFFFFFF, 0x336699})
    {
        const uint32_t* ids = Draw_GetQuadColours(colour, 1.0f);
        for (uint32_t k = 0; k < 4; ++k)
        {
            EXPECT_EQ(ids[k] & 1u, k & 1u) << k;
            EXPECT_EQ((ids[k] >> 16) & 1u, k >> 1) << k;
            EXPECT_EQ(ids[k] & 0xFFFEFFFEu, ((0xFF000000u | uint32_t(colour)) & 0xFFFEFFFEu)) << k;
        }
    }
    Call("shader_enable_corner_id", {ScopedValue(0.0)});
}

TEST_F(DrawingTest, BuiltInsRegisterTheArgumentCountsTheyRead)
{
    const std::pair<const char*, int32_t> kCounts[] = {
        {"draw_healthbar", 11},           {"draw_triangle_colour", 10},
        {"draw_roundrect_colour_ext", 9}, {"draw_primitive_begin_texture", 2},
        {"draw_vertex_texture_color", 6}, {"draw_path", 4},
        {"draw_getpixel_ext", 2},         {"merge_color", 3},
        {"draw_primitive_end", 0}};
    for (const auto& [name, count] : kCounts)
    {
        int32_t id = -1;
        ASSERT_TRUE(Builtin_Resolve(name, &id)) << name;
        int32_t registered = -2;
        Builtin_GetEntry(id, nullptr, nullptr, &registered);
        EXPECT_EQ(registered, count) << name;
    }
}

} // namespace

namespace
{

TEST_F(DrawingTest, TimeBarsDrawOneBarPerMarkerAndTheQuarterLines)
{
    static int64_t now = 0;
    now = 0;
    g_DebugOverlayClock = [] { return now; };
    g_DebugOverlay = DebugOverlayState{};
    DebugOverlay_StartFrame();
    now = 1000;
    DebugOverlay_PushTimeBar(0xFF0000FFu, "Update");
    now = 6000;
    DebugOverlay_PopTimeBar();
    DebugOverlay_PushTimeBar(0xFF00FFFFu, "Draw");
    now = 16666;
    DebugOverlay_PopTimeBar();
    DebugOverlay_PopTimeBar();
    DebugOverlay_BeginDraw();
    DebugOverlay_DrawTimeBars(640);
    DebugOverlay_EndDraw();
    const auto v = Drawn<ColouredVertex>();
    ASSERT_EQ(v.size(), 3u * 6 + 10);
    EXPECT_EQ(v[0].colour, 0xFF000080u); // Total first, the nested bars over it
    EXPECT_FLOAT_EQ(v[1].x, 16666.0f / TIMEBAR_SCALE * 640.0f);
    EXPECT_EQ(v[6].colour, 0xFF0000FFu);
    EXPECT_FLOAT_EQ(v[6].x, 1000.0f / TIMEBAR_SCALE * 640.0f);
    EXPECT_FLOAT_EQ(v[18 + 2].x, 160.0f); // the quarter lines at 0, 160, 320, 480, 640
    EXPECT_FLOAT_EQ(v[18 + 8].x, 640.0f);
    g_DebugOverlayClock = &Timing_GetMicroseconds;
    g_DebugOverlay = DebugOverlayState{};
}

// Visible virtual keys draw as two white triangles each in window pixels over the frame: a GUI coordinate is scaled
// from the GUI layer's size to the window's, or taken as a window pixel when no GUI size is set.
TEST_F(DrawingTest, VisibleVirtualKeysDrawOverTheFrameInWindowPixels)
{
    IO_Reset();
    *IO_VirtualKey(2) = VirtualKey{VIRTUAL_KEY_IN_USE | VIRTUAL_KEY_VISIBLE, 2, 10, 20, 110, 70, 100, 50, {}, 'K', 0};
    *IO_VirtualKey(5) = VirtualKey{VIRTUAL_KEY_IN_USE, 5, 0, 0, 64, 64, 64, 64, {}, 'H', 0};
    g_Graphics.windowWidth = 640, g_Graphics.windowHeight = 480;
    struct Case
    {
        int32_t guiWidth, guiHeight;
        float scale;
    };
    for (const Case& c : {Case{-1, -1, 1.0f}, Case{320, 240, 2.0f}})
    {
        g_GuiSettings.width = c.guiWidth, g_GuiSettings.height = c.guiHeight;
        IO_DrawVirtualKeys();
        const auto v = Drawn<ColouredVertex>();
        ASSERT_EQ(v.size(), 6u) << "the hidden key draws nothing";
        const float l = 10 * c.scale, t = 20 * c.scale, r = 110 * c.scale, b = 70 * c.scale;
        const float px[6] = {l, r, r, r, l, l}, py[6] = {t, t, b, b, b, t};
        for (size_t k = 0; k < 6; ++k)
        {
            EXPECT_FLOAT_EQ(v[k].x, px[k]) << c.scale << " vertex " << k;
            EXPECT_FLOAT_EQ(v[k].y, py[k]) << c.scale << " vertex " << k;
            EXPECT_EQ(v[k].colour, 0xFFFFFFFFu);
        }
    }
    IO_VirtualKey(2)->flags = VIRTUAL_KEY_IN_USE;
    IO_DrawVirtualKeys();
    EXPECT_TRUE(Drawn<ColouredVertex>().empty());
    g_GuiSettings = GuiSettings{};
    IO_Reset();
}

} // namespace

namespace
{

TEST_F(DrawingTest, ArrayResultsHoldNumbersTextsAndPushedCopies)
{
    ScopedValue reals;
    const double numbers[3] = {1.5, -2, 3};
    Array_CreateReals(reals, 3, numbers);
    EXPECT_EQ(Numbers(reals), (std::vector<double>{1.5, -2, 3}));
    ScopedValue mixed;
    const std::pair<double, const char*> parts[2] = {{7, nullptr}, {0, "pier"}};
    Array_CreateMixed(mixed, 2, parts);
    ASSERT_EQ(Array_LengthOf(mixed), 2);
    EXPECT_EQ(mixed.pArray->m_Array[0].val, 7.0);
    EXPECT_STREQ(mixed.pArray->m_Array[1].GetString(), "pier");
    ScopedValue text("net");
    Array_PushValue(mixed, text);
    ASSERT_EQ(Array_LengthOf(mixed), 3);
    EXPECT_STREQ(mixed.pArray->m_Array[2].GetString(), "net");
    ScopedValue notArray(4.0);
    Array_PushValue(notArray, text);
    EXPECT_EQ(Array_LengthOf(notArray), -1);
}

} // namespace
