// Texture blob decoders: "RAW " sizes, PNG through libpng, the "fioq" chunk stream, "2zoq" through libbz2, halving
// and the decode jobs.
#include "Texture/Texture_Blob.h"

#include "Platform/Console.h"
#include "Platform/Jobs.h"
#include "Base/JobManager.h"

#include <algorithm>
#include <atomic>
#include <bzlib.h>
#include <csetjmp>
#include <cstring>
#include <mutex>
#include <png.h>
#include <unordered_map>
#include <vector>

namespace
{

// Texture_SetGlobalScale keeps this at 1 or above, and 1 means no halving.
std::atomic<int32_t> g_textureScale{1};

// Copies the four bytes instead of casting the pointer, since a blob may start at an unaligned
// address.
uint32_t Tag(const void* blob)
{
    uint32_t t;
    std::memcpy(&t, blob, 4);
    return t;
}

// Puts the first character in the lowest byte, so the result equals what Tag reads from memory on
// a little-endian machine. Being constexpr, it can serve as a case label.
constexpr uint32_t TagOf(const char (&s)[5])
{
    return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
           uint32_t(uint8_t(s[3])) << 24;
}

// ---- PNG ----

// One read: the blob, the read position and what the information pass found.
struct PngRead
{
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t pos = 0;
};

// Hands libpng the next bytes of the blob. The test subtracts pos from size rather than adding
// length to pos, so a huge length can't wrap round. That relies on pos never passing size, which
// holds because pos starts at 8 in a blob of at least 8 bytes and grows only after the test.
void PngReadFromMemory(png_structp png, png_bytep out, png_size_t length)
{
    auto* r = static_cast<PngRead*>(png_get_io_ptr(png));
    if (!r || length > r->size - r->pos)
    {
        png_error(png, "read past the end of the PNG data");
        return;
    }
    std::memcpy(out, r->data + r->pos, length);
    r->pos += length;
}

// libpng requires that an error handler doesn't return. The jump lands at the setjmp in PngInfo or
// PngRead_Pixels, which then frees its structures and reports failure.
void PngError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

// Sets up the transformations to 8-bit RGBA and reads the image information. The caller owns png and info.
void PngSetUp(png_structp png, png_infop info, PngRead& read)
{
    png_set_read_fn(png, &read, &PngReadFromMemory);
    // The signature is already behind the read position (pos starts at 8), so libpng must be told
    // not to expect it.
    png_set_sig_bytes(png, 8);
    // Lifts libpng's own limits on the sides. Image_DecodePNGScaled applies the size limits itself
    // before it allocates the pixels.
    png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
    png_read_info(png, info);
    int colour = png_get_color_type(png, info);
    int depth = png_get_bit_depth(png, info);
    if (depth == 16) png_set_scale_16(png);
    if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if ((colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) && depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    // Each pixel must end up with a fourth byte. Transparency data becomes real alpha; without it,
    // the types that have no alpha channel get 0xFF, which is opaque. Types that already carry
    // alpha need neither.
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    else if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_RGB || colour == PNG_COLOR_TYPE_PALETTE)
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    png_set_interlace_handling(png);
    // Must come after all the transformations are set: it makes png_get_rowbytes report the
    // converted row, which both passes compare with width * 4.
    png_read_update_info(png, info);
}

bool HasSignature(const void* blob, size_t size)
{
    if (!blob || size < 8 || png_sig_cmp(static_cast<png_const_bytep>(blob), 0, 8) != 0)
    {
        g_DebugConsole->Output("Not a PNG\n");
        return false;
    }
    return true;
}

// The information pass: width and height after the transformations. No allocation beyond libpng's own.
bool PngInfo(const void* blob, size_t size, int32_t& width, int32_t& height)
{
    if (!HasSignature(blob, size)) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &PngError, &PngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    PngRead read{static_cast<const uint8_t*>(blob), size, 8};
    // Volatile because it is changed after setjmp and read after a possible longjmp; a plain local
    // could have an indeterminate value there. It turns true only as the last step, so a jump out
    // of PngSetUp leaves it false.
    volatile bool ok = false;
    if (info && setjmp(png_jmpbuf(png)) == 0)
    {
        PngSetUp(png, info, read);
        width = int32_t(png_get_image_width(png, info));
        height = int32_t(png_get_image_height(png, info));
        ok = png_get_rowbytes(png, info) == size_t(width) * 4;
    }
    // Reached on success, on a libpng error and when info couldn't be made, so this one call frees
    // the structures in all three cases.
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    return ok;
}

// The full pass into out (width x height x 4 bytes, width and height from PngInfo).
bool PngRead_Pixels(const void* blob, size_t size, uint32_t* out, int32_t width, int32_t height)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &PngError, &PngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    PngRead read{static_cast<const uint8_t*>(blob), size, 8};
    // Allocated before setjmp, so the pointer is still good after an error jump and the delete[]
    // below runs on both paths.
    png_bytep* rows = new png_bytep[size_t(height)];
    for (int32_t y = 0; y < height; ++y)
        rows[y] = reinterpret_cast<png_bytep>(out + size_t(y) * size_t(width));
    volatile bool ok = false;
    if (info && setjmp(png_jmpbuf(png)) == 0)
    {
        PngSetUp(png, info, read);
        // The buffer was sized from the earlier information pass. Unless this pass finds the same
        // sides and four bytes per pixel, png_read_image could write beyond it, so nothing is
        // read.
        if (int32_t(png_get_image_width(png, info)) == width && int32_t(png_get_image_height(png, info)) == height &&
            png_get_rowbytes(png, info) == size_t(width) * 4)
        {
            png_read_image(png, rows);
            ok = true;
        }
    }
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    delete[] rows;
    return ok;
}

