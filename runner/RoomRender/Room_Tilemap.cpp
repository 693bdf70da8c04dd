// Tilemaps and single tiles: the tile set's page set up once per draw, then the visible cells written straight into
// the vertex batch, or drawn one general quad each when the page entry is trimmed.
#include "RoomRender/Room_Tilemap.h"

#include "Drawing/Draw_State.h"
#include "Graphics/VertexBuilder.h"
#include "Room/Room_Builtins.h"
#include "Room/Room_Layers.h"
#include "Resource/Texture_Backgrounds.h"
#include "Texture/Texture_Draw.h"
#include "Texture/Texture_Table.h"

#include <algorithm>
#include <cmath>

namespace
{

// What one draw needs of a tile set and its page.
struct TilesetDraw
{
    const CBackground* set = nullptr;
    const TexturePageEntry* entry = nullptr;
    GRTexture* texture = nullptr;
    // Chosen by Setup from the page entry and decides the path: true lets the draws write vertices
    // from the texture coordinates below, false sends each tile through the general quad with sx
    // and sy.
    bool fast = false;
    // Fast path, in texture coordinates: one tile's size, the step from one column (row) to the next, the first
    // tile's top-left.
    float tileU = 0, tileV = 0, stepU = 0, stepV = 0, originU = 0, originV = 0;
    // Page pixels per image pixel.
    float sx = 1, sy = 1;
};

// Fills d only once every check has passed, so after false the caller has nothing to draw with.
// The later arithmetic relies on these checks: tile sizes, columns and frames per tile all serve
// as divisors or moduli further down.
bool Setup(const CBackground* set, TilesetDraw& d)
{
    if (!set || !set->PageEntry()) return false;
    if (set->tileWidth <= 0 || set->tileHeight <= 0 || set->framesPerTile < 1 || set->columns < 1) return false;
    const TexturePageEntry* e = set->PageEntry();
    if (e->frameWidth <= 0 || e->frameHeight <= 0) return false;
    // A page still loading draws nothing this frame.
    if (!Texture_Prepare(e->texture, false, false, false, true)) return false;
    TextureSlot* slot = Texture_Get(e->texture, false, false, false, true);
    if (!slot || !slot->Resident()) return false;
    d.set = set;
    d.entry = e;
    d.texture = slot->texture;
    // An image 1024 wide stored 512 wide on its page gives 0.5; tile sizes and borders are in
    // image pixels and need this factor, while the entry's x and y are already page pixels.
    d.sx = float(e->width) / float(e->frameWidth);
    d.sy = float(e->height) / float(e->frameHeight);
    // Only an entry whose crop fills the whole frame qualifies, since the fast path places tiles
    // by plain multiplication and takes no account of a crop offset.
    d.fast = e->xOffset == 0 && e->yOffset == 0 && e->cropWidth == e->frameWidth && e->cropHeight == e->frameHeight;
    const float ux = slot->texelWidth * d.sx, uy = slot->texelHeight * d.sy;
    d.tileU = float(set->tileWidth) * ux;
    d.tileV = float(set->tileHeight) * uy;
    // The border lies on both sides of each tile: 16-pixel tiles with a border of 2 repeat every
    // 20 pixels, the first starting at 2.
    d.stepU = float(set->tileWidth + 2 * set->borderX) * ux;
    d.stepV = float(set->tileHeight + 2 * set->borderY) * uy;
    d.originU = float(e->x) * slot->texelWidth + float(set->borderX) * ux;
    d.originV = float(e->y) * slot->texelHeight + float(set->borderY) * uy;
    return true;
}

// The tile shown for a masked cell word at a frame; 0 for nothing (empty, no frame-table entry, or entry 0).
uint32_t ShownTile(const CBackground& set, uint32_t word, int32_t frame)
{
    const uint32_t index = word & TILE_INDEX_MASK;
    if (index == 0 || int64_t(index) >= int64_t(set.tileCount)) return 0;
    // The frame table holds framesPerTile entries per tile index: with 4 frames, index 3 at frame
    // 2 reads entry 14.
    const int32_t k = set.Frame(index * uint32_t(set.framesPerTile) + uint32_t(frame));
    return k > 0 ? uint32_t(k) : 0;
}

// The frame a tilemap shows: its animation frame truncated, kept inside the tile set's frames.
int32_t FrameOf(float frame, int32_t framesPerTile)
{
    // Written as a negated comparison so that NaN gives frame 0 as well as negative values.
    if (!(frame >= 0.0f)) return 0;
    // The cap at 1e9 comes before the cast because converting an oversized float to an int is
    // undefined. With 4 frames, 2.7 shows frame 2 and 9.0 stays on frame 3.
    return std::min(int32_t(std::min(frame, 1e9f)), framesPerTile - 1);
}

// Corner texture coordinates (top-left, top-right, bottom-left, bottom-right) of tile k with the word's flags.
struct Corners
{
    float u[4], v[4];
};
// Tile 9 in a set of 8 columns is column 1, row 1. Mirror and flip swap the edges first, so a
// rotation turns the already mirrored image.
Corners TileCorners(const TilesetDraw& d, uint32_t k, uint32_t word)
{
    const uint32_t columns = uint32_t(d.set->columns);
    float l = d.originU + float(k % columns) * d.stepU, t = d.originV + float(k / columns) * d.stepV;
    float r = l + d.tileU, b = t + d.tileV;
    if (word & TILE_MIRROR) std::swap(l, r);
    if (word & TILE_FLIP) std::swap(t, b);
    // A quarter turn clockwise: the image's bottom-left lands on the quad's top-left and its
    // top-left on the top-right.
    if (word & TILE_ROTATE) return {{l, l, r, r}, {b, t, b, t}};
    return {{l, r, l, r}, {t, t, b, b}};
}

// Writes six vertices, two triangles sharing the top-right to bottom-left diagonal; v must have
// room for all six.
void WriteTile(TexturedVertex* v, const Corners& c, float x, float y, float w, float h, float z, uint32_t colour)
{
    const TexturedVertex tl{c.u[0], c.v[0], colour, x, y, z}, tr{c.u[1], c.v[1], colour, x + w, y, z},
        bl{c.u[2], c.v[2], colour, x, y + h, z}, br{c.u[3], c.v[3], colour, x + w, y + h, z};
    v[0] = tl;
    v[1] = tr;
    v[2] = bl;
    v[3] = bl;
    v[4] = tr;
    v[5] = br;
}

// One tile as a general quad (trimmed pages): mirrored and flipped by negative scales, rotated by -90 degrees.
void DrawGeneralTile(const TilesetDraw& d, uint32_t k, uint32_t word, float x, float y, int32_t colour, float alpha)
{
    const CBackground& s = *d.set;
    const uint32_t columns = uint32_t(s.columns);
    const float column = float(k % columns), row = float(k / columns);
    const float tw = float(s.tileWidth), th = float(s.tileHeight);
    const float mirror = (word & TILE_MIRROR) ? 1.0f : 0.0f, flip = (word & TILE_FLIP) ? 1.0f : 0.0f;
    const bool rotate = word & TILE_ROTATE;
    const float left = d.sx * float(s.borderX) + column * d.sx * float(s.tileWidth + 2 * s.borderX);
    const float top = d.sy * float(s.borderY) + row * d.sy * float(s.tileHeight + 2 * s.borderY);
    // A negative scale or a rotation swings the quad away from its origin, so the origin moves to
    // bring it back. A 16-wide tile mirrored at x 100 starts at 116 and runs left to 100; an
    // unflipped rotated one starts th to the right, as its rows then run leftwards.
    const float px = rotate ? (1.0f - flip) * th : mirror * tw;
    const float py = rotate ? mirror * tw : flip * th;
    // The source size is in page pixels, so dividing the scale by sx and sy brings the tile back
    // to its full size in the room.
    s.DrawGeneral(left, top, d.sx * tw, d.sy * th, x + px, y + py, (1.0f - 2.0f * mirror) / d.sx,
                  (1.0f - 2.0f * flip) / d.sy, rotate ? -90.0f : 0.0f, colour, colour, colour, colour, alpha);
}

// A float cell bound as an int, safe for values far outside the map.
int32_t TruncBound(float v)
{
    // The negated test also catches NaN, which would otherwise reach the cast.
    if (!(v > -1e9f)) return -1000000000;
    if (v > 1e9f) return 1000000000;
    return int32_t(v);
}

// Reserves batch vertices in runs, one quad per cell still to visit, packs the shown tiles at the
// front of each run and hands back the unused tail.
void DrawFast(const TilesetDraw& d, const RoomViewRect& view, const CLayerTilemapElement& map, float originX,
              float originY, float depth, uint32_t mask, int32_t frame)
{
    const float tw = float(d.set->tileWidth), th = float(d.set->tileHeight);
    const float ox = std::trunc(originX), oy = std::trunc(originY);
    const int32_t c0 = std::max(0, TruncBound((view.left - ox) / tw));
    // The extra tile width takes in a column cut by the right edge: with tiles of 16 and a view
    // from 100 to 200, columns 6 to 12 are drawn.
    const int32_t c1 = std::min(map.width, TruncBound((view.right - ox + tw) / tw));
    const int32_t r0 = std::max(0, TruncBound((view.top - oy) / th));
    const int32_t r1 = std::min(map.height, TruncBound((view.bottom - oy + th) / th));
    if (c0 >= c1 || r0 >= r1) return;
    int64_t toVisit = int64_t(c1 - c0) * int64_t(r1 - r0);
    const int32_t runLimit = VertexBuilder_GetMaxVerts() / 6;
    TexturedVertex* run = nullptr;
    int32_t runLeft = 0, runSize = 0, written = 0;
    for (int32_t r = r0; r < r1; ++r)
    {
        const uint32_t* row = map.cells + size_t(r) * size_t(map.width);
        for (int32_t c = c0; c < c1; ++c)
        {
            if (runLeft == 0)
            {
                // ReturnVerts takes only a count, so the old run's surplus must go back before the
                // next allocation.
                if (run) VertexBuilder_ReturnVerts((runSize - written) * 6);
                runSize = int32_t(std::min<int64_t>(toVisit, runLimit));
                run =
                    static_cast<TexturedVertex*>(VertexBuilder_AllocVerts(PR_TRIANGLELIST, d.texture, 24, runSize * 6));
                if (!run) return;
                runLeft = runSize;
                written = 0;
            }
            // Empty cells use up the run too, so written can't pass runSize and toVisit stays
            // exact for sizing the next run.
            --runLeft;
            --toVisit;
            const uint32_t word = row[c] & mask;
            const uint32_t k = ShownTile(*d.set, word, frame);
            if (k == 0) continue;
            WriteTile(run + written * 6, TileCorners(d, k, word), ox + float(c) * tw, oy + float(r) * th, tw, th, depth,
                      0xFFFFFFFFu);
            ++written;
        }
    }
    if (run) VertexBuilder_ReturnVerts((runSize - written) * 6);
}

// Visits the whole map without culling against the view, and keeps the origin's fraction where the
// fast path truncates it.
void DrawSlow(const TilesetDraw& d, const CLayerTilemapElement& map, float originX, float originY, float depth,
              uint32_t mask, int32_t frame)
{
    const float tw = float(d.set->tileWidth), th = float(d.set->tileHeight);
    const float savedDepth = g_DrawState.depth;
    // The general quad takes no depth argument, so the depth travels through the draw state and is
    // restored after the loop.
    g_DrawState.depth = depth;
    for (int32_t r = 0; r < map.height; ++r)
        for (int32_t c = 0; c < map.width; ++c)
        {
            const uint32_t word = map.cells[size_t(r) * size_t(map.width) + size_t(c)] & mask;
            const uint32_t k = ShownTile(*d.set, word, frame);
            if (k != 0)
                DrawGeneralTile(d, k, word, originX + float(c) * tw, originY + float(r) * th, int32_t(0xFFFFFF), 1.0f);
        }
    g_DrawState.depth = savedDepth;
}

} // namespace

