// Texture blobs: "RAW ", PNG, the engine's "fioq" image format and its bzip2-compressed form "2zoq". A blob is known
// by its first four bytes; decoders turn it into width x height 32-bit pixels, rows from the top, red in the lowest
// byte. Every decode owns its state and its output, so decodes run on the job workers as well as on the main thread.
#pragma once

#include <cstddef>
#include <cstdint>

enum class BlobKind : uint8_t
{
    None,
    Raw,
    Png,
    Fioq,
    Fioq2z,
};

// The format named by the first four bytes (None for fewer than four bytes or an unknown tag).
BlobKind Blob_Kind(const void* blob, size_t size);

// The largest side a decoder hands out; larger images are refused before anything is allocated.
inline constexpr int32_t IMAGE_MAX_SIDE = 16384;
// The header of "fioq" and "2zoq" blobs.
inline constexpr size_t FIOQ_HEADER = 12;

// Texture scale of texture_global_scale (1 by default): PNG pages that may be halved are halved while it is 2 or
// more, halving the scale each time.
void Texture_SetGlobalScale(int32_t scale);
int32_t Texture_GlobalScale();

// Pixels a decoder hands out: allocated with new[], freed with Image_FreePixels.
void Image_FreePixels(uint32_t* pixels);

// Size of a PNG from its header; -1, -1 and false when the blob is not a readable PNG.
bool Image_GetPNGSize(const void* blob, size_t size, int32_t& width, int32_t& height);
// Full PNG decode (grey, palette, 16-bit channels all to 8-bit RGBA); halved while the texture scale allows when
// halving is allowed. Null with sizes -1 on failure ("ReadPNG :: a PNG error occured" on the debug console).
uint32_t* Image_DecodePNG(const void* blob, size_t size, int32_t& width, int32_t& height, bool halvingAllowed);
// As Image_DecodePNG with an explicit texture scale (the global one is read once by the caller).
uint32_t* Image_DecodePNGScaled(const void* blob, size_t size, int32_t& width, int32_t& height, int32_t scale);

// Size of a "fioq" or "2zoq" blob from bytes 4 to 7; always true (0 x 0 for a blob shorter than 8 bytes).
bool FioqImage_GetSize(const void* blob, size_t size, int32_t& width, int32_t& height);
// Decodes a "fioq" or "2zoq" blob into new pixels; null on any fault (sizes are written only on success).
uint32_t* FioqImage_Decode(const void* blob, size_t size, int32_t& width, int32_t& height);
// While on, FioqImage_Decode keeps a copy of each blob it decoded with its pixels, and hands out a copy of those
// pixels for a blob of the same bytes instead of decoding it again (for a process that starts one data file many
// times: the game's pictures are decoded once). Off by default; turning it off lets go of what was kept.
void FioqImage_KeepDecoded(bool keep);
// The chunk stream of a "fioq" blob (after its 12-byte header) into count pixels: false when the stream ends early.
// Never reads past size bytes nor writes past count pixels.
bool FioqImage_DecodeStream(const uint8_t* stream, size_t size, uint32_t* out, size_t count);

// 2 x 2 box reduction stepping the source in 16.16 fixed point; destination and source may be the same buffer.
void Image_Downscale(int32_t newWidth, int32_t newHeight, uint32_t* destination, int32_t sourceWidth,
                     int32_t sourceHeight, const uint32_t* source);
// Halves in place while scale >= 2 and both sides are at least 2, halving scale each time.
void Image_HalveForScale(uint32_t* pixels, int32_t& width, int32_t& height, int32_t scale);

// Decode jobs: the callback runs on a worker with new pixels (receiver frees) or null with sizes -1. False (nothing
// queued) for a null blob, a zero size, a null callback, or when no worker takes the job.
using ImageDecodedFn = void (*)(uint32_t* pixels, int32_t width, int32_t height, void* user);
bool Image_DecodePNGAsync(const void* blob, size_t size, ImageDecodedFn callback, void* user, bool halvingAllowed);
bool FioqImage_DecodeAsync(const void* blob, size_t size, ImageDecodedFn callback, void* user, bool halvingAllowed);
