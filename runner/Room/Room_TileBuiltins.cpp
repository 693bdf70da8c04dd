// The tile-word, tilemap, cell and tile-element built-ins of the layer family.
#include "Platform/Console.h"
#include "Room/Room_Builtins.h"
#include "Room/Room_LayerBuiltinsCommon.h"
#include "Room/Room_Main.h"
#include "Resource/Texture_Backgrounds.h"
#include "Value/Value_Error.h"

#include <cmath>
#include <cstring>

// Lets scripts edit packed tile words, create and resize tilemaps, read and write their cells, and
// manage single tile elements on layers. A built-in that can fail stores its failure result first,
// then checks the argument count, finds the element in the target room and only then reads or
// changes it, so an early return leaves a defined result. Cell access by room position runs
// through PixelMap, which checks the map, and PixelCell, which finds the column and row. Cell
// writes call OwnCells before they touch the storage. The mask below is shared by all tilemaps and
// is combined with each map's own mask when SetCell checks a tile index.
uint32_t TileGlobalMask = 0xFFFFFFFFu;

using namespace LayerBuiltins;

// Turns a room position into a cell of a grid whose top left corner is (ox, oy); false leaves
// column and row unset. With ox 100, 16-pixel tiles and x 135, dx is 35 and 35/16 is 2.19, so the
// column is 2.
bool Tilemap_PixelToCell(float ox, float oy, int32_t w, int32_t h, int32_t tw, int32_t th, float x, float y,
                         int32_t& column, int32_t& row)
{
    // A tile size of zero would make the reciprocals below infinite.
    if (tw <= 0 || th <= 0) return false;
    const float dx = x - ox, dy = y - oy;
    // The right and bottom edges are exclusive: 10 columns of 16 pixels accept dx from 0 up to but
    // not including 160. The test is written as a negated "inside" so that a NaN position, which
    // fails every comparison, is refused before it reaches the integer conversion.
    if (!(dx >= 0.0f && dx < float(w) * float(tw) && dy >= 0.0f && dy < float(h) * float(th))) return false;
    // Multiplying by a rounded reciprocal can land a hair off the exact quotient, so a position
    // just inside the far edge may round up to the column count itself. Callers that index cells
    // with the result clamp it with Limit first.
    column = int32_t(std::floor(dx * (1.0f / float(tw))));
    row = int32_t(std::floor(dy * (1.0f / float(th))));
    return true;
}

namespace
{

// The low 19 bits of a tile word hold the tile index, 0 to 524287. The bits above carry flags:
// mirror is bit 28, flip bit 29 and rotate bit 30.
constexpr uint32_t kTileIndexMask = 0x7FFFFu;

// The tilemap of the first argument in the target room; the not-found line when asked.
CLayerTilemapElement* TilemapArg(RValue* args, const char* name, bool sayNotFound)
{
    // The lookup asks for the Tilemap kind, which is what makes the typed pointer valid for the
    // callers.
    auto* map = ElementOf<CLayerTilemapElement>(Layer_GetTargetRoom(), args, 0, LayerElementKind::Tilemap);
    if (!map && sayNotFound) g_DebugConsole->Output("%s() - couldn't find specified tilemap\n", name);
    return map;
}

// Whether a cell count is one a script may ask for.
bool SizeAllowed(int32_t width, int32_t height)
{
    // The product is taken in 64 bits because it can overflow 32: 65536 by 65536 would wrap to 0
    // and pass. Zero is allowed in either direction, so an empty map is a legal size.
    return width >= 0 && height >= 0 && int64_t(width) * int64_t(height) <= TILEMAP_MAX_CELLS;
}

// ---- Tile words ----

bool TileCount(RValue& result, int argc, int n, const char* name)
{
    // The -1 is stored before the count is checked, so a tile-word built-in that gets false here
    // can simply end.
    SetNumber(result, -1);
    return CountIs(argc, n, name);
}

// Returns the word as a signed number, so one with bit 31 set comes out negative: 0x80000001 is
// given as -2147483647. WordArg turns it back into the same 32 bits.
void SetWord(RValue& result, uint32_t word)
{
    SetNumber(result, double(int32_t(word)));
}

// Reads the word as a signed 32-bit number and reinterprets the bits, the counterpart of SetWord.
uint32_t WordArg(RValue* args)
{
    return uint32_t(QoGetInt32(args, 0));
}

// Sets or clears one flag and keeps the rest of the word. The switch is a real number compared
// with 0.5, so 1 sets and 0.5 or less clears: word 5 with bit 28 on becomes 0x10000005.
uint32_t WithBit(uint32_t word, uint32_t bit, float on)
{
    return on > 0.5f ? word | bit : word & ~bit;
}

} // namespace

