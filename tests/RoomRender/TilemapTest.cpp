// Tilemaps and single tiles on the recording null device: the cells drawn under a view against a brute-force
// overlap test, the eight mirror/flip/rotate cases against the tile turned by its definition, masks and animation
// frames, trimmed pages through the general quad, and tile sets that cannot be drawn.
#include "RoomRender/RoomRenderTestSupport.h"

#include "Room/Room_Layers.h"
#include "RoomRender/Room_Tilemap.h"

#include <cmath>
#include <random>
#include <set>
#include <utility>

namespace
{

struct Map
{
    CLayerTilemapElement element;
    std::vector<uint32_t> cells;
    Map(int32_t w, int32_t h, uint32_t word)
    {
        cells.assign(size_t(w) * size_t(h), word);
        element.tileset = 0;
        element.width = w;
        element.height = h;
        element.cells = cells.data();
    }
    ~Map() { element.cells = nullptr; }
};

TEST_F(RoomRenderTest, TheCellsDrawnUnderAViewAreThoseWhoseQuadMeetsIt)
{
    LoadTileset({});
    Map map(30, 20, 1);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(-300.0f, 300.0f), size(0.0f, 200.0f);
    for (int round = 0; round < 200; ++round)
    {
        const float ox = pos(rng), oy = pos(rng);
        RoomViewRect view;
        view.left = pos(rng);
        view.top = pos(rng);
        view.right = view.left + size(rng);
        view.bottom = view.top + size(rng);
        if (round % 5 == 0) view.left = std::trunc(ox) + 8.0f * float(round % 7); // on a cell edge
        Tilemap_Draw(view, nullptr, map.element, ox, oy, 3.0f);
        std::set<std::pair<int, int>> drawn, expected;
        const float tx = std::trunc(ox), ty = std::trunc(oy);
        for (const DrawnQuad& q : Quads())
        {
            drawn.insert({int(std::lround((q.tl.x - tx) / 8.0f)), int(std::lround((q.tl.y - ty) / 8.0f))});
            EXPECT_EQ(q.tl.z, 3.0f);
            EXPECT_EQ(q.br.x - q.tl.x, 8.0f);
        }
        // A cell is drawn when its quad [x, x + 8] starts at or before the view's far edge and ends past its near
        // edge (a cell that only touches the near edge is left out, one touching the far edge is drawn).
        for (int r = 0; r < 20; ++r)
            for (int c = 0; c < 30; ++c)
            {
                const float x = tx + 8.0f * float(c), y = ty + 8.0f * float(r);
                if (x <= view.right && x + 8.0f > view.left && y <= view.bottom && y + 8.0f > view.top)
                    expected.insert({c, r});
            }
        ASSERT_EQ(drawn, expected) << "round " << round;
    }
}

// The source corner (0 or 1 in u and v) that a displayed corner shows: the tile mirrored (x -> 1 - x), then flipped
// (y -> 1 - y), then turned a quarter clockwise (the displayed (x, y) shows (y, 1 - x) of the turned-from image).
std::pair<int, int> SourceCorner(int x, int y, bool mirror, bool flip, bool rotate)
{
    if (rotate)
    {
        const int sx = y, sy = 1 - x;
        x = sx;
        y = sy;
    }
    if (flip) y = 1 - y;
    if (mirror) x = 1 - x;
    return {x, y};
}

TEST_F(RoomRenderTest, MirrorFlipAndRotateTurnTheTileAsDefined)
{
    LoadTileset({});
    Map map(1, 1, 0);
    float rect[4];
    TileRect(3, rect);
    for (uint32_t bits = 0; bits < 8; ++bits)
    {
        const bool mirror = bits & 1, flip = bits & 2, rotate = bits & 4;
        map.cells[0] = 3u | (mirror ? TILE_MIRROR : 0) | (flip ? TILE_FLIP : 0) | (rotate ? TILE_ROTATE : 0);
        Tilemap_Draw({0, 0, 100, 100}, nullptr, map.element, 0, 0, 0);
        std::vector<DrawnQuad> q = Quads();
        ASSERT_EQ(q.size(), 1u) << bits;
        const TexturedVertex* corners[4] = {&q[0].tl, &q[0].tr, &q[0].bl, &q[0].br};
        const int at[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(corners[i]->x, 8.0f * float(at[i][0]));
            EXPECT_EQ(corners[i]->y, 8.0f * float(at[i][1]));
            auto [sx, sy] = SourceCorner(at[i][0], at[i][1], mirror, flip, rotate);
            EXPECT_FLOAT_EQ(corners[i]->u, rect[sx ? 2 : 0]) << "bits " << bits << " corner " << i;
            EXPECT_FLOAT_EQ(corners[i]->v, rect[sy ? 3 : 1]) << "bits " << bits << " corner " << i;
        }
    }
}

TEST_F(RoomRenderTest, MasksAndAnimationFramesChooseTheTileShown)
{
    LoadTileset({});
    struct Case
    {
        uint32_t word, elementMask, globalMask;
        float frame;
        int32_t shown; // tile drawn, -1 for nothing
        bool mirrored;
    };
    const Case cases[] = {
        {1, 0x7FFFFFFF, 0x7FFFFFFF, 0, 1, false},
        {1, 0x7FFFFFFF, 0x7FFFFFFF, 1.9f, 2, false},         // frame 1 of tile 1 is tile 2
        {3, 0x7FFFFFFF, 0x7FFFFFFF, 1, -1, false},           // frame 1 of tile 3 is entry 0: nothing
        {0x30000000, 0x7FFFFFFF, 0x7FFFFFFF, 0, -1, false},  // index 0 with flag bits: nothing
        {2 | TILE_MIRROR, 0x7FFFFFFF, 0x7FFFF, 0, 2, false}, // the global mask drops the flags
        {2 | TILE_MIRROR, 0x7FFFFFFF, 0x7FFFFFFF, 0, 2, true},
        {2, 0x7FFFFFFF, 0, 0, -1, false},   // mask 0: nothing
        {2, 0x1, 0x7FFFFFFF, 0, -1, false}, // the element mask leaves index 0
        {3, 0x1, 0x7FFFFFFF, 0, 1, false},
        {7, 0x7FFFFFFF, 0x7FFFFFFF, 0, -1, false}, // beyond the tile count: no frame-table entry
        {0x7FFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0, -1, false},
    };
    Map map(1, 1, 0);
    for (const Case& c : cases)
    {
        map.cells[0] = c.word;
        map.element.mask = c.elementMask;
        map.element.frame = c.frame;
        TileGlobalMask = c.globalMask;
        Tilemap_Draw({0, 0, 100, 100}, nullptr, map.element, 0, 0, 0);
        std::vector<DrawnQuad> q = Quads();
        if (c.shown < 0)
        {
            EXPECT_TRUE(q.empty()) << std::hex << c.word;
            continue;
        }
        ASSERT_EQ(q.size(), 1u) << std::hex << c.word;
        float rect[4];
        TileRect(uint32_t(c.shown), rect);
        EXPECT_FLOAT_EQ(q[0].tl.u, rect[c.mirrored ? 2 : 0]) << std::hex << c.word;
        EXPECT_FLOAT_EQ(q[0].tl.v, rect[1]) << std::hex << c.word;
        EXPECT_EQ(q[0].tl.colour, 0xFFFFFFFFu);
    }
}

TEST_F(RoomRenderTest, ALayerAddsItsOffsetAndDepthAndFastPathsTruncateTheOrigin)
{
    LoadTileset({});
    Map map(2, 1, 1);
    map.element.x = 10.7f;
    map.element.y = 0.2f;
    CLayer layer;
    layer.x = 5;
    layer.y = 3;
    g_DrawState.depth = -40;
    Tilemap_Draw({0, 0, 100, 100}, &layer, map.element, 999, 999, 77);
    std::vector<DrawnQuad> q = Quads();
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0].tl.x, 15.0f);
    EXPECT_EQ(q[0].tl.y, 3.0f);
    EXPECT_EQ(q[1].tl.x, 23.0f);
    EXPECT_EQ(q[0].tl.z, -40.0f);
    layer.elementsHead = nullptr;
}