void Tilemap_Draw(const RoomViewRect& view, const CLayer* layer, const CLayerTilemapElement& map, float x, float y,
                  float depth)
{
    if (!map.cells || map.width <= 0 || map.height <= 0) return;
    TilesetDraw d;
    if (!Setup(Background_Get(map.tileset), d)) return;
    float originX = x, originY = y;
    if (layer)
    {
        // On a layer, the passed x, y and depth are replaced by the map's offset from the layer
        // and the depth already in the draw state.
        originX = map.x + layer->x;
        originY = map.y + layer->y;
        depth = g_DrawState.depth;
    }
    const uint32_t mask = map.mask & TileGlobalMask;
    const int32_t frame = FrameOf(map.frame, d.set->framesPerTile);
    if (d.fast)
        DrawFast(d, view, map, originX, originY, depth, mask, frame);
    else
        DrawSlow(d, map, originX, originY, depth, mask, frame);
}

void Tile_Draw(const RoomViewRect&, int32_t tileset, uint32_t tileData, int32_t frame, float x, float y, float depth)
{
    TilesetDraw d;
    if (!Setup(Background_Get(tileset), d)) return;
    const int32_t frames = d.set->framesPerTile;
    // Frames wrap here, where a tilemap's are clamped: with 4 frames, 5 shows 1 and -1 shows 3.
    int32_t f = frame % frames;
    if (f < 0) f += frames;
    const uint32_t word = tileData & TileGlobalMask;
    const uint32_t k = ShownTile(*d.set, word, f);
    if (k == 0) return;
    if (d.fast)
    {
        auto* v = static_cast<TexturedVertex*>(VertexBuilder_AllocVerts(PR_TRIANGLELIST, d.texture, 24, 6));
        if (v)
            WriteTile(v, TileCorners(d, k, word), x, y, float(d.set->tileWidth), float(d.set->tileHeight), depth,
                      Draw_GetColour());
        return;
    }
    const float savedDepth = g_DrawState.depth;
    g_DrawState.depth = depth;
    const uint32_t colour = Draw_GetColour();
    // The general quad takes colour and alpha apart, so the top byte is split off: 0x80 gives
    // about 0.5.
    DrawGeneralTile(d, k, word, x, y, int32_t(colour & 0xFFFFFFu), float(colour >> 24) / 255.0f);
    g_DrawState.depth = savedDepth;
}

// Takes k as the final tile number, with no frame lookup or flags, and writes left, top, right,
// bottom. On false, uv is left untouched.
bool Tileset_FastTileUV(const CBackground& tileset, uint32_t k, float uv[4])
{
    TilesetDraw d;
    if (!Setup(&tileset, d) || !d.fast) return false;
    const Corners c = TileCorners(d, k, 0);
    uv[0] = c.u[0];
    uv[1] = c.v[0];
    uv[2] = c.u[3];
    uv[3] = c.v[3];
    return true;
}
