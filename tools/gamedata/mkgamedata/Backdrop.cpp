#include "Backdrop.h"

#include <cmath>

namespace manifest
{
namespace
{

constexpr int32_t kWidth = 4;
// Rows of each region (the first and last row of a region repeat its edge colour).
constexpr int32_t kSkyTop = 1, kSkyRows = 256;
constexpr int32_t kSeaTop = kSkyTop + kSkyRows + 2, kSeaRows = 768;
constexpr int32_t kLineTop = kSeaTop + kSeaRows + 2, kLineRows = 4;
constexpr int32_t kHeight = kLineTop + kLineRows + 1;
// The depth over which the sea loses about two thirds of its light.
constexpr double kSeaFade = 2500;

struct Rgb
{
    double r, g, b;
};
constexpr Rgb kSkyHigh{58, 104, 178}, kSkyLow{196, 222, 238};
constexpr Rgb kSeaSurface{38, 128, 168}, kSeaDeep{4, 10, 24};
constexpr Rgb kSurfaceLine{176, 226, 240};

Rgb Mix(Rgb a, Rgb b, double t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

uint32_t Pixel(Rgb c)
{
    auto byte = [](double v) { return uint32_t(std::lround(std::fmin(255.0, std::fmax(0.0, v)))); };
    return byte(c.r) | byte(c.g) << 8 | byte(c.b) << 16 | 0xFF000000u;
}

// The sea's colour at row k of its rows, for a sea `depth` pixels deep.
Rgb Sea(int32_t k, double depth)
{
    const double below = (double(k) + 0.5) / kSeaRows * depth;
    return Mix(kSeaDeep, kSeaSurface, std::exp(-below / kSeaFade));
}

} // namespace

gamedata::Image SeaAndSkyPicture()
{
    gamedata::Image img{kWidth, kHeight, std::vector<uint32_t>(size_t(kWidth * kHeight), 0)};
    auto row = [&](int32_t y, Rgb c)
    {
        for (int32_t x = 0; x < kWidth; ++x)
            img.pixels[size_t(y * kWidth + x)] = Pixel(c);
    };
    // The sea's rows are drawn for the deepest room that uses them; a shallower room stretches them less.
    constexpr double kDepth = 16000 - 1294;
    for (int32_t k = 0; k < kSkyRows; ++k)
        row(kSkyTop + k, Mix(kSkyHigh, kSkyLow, (double(k) + 0.5) / kSkyRows));
    for (int32_t k = 0; k < kSeaRows; ++k)
        row(kSeaTop + k, Sea(k, kDepth));
    for (int32_t k = 0; k < kLineRows; ++k)
        row(kLineTop + k, kSurfaceLine);
    row(kSkyTop - 1, kSkyHigh);
    row(kSkyTop + kSkyRows, kSkyLow);
    row(kSeaTop - 1, Sea(0, kDepth));
    row(kSeaTop + kSeaRows, Sea(kSeaRows - 1, kDepth));
    row(kLineTop - 1, kSurfaceLine);
    row(kLineTop + kLineRows, kSurfaceLine);
    return img;
}

std::vector<gamedata::RoomTileDesc> SeaAndSkyTiles(int32_t background, int32_t width, int32_t height, int32_t waterLine,
                                                   int32_t firstId)
{
    constexpr int32_t kDepth = 1000000; // behind every instance
    auto tile = [&](int32_t y, int32_t sourceY, int32_t rows, int32_t span)
    {
        gamedata::RoomTileDesc t;
        t.x = 0, t.y = y;
        t.background = background;
        t.sourceX = 0, t.sourceY = sourceY, t.width = kWidth, t.height = rows;
        t.depth = kDepth;
        t.id = firstId++;
        t.xscale = float(width) / float(kWidth);
        t.yscale = float(span) / float(rows);
        return t;
    };
    std::vector<gamedata::RoomTileDesc> tiles;
    if (waterLine > 0) tiles.push_back(tile(0, kSkyTop, kSkyRows, waterLine));
    if (height > waterLine) tiles.push_back(tile(waterLine, kSeaTop, kSeaRows, height - waterLine));
    tiles.push_back(tile(waterLine - kLineRows / 2, kLineTop, kLineRows, kLineRows));
    return tiles;
}

} // namespace manifest
