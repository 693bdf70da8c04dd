// The runner's built-in image table: texture records made from images compiled into the program.
#include "Texture/Texture_Builtin.h"

#include "Font/Font_BuiltinData.h"
#include "Texture/Texture_Record.h"

#include <vector>

// Generated at build time (tools/shapegen): the alpha of each 64 x 64 white shape image.
extern const uint8_t g_ParticleShapeAlpha[BUILTIN_IMAGE_SHAPE_COUNT]
                                         [BUILTIN_IMAGE_SHAPE_SIDE * BUILTIN_IMAGE_SHAPE_SIDE];

GRTexture* Texture_CreateFromEmbedded(int32_t index)
{
    if (index == BUILTIN_IMAGE_DEBUG_FONT)
    {
        TextureDesc desc;
        // The blob is static data of the program: the record reads it in place and never frees it.
        return GR_Texture_CreateFromBlob(g_DebugFontImage, g_DebugFontImageSize, &desc, false, false);
    }
    if (index >= BUILTIN_IMAGE_FIRST_SHAPE && index < BUILTIN_IMAGE_FIRST_SHAPE + BUILTIN_IMAGE_SHAPE_COUNT)
    {
        const uint8_t* alpha = g_ParticleShapeAlpha[index - BUILTIN_IMAGE_FIRST_SHAPE];
        std::vector<uint32_t> pixels(BUILTIN_IMAGE_SHAPE_SIDE * BUILTIN_IMAGE_SHAPE_SIDE);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = uint32_t(alpha[i]) << 24 | 0xFFFFFFu;
        TextureDesc desc;
        return GR_Texture_CreateFromPixels(pixels.data(), BUILTIN_IMAGE_SHAPE_SIDE, BUILTIN_IMAGE_SHAPE_SIDE, &desc);
    }
    return nullptr;
}