// The side after halving for scale (as Image_HalveForScale would leave it).
void HalvedSize(int32_t& width, int32_t& height, int32_t scale)
{
    // Both sides must be at least 2 for a step, and scale is halved by integer division. For
    // example, 100 x 60 with scale 4 becomes 50 x 30, then 25 x 15; scale 3 gives one step only.
    while (scale >= 2 && width >= 2 && height >= 2)
        width /= 2, height /= 2, scale /= 2;
}

bool TooLarge(int32_t width, int32_t height, const char* what)
{
    if (width <= IMAGE_MAX_SIDE && height <= IMAGE_MAX_SIDE) return false;
    g_DebugConsole->Output("%s: an image of %d x %d is larger than the largest texture side (%d)\n", what, width,
                           height, IMAGE_MAX_SIDE);
    return true;
}

// ---- fioq ----

inline uint32_t Hash(uint32_t p)
{
    // Folds the four bytes together with XOR and keeps the low six bits, giving a slot in the
    // 64-entry index. Opaque black, 0xFF000000, gives 0xFF & 63 = 63.
    uint32_t x = p ^ (p >> 16);
    x ^= x >> 8;
    return x & 63;
}

// Adds per-byte deltas without carries between the bytes.
inline uint32_t AddBytes(uint32_t p, uint32_t d)
{
    // Every other byte is masked out, so a carry falls into an empty neighbour and the outer mask
    // drops it. A byte of 0xFF plus 0x02 gives 0x101, which is kept as 0x01.
    return (((p & 0x00FF00FFu) + (d & 0x00FF00FFu)) & 0x00FF00FFu) |
           (((p & 0xFF00FF00u) + (d & 0xFF00FF00u)) & 0xFF00FF00u);
}

// Packs the deltas with red in the lowest byte. A negative delta becomes its value modulo 256, so
// -1 is stored as 0xFF and AddBytes then lowers that byte by one.
inline uint32_t Delta(int32_t r, int32_t g, int32_t b, int32_t a)
{
    return uint32_t(r & 0xFF) | uint32_t(g & 0xFF) << 8 | uint32_t(b & 0xFF) << 16 | uint32_t(a & 0xFF) << 24;
}

// Two's-complement field of n bits.
inline int32_t Signed(uint32_t v, int n)
{
    // The left shift discards everything above the field, so callers needn't mask. The right shift
    // then copies the sign bit down: with n = 2, the field values 0, 1, 2 and 3 give 0, 1, -2 and
    // -1.
    int32_t s = int32_t(v << (32 - n));
    return s >> (32 - n);
}

