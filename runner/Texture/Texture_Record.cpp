// GPU texture records and their lazy device textures.
#include "Texture/Texture_Record.h"

#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_Targets.h"
#include "Graphics/StateManager.h"
#include "Graphics/VertexBuilder.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Texture/Texture_Blob.h"
#include "Texture/Texture_Builtin.h"
#include "Texture/Texture_Groups.h"
#include "Texture/Texture_Table.h"
#include "Value/Value_Error.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace
{

// Builds device textures on demand from records that outlive them. A record carries a blob or a
// CPU pixel array as its source, or neither when it is a render target. Creation fills in the
// record and links it; GR_Texture_Prepare later compares it with the current device and the wanted
// mip kind and, when they disagree, has SetupD3DTexture decode the source, build the levels and
// create the texture. Uploads change the CPU copy first and reach the device only when a current
// texture exists. Releasing or flushing drops the device side and keeps the source, while
// GR_Texture_Free ends both.
GRTexture* g_first = nullptr;
int32_t g_maxTextureSize = IMAGE_MAX_SIDE;
int32_t g_debugMessages = 0;

void Link(GRTexture* t)
{
    t->next = g_first;
    if (g_first) g_first->prev = t;
    g_first = t;
}

// Clears the record's own links at the end, and touches g_first only when the record really is the
// head, so a record that is not linked leaves the list as it was.
void Unlink(GRTexture* t)
{
    if (t->prev)
        t->prev->next = t->next;
    else if (g_first == t)
        g_first = t->next;
    if (t->next) t->next->prev = t->prev;
    t->next = t->prev = nullptr;
}

bool DeviceFormat(int32_t format, Host::GpuTextureFormat& out, int32_t& bytes)
{
    switch (format)
    {
    case GRFMT_RGBA8:
        out = Host::GpuTextureFormat::RGBA8, bytes = 4;
        return true;
    case GRFMT_R16F:
        out = Host::GpuTextureFormat::R16F, bytes = 2;
        return true;
    case GRFMT_R32F:
        out = Host::GpuTextureFormat::R32F, bytes = 4;
        return true;
    case GRFMT_RGB565:
        out = Host::GpuTextureFormat::RGB565, bytes = 2;
        return true;
    default:
        return false;
    }
}

// Level 1 reports only textures whose slot has a named group; level 2 and above also report those
// without one.
void DebugMessage(const GRTexture* t, const char* what)
{
    if (g_debugMessages == 0) return;
    const TextureSlot* slot = Texture_Slot(t->textureId);
    const char* group = slot ? TextureGroup_Name(slot->group) : nullptr;
    if (group)
        g_DebugConsole->Output("%s - Group: \"%s\", Texture ID: %d, Width: %d, Height %d\n", what, group, t->textureId,
                               t->width, t->height);
    else if (g_debugMessages > 1)
        g_DebugConsole->Output("%s - Group: None, Texture ID: %d, Width: %d, Height %d\n", what, t->textureId, t->width,
                               t->height);
}

// Copies the bytes because a header field inside a blob need not be aligned for a direct 32-bit
// read.
uint32_t U32At(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Decodes and makes the device texture (and the depth texture of a target).
void SetupD3DTexture(GRTexture* t, int32_t mipKind, const uint32_t* pixels, int32_t pw, int32_t ph)
{
    Host::GpuDevice* d = g_Graphics.device;
    // Without a device the record simply stays without a texture, and a later GR_Texture_Prepare
    // can try again.
    if (!d) return;
    const void* data = nullptr;
    int32_t w = t->width, h = t->height;
    uint32_t* decoded = nullptr;
    // A record without a blob uses its CPU copy, which is null for a render target. Pixels passed
    // by the caller count only for a blob record, where they save decoding it.
    if (!t->blob)
        data = t->cpuPixels;
    else if (pixels)
        data = pixels, w = pw, h = ph;
    else
    {
        switch (Blob_Kind(t->blob, t->blobSize))
        {
        case BlobKind::Raw:
        {
            int32_t bytes = t->format == GRFMT_RGB565 ? 2 : 4;
            // The pixels start after a 16-byte header, so a 64 x 64 RGBA8 blob needs 16 + 16384 =
            // 16400 bytes. A shorter one leaves data null, and the texture is then created without
            // initial contents.
            if (t->blobSize >= 16 &&
                uint64_t(t->blobSize - 16) >= uint64_t(U32At(t->blob + 4)) * U32At(t->blob + 8) * uint64_t(bytes))
                data = t->blob + 16;
            break;
        }
        case BlobKind::Png:
        {
            int32_t dw = 0, dh = 0;
            decoded = Image_DecodePNG(t->blob, t->blobSize, dw, dh, !(t->flags & GRTEX_KEEP_FULL_SIZE));
            // The decoder's size replaces the record's from here on, so the device texture can
            // differ in size from t->width x t->height.
            if (decoded) data = decoded, w = dw, h = dh;
            break;
        }
        case BlobKind::Fioq:
        case BlobKind::Fioq2z:
        {
            int32_t dw = 0, dh = 0;
            decoded = FioqImage_Decode(t->blob, t->blobSize, dw, dh);
            if (decoded) data = decoded, w = dw, h = dh;
            break;
        }
        case BlobKind::None:
            break;
        }
    }
    // Tested after decoding because w and h may have come from the decoder. Each early return must
    // free the decoded pixels, and leaves the record without a device texture.
    if (w > IMAGE_MAX_SIDE || h > IMAGE_MAX_SIDE)
    {
        g_DebugConsole->Output("Attempting to create a texture of size %d x %d in SetupD3DTexture, this is bigger than "
                               "the maximum allowable dimension (%d)\n",
                               t->width, t->height, IMAGE_MAX_SIDE);
        Image_FreePixels(decoded);
        return;
    }
    Host::GpuTextureFormat format;
    int32_t bytes = 4;
    if (!DeviceFormat(t->format, format, bytes) || w <= 0 || h <= 0)
    {
        GR_D3D_CheckResult(false, "GR_D3D_Device->CreateTexture2D", __FILE__, __LINE__);
        Image_FreePixels(decoded);
        return;
    }
    const bool target = (t->flags & GRTEX_TARGET) != 0;
    // Mip levels are built on the CPU from 8-bit RGBA texels.
    const bool mippable = t->format == GRFMT_RGBA8 && !target;
    int32_t levels = 1;
    // Kind 1 asks for levels outright, kind 2 only for records flagged as wanting them; any other
    // kind keeps the single level.
    if (mippable && (mipKind == 1 || (mipKind == 2 && (t->flags & GRTEX_WANTS_MIPS))))
        levels = Image_MipCount(w, h, t->mipLevels);
    // Without pixels there is nothing to build smaller levels from, so only level 0 is made.
    if (target || !data) levels = data ? levels : 1;
    // Render targets are multisampled at the requested level (the largest supported count it names); the device
    // resolves them when they are sampled or read.
    int32_t samples = 0;
    // Both masks hold sample counts as bits, so one AND tests a count. Requested 0xE (8, 4, 2)
    // with supported 0x6 (4, 2) fails at 16 and 8 and settles on 4; no common bit leaves 0.
    if (target)
        for (int32_t count = 16; count >= 2; count /= 2)
            if (g_Graphics.aaRequested & g_Graphics.aaSupported & count)
            {
                samples = count;
                break;
            }
    // The mip levels are built before the pixels go to the device: decoded pixels, and every level, are given up to
    // it (a device that draws on a thread of its own keeps them instead of a copy).
    std::vector<std::unique_ptr<uint32_t[]>> mips;
    std::vector<Host::Rect> mipAreas;
    if (levels > 1 && data)
    {
        int32_t lw = w, lh = h;
        const uint32_t* source = static_cast<const uint32_t*>(data);
        // Each level is made from the one before it. An 8 x 2 image has 4 levels: the loop adds 4
        // x 1, 2 x 1 and 1 x 1.
        for (int32_t level = 1; level < levels && (lw > 1 || lh > 1); ++level)
        {
            const int32_t nw = std::max(lw / 2, 1), nh = std::max(lh / 2, 1);
            std::unique_ptr<uint32_t[]> out(new uint32_t[size_t(nw) * size_t(nh)]);
            Image_MipLevel(source, lw, lh, out.get());
            lw = nw, lh = nh;
            // The pointer stays good after the move below: moving a unique_ptr, or growing the
            // vector of them, does not move the texels.
            source = out.get();
            mips.push_back(std::move(out));
            mipAreas.push_back({0, 0, lw, lh});
        }
    }
    const Host::GpuTextureDesc desc{w, h, format, levels, samples};
    // Only decoded RGBA8 pixels can be handed over; the blob's and the CPU copy's still belong to
    // the record. The exchange leaves decoded null, so the Image_FreePixels call further down
    // cannot free what the device now owns.
    Host::GpuId id = decoded && format == Host::GpuTextureFormat::RGBA8
                         ? d->CreateTextureTaking(desc, std::unique_ptr<uint32_t[]>(std::exchange(decoded, nullptr)))
                         : d->CreateTexture(desc, data);
    if (!id) GR_D3D_CheckResult(false, "GR_D3D_Device->CreateTexture2D", __FILE__, __LINE__);
    // mips[0] is level 1, because level 0 went in with the creation.
    if (id)
        for (size_t k = 0; k < mips.size(); ++k)
            d->WriteTextureTaking(id, int32_t(k) + 1, mipAreas[k], std::move(mips[k]));
    // The depth texture takes the same size and sample count as the colour texture, since the two
    // are bound together.
    if (id && target && (t->flags & GRTEX_DEPTH))
    {
        t->depthTexture = d->CreateTexture({w, h, Host::GpuTextureFormat::D24S8, 1, samples}, nullptr);
        if (!t->depthTexture) GR_D3D_CheckResult(false, "GR_D3D_Device->CreateDepthStencilView", __FILE__, __LINE__);
    }
    Image_FreePixels(decoded);
    t->deviceTexture = id;
    // The stamp ties the ids to this device; once g_Graphics.generation moves on,
    // GR_Texture_IsCurrent reports them as stale.
    t->generation = g_Graphics.generation;
    t->mipmapped = levels > 1;
    // The flag survives a remake for another mip kind, so the message and the group update happen
    // on the first creation and again only after a release.
    if (id && !(t->flags & GRTEX_HAS_DEVICE))
    {
        t->flags |= GRTEX_HAS_DEVICE;
        DebugMessage(t, "Texture unpacked");
        Texture_UpdateGroupStatus(t->textureId);
    }
}

} // namespace

int32_t GR_MaxTextureSize()
{
    return g_maxTextureSize;
}

// A device limit of 8192 is taken as it is; a limit above IMAGE_MAX_SIDE, or none at all, gives
// IMAGE_MAX_SIDE.
void GR_UpdateMaxTextureSize()
{
    int32_t m = g_Graphics.device ? g_Graphics.device->Caps().maxTextureSize : 0;
    g_maxTextureSize = m > 0 ? std::min(m, IMAGE_MAX_SIDE) : IMAGE_MAX_SIDE;
}

GRTexture* GR_Texture_First()
{
    return g_first;
}

// A record with a device texture but no generation was made outside this file (a surface's own target): its owner
// keeps its device texture, which is never remade here.
static bool External(const GRTexture* t)
{
    return t->deviceTexture && t->generation == 0;
}

bool GR_Texture_IsCurrent(const GRTexture* t)
{
    return t && t->deviceTexture && (t->generation == g_Graphics.generation || External(t));
}

// A width or height of 0 or less still yields a linked record, but one without pixels, size or
// flags. Callers therefore always get a record to free with GR_Texture_Free.
GRTexture* GR_Texture_Create(int32_t width, int32_t height, int32_t mipLevels, int32_t flags, int32_t format)
{
    auto* t = new GRTexture();
    t->format = format;
    if (width > 0 && height > 0)
    {
        // Only plain textures are cut to the limit. A target keeps the requested size, and
        // SetupD3DTexture refuses it if it is too large.
        if (!(flags & GRCREATE_TARGET))
        {
            width = std::min(width, g_maxTextureSize);
            height = std::min(height, g_maxTextureSize);
        }
        t->width = width, t->height = height;
        t->mipLevels = (flags & GRCREATE_TARGET) ? 0 : mipLevels;
        if (flags & GRCREATE_TARGET)
        {
            t->flags |= GRTEX_TARGET;
            if (flags & GRCREATE_DEPTH) t->flags |= GRTEX_DEPTH;
        }
        else
            t->cpuPixels = new uint32_t[size_t(width) * size_t(height) + 4];
        if (flags & GRCREATE_WANTS_MIPS) t->flags |= GRTEX_WANTS_MIPS;
        if (flags & GRCREATE_EXEMPT) t->flags |= GRTEX_EXEMPT;
    }
    Link(t);
    return t;
}

// Reads just the size and format from the blob's header; the pixels are decoded when the device
// texture is made. On a null return the blob has not been taken over, whatever ownsBlob says.
GRTexture* GR_Texture_CreateFromBlob(const void* blob, uint32_t size, TextureDesc* desc, bool scalable, bool ownsBlob)
{
    const auto* b = static_cast<const uint8_t*>(blob);
    BlobKind kind = Blob_Kind(blob, size);
    if (kind == BlobKind::None) return nullptr;
    auto* t = new GRTexture();
    t->format = GRFMT_RGBA8;
    t->width = t->height = 1;
    switch (kind)
    {
    case BlobKind::Raw:
        if (size >= 16)
        {
            // The cap of 0x7FFF matches the 16-bit sizes of a texture slot. A header shorter than
            // 16 bytes keeps the 1 x 1 size set above.
            t->width = int32_t(std::min<uint32_t>(U32At(b + 4), 0x7FFF));
            t->height = int32_t(std::min<uint32_t>(U32At(b + 8), 0x7FFF));
            if (U32At(b + 12) == 1) t->format = GRFMT_RGB565;
        }
        break;
    case BlobKind::Png:
    {
        int32_t w = 1, h = 1;
        if (Image_GetPNGSize(blob, size, w, h))
            t->width = w, t->height = h;
        else
            g_DebugConsole->Output("an error occured\n");
        if (!scalable) t->flags |= GRTEX_KEEP_FULL_SIZE;
        break;
    }
    default:
    {
        int32_t w = 0, h = 0;
        FioqImage_GetSize(blob, size, w, h);
        t->width = w, t->height = h;
        if (!scalable) t->flags |= GRTEX_KEEP_FULL_SIZE;
        break;
    }
    }
    t->blob = b;
    t->blobSize = size;
    t->ownsBlob = ownsBlob;
    if (desc) *desc = {t->width, t->height, t->format == GRFMT_RGBA8 ? 32 : 16, t->format};
    Link(t);
    return t;
}

// An image above the size limit is cropped, not scaled: the record is created at the smaller size
// and GR_Texture_Upload copies the top-left part that fits.
GRTexture* GR_Texture_CreateFromPixels(const uint32_t* pixels, int32_t width, int32_t height, TextureDesc* desc)
{
    if (desc) *desc = {std::min(width, g_maxTextureSize), std::min(height, g_maxTextureSize), 32, GRFMT_RGBA8};
    GRTexture* t = GR_Texture_Create(width, height, 0, 0, GRFMT_RGBA8);
    GR_Texture_Upload(t, width, height, pixels);
    return t;
}

bool GR_Texture_Upload(GRTexture* t, int32_t sw, int32_t sh, const uint32_t* pixels)
{
    if (!t || !t->cpuPixels || !pixels || t->width <= 0 || t->height <= 0 || sw <= 0 || sh <= 0 ||
        t->format == GRFMT_RGB565)
        return true;
    const int32_t W = t->width, H = t->height;
    const int32_t cw = std::min(W, sw), ch = std::min(H, sh);
    for (int32_t y = 0; y < ch; ++y)
    {
        uint32_t* row = t->cpuPixels + size_t(y) * size_t(W);
        std::memcpy(row, pixels + size_t(y) * size_t(sw), size_t(cw) * 4);
        // Repeats the last texel once to the right, so filtering at the image's edge blends with
        // its own colour. A 5 x 5 source in an 8 x 8 record fills columns 0 to 4 and repeats
        // column 4 in column 5.
        if (cw < W) row[cw] = row[cw - 1];
    }
    if (ch < H)
    {
        // Does the same downwards, corner included: in that example row 5 becomes a copy of row 4.
        uint32_t* below = t->cpuPixels + size_t(ch) * size_t(W);
        std::memcpy(below, below - W, size_t(cw) * 4);
        if (cw < W) below[cw] = below[cw - 1];
    }
    if (GR_Texture_IsCurrent(t)) g_Graphics.device->WriteTexture(t->deviceTexture, 0, {0, 0, W, H}, t->cpuPixels);
    return true;
}

// Sends part of the CPU copy to the device. With no current texture there is nothing to do, since
// the next creation reads the whole CPU copy anyway.
void GR_Texture_UpdateRect(GRTexture* t, int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (!t || !t->cpuPixels || !GR_Texture_IsCurrent(t)) return;
    // A negative origin shortens the rectangle as well as moving it: x = -3 with width 10 becomes
    // x = 0 with width 7.
    if (x < 0) width += x, x = 0;
    if (y < 0) height += y, y = 0;
    width = std::min(width, t->width - x);
    height = std::min(height, t->height - y);
    if (width <= 0 || height <= 0 || x >= t->width || y >= t->height) return;
    // The rows are repacked because the rectangle is usually narrower than the CPU copy, whose
    // rows are t->width texels apart.
    std::vector<uint32_t> rows(size_t(width) * size_t(height));
    for (int32_t r = 0; r < height; ++r)
        std::memcpy(rows.data() + size_t(r) * size_t(width), t->cpuPixels + size_t(y + r) * size_t(t->width) + x,
                    size_t(width) * 4);
    g_Graphics.device->WriteTexture(t->deviceTexture, 0, {x, y, width, height}, rows.data());
}

void GR_Texture_Prepare(GRTexture* t, bool, int32_t mipKind, const uint32_t* pixels, int32_t width, int32_t height)
{
    if (!t || !g_Graphics.device || External(t)) return;
    bool remake = !GR_Texture_IsCurrent(t);
    if (!remake)
    {
        // Has to agree with the test in SetupD3DTexture. Targets and other formats get one level
        // there, so without it a request for mips would destroy and remake them on every call.
        const bool mippable = t->format == GRFMT_RGBA8 && !(t->flags & GRTEX_TARGET);
        if (mipKind == 1)
            remake = mippable && !t->mipmapped;
        else if (mipKind == 0)
            remake = t->mipmapped;
        else if (mipKind == 2)
            remake = ((t->flags & GRTEX_WANTS_MIPS) && mippable && !t->mipmapped) ||
                     (!(t->flags & GRTEX_WANTS_MIPS) && t->mipmapped);
    }
    if (!remake) return;
    // A stale id belongs to a lost device: it is forgotten, not destroyed.
    if (t->deviceTexture && t->generation == g_Graphics.generation)
    {
        g_Graphics.device->DestroyTexture(t->deviceTexture);
        g_Graphics.device->DestroyTexture(t->depthTexture);
    }
    t->deviceTexture = t->depthTexture = 0;
    SetupD3DTexture(t, mipKind, pixels, width, height);
}

void GR_Texture_Prefetch(GRTexture* t)
{
    // Uses the mip setting of sampler stage 0, so the texture is made as a draw through that stage
    // would want it.
    GR_Texture_Prepare(t, true, RenderStateManager::GetSamplerState(0, SS_MIPENABLE));
}

// Drops the device textures and keeps the blob or CPU pixels to rebuild from. A target has no such
// source, so its contents are lost.
void GR_Texture_ReleaseD3D(GRTexture* t)
{
    if (!t || (!t->deviceTexture && !t->depthTexture) || External(t)) return;
    VertexBuilder_ForgetTexture(t);
    if (t->flags & GRTEX_HAS_DEVICE)
    {
        t->flags &= ~GRTEX_HAS_DEVICE;
        DebugMessage(t, "Texture flushed");
        Texture_UpdateGroupStatus(t->textureId);
    }
    // Ids from an earlier generation are not passed to the present device, where they could name
    // something else.
    if (g_Graphics.device && t->generation == g_Graphics.generation)
    {
        g_Graphics.device->DestroyTexture(t->deviceTexture);
        g_Graphics.device->DestroyTexture(t->depthTexture);
    }
    t->deviceTexture = t->depthTexture = 0;
    t->mipmapped = false;
}

void GR_Texture_Flush(GRTexture* t)
{
    if (!t) return;
    VertexBuilder_ForgetTexture(t);
    GR_ForgetTarget(t);
    GR_Texture_ReleaseD3D(t);
}

bool GR_Texture_Free(GRTexture* t)
{
    if (!t) return true;
    VertexBuilder_ForgetTexture(t);
    // Checked before anything is torn down, so a refusal leaves the record usable. The screen
    // texture is exempt from the check.
    if (t != GR_ScreenTexture() && GR_IsColourTarget(t))
    {
        Error_Report("Cannot free this surface - call surface_reset_target before calling surface_free\n");
        return false;
    }
    // Every place that may still hold the pointer is told to drop it before the record is deleted.
    RenderStateManager::ForgetTexture(t);
    GR_ForgetTarget(t);
    GR_ForgetStageTexture(t);
    GR_Texture_ReleaseD3D(t);
    // Built-in images are not memory-manager blocks, so they must not reach MemoryManager_Free
    // even when the record is marked as owning its blob.
    if (t->ownsBlob && !BuiltinImages_Contains(t->blob)) MemoryManager_Free(t->blob);
    delete[] t->cpuPixels;
    Unlink(t);
    delete t;
    return true;
}

void Image_MipLevel(const uint32_t* s, int32_t w, int32_t h, uint32_t* d)
{
    auto avg2 = [](uint32_t a, uint32_t b)
    {
        // Works on two channels at a time, each in a 16-bit lane with room for the carry. 0xFF +
        // 0xFE = 0x1FD halves to 0xFE; the mask then removes bits shifted in from the lane above.
        // Results round down.
        uint32_t lo = (a & 0x00FF00FFu) + (b & 0x00FF00FFu);
        uint32_t hi = ((a >> 8) & 0x00FF00FFu) + ((b >> 8) & 0x00FF00FFu);
        return ((lo >> 1) & 0x00FF00FFu) | (((hi >> 1) & 0x00FF00FFu) << 8);
    };
    const int32_t nw = std::max(w / 2, 1), nh = std::max(h / 2, 1);
    if (w == 1 || h == 1)
    {
        const int32_t n = std::max(nw, nh);
        const int32_t len = std::max(w, h);
        for (int32_t i = 0; i < n; ++i)
            d[i] = len > 1 ? avg2(s[2 * i], s[2 * i + 1]) : s[0];
        return;
    }
    for (int32_t y = 0; y < nh; ++y)
        for (int32_t x = 0; x < nw; ++x)
        {
            const uint32_t* r0 = s + size_t(2 * y) * size_t(w) + 2 * x;
            const uint32_t* r1 = r0 + w;
            // Four channel values add up to at most 4 x 255 = 1020, which still fits a 16-bit
            // lane, so one shift by 2 gives all the averages.
            uint32_t lo = (r0[0] & 0x00FF00FFu) + (r0[1] & 0x00FF00FFu) + (r1[0] & 0x00FF00FFu) + (r1[1] & 0x00FF00FFu);
            uint32_t hi = ((r0[0] >> 8) & 0x00FF00FFu) + ((r0[1] >> 8) & 0x00FF00FFu) + ((r1[0] >> 8) & 0x00FF00FFu) +
                          ((r1[1] >> 8) & 0x00FF00FFu);
            d[size_t(y) * size_t(nw) + x] = ((lo >> 2) & 0x00FF00FFu) | (((hi >> 2) & 0x00FF00FFu) << 8);
        }
}

// A 256 x 64 image halves 8 times from 256 to 1 and so has 9 levels; with extraLevels 3 the result
// is 4.
int32_t Image_MipCount(int32_t width, int32_t height, int32_t extraLevels)
{
    int32_t side = std::max(width, height), count = 1;
    while (side > 1)
        side /= 2, ++count;
    if (extraLevels > 0) count = std::min(count, extraLevels + 1);
    return count;
}

void Texture_SetDebugMessages(int32_t level)
{
    g_debugMessages = level;
}

int32_t Texture_DebugMessages()
{
    return g_debugMessages;
}
