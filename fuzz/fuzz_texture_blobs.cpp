// Fuzz target: every texture and image decoder on one input ("RAW " sizes, PNG, "fioq", "2zoq", halving), each
// checked against the sizes it reports.
#include "Platform/Console.h"
#include "Texture/Texture_Blob.h"
#include "Texture/Texture_Record.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{

DummyConsole g_quiet;

bool Setup()
{
    g_MainConsole = &g_quiet;
    g_ErrorConsole = &g_quiet;
    g_DebugConsole = &g_quiet;
    return true;
}

// Touches every pixel a decoder handed out, so a short buffer shows up under the sanitizers.
uint32_t Sum(const uint32_t* pixels, int32_t w, int32_t h)
{
    if (!pixels) return 0;
    if (w <= 0 || h <= 0 || w > IMAGE_MAX_SIDE || h > IMAGE_MAX_SIDE) std::abort();
    uint32_t s = 0;
    for (size_t i = 0; i < size_t(w) * size_t(h); ++i)
        s += pixels[i];
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = Setup();
    (void)ready;
    // The first byte picks the texture scale; the rest is the blob, also tried under each tag.
    if (size < 1) return 0;
    int32_t scale = 1 << (data[0] & 3);
    std::vector<uint8_t> blob(data + 1, data + size);
    volatile uint32_t sink = 0;
    for (const char* tag : {"", "fioq", "2zoq"})
    {
        std::vector<uint8_t> b = blob;
        if (*tag && b.size() >= 4)
            for (int i = 0; i < 4; ++i)
                b[size_t(i)] = uint8_t(tag[i]);
        int32_t w = -1, h = -1;
        uint32_t* p = FioqImage_Decode(b.data(), b.size(), w, h);
        sink = sink + Sum(p, w, h);
        Image_FreePixels(p);
    }
    int32_t w = -1, h = -1;
    uint32_t* p = Image_DecodePNGScaled(blob.data(), blob.size(), w, h, scale);
    sink = sink + Sum(p, w, h);
    if (p && w > 1 && h > 1)
    {
        std::vector<uint32_t> mip(size_t(w / 2) * size_t(h / 2));
        Image_MipLevel(p, w, h, mip.data());
    }
    Image_FreePixels(p);
    int32_t pw = 0, ph = 0;
    if (Image_GetPNGSize(blob.data(), blob.size(), pw, ph) && (pw <= 0 || ph <= 0)) std::abort();
    (void)sink;
    return 0;
}