void F_tile_set_empty(PW_BUILTIN_ARGS)
{
    // Only the index is cleared; the flag bits survive, so 0x10000005 becomes 0x10000000, which
    // tile_get_empty still reports as empty.
    if (TileCount(result, argc, 1, "tile_set_empty")) SetWord(result, WordArg(args) & ~kTileIndexMask);
}
void F_tile_set_index(PW_BUILTIN_ARGS)
{
    // The old index is cleared before the new one is merged in, since a plain OR would mix the
    // two: 5 OR 2 gives 7. Mirror, flip and rotate stay as they were.
    if (TileCount(result, argc, 2, "tile_set_index"))
        SetWord(result, (WordArg(args) & ~kTileIndexMask) | uint32_t(QoGetInt32(args, 1)));
}
void F_tile_set_flip(PW_BUILTIN_ARGS)
{
    if (TileCount(result, argc, 2, "tile_set_flip"))
        SetWord(result, WithBit(WordArg(args), 1u << 29, QoGetFloat(args, 1)));
}
void F_tile_set_mirror(PW_BUILTIN_ARGS)
{
    if (TileCount(result, argc, 2, "tile_set_mirror"))
        SetWord(result, WithBit(WordArg(args), 1u << 28, QoGetFloat(args, 1)));
}
void F_tile_set_rotate(PW_BUILTIN_ARGS)
{
    if (TileCount(result, argc, 2, "tile_set_rotate"))
        SetWord(result, WithBit(WordArg(args), 1u << 30, QoGetFloat(args, 1)));
}
void F_tile_get_empty(PW_BUILTIN_ARGS)
{
    // Index 0 means empty whatever the flags say, which is why the word is masked before the
    // comparison.
    if (TileCount(result, argc, 1, "tilemap_tile_get_empty"))
        SetNumber(result, (WordArg(args) & kTileIndexMask) == 0 ? 1 : 0);
}
void F_tile_get_index(PW_BUILTIN_ARGS)
{
    if (TileCount(result, argc, 1, "tilemap_tile_get_index")) SetNumber(result, WordArg(args) & kTileIndexMask);
}
void F_tile_get_flip(PW_BUILTIN_ARGS)
{
    if (TileCount(result, argc, 1, "tilemap_tile_get_flip")) SetNumber(result, (WordArg(args) >> 29) & 1);
}
void F_tile_get_mirror(PW_BUILTIN_ARGS)
{
    if (TileCount(result, argc, 1, "tilemap_tile_get_mirror")) SetNumber(result, (WordArg(args) >> 28) & 1);
}
void F_tile_get_rotate(PW_BUILTIN_ARGS)
{
    if (TileCount(result, argc, 1, "tilemap_tile_get_rotate")) SetNumber(result, (WordArg(args) >> 30) & 1);
}

// ---- Tilemap elements ----

