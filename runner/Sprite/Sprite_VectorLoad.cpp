// Vector payloads read into vector data: every count, length, index and shape reference is checked against the
// payload before anything is allocated or used; gradient lookup textures, embedded bitmaps and run-length masks are
// made once here.
#include "Sprite/Sprite_Vector.h"

#include "Resource/Sprite_Record.h"

#include "Base/CStream.h"
#include "Texture/Texture_Bitmap.h"
#include "Texture/Texture_Blob.h"
#include "Texture/Texture_Table.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace
{

// A cursor over the payload that fails (and stays failed) instead of reading past its end.
class Cursor
{
  public:
    Cursor(const uint8_t* data, uint64_t size) : m_data(data), m_size(size) {}

    // Once false it never turns true again, and later reads give 0 or null. Callers may therefore
    // read a run of fields and test once afterwards.
    bool Ok() const { return m_ok; }
    const std::string& Why() const { return m_why; }
    bool Fail(const std::string& why)
    {
        // Keeps the first reason, because the failures that follow are usually its consequences.
        // Returning false lets callers write `return c.Fail(...)`.
        if (m_ok) m_why = why;
        m_ok = false;
        return false;
    }
    uint64_t Remaining() const { return m_ok ? m_size - m_at : 0; }

    uint32_t U32()
    {
        if (!Need(4, "the payload ends early")) return 0;
        uint32_t v;
        // Copied bytewise because the position need not be aligned for a 32-bit load after blocks
        // of odd length.
        std::memcpy(&v, m_data + m_at, 4);
        m_at += 4;
        return v;
    }
    int32_t I32() { return int32_t(U32()); }
    float F32()
    {
        const uint32_t bits = U32();
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    // n bytes in place (null when they are not all there).
    const uint8_t* Bytes(uint64_t n)
    {
        if (!Need(n, "a block runs past the payload")) return nullptr;
        const uint8_t* p = m_data + m_at;
        m_at += n;
        return p;
    }
    void Skip(uint64_t n) { Bytes(n); }
    void Align4()
    {
        // Alignment is counted from the start of the payload, not from its memory address:
        // position 13 skips 3 bytes to 16, while 16 skips none.
        const uint64_t pad = (4 - m_at % 4) % 4;
        // Padding missing at the very end is no failure; the cursor just stays where it is.
        if (m_at + pad <= m_size) m_at += pad;
    }
    // A count of elements of `words` words each that must fit in what is left.
    uint32_t Count(uint64_t words, const char* what)
    {
        const uint32_t n = U32();
        // `words` is the least an element can occupy, so a count that passes also bounds the
        // memory the caller then takes for it. The product is formed in 64 bits and cannot wrap.
        // On failure the result is 0, which makes the caller's resize and loop harmless.
        if (m_ok && uint64_t(n) * words * 4 > Remaining()) Fail(std::string(what) + " count " + std::to_string(n));
        return m_ok ? n : 0;
    }

  private:
    bool Need(uint64_t n, const char* why)
    {
        if (!m_ok) return false;
        // Subtracting instead of adding avoids overflow for a huge n. It relies on m_at never
        // exceeding m_size, which each advance of the cursor preserves.
        if (n > m_size - m_at) return Fail(why);
        return true;
    }
    const uint8_t* m_data;
    uint64_t m_size;
    uint64_t m_at = 0;
    bool m_ok = true;
    std::string m_why;
};

// The stored 2D transform a, c, tx, b, d, ty as a 4 x 4 matrix for row vectors.
void ReadMatrix(Cursor& c, float m[16])
{
    std::fill(m, m + 16, 0.0f);
    m[0] = c.F32();  // a
    m[4] = c.F32();  // c
    m[12] = c.F32(); // tx
    m[1] = c.F32();  // b
    m[5] = c.F32();  // d
    m[13] = c.F32(); // ty
    m[10] = m[15] = 1.0f;
}

// Allocates before it reads, so n must already have been checked against the payload, as ReadMesh
// does for all its arrays at once.
void ReadPoints(Cursor& c, std::vector<VectorPoint>& out, uint32_t n)
{
    out.resize(n);
    for (VectorPoint& p : out)
    {
        p.x = c.F32();
        p.y = c.F32();
    }
}
void ReadEdges(Cursor& c, std::vector<VectorEdge>& out, uint32_t n)
{
    out.resize(n);
    for (VectorEdge& e : out)
    {
        e.a = uint16_t(c.U32());
        e.b = uint16_t(c.U32());
    }
}
void ReadTriangles(Cursor& c, std::vector<VectorTriangle>& out, uint32_t n)
{
    out.resize(n);
    for (VectorTriangle& t : out)
    {
        t.a = uint16_t(c.U32());
        t.b = uint16_t(c.U32());
        t.c = uint16_t(c.U32());
    }
}

bool TrianglesFit(const std::vector<VectorTriangle>& t, size_t vertices)
{
    return std::all_of(t.begin(), t.end(),
                       [&](const VectorTriangle& x) { return x.a < vertices && x.b < vertices && x.c < vertices; });
}
bool EdgesFit(const std::vector<VectorEdge>& e, size_t vertices)
{
    return std::all_of(e.begin(), e.end(), [&](const VectorEdge& x) { return x.a < vertices && x.b < vertices; });
}

bool ReadMesh(Cursor& c, VectorMesh& m, int32_t version)
{
    m.firstWord = c.I32();
    m.fillStyle = c.I32();
    m.lineStyle = c.I32();
    uint32_t counts[9] = {};
    // Older versions store fewer counts: version 4 has no fringe data, version 5 adds the fill
    // fringe and version 6 the line fringe. Counts not stored stay 0, which leaves their arrays
    // empty, and Prepare then makes no outer points.
    const int stored = version >= 6 ? 9 : version >= 5 ? 7 : 5;
    for (int k = 0; k < stored; ++k)
        counts[k] = c.U32();
    // Words per element of the nine arrays.
    static constexpr uint64_t kWords[9] = {2, 2, 3, 2, 3, 2, 2, 2, 2};
    uint64_t words = 0;
    for (int k = 0; k < 9; ++k)
        words += uint64_t(counts[k]) * kWords[k];
    if (!c.Ok()) return false;
    // The arrays are measured together before the first is allocated. Two points and one triangle,
    // for example, need 2 x 2 + 3 = 7 words, or 28 bytes.
    if (words * 4 > c.Remaining()) return c.Fail("mesh arrays run past the payload");
    // The arrays lie in the payload in the order of their counts, so these calls cannot be
    // rearranged.
    ReadPoints(c, m.fillVertices, counts[0]);
    ReadEdges(c, m.edgePairs, counts[1]);
    ReadTriangles(c, m.fillTriangles, counts[2]);
    ReadPoints(c, m.lineVertices, counts[3]);
    ReadTriangles(c, m.lineTriangles, counts[4]);
    ReadEdges(c, m.fillFringeEdges, counts[5]);
    ReadPoints(c, m.fillFringeOffsets, counts[6]);
    ReadEdges(c, m.lineFringeEdges, counts[7]);
    ReadPoints(c, m.lineFringeOffsets, counts[8]);
    // Indices are 16 bits: they must name vertices (and offsets) that exist.
    const size_t fill = m.fillVertices.size(), line = m.lineVertices.size();
    if (!TrianglesFit(m.fillTriangles, fill) || !TrianglesFit(m.lineTriangles, line))
        return c.Fail("a triangle names a vertex the mesh lacks");
    // An outer point is made from a vertex and the offset of the same index, so an edge has to fit
    // the shorter of the two lists. Drawing relies on this and does not test indices again.
    if (!EdgesFit(m.fillFringeEdges, std::min(fill, m.fillFringeOffsets.size())) ||
        !EdgesFit(m.lineFringeEdges, std::min(line, m.lineFringeOffsets.size())))
        return c.Fail("a fringe edge names a vertex or offset the mesh lacks");
    return c.Ok();
}

// Reads exactly the words its kind and version own, because whatever follows starts right after
// them. An unknown kind takes just its kind word and leaves f as it was.
bool ReadFill(Cursor& c, VectorFill& f, int32_t version)
{
    const int32_t kind = c.I32();
    switch (kind)
    {
    case VECTOR_FILL_SOLID:
        f.kind = kind;
        f.colour = c.U32();
        break;
    case VECTOR_FILL_GRADIENT:
    {
        f.kind = kind;
        f.gradientType = c.I32();
        // From version 8 a gradient names a page entry, and FillTexture prefers it over the lookup
        // texture when the index is not negative.
        if (version >= 8) f.pageEntry = c.I32();
        ReadMatrix(c, f.matrix);
        c.Skip(12);
        const uint32_t stops = c.Count(2, "gradient stop");
        f.stops.resize(stops);
        for (VectorStop& s : f.stops)
        {
            s.ratio = c.I32();
            s.colour = c.U32();
        }
        break;
    }
    case VECTOR_FILL_BITMAP:
        f.kind = kind;
        f.bitmapFillType = c.U32();
        f.bitmapId = c.I32();
        ReadMatrix(c, f.matrix);
        c.Skip(12);
        break;
    default:
        break; // no fill
    }
    return c.Ok();
}

// The gradient's lookup texture: 256 x 1 for linear, 64 x 64 for radial.
void MakeGradientTexture(VectorFill& f)
{
    // Other gradient types get no texture here.
    if (f.gradientType != 0 && f.gradientType != 1) return;
    const int32_t w = f.gradientType == 0 ? 256 : 64, h = f.gradientType == 0 ? 1 : 64;
    std::vector<uint32_t> texels(size_t(w * h));
    if (f.gradientType == 0)
        for (int32_t i = 0; i < 256; ++i)
            texels[size_t(i)] = Vector_GradientColour(f, i);
    else
        for (int32_t r = -31; r <= 32; ++r)
            for (int32_t col = -31; col <= 32; ++col)
            {
                // Distance 31 from the centre maps to ratio 255. The corners lie further out,
                // about 45 or ratio 372, and Vector_GradientColour clamps them to the last ratio.
                const float d = std::sqrt(float(col * col + r * r)) / 31.0f * 255.0f;
                // Shifts -31..32 to 0..63, so the first texel is index 0, the last 63 x 64 + 63 =
                // 4095, and the gradient's centre sits at column 31, row 31.
                texels[size_t((r + 31) * 64 + col + 31)] = Vector_GradientColour(f, int32_t(d));
            }
    f.texture = Texture_CreateFromData(w, h, texels.data(), texels.size() * 4);
}

// Swaps the first and third byte of each 4-byte pixel.
uint32_t Swizzle(const uint8_t* p)
{
    return uint32_t(p[2]) | uint32_t(p[1]) << 8 | uint32_t(p[0]) << 16 | uint32_t(p[3]) << 24;
}

struct Pixels
{
    uint32_t* data = nullptr;
    bool decoded = false; // from a decoder (freed with Image_FreePixels), else new[]
    // Runs on every way out of DecodeBitmap, and `decoded` has to be set for decoder output so
    // that the memory returns to the allocator it came from.
    ~Pixels()
    {
        if (decoded)
            Image_FreePixels(data);
        else
            delete[] data;
    }
};

// The pixels of an embedded bitmap of the given type from its blocks; null data when they do not decode or do not
// hold the whole image.
void DecodeBitmap(VectorEntry& e, int32_t type, int32_t width, int32_t height, const uint8_t* a, uint32_t la,
                  const uint8_t* b, uint32_t lb, const uint8_t* pal, uint32_t lc, const uint8_t* tables, uint32_t lt)
{
    Pixels px;
    int32_t w = width, h = height;
    // Zero for an empty or negative size, which the uncompressed types below refuse. The 64-bit
    // product cannot overflow.
    const uint64_t area = width > 0 && height > 0 ? uint64_t(width) * uint64_t(height) : 0;
    switch (type)
    {
    case 0:
    case 1:
    case 2:
        if (!a) return;
        if (type == 0 && tables)
        {
            // The shared tables go in front of the image block, so the decoder sees one continuous
            // JPEG stream.
            std::vector<uint8_t> joined(tables, tables + lt);
            joined.insert(joined.end(), a, a + la);
            px.data = ReadJPEG(joined.data(), joined.size(), w, h);
        }
        else
            px.data = ReadJPEG(a, la, w, h);
        px.decoded = true;
        if (px.data && type == 2)
        {
            // The alpha plane: a zlib stream of one byte per pixel.
            if (!b) return;
            // The four extra bytes hold the block's length, written ahead of the compressed data
            // before the stream is rewound and decompressed.
            CStream in(int64_t(lb) + 4);
            in.WriteInt32(int32_t(lb));
            in.WriteBytes(b, lb);
            in.Seek(0, 0);
            std::unique_ptr<CStream> alpha(in.ZDecompress());
            const uint64_t n = uint64_t(w) * uint64_t(h);
            // Measured against the size held in w and h after the JPEG was read, since that is the
            // size of the pixel array being patched. Too short a plane gives up the whole bitmap
            // instead of leaving part of it without alpha.
            if (!alpha || uint64_t(alpha->GetSize()) < n) return;
            const uint8_t* bytes = alpha->GetBuffer();
            for (uint64_t i = 0; i < n; ++i)
                px.data[i] = (px.data[i] & 0x00FFFFFFu) | uint32_t(bytes[i]) << 24;
        }
        break;
    case 3:
        if (!a) return;
        px.data = Image_DecodePNG(a, la, w, h, false);
        px.decoded = true;
        break;
    case 4:
        if (!a) return;
        px.data = ReadGIF(a, la, w, h);
        px.decoded = true;
        break;
    case 5:
    case 8:
    {
        // Index rows are padded to four bytes: a width of 5 takes 8 bytes per row.
        const uint64_t stride = (uint64_t(width) + 3) / 4 * 4;
        // The block must hold every padded row before the pixel array is allocated, so the stated
        // size cannot demand more memory than the data justifies.
        if (!area || !a || !pal || uint64_t(la) < stride * uint64_t(height)) return;
        px.data = new uint32_t[area];
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
            {
                const uint32_t index = a[uint64_t(y) * stride + uint64_t(x)];
                // A palette index the palette does not reach is transparent.
                px.data[uint64_t(y) * uint64_t(width) + uint64_t(x)] =
                    uint64_t(index) * 4 + 4 <= lc ? Swizzle(pal + index * 4) : 0u;
            }
        break;
    }
    case 6:
    case 7:
    case 9:
        // Four bytes per pixel with no row padding, checked against the block before allocating.
        if (!area || !a || uint64_t(la) < area * 4) return;
        px.data = new uint32_t[area];
        for (uint64_t i = 0; i < area; ++i)
            px.data[i] = Swizzle(a + i * 4);
        break;
    default:
        return;
    }
    // Returning here leaves the entry's texture and size untouched, and the load itself goes on.
    if (!px.data || w <= 0 || h <= 0) return;
    e.texture = Texture_CreateFromData(w, h, px.data, size_t(w) * size_t(h) * 4);
    e.width = w;
    e.height = h;
}

// Entry k of the table; a bitmap fill finds its bitmap among the entries before it.
bool ReadEntry(Cursor& c, std::vector<VectorEntry>& table, size_t k, int32_t version, const uint8_t* tables,
               uint32_t tablesLength)
{
    // This reference stays valid because the table was given its full size before the first entry
    // was read; growing it in here would break it.
    VectorEntry& e = table[k];
    const int32_t kind = c.I32();
    const int32_t id = c.I32();
    if (kind == VECTOR_ENTRY_SHAPE)
    {
        e.kind = kind;
        e.id = id;
        for (uint32_t& w : e.words)
            w = c.U32();
        e.subshapes.resize(c.Count(3, "subshape"));
        for (VectorSubshape& s : e.subshapes)
        {
            // The counts are read in this order ahead of all three arrays. Each is tested with its
            // smallest element: one word for a fill or colour, and eight for a mesh, its three
            // leading words plus five counts.
            const uint32_t fills = c.Count(1, "fill"), lines = c.Count(1, "line colour"), meshes = c.Count(8, "mesh");
            s.fills.resize(fills);
            for (VectorFill& f : s.fills)
            {
                if (!ReadFill(c, f, version)) return false;
                if (f.kind == VECTOR_FILL_GRADIENT) MakeGradientTexture(f);
                if (f.kind == VECTOR_FILL_BITMAP)
                    for (size_t j = 0; j < k; ++j)
                        if (table[j].kind == VECTOR_ENTRY_BITMAP && table[j].id == f.bitmapId)
                        {
                            // The first entry with a matching id wins if an id occurs twice.
                            f.bitmapIndex = int32_t(j);
                            break;
                        }
            }
            s.lineColours.resize(lines);
            for (uint32_t& colour : s.lineColours)
                colour = c.U32();
            s.meshes.resize(meshes);
            for (VectorMesh& m : s.meshes)
                if (!ReadMesh(c, m, version)) return false;
        }
        return c.Ok();
    }
    if (kind == VECTOR_ENTRY_BITMAP)
    {
        e.kind = kind;
        e.id = id;
        const int32_t type = c.I32(), width = c.I32(), height = c.I32();
        if (version >= 8)
        {
            // From version 8 the pixels live on a texture page, so no blocks follow and nothing is
            // decoded.
            e.pageEntry = c.I32();
            return c.Ok();
        }
        const uint32_t la = c.U32(), lb = c.U32(), lc = c.U32();
        const uint64_t total = uint64_t(la) + lb + lc;
        if (!c.Ok()) return false;
        if (total > c.Remaining()) return c.Fail("bitmap blocks run past the payload");
        // Takes the padding up to a multiple of 4 if it is there: 10 bytes of blocks consume 12,
        // or just 10 when the payload ends first.
        const uint8_t* blocks = c.Bytes((total + 3) / 4 * 4 <= c.Remaining() ? (total + 3) / 4 * 4 : total);
        if (!blocks) return false;
        // The three blocks follow one another without gaps. An empty one becomes null, which
        // DecodeBitmap treats as absent.
        const uint8_t* a = int32_t(la) >= 1 ? blocks : nullptr;
        const uint8_t* b = int32_t(lb) >= 1 ? blocks + la : nullptr;
        const uint8_t* pal = int32_t(lc) >= 1 ? blocks + la + lb : nullptr;
        DecodeBitmap(e, type, width, height, a, la, b, lb, pal, lc, tablesLength ? tables : nullptr, tablesLength);
        // An image that does not decode is no reason to refuse the sprite: the entry merely has no
        // texture, and FillTexture skips fills that use it.
        return true;
    }
    return c.Ok(); // any other kind: an empty entry
}

bool ReadObject(Cursor& c, VectorObject& o, size_t shapes)
{
    o.kind = c.I32();
    o.shape = c.I32();
    o.depth = c.I32();
    o.clipDepth = c.I32();
    // Stored blue, green, red, alpha; held red, green, blue, alpha.
    int32_t mul[4], add[4];
    for (int32_t& v : mul)
        v = c.I32();
    for (int32_t& v : add)
        v = c.I32();
    // Exchanges the first and third value of each set so that index k means the same channel here
    // as in Pack and the tints.
    const int order[4] = {2, 1, 0, 3};
    for (int k = 0; k < 4; ++k)
    {
        o.multiply[k] = mul[order[k]];
        o.add[k] = add[order[k]];
    }
    // The fringe fades the fill to transparent: red stays 0, the others take the object's offsets.
    o.fringeAdd[0] = 0;
    o.fringeAdd[1] = o.add[1];
    o.fringeAdd[2] = o.add[2];
    o.fringeAdd[3] = o.add[3];
    for (float& f : o.kept)
        f = c.F32() * kVectorUnit;
    ReadMatrix(c, o.matrix);
    c.Skip(12);
    if (!c.Ok()) return false;
    // This check lets DrawObject index the entry table directly. With an empty table, any object
    // fails the load.
    if (o.shape < 0 || size_t(o.shape) >= shapes) return c.Fail("an object names a shape the table lacks");
    return true;
}

// A run-length mask: runs of (bit 7 value, bits 0-6 length - 1) over width x height pixels, row by row.
bool DecodeMask(const uint8_t* runs, uint32_t length, int32_t width, int32_t height, CollisionMask& out)
{
    // Rows start on a byte boundary: a width of 10 takes 2 bytes.
    const int32_t stride = (width + 7) / 8;
    // Each run byte covers at most 128 pixels: a mask larger than its runs can cover is refused before any memory
    // is taken for it.
    if (int64_t(width) * height > int64_t(length) * 128 || int64_t(stride) * height > INT32_MAX) return false;
    out.size = stride * height;
    // Zeroed by the trailing parentheses, so the loop below has just the set bits to write. The
    // memory belongs to `out` even if decoding fails later, and the caller has to release it.
    out.bits = new uint8_t[size_t(out.size > 0 ? out.size : 1)]();
    uint32_t at = 0;
    int32_t left = 0;
    bool value = false;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
        {
            if (left == 0)
            {
                if (at >= length) return false; // the runs end before the image
                value = (runs[at] & 0x80) != 0;
                // 0x83 means four set pixels and 0x03 four clear ones. A run may carry on into the
                // next row, because `left` is not reset between rows.
                left = (runs[at] & 0x7F) + 1;
                ++at;
            }
            // The leftmost pixel is the highest bit: x = 10 lands in byte 1 with bit 0x20.
            if (value) out.bits[size_t(y) * size_t(stride) + size_t(x / 8)] |= uint8_t(0x80u >> (x % 8));
            --left;
        }
    return true;
}

} // namespace

// Frees the textures made at load for bitmaps and gradients. Page entries are merely pointed to,
// so neither they nor their textures are released here.
VectorData::~VectorData()
{
    for (VectorEntry& e : entries)
    {
        if (e.texture >= 0) Texture_Free(e.texture);
        for (VectorSubshape& s : e.subshapes)
            for (VectorFill& f : s.fills)
                if (f.texture >= 0) Texture_Free(f.texture);
    }
}

uint32_t Vector_GradientColour(const VectorFill& fill, int32_t ratio)
{
    const std::vector<VectorStop>& s = fill.stops;
    if (s.empty()) return 0;
    ratio = std::clamp(ratio, 0, 255);
    // Ratios before the first stop take its colour, and those past the last stop take the last
    // one's below.
    if (ratio < s[0].ratio) return s[0].colour;
    size_t i = 1;
    // Finds the first later stop at or beyond the ratio, so the wanted colour lies between stops i
    // - 1 and i.
    while (i < s.size() && s[i].ratio < ratio)
        ++i;
    if (i >= s.size()) return s.back().colour;
    // Stops come from the file: their ratios may lie far outside 0..255.
    const int64_t d = s[i - 1].ratio, c = s[i].ratio;
    // Weight of the later stop in 256ths. Ratio 128 between stops at 0 and 255 gives 32768 / 255 =
    // 128, so a channel going from 0 to 255 becomes 127. Two stops at the same ratio would divide
    // by zero and take the earlier colour instead.
    const int64_t e = c == d ? 0 : std::clamp<int64_t>((ratio - d) * 256 / (c - d), 0, 256);
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const uint32_t a = s[i - 1].colour >> shift & 255, b = s[i].colour >> shift & 255;
        out |= ((a * uint32_t(256 - e) >> 8) + (b * uint32_t(e) >> 8)) << shift;
    }
    return out;
}

