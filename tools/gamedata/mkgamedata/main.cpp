// mkgamedata <manifest folder> <data file>: builds the game's data file from game/data/ and the compiled game linked
// into this program (the same registrations the runner links, so code indices agree).
// For the artist: `mkgamedata --svg <manifest folder> <sprite>` prints the SVG the sprite is drawn from, every template
// substitution done; `mkgamedata --frames <manifest folder> <folder> [sprite...]` writes each sprite's frames side by
// side as <sprite>.png (every sprite when none is named).
#include "CollectGame.h"
#include "Extensions.h"
#include "GameBuild.h"

#include "lib/TextureAssets.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{

const manifest::SpriteRow& FindSprite(const manifest::Manifest& m, const std::string& name)
{
    int32_t i = m.FindSprite(name);
    if (i < 0) throw manifest::ManifestError("no sprite " + name + " in sprites.tsv");
    return *m.sprites[size_t(i)];
}

void WriteFrames(const manifest::Manifest& m, const manifest::SpriteRow& row, const std::filesystem::path& folder)
{
    std::vector<manifest::Image> frames = manifest::DrawSprite(row, m.art);
    gamedata::Image strip{row.width * row.frames, row.height, {}};
    strip.pixels.resize(size_t(strip.width) * size_t(strip.height));
    for (size_t f = 0; f < frames.size(); ++f)
        for (int32_t y = 0; y < row.height; ++y)
            std::copy_n(frames[f].pixels.begin() + y * row.width, row.width,
                        strip.pixels.begin() + y * strip.width + int32_t(f) * row.width);
    std::vector<uint8_t> png = gamedata::EncodePng(strip);
    std::ofstream out(folder / (row.name + ".png"), std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    if (!out) throw manifest::ManifestError("cannot write " + (folder / (row.name + ".png")).string());
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (!((mode == "--svg" && argc == 4) || (mode == "--frames" && argc >= 4) ||
          (argc == 3 && mode.rfind("--", 0) != 0)))
    {
        std::fprintf(stderr, "usage: mkgamedata <manifest folder> <data file>\n"
                             "       mkgamedata --svg <manifest folder> <sprite>\n"
                             "       mkgamedata --frames <manifest folder> <folder> [sprite...]\n");
        return 2;
    }
    try
    {
        if (mode == "--svg")
        {
            manifest::Manifest m = manifest::LoadManifest(argv[2]);
            std::fputs(manifest::ComposeSvg(FindSprite(m, argv[3]), m.art).c_str(), stdout);
            return 0;
        }
        if (mode == "--frames")
        {
            manifest::Manifest m = manifest::LoadManifest(argv[2]);
            std::filesystem::create_directories(argv[3]);
            if (argc == 4)
            {
                for (const auto& row : m.sprites)
                    if (row) WriteFrames(m, *row, argv[3]);
            }
            for (int i = 4; i < argc; ++i)
                WriteFrames(m, FindSprite(m, argv[i]), argv[3]);
            return 0;
        }
        manifest::Manifest m = manifest::LoadManifest(argv[1]);
        gamedata::GameDataWriter writer;
        manifest::FillWriter(m, manifest::CollectCompiledGame(), writer);
        writer.extensions = manifest::LoadExtensions(argv[1]);
        writer.WriteFile(argv[2]);
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "mkgamedata: %s\n", e.what());
        return 1;
    }
    return 0;
}