void F_layer_tilemap_create(PW_BUILTIN_ARGS)
{
    SetNumber(result, -1);
    if (!CountIs(argc, 6, "layer_tilemap_create")) return;
    CRoom* room = Layer_GetTargetRoom();
    CLayer* layer = LayerArg(room, args, 0);
    if (!layer)
    {
        Error_Report("layer_tilemap_create() - could not find specified layer in current room\n");
        return;
    }
    // Both sizes are read and checked before the element is allocated, so a refused size returns
    // -1 with nothing to release.
    const int32_t width = QoGetInt32(args, 4), height = QoGetInt32(args, 5);
    // A size whose cells cannot be made is refused before anything is taken.
    if (!SizeAllowed(width, height)) return;
    auto* map = static_cast<CLayerTilemapElement*>(Layer_AllocElement(LayerElementKind::Tilemap));
    map->tileset = QoGetInt32(args, 3);
    map->x = QoGetFloat(args, 1);
    map->y = QoGetFloat(args, 2);
    map->width = width;
    map->height = height;
    // The cells start at zero, which is the empty tile. The extra entry keeps the array from
    // having length zero, so a 0 by 0 map made here still has a non-null cells pointer and passes
    // the null checks of the cell functions.
    map->cells = new uint32_t[size_t(width) * size_t(height) + 1]();
    // Marks the array as the map's own, so OwnCells will not copy it before a write.
    map->cellsOwned = true;
    SetNumber(result, AddNewElement(room, layer, map));
}

void F_layer_tilemap_destroy(PW_BUILTIN_ARGS)
{
    SetNumber(result, -1);
    if (!CountIs(argc, 1, "layer_tilemap_destroy")) return;
    // The result stays -1 whether or not an element was removed, so a script cannot read success
    // from it.
    if (CRoom* room = Layer_GetTargetRoom()) Layer_DeleteElement(room, QoGetInt32(args, 0), true, false);
}

void F_layer_tilemap_exists(PW_BUILTIN_ARGS)
{
    SetNumber(result, 0);
    if (!CountIs(argc, 2, "layer_tilemap_exists")) return;
    CLayer* layer = LayerArg(Layer_GetTargetRoom(), args, 0);
    if (!layer)
    {
        g_DebugConsole->Output("layer_tilemap_exists() - specified tilemap not found\n");
        return;
    }
    // The search covers this layer only; a tilemap with this id on another layer counts as absent.
    const int32_t id = QoGetInt32(args, 1);
    for (CLayerElement* e = layer->elementsHead; e; e = e->next)
        if (e->id == id)
        {
            // Ids decide the match and the kind decides the answer: an element with this id that
            // is not a tilemap gives 0, and the walk ends there.
            SetNumber(result, e->kind == LayerElementKind::Tilemap ? 1 : 0);
            return;
        }
}

void F_layer_tilemap_get_id(PW_BUILTIN_ARGS)
{
    SetNumber(result, -1);
    if (!CountIs(argc, 1, "layer_tilemap_get_id")) return;
    CLayer* layer = LayerArg(Layer_GetTargetRoom(), args, 0);
    if (!layer)
    {
        g_DebugConsole->Output("layer_tilemap_get_id() - specified tilemap not found\n");
        return;
    }
    // A layer without a name cannot match, and strcasecmp must not be given a null pointer.
    if (!layer->name) return;
    // The tilemap is recognised by bearing the layer's own name, ignoring case. The first element
    // with that name settles the result: when it is of another kind the answer stays -1 and later
    // elements are not tried.
    for (CLayerElement* e = layer->elementsHead; e; e = e->next)
        if (e->name && strcasecmp(e->name, layer->name) == 0)
        {
            if (e->kind == LayerElementKind::Tilemap) SetNumber(result, e->id);
            return;
        }
}

