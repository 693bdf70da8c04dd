// Writes the seed files of the texture fuzz targets: gamedata_texture_seeds <blob folder> <chunk folder>. Blobs in
// every format (the first byte of each seed picks the texture scale), and small data files with texture pages,
// page entries, groups and embedded images.
#include "lib/GameDataWriter.h"

#include <cstdio>
#include <exception>
#include <string>

using namespace gamedata;

namespace
{

// The folder must already exist, since fopen creates only the file; otherwise this throws and main
// reports it.
void Write(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot write " + path);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// Keep w and h at 16 or less: x * 16 and y * 16 must each fit in one byte, and x = 16 would spill
// into the next channel.
Image Pattern(int w, int h)
{
    Image im{w, h, std::vector<uint32_t>(size_t(w) * h)};
    for (int i = 0; i < w * h; ++i)
    {
        uint32_t x = uint32_t(i % w), y = uint32_t(i / w);
        // From the lowest byte up: a ramp along x, a ramp along y, a checkerboard of 0xFF and
        // 0x20, and an alpha that is half in the first two columns. With w = 12, i = 13 gives x =
        // 1, y = 1 and the pixel 0x80201010.
        im.pixels[size_t(i)] =
            (x * 16) | (y * 16) << 8 | ((x ^ y) & 1 ? 0xFFu : 0x20u) << 16 | (x < 2 ? 0x80u : 0xFFu) << 24;
    }
    return im;
}

// The blob is taken by value, so putting the scale byte in front changes only this copy.
std::vector<uint8_t> Seed(uint8_t scale, std::vector<uint8_t> blob)
{
    blob.insert(blob.begin(), scale);
    return blob;
}

} // namespace

int main(int argc, char** argv)
{
    // Two output folders are needed here, so main checks its own arguments; it returns 2 for wrong
    // usage and 1 when a seed fails.
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: gamedata_texture_seeds <blob folder> <chunk folder>\n");
        return 2;
    }
    try
    {
        std::string blobs = argv[1], chunks = argv[2];
        Image im = Pattern(12, 7);
        Write(blobs + "/fioq.bin", Seed(0, EncodeFioq(im)));
        Write(blobs + "/2zoq.bin", Seed(0, Encode2zoq(im)));
        Write(blobs + "/rgba.png", Seed(1, EncodePng(im, 6, 8)));
        Write(blobs + "/grey16.png", Seed(0, EncodePng(im, 0, 16)));
        // The 4 by 4 pattern has 16 pixels, all different, so the palette needs no more than 16
        // colours.
        Write(blobs + "/palette.png", Seed(2, EncodePng(Pattern(4, 4), 3, 8)));
        Write(blobs + "/raw.bin", Seed(0, EncodeRaw(im)));

        GameDataWriter w(15);
        w.header.gameName = "Texture Seeds";
        // Page 0 and page 2 carry their blob, while page 1 has only a size and a file number.
        // Fields not named keep their defaults.
        w.texturePages = {{.blob = EncodeFioq(im), .flags = 1},
                          {.width = 40, .height = 20, .fileNumber = 3},
                          {.blob = EncodePng(Pattern(4, 4), 3, 8)}};
        // The first two entries use pages 0 and 2; the third names page 7, past the three pages
        // above. The last group below does the same with page 5.
        w.pageEntries = {{.x = 1, .y = 1, .width = 4, .height = 4, .cropWidth = 4, .cropHeight = 4, .page = 0},
                         {.width = 8, .height = 8, .cropWidth = 8, .cropHeight = 8, .page = 2},
                         {.page = 7}};
        w.textureGroups = std::vector<TextureGroupDesc>{
            {.name = "inwad", .loadType = 0, .pages = {0, 2}},
            {.name = "bg", .directory = "tex", .extension = ".qotex", .loadType = 1, .pages = {1}, .sprites = {0}},
            {.name = "__QO__builtin", .loadType = 1, .pages = {5}}};
        w.embeddedImages = std::vector<EmbeddedImageDesc>{{"the fallbacktexture", 1}, {"none", -1}};
        // No scale byte goes in front here: the chunk seeds are plain data files, unlike the blobs
        // that pass through Seed.
        Write(chunks + "/textures.win", w.Build());
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "gamedata_texture_seeds: %s\n", e.what());
        return 1;
    }
    return 0;
}
