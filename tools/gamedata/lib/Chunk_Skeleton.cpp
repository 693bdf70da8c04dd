// The skeleton block of kind-2 sprite entries.
#include "lib/SkeletonAssets.h"

namespace gamedata
{

namespace
{

void U32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

void Scrambled(std::vector<uint8_t>& out, const std::string& text)
{
    uint8_t key = kSkeletonTextSeed;
    for (char c : text)
    {
        out.push_back(uint8_t(uint8_t(c) + key));
        key = uint8_t(key * uint8_t(key + 1));
    }
}

} // namespace

std::vector<uint8_t> SkeletonPayload(const SkeletonDesc& s)
{
    std::vector<uint8_t> out;
    U32(out, uint32_t(s.version));
    U32(out, 0);
    U32(out, uint32_t(s.json.size()));
    U32(out, uint32_t(s.atlas.size()));
    const SkeletonTextureDesc none{};
    if (s.version <= 1)
    {
        const SkeletonTextureDesc& t = s.textures.empty() ? none : s.textures[0];
        U32(out, uint32_t(t.bytes.size()));
        U32(out, uint32_t(t.width));
        U32(out, uint32_t(t.height));
        Scrambled(out, s.json);
        Scrambled(out, s.atlas);
        out.insert(out.end(), t.bytes.begin(), t.bytes.end());
        return out;
    }
    U32(out, uint32_t(s.textures.size()));
    Scrambled(out, s.json);
    Scrambled(out, s.atlas);
    for (const SkeletonTextureDesc& t : s.textures)
    {
        U32(out, uint32_t(t.width));
        U32(out, uint32_t(t.height));
        U32(out, uint32_t(t.bytes.size()));
        out.insert(out.end(), t.bytes.begin(), t.bytes.end());
    }
    return out;
}

} // namespace gamedata
