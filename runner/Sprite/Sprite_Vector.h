// Vector sprites: shapes already cut into triangles (fills and lines, with the edges and offsets of a thin
// anti-aliasing fringe), fill styles (solid colours, linear and radial gradients, bitmaps), and a timeline of frames
// that place shapes with a matrix, a colour transform, a depth and an optional clip depth. Coordinates are in
// twentieths of a pixel; colours are words with red in bits 0-7 and alpha in bits 24-31; matrices are 4 x 4 floats
// applied to row vectors.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CSprite;
struct TexturePageEntry;

inline constexpr float kVectorUnit = 0.05f; // pixels per vector unit

struct VectorPoint
{
    float x, y;
};
struct VectorEdge
{
    uint16_t a, b;
};
struct VectorTriangle
{
    uint16_t a, b, c;
};

// One fill and/or one line of a subshape.
struct VectorMesh
{
    std::vector<VectorPoint> fillVertices;
    std::vector<VectorEdge> edgePairs; // kept, not drawn
    std::vector<VectorTriangle> fillTriangles;
    std::vector<VectorPoint> lineVertices;
    std::vector<VectorTriangle> lineTriangles;
    std::vector<VectorEdge> fillFringeEdges;
    std::vector<VectorPoint> fillFringeOffsets; // one per fill vertex
    std::vector<VectorEdge> lineFringeEdges;
    std::vector<VectorPoint> lineFringeOffsets; // one per line vertex
    int32_t firstWord = 0;
    int32_t fillStyle = -1; // index into the subshape's fills; negative: no fill
    int32_t lineStyle = -1; // index into the subshape's line colours; negative: no line
};

enum VectorFillKind : int32_t
{
    VECTOR_FILL_NONE = 0,
    VECTOR_FILL_SOLID = 1,
    VECTOR_FILL_GRADIENT = 2,
    VECTOR_FILL_BITMAP = 3,
};

struct VectorStop
{
    int32_t ratio; // 0..255
    uint32_t colour;
};

// A fill style; the fields of the other kinds stay at their defaults.
struct VectorFill
{
    int32_t kind = VECTOR_FILL_NONE;
    uint32_t colour = 0;      // solid
    int32_t gradientType = 0; // 0 linear, 1 radial, others draw nothing
    int32_t pageEntry = -1;   // gradient image on a page of the game file, or -1
    std::vector<VectorStop> stops;
    int32_t texture = -1;        // the gradient's own lookup texture
    uint32_t bitmapFillType = 0; // 0 and 2 repeat, 1 and 3 clamp
    int32_t bitmapId = 0;
    int32_t bitmapIndex = -1; // shape-table index of the bitmap, or -1
    float matrix[16] = {};
};

struct VectorSubshape
{
    std::vector<VectorMesh> meshes;
    std::vector<VectorFill> fills;
    std::vector<uint32_t> lineColours;
};

enum VectorEntryKind : int32_t
{
    VECTOR_ENTRY_EMPTY = 0,
    VECTOR_ENTRY_SHAPE = 1,
    VECTOR_ENTRY_BITMAP = 2,
};

// A shape-table entry: a shape, a bitmap or an empty entry.
struct VectorEntry
{
    int32_t kind = VECTOR_ENTRY_EMPTY;
    int32_t id = 0;
    uint32_t words[4] = {}; // shape: kept as stored, not drawn
    std::vector<VectorSubshape> subshapes;
    int32_t texture = -1;   // bitmap: its own texture, or -1
    int32_t pageEntry = -1; // bitmap on a page of the game file, or -1
    int32_t width = 0, height = 0;
};

// A placed shape.
struct VectorObject
{
    int32_t kind = 0; // 0: placed but not drawn
    int32_t shape = 0;
    int32_t depth = 0;
    int32_t clipDepth = 0;                      // above 0: a clip layer over the objects up to that depth
    int32_t multiply[4] = {256, 256, 256, 256}; // red, green, blue, alpha
    int32_t add[4] = {};
    int32_t fringeAdd[4] = {};
    float kept[4] = {};
    float matrix[16] = {};
};

struct VectorFrame
{
    std::vector<VectorObject> objects;
    float xMin = 0, xMax = 0, yMin = 0, yMax = 0; // pixels
};

struct VectorData
{
    std::vector<VectorEntry> entries;
    std::vector<VectorFrame> frames;
    uint32_t keptWord = 0;
    float xMin = 0, xMax = 0, yMin = 0, yMax = 0; // pixels
    // The gradient images and bitmaps a game file keeps on its pages (entry offsets of the sprite entry).
    std::vector<const TexturePageEntry*> pageEntries;
    // The textures made while loading (released with the data).
    ~VectorData();
};

// Reads a vector payload into the sprite (size, box, origin, masks, cull radius as the loading rules give them). Every
// count, length, index and shape reference is checked against the payload first: false with the reason, the sprite
// unchanged, for anything that does not fit. fromGameFile: the payload of a game-file entry (its precise flag, box and
// origin stay unless the sprite is precise); pageEntries: the entry's page entries (moved into the data).
bool Vector_Load(CSprite& sprite, const uint8_t* payload, uint64_t size, int32_t xOrigin, int32_t yOrigin,
                 bool fromGameFile, std::vector<const TexturePageEntry*> pageEntries, std::string* why = nullptr);

// The gradient's colour at a ratio (clamped to 0..255); 0 without stops.
uint32_t Vector_GradientColour(const VectorFill& fill, int32_t ratio);

// Draws one frame (any integer, wrapped) at (x, y) about the origin (pixels), scaled and turned (degrees), tinted
// (0xBBGGRR) and faded.
void Vector_DrawFrame(CSprite& sprite, int32_t frame, float xOrigin, float yOrigin, float x, float y, float xscale,
                      float yscale, float angle, uint32_t colour, float alpha);

// The switches of the anti-aliasing fringe (draw_enable_swf_aa, draw_set_swf_aa_level).
extern bool SwfAAEnabled;