uint16_t U16At(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

uint32_t U32At(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// ---- jobs ----

struct DecodeJob
{
    const void* blob;
    size_t size;
    ImageDecodedFn callback;
    void* user;
    bool halving;
    int32_t scale;
};

// The callback runs on failure too, with null pixels and sides of -1. The pixels are handed over
// to it: nothing here frees them, while the job itself is deleted once the callback returns.
void RunPngJob(void* data)
{
    DecodeJob* job = static_cast<DecodeJob*>(data);
    int32_t w = -1, h = -1;
    uint32_t* pixels = Image_DecodePNGScaled(job->blob, job->size, w, h, job->halving ? job->scale : 1);
    job->callback(pixels, w, h, job->user);
    delete job;
}

void RunFioqJob(void* data)
{
    DecodeJob* job = static_cast<DecodeJob*>(data);
    int32_t w = -1, h = -1;
    uint32_t* pixels = FioqImage_Decode(job->blob, job->size, w, h);
    if (!pixels) w = h = -1;
    job->callback(pixels, w, h, job->user);
    delete job;
}

// Only the blob's address is stored, so the caller must keep the bytes alive and unchanged until
// the callback runs. A false result means the callback won't be called.
bool Queue(JobFunction run, const void* blob, size_t size, ImageDecodedFn callback, void* user, bool halving)
{
    if (!blob || size == 0 || !callback) return false;
    // The scale is read now, so a later Texture_SetGlobalScale doesn't affect a job already
    // queued.
    auto* job = new DecodeJob{blob, size, callback, user, halving, Texture_GlobalScale()};
    // Once submitted, the job belongs to the run function, which may already have deleted it by
    // the time Submit returns. It is deleted here only when Submit gives a negative result.
    if (g_JobManager.Submit(run, nullptr, job) >= 0) return true;
    delete job;
    return false;
}

} // namespace

// Looks at the first four bytes only, so a kind says nothing about the rest of the blob; the
// decoders make their own checks.
BlobKind Blob_Kind(const void* blob, size_t size)
{
    if (!blob || size < 4) return BlobKind::None;
    switch (Tag(blob))
    {
    case TagOf("RAW "):
        return BlobKind::Raw;
    // The first four bytes of the PNG signature, 89 50 4E 47, read as a little-endian number.
    case 0x474E5089u:
        return BlobKind::Png;
    case TagOf("fioq"):
        return BlobKind::Fioq;
    case TagOf("2zoq"):
        return BlobKind::Fioq2z;
    default:
        return BlobKind::None;
    }
}

void Texture_SetGlobalScale(int32_t scale)
{
    g_textureScale.store(scale < 1 ? 1 : scale, std::memory_order_relaxed);
}

int32_t Texture_GlobalScale()
{
    return g_textureScale.load(std::memory_order_relaxed);
}

// The decoders allocate with new uint32_t[], so their pixels must be released with delete[].
void Image_FreePixels(uint32_t* pixels)
{
    delete[] pixels;
}

bool Image_GetPNGSize(const void* blob, size_t size, int32_t& width, int32_t& height)
{
    // Locals take the result because PngInfo may have written the sides before it reports failure;
    // the caller then gets -1 for both.
    int32_t w = 0, h = 0;
    if (PngInfo(blob, size, w, h))
    {
        width = w, height = h;
        return true;
    }
    width = height = -1;
    return false;
}

// Reads the blob twice: PngInfo finds the sides, which are checked before any pixel memory is
// allocated, then PngRead_Pixels fills the buffer. Width and height stay -1 on every failing path.
uint32_t* Image_DecodePNGScaled(const void* blob, size_t size, int32_t& width, int32_t& height, int32_t scale)
{
    width = height = -1;
    int32_t w = 0, h = 0;
    if (!PngInfo(blob, size, w, h) || w <= 0 || h <= 0)
    {
        g_DebugConsole->Output("ReadPNG :: a PNG error occured\n");
        return nullptr;
    }
    int32_t fw = w, fh = h;
    HalvedSize(fw, fh, scale);
    // The full image is decoded before halving: it must not pass the largest side by more than the halving takes.
    if (TooLarge(fw, fh, "ReadPNG") || int64_t(w) * h > int64_t(IMAGE_MAX_SIDE) * IMAGE_MAX_SIDE * 4) return nullptr;
    uint32_t* pixels = new uint32_t[size_t(w) * size_t(h)];
    if (!PngRead_Pixels(blob, size, pixels, w, h))
    {
        delete[] pixels;
        g_DebugConsole->Output("ReadPNG :: a PNG error occured\n");
        return nullptr;
    }
    // Halves in place, so the buffer keeps its full-size allocation while the rows are packed at
    // the new width.
    Image_HalveForScale(pixels, w, h, scale);
    width = w, height = h;
    return pixels;
}

uint32_t* Image_DecodePNG(const void* blob, size_t size, int32_t& width, int32_t& height, bool halvingAllowed)
{
    return Image_DecodePNGScaled(blob, size, width, height, halvingAllowed ? Texture_GlobalScale() : 1);
}

// The sides lie at the same offsets in "fioq" and "2zoq" blobs, so neither the tag nor the
// contents are looked at. The result is true even for a null or short blob, which shows as 0 x 0.
bool FioqImage_GetSize(const void* blob, size_t size, int32_t& width, int32_t& height)
{
    const uint8_t* b = static_cast<const uint8_t*>(blob);
    width = b && size >= 8 ? U16At(b + 4) : 0;
    height = b && size >= 8 ? U16At(b + 6) : 0;
    return true;
}

// Writes exactly count pixels, or returns false when the stream ends too early; out may then be
// partly filled. The decoder's state is the previous pixel p, which starts as opaque black, and an
// index of recent colours, which starts as zeros. The first byte of each chunk selects its form by
// range.
bool FioqImage_DecodeStream(const uint8_t* s, size_t size, uint32_t* out, size_t count)
{
    uint32_t index[64] = {};
    uint32_t p = 0xFF000000u;
    const uint8_t* end = s + size;
    uint32_t* o = out;
    uint32_t* oend = out + count;
    while (o < oend)
    {
        if (s >= end) return false;
        uint32_t b = *s++;
        if (b < 0x40)
        {
            // 0x00 to 0x3F repeats the colour in that slot. The slot already holds it, so the
            // index needs no update.
            p = index[b];
            *o++ = p;
            continue;
        }
        if (b < 0x80)
        {
            // 0x40 to 0x5F repeats p 1 to 32 times. 0x60 to 0x7F adds a second byte and continues
            // from there: 0x60 0x00 gives 33 and 0x7F 0xFF gives 8191 + 33 = 8224.
            size_t n;
            if (b < 0x60)
                n = (b & 31) + 1;
            else
            {
                if (s >= end) return false;
                n = (((b & 31) << 8) | *s++) + 33;
            }
            // A run may claim more pixels than are left; without this limit the fill would write
            // past the end of out.
            n = std::min(n, size_t(oend - o));
            std::fill_n(o, n, p);
            o += n;
            continue;
        }
        // 0x80 to 0xBF holds three 2-bit deltas of -2 to 1, with alpha unchanged. For example,
        // 0x9D is 10 01 11 01 in binary: red +1, green -1, blue +1.
        if (b < 0xC0)
            p = AddBytes(p, Delta(Signed(b >> 4, 2), Signed(b >> 2, 2), Signed(b, 2), 0));
        else if (b < 0xE0)
        {
            // Two bytes: red changes by -16 to 15, green and blue by -8 to 7, and alpha stays.
            if (s >= end) return false;
            uint32_t m = *s++;
            p = AddBytes(p, Delta(Signed(b, 5), Signed(m >> 4, 4), Signed(m, 4), 0));
        }
        else if (b < 0xF0)
        {
            // Three bytes: the low four bits of b and the next two bytes form 20 bits, split into
            // 5-bit deltas for red, green, blue and alpha.
            if (end - s < 2) return false;
            uint32_t v = (b & 15) << 16 | uint32_t(s[0]) << 8 | s[1];
            s += 2;
            p = AddBytes(p, Delta(Signed(v >> 15, 5), Signed(v >> 10, 5), Signed(v >> 5, 5), Signed(v, 5)));
        }
        else
        {
            // The low four bits say which channels are replaced outright, from red (8) to alpha
            // (1). All the bytes needed are counted first, so the loop below can read without
            // checks. For example, 0xF9 takes two bytes, for red and alpha.
            size_t need = ((b >> 3) & 1) + ((b >> 2) & 1) + ((b >> 1) & 1) + (b & 1);
            if (size_t(end - s) < need) return false;
            uint8_t c[4];
            std::memcpy(c, &p, 4);
            for (int k = 0; k < 4; ++k)
                if (b & (8u >> k)) c[k] = *s++;
            std::memcpy(&p, c, 4);
        }
        // Only the delta and replacement chunks get here; index and run chunks continue the loop
        // earlier and leave the table as it is.
        index[Hash(p)] = p;
        *o++ = p;
    }
    return true;
}

namespace
{

// Handles both kinds by first turning "2zoq" into a plain "fioq" in a temporary buffer, then
// decoding the stream after the header. Width and height are written only on success.
uint32_t* DecodeFioq(const void* blob, size_t size, int32_t& width, int32_t& height)
{
    const uint8_t* b = static_cast<const uint8_t*>(blob);
    BlobKind kind = Blob_Kind(blob, size);
    if ((kind != BlobKind::Fioq && kind != BlobKind::Fioq2z) || size < FIOQ_HEADER) return nullptr;
    int32_t w = U16At(b + 4), h = U16At(b + 6);
    if (w == 0 || h == 0 || TooLarge(w, h, "FioqImage_Decode")) return nullptr;
    const size_t pixelCount = size_t(w) * size_t(h);
    uint8_t* inflated = nullptr;
    const uint8_t* stream = b;
    size_t streamSize = size;
    if (kind == BlobKind::Fioq2z)
    {
        // No "fioq" of this size can be longer than a header and five bytes per pixel.
        uint32_t length = U32At(b + 8);
        // The length comes from the blob, so it is bounded before it is used for an allocation. A
        // 2 x 2 picture may claim at most the header plus 20 bytes. The last test is there because
        // libbz2 takes the source length as an unsigned int.
        if (length < FIOQ_HEADER || uint64_t(length) > FIOQ_HEADER + 5 * uint64_t(pixelCount) ||
            size - FIOQ_HEADER > 0xFFFFFFFFu)
            return nullptr;
        inflated = new uint8_t[length];
        unsigned int got = length;
        int rc = BZ2_bzBuffToBuffDecompress(reinterpret_cast<char*>(inflated), &got,
                                            const_cast<char*>(reinterpret_cast<const char*>(b + FIOQ_HEADER)),
                                            unsigned(size - FIOQ_HEADER), 1, 0);
        // The unpacked data must fill the stated length and be a "fioq" with the same sides as the
        // outer header, because the pixel count was taken from the outer one.
        if (rc != BZ_OK || got != length || Blob_Kind(inflated, got) != BlobKind::Fioq || U16At(inflated + 4) != w ||
            U16At(inflated + 6) != h)
        {
            delete[] inflated;
            return nullptr;
        }
        stream = inflated;
        streamSize = got;
    }
    uint32_t* pixels = new uint32_t[pixelCount];
    bool ok = FioqImage_DecodeStream(stream + FIOQ_HEADER, streamSize - FIOQ_HEADER, pixels, pixelCount);
    // Null for a plain "fioq", where delete[] does nothing.
    delete[] inflated;
    if (!ok)
    {
        delete[] pixels;
        return nullptr;
    }
    width = w, height = h;
    return pixels;
}

// The pictures FioqImage_KeepDecoded keeps: each blob's bytes with its pixels, found by the blob's size. Decodes run
// on the job workers too, so the table is locked.
struct KeptFioqPicture
{
    std::vector<uint8_t> blob;
    std::vector<uint32_t> pixels;
    int32_t width = 0, height = 0;
};
std::mutex g_keptFioqLock;
std::atomic<bool> g_keepingFioq{false};
// The table is made on first use. Callers hold g_keptFioqLock for as long as they use the
// reference.
std::unordered_multimap<size_t, KeptFioqPicture>& KeptFioq()
{
    static std::unordered_multimap<size_t, KeptFioqPicture> kept;
    return kept;
}

// Size only narrows the search: different blobs can have the same length, so the bytes decide. The
// caller gets its own copy to free or change, and the kept pixels stay as they were.
uint32_t* KeptFioqCopy(const uint8_t* blob, size_t size, int32_t& width, int32_t& height)
{
    std::lock_guard<std::mutex> lock(g_keptFioqLock);
    const auto [first, last] = KeptFioq().equal_range(size);
    for (auto it = first; it != last; ++it)
    {
        const KeptFioqPicture& k = it->second;
        if (std::memcmp(k.blob.data(), blob, size) != 0) continue;
        auto* pixels = new uint32_t[k.pixels.size()];
        std::memcpy(pixels, k.pixels.data(), k.pixels.size() * sizeof(uint32_t));
        width = k.width, height = k.height;
        return pixels;
    }
    return nullptr;
}

void KeepFioq(const uint8_t* blob, size_t size, const uint32_t* pixels, int32_t width, int32_t height)
{
    // The copies are made before the lock is taken, so other threads wait only for the insertion.
    KeptFioqPicture k;
    k.blob.assign(blob, blob + size);
    k.pixels.assign(pixels, pixels + size_t(width) * size_t(height));
    k.width = width, k.height = height;
    std::lock_guard<std::mutex> lock(g_keptFioqLock);
    KeptFioq().emplace(size, std::move(k));
}

} // namespace

void FioqImage_KeepDecoded(bool keep)
{
    // The flag goes down before the table is emptied, so decodes that start afterwards neither
    // search it nor add to it.
    g_keepingFioq.store(keep);
    if (keep) return;
    std::lock_guard<std::mutex> lock(g_keptFioqLock);
    KeptFioq().clear();
}

uint32_t* FioqImage_Decode(const void* blob, size_t size, int32_t& width, int32_t& height)
{
    // Read once, so one call uses the same answer for the lookup and for keeping the result. A
    // null or empty blob never reaches the table.
    const bool keeping = g_keepingFioq.load() && blob && size > 0;
    if (keeping)
        if (uint32_t* kept = KeptFioqCopy(static_cast<const uint8_t*>(blob), size, width, height)) return kept;
    int32_t w = 0, h = 0;
    uint32_t* pixels = DecodeFioq(blob, size, w, h);
    // Width and height are left untouched here, unlike in Image_DecodePNGScaled, which sets them
    // to -1.
    if (!pixels) return nullptr;
    if (keeping) KeepFioq(static_cast<const uint8_t*>(blob), size, pixels, w, h);
    width = w, height = h;
    return pixels;
}

// Averages a 2 x 2 block of source pixels for each new pixel, whatever the ratio. Source positions
// are stepped in 16.16 fixed point: from 8 to 4 wide the step is 0x20000, so x = 1 reads columns 2
// and 3. From 5 to 2 the step is 2.5, and columns 0 to 3 are read but not column 4.
void Image_Downscale(int32_t newWidth, int32_t newHeight, uint32_t* destination, int32_t sourceWidth,
                     int32_t sourceHeight, const uint32_t* source)
{
    if (newWidth <= 0 || newHeight <= 0 || sourceWidth <= 0 || sourceHeight <= 0) return;
    const uint32_t stepX = uint32_t((int64_t(sourceWidth) << 16) / newWidth);
    const uint32_t stepY = uint32_t((int64_t(sourceHeight) << 16) / newHeight);
    for (int32_t y = 0; y < newHeight; ++y)
    {
        int32_t sy = int32_t((uint64_t(y) * stepY) >> 16);
        // Keeps the second row inside the image when sy is already the last one, as happens when
        // the height doesn't change.
        int32_t sy1 = std::min(sy + 1, sourceHeight - 1);
        const uint32_t* r0 = source + size_t(sy) * size_t(sourceWidth);
        const uint32_t* r1 = source + size_t(sy1) * size_t(sourceWidth);
        uint32_t* d = destination + size_t(y) * size_t(newWidth);
        for (int32_t x = 0; x < newWidth; ++x)
        {
            int32_t sx = int32_t((uint64_t(x) * stepX) >> 16);
            int32_t sx1 = std::min(sx + 1, sourceWidth - 1);
            uint32_t a = r0[sx], b = r0[sx1], c = r1[sx], e = r1[sx1];
            // Two channels at a time: the sums of four bytes fit in 10 bits.
            uint32_t lo = (a & 0x00FF00FFu) + (b & 0x00FF00FFu) + (c & 0x00FF00FFu) + (e & 0x00FF00FFu);
            uint32_t hi = ((a >> 8) & 0x00FF00FFu) + ((b >> 8) & 0x00FF00FFu) + ((c >> 8) & 0x00FF00FFu) +
                          ((e >> 8) & 0x00FF00FFu);
            // The shift divides by four, rounding down, and the mask clears the bits that slide
            // from the upper channel towards the lower one. For example, 255 + 255 + 255 + 254 =
            // 1019 gives 254.
            d[x] = ((lo >> 2) & 0x00FF00FFu) | (((hi >> 2) & 0x00FF00FFu) << 8);
        }
    }
}

void Image_HalveForScale(uint32_t* pixels, int32_t& width, int32_t& height, int32_t scale)
{
    while (scale >= 2 && width >= 2 && height >= 2)
    {
        int32_t w = width / 2, h = height / 2;
        // Source and destination are the same buffer. That works because each output pixel lies at
        // or before the first source pixel it is made from, so no pixel is overwritten before it
        // is read.
        Image_Downscale(w, h, pixels, width, height, pixels);
        width = w, height = h, scale /= 2;
    }
}

bool Image_DecodePNGAsync(const void* blob, size_t size, ImageDecodedFn callback, void* user, bool halvingAllowed)
{
    return Queue(&RunPngJob, blob, size, callback, user, halvingAllowed);
}

bool FioqImage_DecodeAsync(const void* blob, size_t size, ImageDecodedFn callback, void* user, bool halvingAllowed)
{
    return Queue(&RunFioqJob, blob, size, callback, user, halvingAllowed);
}
