// The small chunks the second pass over the game data keeps for later reading.
#pragma once

#include "DataFile/DataFile.h"

#include <vector>

struct KeptChunks
{
    const DataChunk* texturePages = nullptr; // "TPAG": the sprite, background and font readers read its entries
    std::vector<const char*> features;       // "FEAT": one text per entry (null for offset 0); nothing reads them
};
extern KeptChunks g_KeptChunks;
