// The runner's built-in image table: texture records made from images compiled into the program.
#include "Texture/Texture_Builtin.h"

#include "Font/Font_BuiltinData.h"
#include "Texture/Texture_Record.h"

GRTexture* Texture_CreateFromEmbedded(int32_t index)
{
    if (index == BUILTIN_IMAGE_DEBUG_FONT)
    {
        TextureDesc desc;
        // The blob is static data of the program: the record reads it in place and never frees it.
        return GR_Texture_CreateFromBlob(g_DebugFontImage, g_DebugFontImageSize, &desc, false, false);
    }
    return nullptr;
}
