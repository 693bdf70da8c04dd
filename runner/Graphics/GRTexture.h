// The GPU side of a texture: its size and format, the source of its pixels (a texture blob or CPU pixels) and, once
// made, the device texture. Records are cheap; the device texture is made on first bind, target use or read-back,
// and can be dropped at any time because the source stays with the record.
#pragma once

#include "Host/Gpu/Gpu.h"

#include <cstdint>

// Record flags.
inline constexpr uint32_t GRTEX_KEEP_FULL_SIZE = 0x2; // never halved by the texture scale
inline constexpr uint32_t GRTEX_WANTS_MIPS = 0x10;
inline constexpr uint32_t GRTEX_HAS_DEVICE = 0x80; // has had its device texture made (group status)
inline constexpr uint32_t GRTEX_EXEMPT = 0x100;    // kept by Texture_FlushAll without all (the screen texture)
inline constexpr uint32_t GRTEX_DEPTH = 0x200;     // render target with a depth buffer
inline constexpr uint32_t GRTEX_TARGET = 0x10000;  // render target (no CPU pixels)

// Texture format codes.
inline constexpr int32_t GRFMT_RGBA8 = 6, GRFMT_R16F = 9, GRFMT_R32F = 10, GRFMT_RGB565 = 11;

// One texture the batcher and the stages can name. A record whose device texture is absent and cannot be made draws
// as the white texture.
struct GRTexture
{
    Host::GpuId deviceTexture = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool mipmapped = false; // the device texture has a mip chain made on the CPU
    int32_t format = GRFMT_RGBA8;
    int32_t mipLevels = 0;  // extra mip levels wanted (0: as many as the size allows)
    int32_t textureId = -1; // the texture-table id that owns the record
    uint32_t flags = 0;
    Host::GpuId depthTexture = 0;
    uint64_t generation = 0;       // device generation of deviceTexture
    uint32_t* cpuPixels = nullptr; // width x height, owned; null for blobs and render targets
    const uint8_t* blob = nullptr; // the texture blob to decode, or null
    uint32_t blobSize = 0;
    bool ownsBlob = false; // the blob is a memory-manager block freed with the record
    GRTexture* next = nullptr;
    GRTexture* prev = nullptr;
};
