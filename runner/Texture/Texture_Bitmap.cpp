// Bitmaps and the GIF and JPEG decoders.
#include "Texture/Texture_Bitmap.h"

#include "Platform/Console.h"
#include "Texture/Texture_Blob.h"
#include "Texture/Texture_Table.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <gif_lib.h>
#include <jpeglib.h>

namespace
{

void Put32(uint8_t* p, uint32_t v)
{
    // Copied bytewise, so p needs no alignment; the value is stored in the machine's own byte
    // order.
    std::memcpy(p, &v, 4);
}

uint32_t Get32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Bytes per row, with no padding between rows: a width of 10 gives 30 bytes in format 6 and 40 in
// format 7. Unlisted formats count as 4 bytes per pixel.
int32_t StrideFor(int32_t format, int32_t width)
{
    switch (format)
    {
    case 1:
        return width / 8;
    case 2:
        return width / 2;
    case 3:
        return width;
    case 4:
    case 5:
        return 2 * width;
    case 6:
        return 3 * width;
    default:
        return 4 * width;
    }
}

// A block of the given size with the 52-byte header: pixel offset 52, header size 40, planes 1, compression 0.
uint8_t* NewBlock(int32_t width, int32_t height, int32_t bits, size_t pixelBytes)
{
    // The trailing parentheses zero the whole block, so header bytes not written below are 0 and
    // the pixels start as transparent black.
    auto* b = new uint8_t[BITMAP_HEADER + pixelBytes]();
    Put32(b + 8, BITMAP_HEADER);
    Put32(b + 12, 40);
    Put32(b + 16, uint32_t(width));
    Put32(b + 20, uint32_t(height));
    b[24] = 1;
    b[26] = uint8_t(bits);
    return b;
}

// Both decoders and the TBitmap conversions test sizes with this before they allocate pixels.
bool SaneSize(int32_t width, int32_t height)
{
    return width > 0 && height > 0 && width <= IMAGE_MAX_SIDE && height <= IMAGE_MAX_SIDE;
}

// ---- GIF ----

struct GifInput
{
    const uint8_t* data;
    size_t size;
    // Never exceeds size, so size - pos in GifRead cannot wrap.
    size_t pos;
};

// Gives the library all the bytes it asked for or none: a request past the end returns 0 and
// leaves the position unchanged, which giflib takes as a read error.
int GifRead(GifFileType* gif, GifByteType* out, int length)
{
    auto* in = static_cast<GifInput*>(gif->UserData);
    if (length < 0 || size_t(length) > in->size - in->pos) return 0;
    std::memcpy(out, in->data + in->pos, size_t(length));
    in->pos += size_t(length);
    return length;
}

// ---- JPEG ----

struct JpegError
{
    // Must stay the first member: JpegFail turns the library's pointer to it back into a JpegError
    // pointer.
    jpeg_error_mgr base;
    jmp_buf jump;
};

// The JPEG library requires that its error exit does not return, so control jumps back to the
// setjmp in ReadJPEG.
void JpegFail(j_common_ptr info)
{
    longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

// Swallows the library's warnings and trace messages; they do not stop the decode.
void JpegQuiet(j_common_ptr, int) {}

// The part of the decode that lives across the non-local return: everything it owns is in the caller's frame.
bool JpegDecode(jpeg_decompress_struct& info, const uint8_t* data, size_t length, uint32_t*& out, uint8_t*& row,
                int32_t& width, int32_t& height)
{
    jpeg_mem_src(&info, data, static_cast<unsigned long>(length));
    int rc = jpeg_read_header(&info, TRUE);
    // A stream may start with a tables-only part; its tables stay in info while reading goes on to
    // the real image header.
    while (rc == JPEG_HEADER_TABLES_ONLY)
        rc = jpeg_read_header(&info, TRUE);
    if (rc != JPEG_HEADER_OK) return false;
    // The library does not convert four-component images to RGB, so CMYK is requested and
    // converted by hand below.
    if (info.num_components == 4) info.out_color_space = JCS_CMYK;
    if (!jpeg_start_decompress(&info)) return false;
    int32_t w = int32_t(info.output_width), h = int32_t(info.output_height);
    int comps = info.output_components;
    // The size and component count are checked before the buffers are allocated from them.
    if (!SaneSize(w, h) || (comps != 1 && comps != 3 && comps != 4)) return false;
    out = new uint32_t[size_t(w) * size_t(h)]();
    row = new uint8_t[size_t(w) * size_t(comps)];
    // Adobe files store CMYK inverted.
    const bool inverted = info.saw_Adobe_marker;
    while (info.output_scanline < info.output_height)
    {
        JSAMPROW rows[1] = {row};
        // Taken before the read, because jpeg_read_scanlines advances output_scanline.
        uint32_t y = info.output_scanline;
        if (jpeg_read_scanlines(&info, rows, 1) != 1) return false;
        uint32_t* o = out + size_t(y) * size_t(w);
        for (int32_t x = 0; x < w; ++x)
        {
            const uint8_t* s = row + size_t(x) * size_t(comps);
            uint32_t r, g, b;
            if (comps == 1)
                r = g = b = s[0];
            else if (comps == 3)
                r = s[0], g = s[1], b = s[2];
            else
            {
                uint32_t c = s[0], m = s[1], yy = s[2], k = s[3];
                // From here on 255 means no ink and 0 means full ink, whichever way the file
                // stored it.
                if (!inverted) c = 255 - c, m = 255 - m, yy = 255 - yy, k = 255 - k;
                // Scales each colour by the black channel, rounding to nearest: c = 200 and k =
                // 128 give (25600 + 127) / 255 = 100.
                r = (c * k + 127) / 255, g = (m * k + 127) / 255, b = (yy * k + 127) / 255;
            }
            // Pixels hold red in the lowest byte, then green, blue and alpha. JPEG has no alpha,
            // so every pixel is opaque.
            o[x] = r | g << 8 | b << 16 | 0xFF000000u;
        }
    }
    jpeg_finish_decompress(&info);
    // The caller's size is written only once the whole image has been decoded.
    width = w, height = h;
    return true;
}

} // namespace

// ---- TBitmap ----

TBitmap::~TBitmap()
{
    // m_pixels points into this block and needs no release of its own.
    delete[] m_block;
}

TBitmap* TBitmap_Create()
{
    return new TBitmap();
}

// Has to follow every change of format or width, since Lock computes row addresses from the stored
// stride.
void TBitmap::Restride()
{
    m_stride = StrideFor(m_format, m_width);
}

// Changes only the description; a block that already exists is not resized. Set size and format
// before the first Lock, or call FreeData so that the next Lock allocates to the new size.
void TBitmap::SetWidth(int32_t width)
{
    m_width = width;
    ++m_changes;
    Restride();
}

void TBitmap::SetHeight(int32_t height)
{
    m_height = height;
    ++m_changes;
    Restride();
}

void TBitmap::SetFormat(int32_t format)
{
    m_format = format;
    ++m_changes;
    Restride();
}

// Returns the address of a row and allocates the zeroed pixel block on first use, from the size
// and format set at that moment. The pointers stay valid until the block is freed or replaced.
uint8_t* TBitmap::Lock(int32_t row, uint8_t** rowPointer, int32_t* stride)
{
    if (!m_block)
    {
        // The header says what the block holds, so that a copy of it reads it in the same format.
        static const int kBits[] = {32, 1, 4, 8, 15, 16, 24, 32};
        // Negative sizes count as 0, which leaves a block with only the header.
        size_t bytes = size_t(std::max(m_stride, 0)) * size_t(std::max(m_height, 0));
        // kBits is indexed by format; a format outside 1 to 7 is recorded as 32 bits, matching the
        // 4-byte default of StrideFor.
        m_block = NewBlock(m_width, m_height, kBits[m_format >= 1 && m_format <= 7 ? m_format : 7], bytes);
        m_size = int32_t(bytes + BITMAP_HEADER);
        m_pixels = m_block + BITMAP_HEADER;
    }
    // A negative row is taken as row 0. There is no upper check, so the caller must keep row below
    // the height.
    uint8_t* r = m_pixels + size_t(std::max(row, 0)) * size_t(m_stride);
    if (rowPointer) *rowPointer = r;
    if (stride) *stride = m_stride;
    return r;
}

// Replaces the contents with a copy of the other bitmap, which must not be null. It must not be
// this object either: the old block is freed before the source is read.
void TBitmap::CopyFrom(IBitmap* other)
{
    delete[] m_block;
    m_block = m_pixels = nullptr;
    m_size = 0;
    m_width = other->GetWidth();
    m_height = other->GetHeight();
    // Only a TBitmap with a block supplies pixels. From any other source just the size is taken,
    // and the first Lock then creates zeroed pixels in this object's current format.
    auto* t = dynamic_cast<TBitmap*>(other);
    if (t && t->m_block && t->m_size >= BITMAP_HEADER)
    {
        m_block = new uint8_t[size_t(t->m_size)];
        std::memcpy(m_block, t->m_block, size_t(t->m_size));
        m_size = t->m_size;
        // The offset comes from the copied header and is capped at the block size, so m_pixels
        // cannot point past the end.
        uint32_t offset = std::min<uint32_t>(Get32(m_block + 8), uint32_t(m_size));
        m_pixels = m_block + offset;
        // The block's header overrides the size taken from the getters, because it describes the
        // pixels actually copied.
        m_width = int32_t(Get32(m_block + 16));
        m_height = int32_t(Get32(m_block + 20));
        int bits = m_block[26] | m_block[27] << 8;
        // The reverse of the bit counts Lock writes: 24 gives format 6, and 32 or any unknown
        // count gives 7.
        m_format = bits == 1 ? 1 : bits == 4 ? 2 : bits == 8 ? 3 : bits == 15 ? 4 : bits == 16 ? 5 : bits == 24 ? 6 : 7;
        // Needed before the check below, which measures the rows with the new stride.
        Restride();
        // A header that claims more rows than the copied block holds leaves no pixels to read.
        if (m_width < 0 || m_height < 0 || int64_t(m_stride) * m_height > int64_t((m_block + m_size) - m_pixels))
            m_width = m_height = 0;
    }
    // Runs for both paths: it covers a source without a block and a width just set to 0.
    Restride();
    ++m_changes;
}

// Size and format are kept, so the next Lock allocates a fresh zeroed block of the same shape.
void TBitmap::FreeData()
{
    delete[] m_block;
    m_block = m_pixels = nullptr;
    m_size = 0;
    ++m_changes;
}

// Takes ownership of the block, which must come from new[], and reads its size and pixel offset
// from the header. A null or too short block gives an empty 0 x 0 bitmap.
void TBitmap::SetData(uint8_t* block, int32_t size)
{
    delete[] m_block;
    m_block = block;
    m_size = size;
    // The pixels are always taken as 32-bit; the bit count in the header is not consulted.
    m_format = 7;
    if (!block || size < BITMAP_HEADER)
    {
        m_pixels = nullptr;
        m_width = m_height = 0;
    }
    else
    {
        m_pixels = block + std::min<uint32_t>(Get32(block + 8), uint32_t(size));
        m_width = int32_t(Get32(block + 16));
        m_height = int32_t(Get32(block + 20));
        // A header that claims more rows than the block holds keeps only the rows that are there.
        int64_t room = (block + size) - m_pixels;
        // With 16 bytes after the header, 2 x 2 pixels fit exactly, while a claimed 2 x 3 would
        // need 24 and makes the bitmap 0 x 0.
        if (m_width <= 0 || m_height <= 0 || int64_t(m_width) * 4 * m_height > room) m_width = m_height = 0;
    }
    Restride();
}

// ---- BitmapLoader ----

BitmapLoader::BitmapLoader(const uint32_t* pixels, int32_t width, int32_t height)
{
    // Leaves the count at 0, so CreateBitmap returns null for every index.
    if (!pixels || width <= 0 || height <= 0) return;
    size_t bytes = size_t(width) * size_t(height) * 4;
    m_block = NewBlock(width, height, 32, bytes);
    std::memcpy(m_block + BITMAP_HEADER, pixels, bytes);
    m_size = int32_t(bytes + BITMAP_HEADER);
    m_count = 1;
}

BitmapLoader::~BitmapLoader()
{
    delete[] m_block;
}

// Each call hands out a new bitmap with its own copy of the block, so the result may outlive the
// loader. The caller owns it.
TBitmap* BitmapLoader::CreateBitmap(int32_t index)
{
    if (index < 0 || index >= m_count) return nullptr;
    auto* copy = new uint8_t[size_t(m_size)];
    std::memcpy(copy, m_block, size_t(m_size));
    TBitmap* t = TBitmap_Create();
    t->SetData(copy, m_size);
    return t;
}

BitmapLoader* BitmapLoader_Create(const uint32_t* pixels, int32_t width, int32_t height)
{
    return new BitmapLoader(pixels, width, height);
}

// ---- CBitmap32 ----

CBitmap32::~CBitmap32()
{
    delete[] pixels;
}

// Takes over px, which must come from new[]. With a null array or a size that is not positive, the
// array is freed and an invalid, empty bitmap is returned, so the result is never null.
CBitmap32* CBitmap32::Adopt(uint32_t* px, int32_t w, int32_t h)
{
    auto* b = new CBitmap32();
    if (px && w > 0 && h > 0)
    {
        b->valid = true;
        b->width = w, b->height = h;
        b->dataSize = w * h * 4;
        b->pixels = px;
    }
    else
        delete[] px;
    return b;
}

CBitmap32* CBitmap32::CreateFilled(int32_t w, int32_t h, uint32_t colour)
{
    // Sizes below 1 are raised to 1, so the result is always a valid bitmap.
    w = std::max(w, 1), h = std::max(h, 1);
    // Swaps the first and third colour bytes and makes the pixel opaque: 0x112233 becomes
    // 0xFF332211.
    uint32_t p = 0xFF000000u | (colour & 0xFF) << 16 | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
    auto* px = new uint32_t[size_t(w) * size_t(h)];
    std::fill_n(px, size_t(w) * size_t(h), p);
    return Adopt(px, w, h);
}

CBitmap32* CBitmap32::CreateFromTBitmap(TBitmap* bitmap, bool removeBackground, bool soften, bool keepAlpha)
{
    // With keepAlpha the source's alpha bytes survive; without it every pixel starts out opaque.
    return keepAlpha ? CreateFromTBitmapRemoveBack(bitmap, removeBackground, soften)
                     : CreateFromTBitmapFormat(bitmap, removeBackground, soften);
}

CBitmap32* CBitmap32::CreateFromTBitmapFormat(TBitmap* bitmap, bool removeBackground, bool soften)
{
    if (!bitmap) return new CBitmap32();
    if (bitmap->GetFormat() == 6 || bitmap->GetFormat() == 7)
        return CreateFromTBitmapPixels(bitmap, removeBackground, soften);
    TBitmap copy;
    copy.CopyFrom(bitmap);
    return CreateFromTBitmapPixels(&copy, removeBackground, soften);
}

CBitmap32* CBitmap32::CreateFromTBitmapPixels(TBitmap* bitmap, bool removeBackground, bool soften)
{
    int32_t f = bitmap ? bitmap->GetFormat() : 0;
    // A missing bitmap, another format or an unusable size gives an invalid bitmap, not null, so
    // callers test valid.
    if (!bitmap || (f != 6 && f != 7) || !SaneSize(bitmap->GetWidth(), bitmap->GetHeight())) return new CBitmap32();
    int32_t w = bitmap->GetWidth(), h = bitmap->GetHeight(), step = f == 6 ? 3 : 4;
    auto* px = new uint32_t[size_t(w) * size_t(h)];
    for (int32_t y = 0; y < h; ++y)
    {
        uint8_t* row = nullptr;
        int32_t stride = 0;
        bitmap->Lock(y, &row, &stride);
        for (int32_t x = 0; x < w; ++x)
        {
            const uint8_t* s = row + size_t(x) * size_t(step);
            // A fourth source byte, present in format 7, is ignored and alpha is set to 255.
            px[size_t(y) * size_t(w) + size_t(x)] = s[0] | s[1] << 8 | s[2] << 16 | 0xFF000000u;
        }
    }
    CBitmap32* b = Adopt(px, w, h);
    if (removeBackground) b->RemoveBackground(soften);
    return b;
}

// Copies whole 4-byte pixels with their alpha, which is why only format 7 is accepted.
CBitmap32* CBitmap32::CreateFromTBitmapRemoveBack(TBitmap* bitmap, bool removeBackground, bool soften)
{
    if (!bitmap || bitmap->GetFormat() != 7 || !SaneSize(bitmap->GetWidth(), bitmap->GetHeight()))
        return new CBitmap32();
    int32_t w = bitmap->GetWidth(), h = bitmap->GetHeight();
    auto* px = new uint32_t[size_t(w) * size_t(h)];
    for (int32_t y = 0; y < h; ++y)
    {
        uint8_t* row = nullptr;
        bitmap->Lock(y, &row, nullptr);
        std::memcpy(px + size_t(y) * size_t(w), row, size_t(w) * 4);
    }
    CBitmap32* b = Adopt(px, w, h);
    if (removeBackground) b->RemoveBackground(soften);
    return b;
}

// Makes one colour transparent in three passes: clear the alpha of matching pixels, recolour the
// transparent pixels along edges, then optionally fade the edges.
void CBitmap32::RemoveBackground(bool soften)
{
    if (!valid || width <= 0 || height <= 0) return;
    const int32_t w = width, h = height;
    uint32_t* p = pixels;
    // The background colour is that of the bottom-left pixel, compared without alpha. Every pixel
    // of that colour is cleared, including those enclosed by the image.
    const uint32_t back = p[size_t(h - 1) * size_t(w)] & 0xFFFFFFu;
    for (size_t i = 0; i < size_t(w) * size_t(h); ++i)
        if ((p[i] & 0xFFFFFFu) == back) p[i] &= 0xFFFFFFu;
    auto at = [&](int32_t x, int32_t y) -> uint32_t& { return p[size_t(y) * size_t(w) + size_t(x)]; };
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
        {
            // Only transparent pixels are recoloured. Each takes the colour of its first
            // non-transparent neighbour, tried left, right, above, below, so filtering at an edge
            // does not blend in the background colour.
            if (at(x, y) >> 24) continue;
            const int32_t nx[4] = {x - 1, x + 1, x, x}, ny[4] = {y, y, y - 1, y + 1};
            for (int k = 0; k < 4; ++k)
                if (nx[k] >= 0 && nx[k] < w && ny[k] >= 0 && ny[k] < h && (at(nx[k], ny[k]) >> 24))
                {
                    // Alpha stays 0, so a recoloured pixel is not used as a source for the next
                    // one and the fill reaches only one pixel outwards.
                    at(x, y) = at(nx[k], ny[k]) & 0xFFFFFFu;
                    break;
                }
        }
    if (!soften) return;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
        {
            if (at(x, y) > 0xFFFFFFu) continue;
            // Each transparent pixel takes 32 from the alpha of the visible pixels in the 3 x 3
            // square around it. An opaque pixel with three transparent neighbours ends at 255 - 96
            // = 159.
            for (int32_t yy = std::max(y - 1, 0); yy <= std::min(y + 1, h - 1); ++yy)
                for (int32_t xx = std::max(x - 1, 0); xx <= std::min(x + 1, w - 1); ++xx)
                {
                    uint32_t& q = at(xx, yy);
                    // The test stops the subtraction from wrapping. Starting at 255, alpha falls
                    // no lower than 31, so a faded opaque pixel is not mistaken for a transparent
                    // one later in the scan.
                    if ((q >> 24) >= 32) q -= 32u << 24;
                }
        }
}

CBitmap32* CBitmap32::CreateCopy(const CBitmap32* other)
{
    auto* b = new CBitmap32();
    b->Assign(other);
    return b;
}

CBitmap32* CBitmap32::CreatePart(const CBitmap32* o, int32_t x, int32_t y, int32_t w, int32_t h)
{
    // The rectangle must lie wholly inside the source; it is not clipped, and anything else gives
    // an invalid bitmap. The sums use 64 bits so that x + w cannot overflow.
    if (!o || !o->valid || x < 0 || y < 0 || w <= 0 || h <= 0 || int64_t(x) + w > o->width ||
        int64_t(y) + h > o->height)
        return new CBitmap32();
    auto* px = new uint32_t[size_t(w) * size_t(h)];
    for (int32_t r = 0; r < h; ++r)
        std::memcpy(px + size_t(r) * size_t(w), o->pixels + size_t(y + r) * size_t(o->width) + size_t(x),
                    size_t(w) * 4);
    return Adopt(px, w, h);
}

void CBitmap32::Assign(const CBitmap32* other)
{
    // Without this test, assigning a bitmap to itself would free the pixels before copying them.
    if (other == this) return;
    delete[] pixels;
    pixels = nullptr;
    valid = false, width = height = dataSize = 0;
    // A null or invalid source leaves this bitmap empty and invalid.
    if (!other || !other->valid || !other->pixels) return;
    valid = true;
    width = other->width, height = other->height, dataSize = other->dataSize;
    pixels = new uint32_t[size_t(width) * size_t(height)];
    std::memcpy(pixels, other->pixels, size_t(width) * size_t(height) * 4);
}

OpaqueBounds CBitmap32::GetOpaqueBounds() const
{
    OpaqueBounds b;
    if (!valid || width <= 0 || height <= 0) return b;
    // The limits start crossed over, so the first visible pixel sets all four. A fully transparent
    // 8 x 8 bitmap keeps left and top at 7, right and bottom at 0.
    int32_t l = width - 1, t = height - 1, r = 0, bo = 0;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            if (pixels[size_t(y) * size_t(width) + size_t(x)] >> 24)
                l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), bo = std::max(bo, y);
    // Right and bottom are the last visible column and row, not one past them.
    b.left = float(l), b.top = float(t), b.right = float(r), b.bottom = float(bo);
    return b;
}

