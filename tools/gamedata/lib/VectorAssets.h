// Vector sprite payloads for the game data writer: shapes already cut into triangles (with fringe edges and
// offsets), fill styles, embedded bitmaps, a timeline of placed objects and run-length collision masks.
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace gamedata
{

using VectorXY = std::pair<float, float>;
using VectorPair = std::array<uint32_t, 2>;
using VectorTri = std::array<uint32_t, 3>;

struct VectorMeshDesc
{
    int32_t firstWord = 0;
    int32_t fillStyle = -1, lineStyle = -1;
    std::vector<VectorXY> fillVertices{};
    std::vector<VectorPair> edgePairs{};
    std::vector<VectorTri> fillTriangles{};
    std::vector<VectorXY> lineVertices{};
    std::vector<VectorTri> lineTriangles{};
    std::vector<VectorPair> fillFringeEdges{}; // version 5 on
    std::vector<VectorXY> fillFringeOffsets{};
    std::vector<VectorPair> lineFringeEdges{}; // version 6 on
    std::vector<VectorXY> lineFringeOffsets{};
};

// The 2D transform a, c, tx, b, d, ty as stored.
using VectorMatrix = std::array<float, 6>;
inline constexpr VectorMatrix kVectorIdentity = {1, 0, 0, 0, 1, 0};

struct VectorFillDesc
{
    int32_t kind = 1; // 1 solid, 2 gradient, 3 bitmap, others: no fill
    uint32_t colour = 0xFFFFFFFFu;
    int32_t gradientType = 0;
    int32_t pageEntry = -1; // written from version 8 on
    VectorMatrix matrix = kVectorIdentity;
    std::vector<std::pair<int32_t, uint32_t>> stops{}; // ratio, colour
    uint32_t bitmapFillType = 0;
    int32_t bitmapId = 0;
};

struct VectorSubshapeDesc
{
    std::vector<VectorFillDesc> fills{};
    std::vector<uint32_t> lineColours{};
    std::vector<VectorMeshDesc> meshes{};
};

struct VectorEntryDesc
{
    int32_t kind = 1; // 1 shape, 2 bitmap, others: an empty entry
    int32_t id = 0;
    std::array<uint32_t, 4> words{};
    std::vector<VectorSubshapeDesc> subshapes{};
    int32_t bitmapType = 6, width = 0, height = 0;
    int32_t pageEntry = -1;                            // version 8 on
    std::vector<uint8_t> blockA{}, blockB{}, blockC{}; // below version 8
};

struct VectorObjectDesc
{
    int32_t kind = 1, shape = 0, depth = 1, clipDepth = 0;
    std::array<int32_t, 4> multiply{256, 256, 256, 256}; // red, green, blue, alpha (stored blue, green, red, alpha)
    std::array<int32_t, 4> add{};
    std::array<float, 4> kept{};
    VectorMatrix matrix = kVectorIdentity;
};

struct VectorFrameDesc
{
    std::vector<VectorObjectDesc> objects{};
    float xMin = 0, xMax = 0, yMin = 0, yMax = 0; // vector units
};

struct VectorDesc
{
    int32_t version = 8; // 4: the header word is the tables' length alone
    std::vector<uint8_t> jpegTables{};
    std::vector<VectorEntryDesc> entries{};
    uint32_t keptWord = 0;
    float xMin = 0, xMax = 0, yMin = 0, yMax = 0; // vector units
    std::vector<VectorFrameDesc> frames{};
    int32_t maskWidth = 0, maskHeight = 0;
    std::vector<std::vector<uint8_t>> masks{}; // run bytes: bit 7 the value, bits 0-6 the length - 1
};

// The payload bytes (what follows the page-entry list of a sprite entry, or a whole vector sprite file).
std::vector<uint8_t> EncodeVector(const VectorDesc& desc);
// Runs for a mask of width x height pixels from a predicate over pixels.
template <class F> std::vector<uint8_t> VectorMaskRuns(int32_t width, int32_t height, F solid)
{
    std::vector<uint8_t> runs;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
        {
            const uint8_t bit = solid(x, y) ? 0x80 : 0;
            if (!runs.empty() && (runs.back() & 0x80) == bit && (runs.back() & 0x7F) < 0x7F)
                ++runs.back();
            else
                runs.push_back(bit);
        }
    return runs;
}

} // namespace gamedata
