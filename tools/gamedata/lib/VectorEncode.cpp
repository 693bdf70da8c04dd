// Vector sprite payloads in their stored layout, version by version.
#include "lib/VectorAssets.h"

#include <cstring>

namespace gamedata
{

namespace
{

// Serialises a VectorDesc into one growing byte buffer, in a layout that depends on its version.
// EncodeVector walks the description in stored order: header and tables, entries, overall bounds
// and counts, frames, then masks. Fill and Mesh append the parts of a shape entry to the same Out.
// Counts go ahead of the data they describe, so the order of writes is itself the format. Words
// are copied in the machine's own byte order, and byte blocks are padded to keep later words on
// 4-byte boundaries.
struct Out
{
    std::vector<uint8_t> bytes;
    void U32(uint32_t v)
    {
        const size_t at = bytes.size();
        bytes.resize(at + 4);
        std::memcpy(bytes.data() + at, &v, 4);
    }
    void I32(int32_t v) { U32(uint32_t(v)); }
    void F32(float v)
    {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        U32(bits);
    }
    void Raw(const std::vector<uint8_t>& b) { bytes.insert(bytes.end(), b.begin(), b.end()); }
    // Rounds the whole buffer, not just the last block, up to a multiple of 4 with zeros: 18 bytes
    // become 20, and 20 stay 20.
    void Pad() { bytes.resize((bytes.size() + 3) / 4 * 4, 0); }
    void Matrix(const VectorMatrix& m)
    {
        for (float f : m)
            F32(f);
        // Three zero words follow the six floats, so a matrix takes 36 bytes.
        for (int k = 0; k < 3; ++k)
            U32(0);
    }
};

// Writes the counts first and then the arrays in the same order. The version tests appear once for
// the counts and once for the arrays, and the two must agree, or the counts would no longer
// describe the data after them.
void Mesh(Out& o, const VectorMeshDesc& m, int32_t version)
{
    o.I32(m.firstWord);
    o.I32(m.fillStyle);
    o.I32(m.lineStyle);
    o.U32(uint32_t(m.fillVertices.size()));
    o.U32(uint32_t(m.edgePairs.size()));
    o.U32(uint32_t(m.fillTriangles.size()));
    o.U32(uint32_t(m.lineVertices.size()));
    o.U32(uint32_t(m.lineTriangles.size()));
    if (version >= 5)
    {
        o.U32(uint32_t(m.fillFringeEdges.size()));
        o.U32(uint32_t(m.fillFringeOffsets.size()));
    }
    if (version >= 6)
    {
        o.U32(uint32_t(m.lineFringeEdges.size()));
        o.U32(uint32_t(m.lineFringeOffsets.size()));
    }
    auto points = [&](const std::vector<VectorXY>& v)
    {
        for (const VectorXY& p : v)
            o.F32(p.first), o.F32(p.second);
    };
    // Takes both pairs and triples, flattening them to plain words; the counts above are in items,
    // so two triangles count as 2 but take six words.
    auto words = [&](const auto& v)
    {
        for (const auto& item : v)
            for (uint32_t w : item)
                o.U32(w);
    };
    points(m.fillVertices);
    words(m.edgePairs);
    words(m.fillTriangles);
    points(m.lineVertices);
    words(m.lineTriangles);
    if (version >= 5)
    {
        words(m.fillFringeEdges);
        points(m.fillFringeOffsets);
    }
    if (version >= 6)
    {
        words(m.lineFringeEdges);
        points(m.lineFringeOffsets);
    }
}

// The kind decides what follows it; a kind other than 1, 2 or 3 writes its kind word alone.
void Fill(Out& o, const VectorFillDesc& f, int32_t version)
{
    o.I32(f.kind);
    if (f.kind == 1) o.U32(f.colour);
    if (f.kind == 2)
    {
        o.I32(f.gradientType);
        if (version >= 8) o.I32(f.pageEntry);
        o.Matrix(f.matrix);
        o.U32(uint32_t(f.stops.size()));
        for (const auto& [ratio, colour] : f.stops)
            o.I32(ratio), o.U32(colour);
    }
    if (f.kind == 3)
    {
        o.U32(f.bitmapFillType);
        o.I32(f.bitmapId);
        o.Matrix(f.matrix);
    }
}

} // namespace

std::vector<uint8_t> EncodeVector(const VectorDesc& d)
{
    Out o;
    const uint32_t tables = uint32_t(d.jpegTables.size());
    if (d.version <= 4)
        o.U32(tables);
    else
    {
        // The top bit tells that a version word follows, which the older form lacks. With version
        // 8 and 10 table bytes the words are 0x8000000A and 8, and the tables end at byte 18,
        // padded to 20.
        o.U32(tables | 0x80000000u);
        o.I32(d.version);
    }
    o.Raw(d.jpegTables);
    o.Pad();
    o.U32(uint32_t(d.entries.size()));
    for (const VectorEntryDesc& e : d.entries)
    {
        // Kind and id are written whatever the kind; an entry that is neither 1 nor 2 ends after
        // them.
        o.I32(e.kind);
        o.I32(e.id);
        if (e.kind == 1)
        {
            for (uint32_t w : e.words)
                o.U32(w);
            o.U32(uint32_t(e.subshapes.size()));
            for (const VectorSubshapeDesc& s : e.subshapes)
            {
                o.U32(uint32_t(s.fills.size()));
                o.U32(uint32_t(s.lineColours.size()));
                o.U32(uint32_t(s.meshes.size()));
                for (const VectorFillDesc& f : s.fills)
                    Fill(o, f, d.version);
                for (uint32_t c : s.lineColours)
                    o.U32(c);
                for (const VectorMeshDesc& m : s.meshes)
                    Mesh(o, m, d.version);
            }
        }
        else if (e.kind == 2)
        {
            o.I32(e.bitmapType);
            o.I32(e.width);
            o.I32(e.height);
            if (d.version >= 8)
                o.I32(e.pageEntry);
            else
            {
                // The three lengths come first and the blocks follow back to back, padded once
                // after the last, so a block may start off a 4-byte boundary.
                o.U32(uint32_t(e.blockA.size()));
                o.U32(uint32_t(e.blockB.size()));
                o.U32(uint32_t(e.blockC.size()));
                o.Raw(e.blockA);
                o.Raw(e.blockB);
                o.Raw(e.blockC);
                o.Pad();
            }
        }
    }
    o.U32(d.keptWord);
    o.U32(uint32_t(d.frames.size()));
    o.F32(d.xMin), o.F32(d.xMax), o.F32(d.yMin), o.F32(d.yMax);
    // The mask count and size stand here, ahead of the frames, while the mask runs come after
    // them.
    o.U32(uint32_t(d.masks.size()));
    o.I32(d.maskWidth);
    o.I32(d.maskHeight);
    for (const VectorFrameDesc& f : d.frames)
    {
        o.U32(uint32_t(f.objects.size()));
        o.F32(f.xMin), o.F32(f.xMax), o.F32(f.yMin), o.F32(f.yMax);
        for (const VectorObjectDesc& ob : f.objects)
        {
            o.I32(ob.kind);
            o.I32(ob.shape);
            o.I32(ob.depth);
            o.I32(ob.clipDepth);
            // Swaps red and blue, as the description holds red first and the stored order is blue,
            // green, red, alpha.
            for (int k : {2, 1, 0, 3})
                o.I32(ob.multiply[size_t(k)]);
            for (int k : {2, 1, 0, 3})
                o.I32(ob.add[size_t(k)]);
            for (float f32 : ob.kept)
                o.F32(f32);
            o.Matrix(ob.matrix);
        }
    }
    for (const std::vector<uint8_t>& m : d.masks)
    {
        // The length counts the run bytes without padding: a mask of 5 bytes stores 5 and then
        // takes up 8.
        o.U32(uint32_t(m.size()));
        o.Raw(m);
        o.Pad();
    }
    return o.bytes;
}

} // namespace gamedata
