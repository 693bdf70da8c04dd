// Skeleton sprites for the game data writer: the skeleton block of a kind-2 "SPRT" entry (SpriteDesc::payload).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gamedata
{

// The seed of the key streams the two texts are stored under (the runner unscrambles with the same one).
inline constexpr uint8_t kSkeletonTextSeed = 0x2B;

// A texture of the block: its size and its bytes (a PNG or one of the engine's page formats).
struct SkeletonTextureDesc
{
    int32_t width = 0, height = 0;
    std::vector<uint8_t> bytes{};
};

// Version 0 or 1 carries exactly the first texture (none: an empty one); 2 and 3 carry the list (none: page images
// are read from files named by the pages).
struct SkeletonDesc
{
    int32_t version = 3;
    std::string json{};  // the JSON skeleton text
    std::string atlas{}; // the atlas text
    std::vector<SkeletonTextureDesc> textures{};
};

// The block: version, a spare word, the two text lengths, the texture words, then both texts scrambled and the
// textures.
std::vector<uint8_t> SkeletonPayload(const SkeletonDesc& skeleton);

} // namespace gamedata