TBitmap* CBitmap32::ToTBitmap() const
{
    if (!valid) return nullptr;
    TBitmap* t = TBitmap_Create();
    // Format and size are set before the first Lock, which allocates the block from them. The
    // caller owns the returned bitmap.
    t->SetFormat(7);
    t->SetWidth(width);
    t->SetHeight(height);
    for (int32_t y = 0; y < height; ++y)
    {
        uint8_t* row = nullptr;
        t->Lock(y, &row, nullptr);
        std::memcpy(row, pixels + size_t(y) * size_t(width), size_t(width) * 4);
    }
    return t;
}

// Uses the other bitmap's brightness as a mask over the area both share, aligned at the top left;
// pixels beyond it keep their alpha.
void CBitmap32::ApplyAlphaFrom(const CBitmap32* other)
{
    if (!valid || !other || !other->valid) return;
    int32_t w = std::min(width, other->width), h = std::min(height, other->height);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
        {
            uint32_t s = other->pixels[size_t(y) * size_t(other->width) + size_t(x)];
            uint32_t a = ((s & 0xFF) + ((s >> 8) & 0xFF) + ((s >> 16) & 0xFF)) / 3;
            uint32_t& d = pixels[size_t(y) * size_t(width) + size_t(x)];
            // The mask can only lower alpha. A mask pixel of 90, 120, 150 averages 120, so alpha
            // 255 becomes 120 while alpha 100 stays.
            d = (d & 0xFFFFFFu) | std::min(d >> 24, a) << 24;
        }
}