// Parses the complete payload first and changes the sprite only after the last check has passed,
// so a failed load leaves it as it was. Returning early destroys `data` and with it the textures
// already made.
bool Vector_Load(CSprite& sprite, const uint8_t* payload, uint64_t size, int32_t xOrigin, int32_t yOrigin,
                 bool fromGameFile, std::vector<const TexturePageEntry*> pageEntries, std::string* why)
{
    if (!payload) return false;
    Cursor c(payload, size);
    auto data = std::make_unique<VectorData>();
    data->pageEntries = std::move(pageEntries);
    const uint32_t header = c.U32();
    uint32_t tablesLength = header;
    int32_t version = 4;
    // The top bit marks a payload that states its version in the next word, with the table length
    // in the lower 31 bits. Without it the word is just the length and the version counts as 4.
    if (header & 0x80000000u)
    {
        tablesLength = header & 0x7FFFFFFFu;
        version = c.I32();
    }
    const uint8_t* tables = tablesLength ? c.Bytes(tablesLength) : nullptr;
    c.Align4();
    const uint32_t shapes = c.Count(2, "shape");
    data->entries.resize(shapes);
    for (uint32_t k = 0; k < shapes && c.Ok(); ++k)
        if (!ReadEntry(c, data->entries, k, version, tables, tablesLength)) break;
    data->keptWord = c.U32();
    const uint32_t frames = c.U32();
    data->xMin = c.F32() * kVectorUnit;
    data->xMax = c.F32() * kVectorUnit;
    data->yMin = c.F32() * kVectorUnit;
    data->yMax = c.F32() * kVectorUnit;
    const uint32_t masks = c.U32();
    const int32_t maskWidth = c.I32(), maskHeight = c.I32();
    // A frame takes at least five words, its object count and four bounds, so a count too large
    // for the payload fails before the list is allocated.
    if (c.Ok() && uint64_t(frames) * 5 * 4 > c.Remaining()) c.Fail("frame count " + std::to_string(frames));
    data->frames.resize(c.Ok() ? frames : 0);
    for (VectorFrame& f : data->frames)
    {
        const uint32_t objects = c.U32();
        f.xMin = c.F32() * kVectorUnit;
        f.xMax = c.F32() * kVectorUnit;
        f.yMin = c.F32() * kVectorUnit;
        f.yMax = c.F32() * kVectorUnit;
        if (c.Ok() && uint64_t(objects) * 25 * 4 > c.Remaining()) c.Fail("object count " + std::to_string(objects));
        f.objects.resize(c.Ok() ? objects : 0);
        for (VectorObject& o : f.objects)
            if (!ReadObject(c, o, data->entries.size())) break;
        if (!c.Ok()) break;
    }
    if (c.Ok() && masks > 0 && (maskWidth <= 0 || maskHeight <= 0 || uint64_t(masks) * 4 > c.Remaining()))
        c.Fail("masks of " + std::to_string(maskWidth) + " x " + std::to_string(maskHeight));
    // The masks are read (and checked) whether or not the sprite keeps them.
    std::vector<std::pair<const uint8_t*, uint32_t>> runs;
    // The runs are kept as pointers into the payload, which therefore has to stay in memory until
    // they are decoded below.
    for (uint32_t k = 0; k < masks && c.Ok(); ++k)
    {
        const uint32_t length = c.U32();
        const uint8_t* bytes = c.Bytes(length);
        c.Align4();
        runs.emplace_back(bytes, length);
    }
    // Single checkpoint for all the reads above: after a failure they returned zeros, and none of
    // those values has reached the sprite yet.
    if (!c.Ok())
    {
        if (why) *why = c.Why();
        return false;
    }

    // A sprite from the game file keeps its masks only if it was already marked precise; any other
    // sprite keeps whatever masks it brings.
    const bool keepMasks = masks > 0 && (fromGameFile ? sprite.m_precise : true);
    std::vector<CollisionMask> decoded;
    if (keepMasks)
        for (const auto& [bytes, length] : runs)
        {
            CollisionMask m;
            const bool whole = DecodeMask(bytes, length, maskWidth, maskHeight, m);
            // Added before the result is tested, so the cleanup below also frees the bits of the
            // mask that failed.
            decoded.push_back(m);
            if (!whole)
            {
                for (CollisionMask& d : decoded)
                    delete[] d.bits;
                if (why) *why = "a mask's runs end before its image";
                return false;
            }
        }

    // The sprite's properties.
    // (bounds from the file may be huge or not numbers at all)
    auto whole = [](float v) { return v >= 0 && v < 2147483520.0f ? int32_t(v) : 0; };
    // The mask size takes precedence even when the masks themselves are not kept.
    sprite.m_width = masks > 0 ? maskWidth : whole(data->xMax);
    sprite.m_height = masks > 0 ? maskHeight : whole(data->yMax);
    if (!fromGameFile)
    {
        sprite.m_precise = masks > 0;
        sprite.m_preload = true;
        sprite.m_bboxMode = 0;
    }
    if (keepMasks)
    {
        // Old masks go first, as the pointer to them is overwritten next. Copying the structs
        // hands their bit arrays to the sprite, so `decoded` must not free them.
        sprite.FreeMasks();
        sprite.m_generatedMasks = new CollisionMask[decoded.size()];
        std::copy(decoded.begin(), decoded.end(), sprite.m_generatedMasks);
        sprite.m_generatedMaskCount = int32_t(decoded.size());
        sprite.m_generatedMasksPresent = true;
    }
    // A sprite from the game file that is not precise keeps the bounding box and origin it already
    // has, and the radius below is computed from those.
    if (!fromGameFile || sprite.m_precise)
    {
        sprite.m_bboxLeft = data->xMin;
        sprite.m_bboxRight = data->xMax;
        sprite.m_bboxTop = data->yMin;
        sprite.m_bboxBottom = data->yMax;
        sprite.m_xOrigin = xOrigin;
        sprite.m_yOrigin = yOrigin;
    }
    sprite.m_frameCount = int32_t(data->frames.size());
    sprite.m_transparent = true;
    const float ox = float(sprite.m_xOrigin), oy = float(sprite.m_yOrigin);
    float radius = 0;
    // The farthest corner of the box decides: a box of 0..30 by 0..40 with its origin at 0, 0
    // gives 50. A corner that is not a number fails the comparison inside std::max and is passed
    // over.
    for (float cx : {sprite.m_bboxLeft, sprite.m_bboxRight})
        for (float cy : {sprite.m_bboxTop, sprite.m_bboxBottom})
            radius = std::max(radius, std::sqrt((cx - ox) * (cx - ox) + (cy - oy) * (cy - oy)));
    // Caps the radius at the largest float below 2^31, since converting anything bigger to int32_t
    // is undefined.
    sprite.m_cullRadius = radius < 2147483520.0f ? int32_t(radius) : 2147483520;
    // The sprite takes over the raw pointer. This comes last, so until here the unique_ptr still
    // cleans up.
    sprite.m_vector = data.release();
    return true;
}
