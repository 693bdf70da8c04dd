// mkgamedata <manifest folder> <data file>: builds the game's data file from game/data/ and the compiled game linked
// into this program (the same registrations the runner links, so code indices agree).
#include "CollectGame.h"
#include "Extensions.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: mkgamedata <manifest folder> <data file>\n");
        return 2;
    }
    try
    {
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