void CBitmap32::Resize(int32_t nw, int32_t nh)
{
    // An invalid bitmap, an unchanged size or a size that is not positive leaves everything as it
    // is.
    if (!valid || (nw == width && nh == height) || nw <= 0 || nh <= 0) return;
    auto* px = new uint32_t[size_t(nw) * size_t(nh)];
    for (int32_t y = 0; y < nh; ++y)
        for (int32_t x = 0; x < nw; ++x)
            px[size_t(y) * size_t(nw) + size_t(x)] =
                pixels[size_t(int64_t(y) * height / nh) * size_t(width) + size_t(int64_t(x) * width / nw)];
    delete[] pixels;
    pixels = px;
    width = nw, height = nh, dataSize = nw * nh * 4;
}

// ---- decoders ----

uint32_t* ReadGIF(const void* data, size_t length, int32_t& width, int32_t& height)
{
    // Null data counts as zero bytes, so the first read fails and the function returns null.
    GifInput in{static_cast<const uint8_t*>(data), data ? length : 0, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&in, &GifRead, &error);
    // DGifSlurp reads the whole file into memory, though only the first image is used below.
    if (!gif || DGifSlurp(gif) != GIF_OK || !SaneSize(gif->SWidth, gif->SHeight))
    {
        g_DebugConsole->Output("ReadGIF :: a GIF error occured\n");
        if (gif) DGifCloseFile(gif, &error);
        return nullptr;
    }
    const int32_t w = gif->SWidth, h = gif->SHeight;
    // Zeroed, so screen areas the first frame does not cover remain transparent.
    auto* out = new uint32_t[size_t(w) * size_t(h)]();
    if (gif->ImageCount > 0)
    {
        const SavedImage& image = gif->SavedImages[0];
        // -1 equals no pixel index, so without a control block no colour is treated as
        // transparent.
        int transparent = -1;
        for (int i = 0; i < image.ExtensionBlockCount; ++i)
        {
            const ExtensionBlock& e = image.ExtensionBlocks[i];
            // In a graphics control block, bit 0 of the first byte says that a transparent index
            // exists, and the fourth byte holds it.
            if (e.Function == GRAPHICS_EXT_FUNC_CODE && e.ByteCount == 4 && (e.Bytes[0] & 1)) transparent = e.Bytes[3];
        }
        // The image's own colour table takes precedence over the one shared by the file.
        const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
        const GifImageDesc& d = image.ImageDesc;
        if (map && image.RasterBits)
            // The first frame sits at its own place inside the screen; indices past the table are transparent black.
            for (int32_t y = 0; y < d.Height; ++y)
                for (int32_t x = 0; x < d.Width; ++x)
                {
                    int32_t sx = d.Left + x, sy = d.Top + y;
                    // Parts of the frame outside the screen are skipped, which keeps the write
                    // below within out.
                    if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
                    int index = image.RasterBits[size_t(y) * size_t(d.Width) + size_t(x)];
                    if (index == transparent || index >= map->ColorCount) continue;
                    const GifColorType& c = map->Colors[index];
                    out[size_t(sy) * size_t(w) + size_t(sx)] = c.Red | c.Green << 8 | c.Blue << 16 | 0xFF000000u;
                }
    }
    // Closing comes last, because image and map point into memory the library frees here.
    DGifCloseFile(gif, &error);
    width = w, height = h;
    // The array comes from new[] and belongs to the caller.
    return out;
}

