// The GPU side of a texture as the graphics back end binds it: a device texture and its size.
#pragma once

#include "Host/Gpu/Gpu.h"

#include <cstdint>

// One texture the batcher and the stages can name. A record whose device texture is absent (never made, or failed)
// draws as the white texture.
struct GRTexture
{
    Host::GpuId deviceTexture = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool mipmapped = false; // made with a mip chain (sampler state "mipenable" 2 uses mips only then)
};