// Makes a two-argument setter. The name supplies the function and the text of its messages, and
// the statement may use m (the map) and args. The result is -1 even when the value was stored, and
// an unknown map is passed over without a console line. Commas in the statement must stay inside
// parentheses, or the preprocessor would take them as further macro arguments.
#define PW_TILEMAP_SETTER(name, statement)                                                                             \
    void F_##name(PW_BUILTIN_ARGS)                                                                                     \
    {                                                                                                                  \
        SetNumber(result, -1);                                                                                         \
        if (!CountIs(argc, 2, #name)) return;                                                                          \
        if (CLayerTilemapElement* m = TilemapArg(args, #name, false)) statement;                                       \
    }
// Makes a one-argument getter that returns the expression on m as a number, or -1 when the map is
// not found. The last parameter says whether a missing map also gets a console line.
#define PW_TILEMAP_GETTER(name, expr, say)                                                                             \
    void F_##name(PW_BUILTIN_ARGS)                                                                                     \
    {                                                                                                                  \
        SetNumber(result, -1);                                                                                         \
        if (!CountIs(argc, 1, #name)) return;                                                                          \
        if (CLayerTilemapElement* m = TilemapArg(args, #name, say)) SetNumber(result, double(expr));                   \
    }

PW_TILEMAP_SETTER(tilemap_tileset, m->tileset = QoGetInt32(args, 1))
PW_TILEMAP_SETTER(tilemap_x, m->x = QoGetFloat(args, 1))
PW_TILEMAP_SETTER(tilemap_y, m->y = QoGetFloat(args, 1))
PW_TILEMAP_GETTER(tilemap_get_tileset, m->tileset, false)
PW_TILEMAP_GETTER(tilemap_get_width, m->width, false)
PW_TILEMAP_GETTER(tilemap_get_height, m->height, false)
PW_TILEMAP_GETTER(tilemap_get_x, m->x, false)
PW_TILEMAP_GETTER(tilemap_get_y, m->y, false)
PW_TILEMAP_GETTER(tilemap_get_frame, m->frame, true)
PW_TILEMAP_GETTER(tilemap_get_mask, m->mask, true)

void F_tilemap_set_mask(PW_BUILTIN_ARGS)
{
    SetNumber(result, -1);
    if (!CountIs(argc, 2, "tilemap_set_mask")) return;
    // Read as 64 bits and then cut to 32, because a full mask such as 0xFFFFFFFF (4294967295) does
    // not fit a signed 32-bit number.
    if (CLayerTilemapElement* m = TilemapArg(args, "tilemap_set_mask", true)) m->mask = uint32_t(QoGetInt64(args, 1));
}

void F_tilemap_set_global_mask(PW_BUILTIN_ARGS)
{
    SetNumber(result, -1);
    if (!CountIs(argc, 1, "tilemap_set_global_mask")) return;
    // Takes effect for every tilemap at the next index check in SetCell; cells already stored are
    // not altered.
    TileGlobalMask = uint32_t(QoGetInt64(args, 0));
}

void F_tilemap_get_global_mask(PW_BUILTIN_ARGS)
{
    SetNumber(result, TileGlobalMask);
}

namespace
{

// Serves both tile-size getters. The size belongs to the tile set and not to the map, so a map
// whose tile set cannot be found reports an error and returns -1.
void TileSize(RValue& result, int argc, RValue* args, const char* name, bool height)
{
    SetNumber(result, -1);
    if (!CountIs(argc, 1, name)) return;
    CLayerTilemapElement* m = TilemapArg(args, name, false);
    if (!m) return;
    CBackground* tileset = Background_Get(m->tileset);
    if (!tileset)
    {
        Error_Report("%s() - could not find tileset for this map", name);
        return;
    }
    SetNumber(result, height ? tileset->tileHeight : tileset->tileWidth);
}

// Serves both size setters: one dimension comes from the script and the other is kept from the
// map.
void Resize(RValue& result, int argc, RValue* args, const char* name, bool height)
{
    SetNumber(result, -1);
    if (!CountIs(argc, 2, name)) return;
    CLayerTilemapElement* m = TilemapArg(args, name, false);
    if (!m) return;
    const int32_t size = QoGetInt32(args, 1);
    const int32_t w = height ? m->width : size, h = height ? size : m->height;
    // The limit applies to the product, so a width that is fine for a low map can be refused for a
    // tall one. A refused size leaves the map untouched.
    if (!SizeAllowed(w, h)) return;
    m->Resize(w, h);
}

} // namespace

void F_tilemap_get_tile_width(PW_BUILTIN_ARGS)
{
    TileSize(result, argc, args, "tilemap_get_tile_width", false);
}
void F_tilemap_get_tile_height(PW_BUILTIN_ARGS)
{
    TileSize(result, argc, args, "tilemap_get_tile_height", true);
}
void F_tilemap_set_width(PW_BUILTIN_ARGS)
{
    Resize(result, argc, args, "tilemap_set_width", false);
}
void F_tilemap_set_height(PW_BUILTIN_ARGS)
{
    Resize(result, argc, args, "tilemap_set_height", true);
}

// ---- Cells ----

namespace
{

// Must hold before a column and row are used as an index: a negative value would turn into a huge
// size_t, and a column past the width would silently land in the next row.
bool InMap(const CLayerTilemapElement* m, int32_t column, int32_t row)
{
    return column >= 0 && column < m->width && row >= 0 && row < m->height;
}

// Cells that lie in the loaded data file are never written: the map takes its own copy first.
void OwnCells(CLayerTilemapElement* m)
{
    // Does nothing when the array is already the map's own, so it is cheap to call before each
    // write, or when there are no cells to copy.
    if (m->cellsOwned || !m->cells) return;
    const size_t n = size_t(m->width) * size_t(m->height);
    // One entry more than the map needs, matching the arrays of layer_tilemap_create, so that the
    // length is never zero.
    auto* copy = new uint32_t[n + 1]();
    std::memcpy(copy, m->cells, n * sizeof(uint32_t));
    // The old array is dropped without being freed, as it does not belong to the map.
    m->cells = copy;
    m->cellsOwned = true;
}

// The checks of a cell function under a room position: a tilemap on a layer, with cells and a tile set. Null after
// the line or error they give.
CLayerTilemapElement* PixelMap(RValue* args, const char* name, const char* tail, CBackground*& tileset)
{
    CLayerTilemapElement* m = TilemapArg(args, name, false);
    // The layer is required as well as the map, because PixelCell adds the layer's offset to the
    // map's position.
    if (!m || !m->layer)
    {
        g_DebugConsole->Output("%s() - couldn't find specified tilemap\n", name);
        return nullptr;
    }
    if (!m->cells)
    {
        Error_Report("%s() - tilemap element corrupted%s", name, tail);
        return nullptr;
    }
    // Handed back to the caller, who needs it for the tile size and, when writing, for the tile
    // count.
    tileset = Background_Get(m->tileset);
    if (!tileset)
    {
        Error_Report("%s() - could not find tileset for this map%s", name, tail);
        return nullptr;
    }
    return m;
}

// Call only with a map and tile set that PixelMap has accepted, since neither they nor the layer
// are checked again. The grid's origin is the map's position plus the layer's, so a scrolled layer
// moves its cells with it.
bool PixelCell(const CLayerTilemapElement* m, const CBackground* t, float x, float y, int32_t& column, int32_t& row)
{
    return Tilemap_PixelToCell(m->x + m->layer->x, m->y + m->layer->y, m->width, m->height, t->tileWidth, t->tileHeight,
                               x, y, column, row);
}

// Stores the word at a cell when its index (after the masks) lies within the tile set; the console line otherwise.
bool SetCell(CLayerTilemapElement* m, const CBackground* tileset, int32_t column, int32_t row, uint32_t word,
             const char* line)
{
    // A cell outside the map is refused without a console line; only a bad tile index gets one.
    if (!InMap(m, column, row)) return false;
    // The index is cut by the map's mask, the global mask and the index bits before it is
    // compared, so flags do not count: with 16 tiles, 0x1000000F (index 15) passes and 16 is
    // refused. Without a tile set there is no count to compare with and the word is accepted.
    if (tileset && int64_t(m->mask & TileGlobalMask & word & kTileIndexMask) >= tileset->tileCount)
    {
        g_DebugConsole->Output("%s", line);
        return false;
    }
    // Comes after the checks, so a refused write does not cost a copy of the map.
    OwnCells(m);
    // Cells lie row after row: in a map 10 wide, column 3 of row 2 is entry 23. The whole word is
    // stored, as the masks serve the check only.
    m->cells[size_t(row) * size_t(m->width) + size_t(column)] = word;
    return true;
}

// Clamps an index to 0..n-1 and needs n of at least 1. The pixel functions meet this, because a
// map with no columns or rows contains no position and PixelCell has already returned false.
int32_t Limit(int32_t v, int32_t n)
{
    return v < 0 ? 0 : (v >= n ? n - 1 : v);
}

} // namespace

void F_tilemap_get(PW_BUILTIN_ARGS)
{
    SetNumber(result, -1);
    if (!CountIs(argc, 3, "tilemap_get")) return;
    CLayerTilemapElement* m = TilemapArg(args, "tilemap_get", true);
    if (!m) return;
    if (!m->cells)
    {
        Error_Report("tilemap_get() - tilemap element corrupted");
        return;
    }
    const int32_t column = QoGetInt32(args, 1), row = QoGetInt32(args, 2);
    // A cell outside the map leaves the -1 from above, with no message.
    if (InMap(m, column, row)) SetNumber(result, m->cells[size_t(row) * size_t(m->width) + size_t(column)]);
}

void F_tilemap_set(PW_BUILTIN_ARGS)
{
    result.Free();
    // The setters by cell and by position answer with a boolean, true only when the word was
    // stored, unlike the -1 of the other setters.
    result.SetBool(false);
    if (argc != 4)
    {
        Error_Report("tilemap_set() - wrong number of arguments\n");
        return;
    }
    CLayerTilemapElement* m = TilemapArg(args, "tilemap_set", true);
    if (!m) return;
    if (!m->cells)
    {
        g_DebugConsole->Output("tilemap_set() - tilemap is 0 by 0, not setting anything\n");
        return;
    }
    // The word comes before the position in the argument list: map, word, column, row. It is read
    // as signed so that words returned by the tile functions keep their bits.
    const uint32_t word = uint32_t(QoGetInt32(args, 1));
    // The tile set may be missing here; SetCell then skips the index check, whereas the setter by
    // position needs one for its tile size and gives up.
    result.SetBool(SetCell(m, Background_Get(m->tileset), QoGetInt32(args, 2), QoGetInt32(args, 3), word,
                           "tilemap_set() - tile index outside tile set size\n"));
}

void F_tilemap_get_at_pixel(PW_BUILTIN_ARGS)
{
    SetNumber(result, -1);
    if (!CountIs(argc, 3, "tilemap_get_at_pixel")) return;
    CBackground* tileset = nullptr;
    CLayerTilemapElement* m = PixelMap(args, "tilemap_get_at_pixel", "", tileset);
    int32_t column = 0, row = 0;
    // The null test comes first, as PixelCell reads the map and tile set. A position outside the
    // map leaves -1.
    if (!m || !PixelCell(m, tileset, QoGetFloat(args, 1), QoGetFloat(args, 2), column, row)) return;
    // Guards the array read against a position at the far edge that rounded up to the width or
    // height.
    column = Limit(column, m->width);
    row = Limit(row, m->height);
    SetNumber(result, m->cells[size_t(row) * size_t(m->width) + size_t(column)]);
}

void F_tilemap_set_at_pixel(PW_BUILTIN_ARGS)
{
    result.Free();
    result.SetBool(false);
    if (!CountIs(argc, 4, "tilemap_set_at_pixel")) return;
    CBackground* tileset = nullptr;
    CLayerTilemapElement* m = PixelMap(args, "tilemap_set_at_pixel", "\n", tileset);
    int32_t column = 0, row = 0;
    if (!m || !PixelCell(m, tileset, QoGetFloat(args, 2), QoGetFloat(args, 3), column, row)) return;
    // The clamp keeps an edge position that rounded up in the last column or row; unclamped,
    // SetCell would refuse it as outside the map.
    result.SetBool(SetCell(m, tileset, Limit(column, m->width), Limit(row, m->height), uint32_t(QoGetInt32(args, 1)),
                           "tilemap_set_at_pixel() - tile index outside tile set count\n"));
}

namespace
{

// Serves both cell-position getters, returning the row or the column of the cell under a room
// position, and -1 when the position misses the map.
void CellAtPixel(RValue& result, int argc, RValue* args, const char* name, bool wantRow)
{
    SetNumber(result, -1);
    if (!CountIs(argc, 3, name)) return;
    CBackground* tileset = nullptr;
    CLayerTilemapElement* m = PixelMap(args, name, "", tileset);
    int32_t column = 0, row = 0;
    if (!m || !PixelCell(m, tileset, QoGetFloat(args, 1), QoGetFloat(args, 2), column, row)) return;
    SetNumber(result, wantRow ? row : column);
}

} // namespace

void F_tilemap_get_cell_x_at_pixel(PW_BUILTIN_ARGS)
{
    CellAtPixel(result, argc, args, "tilemap_get_cell_x_at_pixel", false);
}
void F_tilemap_get_cell_y_at_pixel(PW_BUILTIN_ARGS)
{
    CellAtPixel(result, argc, args, "tilemap_get_cell_y_at_pixel", true);
}

void F_tilemap_clear(PW_BUILTIN_ARGS)
{
    SetNumber(result, -1);
    if (!CountIs(argc, 2, "tilemap_clear")) return;
    CLayerTilemapElement* m = TilemapArg(args, "tilemap_clear", false);
    if (!m) return;
    if (!m->cells)
    {
        Error_Report("tilemap_clear() - tilemap element corrupted");
        return;
    }
    // Must precede the loop, since until then the cells may still be those of the loaded data
    // file.
    OwnCells(m);
    const uint32_t word = uint32_t(QoGetInt32(args, 1));
    // The counter and the product are 64-bit, so the cell count is not computed in 32-bit
    // arithmetic.
    for (int64_t i = 0; i < int64_t(m->width) * m->height; ++i)
        m->cells[i] = word;
}

// ---- Tile elements ----

namespace
{

// The count check of the tile-element setters and getters: their name in double quotes.
bool QuotedCountIs(int argc, int n, const char* name)
{
    if (argc == n) return true;
    Error_Report("\"%s\"() - wrong number of arguments", name);
    return false;
}

// Gives null for an element that is not a tile, so the setters and getters below leave other kinds
// alone. No message is printed for it.
CLayerTileElement* TileArg(RValue* args)
{
    return ElementOf<CLayerTileElement>(Layer_GetTargetRoom(), args, 0, LayerElementKind::Tile);
}

} // namespace

void F_layer_tile_create(PW_BUILTIN_ARGS)
{
    SetNumber(result, -1);
    if (!CountIs(argc, 8, "layer_tile_create")) return;
    CRoom* room = Layer_GetTargetRoom();
    CLayer* layer = LayerArg(room, args, 0);
    if (!layer)
    {
        g_DebugConsole->Output("layer_tile_create() - could not find specified layer in current room\n");
        return;
    }
    // Allocated only after the layer was found, so the failure path above has nothing to free.
    // Scale, blend and alpha are not set here and keep what the allocation gives them.
    auto* t = static_cast<CLayerTileElement*>(Layer_AllocElement(LayerElementKind::Tile));
    t->x = QoGetFloat(args, 1);
    t->y = QoGetFloat(args, 2);
    t->backgroundIndex = QoGetInt32(args, 3);
    t->left = QoGetInt32(args, 4);
    t->top = QoGetInt32(args, 5);
    t->width = QoGetInt32(args, 6);
    t->height = QoGetInt32(args, 7);
    t->visible = 1;
    // The fields are filled in before the element joins the layer.
    SetNumber(result, AddNewElement(room, layer, t));
}

void F_layer_tile_destroy(PW_BUILTIN_ARGS)
{
    SetNumber(result, -1);
    if (!CountIs(argc, 1, "layer_tile_destroy")) return;
    if (CRoom* room = Layer_GetTargetRoom()) Layer_DeleteElement(room, QoGetInt32(args, 0), true, false);
}

void F_layer_tile_exists(PW_BUILTIN_ARGS)
{
    SetNumber(result, 0);
    // The two forms differ in scope: one argument looks the element up in the target room, two
    // arguments look for an id on a given layer.
    if (argc != 1 && argc != 2)
    {
        Error_Report("layer_tile_exists() - takes one or two parameters");
        return;
    }
    CRoom* room = Layer_GetTargetRoom();
    if (argc == 1)
    {
        if (ElementArg(room, args, 0)) SetNumber(result, 1);
        return;
    }
    CLayer* layer = LayerArg(room, args, 0);
    if (!layer) return;
    const int32_t id = QoGetInt32(args, 1);
    for (CLayerElement* e = layer->elementsHead; e; e = e->next)
        if (e->id == id)
        {
            // With a layer given, the element must also be a tile; the first match on the id ends
            // the walk.
            SetNumber(result, e->kind == LayerElementKind::Tile ? 1 : 0);
            return;
        }
}

// The tile counterpart of the tilemap setter macro: the statement may use t and args, and the
// result is -1 whether or not the tile was found.
#define PW_TILE_SETTER(name, statement)                                                                                \
    void F_##name(PW_BUILTIN_ARGS)                                                                                     \
    {                                                                                                                  \
        SetNumber(result, -1);                                                                                         \
        if (!QuotedCountIs(argc, 2, #name)) return;                                                                    \
        if (CLayerTileElement* t = TileArg(args)) statement;                                                           \
    }
// A wrong argument count gives -1, while a missing tile gives the fallback, so the fallback has to
// be stored between the two steps. For example, layer_tile_get_xscale on an unknown id returns 1,
// the neutral scale.
#define PW_TILE_GETTER(name, expr, fallback)                                                                           \
    void F_##name(PW_BUILTIN_ARGS)                                                                                     \
    {                                                                                                                  \
        SetNumber(result, -1);                                                                                         \
        if (!QuotedCountIs(argc, 1, #name)) return;                                                                    \
        SetNumber(result, fallback);                                                                                   \
        if (CLayerTileElement* t = TileArg(args)) SetNumber(result, double(expr));                                     \
    }

// Blend is read as 64 bits before it is cut to 32, so values above the signed 32-bit range keep
// their bits. Visible accepts any nonzero number as true and stores 1.
PW_TILE_SETTER(layer_tile_change, t->backgroundIndex = QoGetInt32(args, 1))
PW_TILE_SETTER(layer_tile_x, t->x = QoGetFloat(args, 1))
PW_TILE_SETTER(layer_tile_y, t->y = QoGetFloat(args, 1))
PW_TILE_SETTER(layer_tile_xscale, t->xscale = QoGetFloat(args, 1))
PW_TILE_SETTER(layer_tile_yscale, t->yscale = QoGetFloat(args, 1))
PW_TILE_SETTER(layer_tile_blend, t->blend = uint32_t(QoGetInt64(args, 1)))
PW_TILE_SETTER(layer_tile_alpha, t->alpha = QoGetFloat(args, 1))
PW_TILE_SETTER(layer_tile_visible, t->visible = QoGetReal(args, 1) != 0.0 ? 1 : 0)
PW_TILE_GETTER(layer_tile_get_sprite, t->backgroundIndex, -1)
PW_TILE_GETTER(layer_tile_get_x, t->x, 0)
PW_TILE_GETTER(layer_tile_get_y, t->y, 0)
PW_TILE_GETTER(layer_tile_get_xscale, t->xscale, 1)
PW_TILE_GETTER(layer_tile_get_yscale, t->yscale, 1)
PW_TILE_GETTER(layer_tile_get_blend, t->blend, 0)
PW_TILE_GETTER(layer_tile_get_alpha, t->alpha, 0)
PW_TILE_GETTER(layer_tile_get_visible, t->visible ? 1 : 0, 0)

void F_layer_tile_region(PW_BUILTIN_ARGS)
{
    SetNumber(result, -1);
    if (!CountIs(argc, 5, "layer_tile_region")) return;
    if (CLayerTileElement* t = TileArg(args))
    {
        // The region is stored as given, with no comparison to the size of the background.
        t->left = QoGetInt32(args, 1);
        t->top = QoGetInt32(args, 2);
        t->width = QoGetInt32(args, 3);
        t->height = QoGetInt32(args, 4);
    }
}

void F_layer_tile_get_region(PW_BUILTIN_ARGS)
{
    SetNumber(result, -1);
    if (!CountIs(argc, 1, "layer_tile_get_region")) return;
    // A found tile gives four numbers in the order layer_tile_region takes them: left, top, width,
    // height. A missing tile leaves the single number -1, so a script has to tell the two apart
    // before indexing.
    if (CLayerTileElement* t = TileArg(args))
        SetNumbers(result, {double(t->left), double(t->top), double(t->width), double(t->height)});
}
