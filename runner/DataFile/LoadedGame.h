// The game data file of this run.
#pragma once

#include "DataFile/DataFile.h"

#include <cstdint>
#include <string>
#include <vector>

// The game data file of this run, read whole; every pointer the readers keep points into `bytes`.
struct LoadedGame
{
    std::string path; // absolute
    std::vector<uint8_t> bytes;
    DataImage image;
    DataFirstPass firstPass;
};
extern LoadedGame g_LoadedGame;
