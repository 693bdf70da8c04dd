// GPU texture records: creation from sizes, blobs and pixels, CPU copies, lazy device textures with CPU-built mip
// levels, flushing and freeing. Main thread only.
#pragma once

#include "Graphics/GRTexture.h"

#include <cstddef>
#include <cstdint>

// What the creation operations hand back about a new record.
struct TextureDesc
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t bitsPerPixel = 32;
    int32_t format = GRFMT_RGBA8;
};

// Creation flags of GR_Texture_Create.
inline constexpr int32_t GRCREATE_TARGET = 0x2, GRCREATE_DEPTH = 0x4, GRCREATE_WANTS_MIPS = 0x20,
                         GRCREATE_EXEMPT = 0x40;

// Largest side of a device texture (from the device; 16384 before one exists).
int32_t GR_MaxTextureSize();
void GR_UpdateMaxTextureSize();

GRTexture* GR_Texture_Create(int32_t width, int32_t height, int32_t mipLevels, int32_t flags, int32_t format);
// A record over a blob ("RAW ", PNG, "fioq", "2zoq"); null for any other tag. With ownsBlob the record frees the blob
// (a memory-manager block) when it is freed; otherwise the caller keeps it alive as long as the record.
GRTexture* GR_Texture_CreateFromBlob(const void* blob, uint32_t size, TextureDesc* desc, bool scalable, bool ownsBlob);
GRTexture* GR_Texture_CreateFromPixels(const uint32_t* pixels, int32_t width, int32_t height, TextureDesc* desc);
// Copies pixels into the CPU copy (with a one-texel border repeated past a smaller source) and to the device texture
// when it exists; true.
bool GR_Texture_Upload(GRTexture* texture, int32_t sourceWidth, int32_t sourceHeight, const uint32_t* pixels);
void GR_Texture_UpdateRect(GRTexture* texture, int32_t x, int32_t y, int32_t width, int32_t height);
// Makes or remakes the device texture when missing, stale or of the wrong mip kind (0 off, 1 on, 2 when wanted; -1
// only when missing). Pixels (width x height) replace the blob's as the initial data.
void GR_Texture_Prepare(GRTexture* texture, bool resolve, int32_t mipKind, const uint32_t* pixels = nullptr,
                        int32_t width = 0, int32_t height = 0);
void GR_Texture_Prefetch(GRTexture* texture);
// Drops the device texture (kept source: made again on next use) and the record's target entries.
void GR_Texture_Flush(GRTexture* texture);
void GR_Texture_ReleaseD3D(GRTexture* texture);
// Frees the record; false (runtime error, nothing freed) when it is a colour target of the stack.
bool GR_Texture_Free(GRTexture* texture);
// True when the record's device texture exists for the current device.
bool GR_Texture_IsCurrent(const GRTexture* texture);
// Newest first.
GRTexture* GR_Texture_First();

// One mip level on the CPU: each texel the per-channel average of the 2 x 2 texels below it (odd edges dropped); a
// source one texel wide or high averages two neighbours along its length. Writes max(w/2,1) x max(h/2,1) texels.
void Image_MipLevel(const uint32_t* source, int32_t width, int32_t height, uint32_t* destination);
// Mip count for a side (1 + times the larger side halves to 1), limited to extra + 1 when extra > 0.
int32_t Image_MipCount(int32_t width, int32_t height, int32_t extraLevels);

// texture_debug_messages level (0 off).
void Texture_SetDebugMessages(int32_t level);
int32_t Texture_DebugMessages();