TEST_F(RoomRenderTest, TrimmedPagesDrawEachTileAsAGeneralQuadWithoutTruncating)
{
    LoadTileset({.trimmed = true});
    Map map(3, 1, 0);
    map.cells[0] = 1;
    map.cells[2] = 2 | TILE_ROTATE;
    // The slow path visits every cell: the view does not cull it.
    Tilemap_Draw({500, 500, 600, 600}, nullptr, map.element, 10.7f, 4.0f, 9.0f);
    std::vector<DrawnQuad> q = Quads();
    ASSERT_EQ(q.size(), 2u);
    EXPECT_NEAR(q[0].tl.x, 10.7f, 1e-5);
    EXPECT_EQ(q[0].tl.z, 9.0f);
    // Rotated: a quarter turn clockwise about the anchor (x + height, y) covers the cell.
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (const TexturedVertex* v : {&q[1].tl, &q[1].tr, &q[1].bl, &q[1].br})
    {
        minX = std::min(minX, v->x), maxX = std::max(maxX, v->x);
        minY = std::min(minY, v->y), maxY = std::max(maxY, v->y);
    }
    EXPECT_NEAR(minX, 26.7f, 1e-4);
    EXPECT_NEAR(maxX, 34.7f, 1e-4);
    EXPECT_NEAR(minY, 4.0f, 1e-4);
    EXPECT_NEAR(maxY, 12.0f, 1e-4);
}