uint32_t* ReadJPEG(const void* data, size_t length, int32_t& width, int32_t& height)
{
    if (!data || length == 0) return nullptr;
    jpeg_decompress_struct info;
    JpegError err;
    info.err = jpeg_std_error(&err.base);
    // jpeg_std_error installs handlers that exit the process on an error, so this replacement must
    // follow it.
    err.base.error_exit = &JpegFail;
    err.base.emit_message = &JpegQuiet;
    uint32_t* out = nullptr;
    uint8_t* row = nullptr;
    jpeg_create_decompress(&info);
    bool ok = false;
    if (setjmp(err.jump) == 0)
        ok = JpegDecode(info, static_cast<const uint8_t*>(data), length, out, row, width, height);
    // Reached after success and after a jump from JpegFail alike.
    jpeg_destroy_decompress(&info);
    delete[] row;
    if (ok) return out;
    delete[] out;
    return nullptr;
}

int32_t Texture_CreateFromBitmap(const CBitmap32* bitmap)
{
    // -1 is the value CBackground uses for no texture.
    if (!bitmap || !bitmap->valid) return -1;
    return Texture_CreateFromData(bitmap->width, bitmap->height, bitmap->pixels,
                                  size_t(bitmap->width) * size_t(bitmap->height) * 4);
}