TEST_F(RoomRenderTest, SingleTilesTakeTheDrawColourAndWrapTheirFrame)
{
    LoadTileset({.frames = 4});
    Draw_SetColour(0x336699);
    Draw_SetAlpha(0.5f);
    struct Case
    {
        int32_t frame;
        uint32_t shown;
    };
    // Tile 1 at frame f shows tile (1 + f) mod 4; 3 + 1 wraps to 0, which shows nothing.
    for (Case c : {Case{0, 1}, Case{5, 2}, Case{-1, 0}, Case{-2, 3}, Case{-6, 3}, Case{2, 3}})
    {
        Tile_Draw({}, 0, 1, c.frame, 2.5f, 4.0f, 12.0f);
        std::vector<DrawnQuad> q = Quads();
        if (c.shown == 0)
        {
            EXPECT_TRUE(q.empty()) << c.frame;
            continue;
        }
        ASSERT_EQ(q.size(), 1u) << c.frame;
        float rect[4];
        TileRect(c.shown, rect);
        EXPECT_FLOAT_EQ(q[0].tl.u, rect[0]) << c.frame;
        EXPECT_EQ(q[0].tl.x, 2.5f);
        EXPECT_EQ(q[0].br.y, 12.0f);
        EXPECT_EQ(q[0].tl.z, 12.0f);
        EXPECT_EQ(q[0].tl.colour, Draw_GetColour());
    }
}

TEST_F(RoomRenderTest, TileSetsThatCannotBeCutDrawNothing)
{
    for (TilesetSpec bad :
         {TilesetSpec{.tw = 0}, TilesetSpec{.th = -2}, TilesetSpec{.frames = 0}, TilesetSpec{.columns = 0}})
    {
        Background_Clear();
        Texture_ClearGameData();
        LoadTileset(bad);
        Map map(2, 2, 1);
        Tilemap_Draw({0, 0, 100, 100}, nullptr, map.element, 0, 0, 0);
        Tile_Draw({}, 0, 1, 0, 0, 0, 0);
        EXPECT_TRUE(Quads().empty());
    }
    // No tile set at all.
    Map map(2, 2, 1);
    map.element.tileset = 5;
    Tilemap_Draw({0, 0, 100, 100}, nullptr, map.element, 0, 0, 0);
    EXPECT_TRUE(Quads().empty());
}

} // namespace
