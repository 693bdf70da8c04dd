// Texture blob encoders of the writer library.
#include "lib/TextureAssets.h"

#include <algorithm>
#include <bzlib.h>
#include <cstring>
#include <map>
#include <png.h>
#include <stdexcept>

namespace gamedata
{

namespace
{

// Turns an Image into raw texels, a one-pass chunk stream, that stream under bzip2, or a PNG, and
// finds which rectangles of a frame are worth keeping. The encoders append to a byte vector, the
// multi-byte header words going low byte first. EncodeFioq carries the previous pixel, a pending
// run and a 64-entry table from pixel to pixel, and Encode2zoq compresses its finished blob.
// EncodePng lays out palette and rows before WritePng hands them to libpng. The crop functions
// only read texels and share no state with the encoders.
void Put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

void PutTag(std::vector<uint8_t>& out, const char* tag)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(tag[i]));
}

// Folds the four bytes together with XOR and keeps six bits, so the slot is 0 to 63 and can be
// written as a chunk byte with its top two bits clear. Opaque black, 0xFF000000, lands in slot 63.
uint32_t Hash(uint32_t p)
{
    return ((p & 0xFF) ^ ((p >> 8) & 0xFF) ^ ((p >> 16) & 0xFF) ^ (p >> 24)) & 63;
}

int Channel(uint32_t p, int c)
{
    return int((p >> (8 * c)) & 0xFF);
}

// The signed difference b - a of one channel, wrapped to -128 .. 127.
int Diff(uint32_t a, uint32_t b, int c)
{
    // The cast to a byte makes the difference wrap: from 255 to 2 gives -253, which becomes 3, so
    // a step across the end of the range still fits a short chunk.
    return int(int8_t(uint8_t(Channel(b, c) - Channel(a, c))));
}

// Writes the pending repeat count and clears it; a count of 0 writes nothing, so callers need not
// test first. The count must not exceed 8224, the longest run the two-byte form holds.
void Run(std::vector<uint8_t>& out, uint32_t& run)
{
    if (run == 0) return;
    if (run <= 32)
        out.push_back(uint8_t(0x40 | (run - 1)));
    else
    {
        // The long form stores run - 33 in 13 bits, high five bits first. A run of 300 gives 267
        // (0x10B), written as 0x61 0x0B.
        uint32_t n = run - 33;
        out.push_back(uint8_t(0x60 | (n >> 8)));
        out.push_back(uint8_t(n & 0xFF));
    }
    run = 0;
}

struct PngSink
{
    std::vector<uint8_t> bytes;
};

void PngWrite(png_structp png, png_bytep data, png_size_t length)
{
    auto* s = static_cast<PngSink*>(png_get_io_ptr(png));
    s->bytes.insert(s->bytes.end(), data, data + length);
}

void PngFlush(png_structp) {}

// libpng does not allow its error callback to return, so this jumps back to the setjmp in
// WritePng, which cleans up and throws. The message is dropped.
void PngFail(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

// The libpng part, apart from everything that lives across its non-local return.
std::vector<uint8_t> WritePng(int w, int h, int bitDepth, int colourType, const std::vector<uint8_t>& rows,
                              size_t stride, const std::vector<uint32_t>& palette)
{
    // These objects are built before setjmp, so a jump back from libpng does not skip a destructor
    // of theirs.
    PngSink sink;
    std::vector<png_color> colours;
    std::vector<png_byte> alphas;
    volatile bool translucent = false;
    for (uint32_t p : palette)
    {
        colours.push_back({png_byte(p), png_byte(p >> 8), png_byte(p >> 16)});
        alphas.push_back(png_byte(p >> 24));
        if ((p >> 24) != 0xFF) translucent = true;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, &PngFail, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Reached with a null struct when creation fails, or a second time when a later libpng call
    // jumps back. The order of the tests matters, since png_jmpbuf needs a valid png. Throwing
    // from here keeps the exception out of libpng's own C frames.
    if (!png || !info || setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("EncodePng: libpng failed");
    }
    png_set_write_fn(png, &sink, &PngWrite, &PngFlush);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), bitDepth, colourType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (colourType == 3)
    {
        // Palette and transparency have to be set before png_write_info, which writes them ahead
        // of the image data.
        png_set_PLTE(png, info, colours.data(), int(colours.size()));
        if (translucent) png_set_tRNS(png, info, alphas.data(), int(alphas.size()), nullptr);
    }
    png_write_info(png, info);
    for (int y = 0; y < h; ++y)
        png_write_row(png, rows.data() + size_t(y) * stride);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return sink.bytes;
}

} // namespace

std::vector<uint8_t> EncodeRaw(const Image& image, bool sixteenBit)
{
    std::vector<uint8_t> out;
    PutTag(out, "RAW ");
    Put32(out, uint32_t(image.width));
    Put32(out, uint32_t(image.height));
    Put32(out, sixteenBit ? 1 : 0);
    for (uint32_t p : image.pixels)
        if (sixteenBit)
        {
            // Keeps the top 5, 6 and 5 bits, with red highest, and drops alpha. Red 255, green
            // 128, blue 0 becomes 31, 32, 0, that is 0xFC00.
            uint32_t r = (p & 0xFF) >> 3, g = ((p >> 8) & 0xFF) >> 2, b = ((p >> 16) & 0xFF) >> 3;
            Put16(out, r << 11 | g << 5 | b);
        }
        else
            Put32(out, p);
    return out;
}

std::vector<uint8_t> EncodeFioq(const Image& image)
{
    if (image.width <= 0 || image.height <= 0 || image.width > 65535 || image.height > 65535 ||
        image.pixels.size() != size_t(image.width) * size_t(image.height))
        throw std::invalid_argument("EncodeFioq: bad image size");
    std::vector<uint8_t> out;
    PutTag(out, "fioq");
    Put16(out, uint32_t(image.width));
    Put16(out, uint32_t(image.height));
    // This header word stays 0, as nothing fills it in later. The chunks start at byte 12.
    Put32(out, 0);
    // The starting state is part of the format: a zeroed table and opaque black as the previous
    // pixel. An image that opens with opaque black therefore opens with a run, and a first clear
    // pixel (0) already matches slot 0.
    uint32_t index[64] = {};
    uint32_t p = 0xFF000000u;
    uint32_t run = 0;
    for (uint32_t px : image.pixels)
    {
        if (px == p)
        {
            // 8224 is 33 + 8191, the most the long form holds, so the run is written at once and
            // counting restarts at 0.
            if (++run == 8224) Run(out, run);
            continue;
        }
        // The repeats come before this pixel in the image, so their chunk must go out before the
        // pixel's own.
        Run(out, run);
        uint32_t h = Hash(px);
        // The whole pixel is compared, because different colours can share a slot. On a hit the
        // table already holds the pixel and needs no update.
        if (index[h] == px)
        {
            out.push_back(uint8_t(h));
            p = px;
            continue;
        }
        int dr = Diff(p, px, 0), dg = Diff(p, px, 1), db = Diff(p, px, 2), da = Diff(p, px, 3);
        auto in = [](int v, int lo, int hi) { return v >= lo && v <= hi; };
        // The forms are tried from one byte up to five, so the first that fits is the shortest.
        // Fields are two's complement: differences of red 1, green -1, blue 0 give 0x80 | 0x10 |
        // 0x0C, or 0x9C.
        if (da == 0 && in(dr, -2, 1) && in(dg, -2, 1) && in(db, -2, 1))
            out.push_back(uint8_t(0x80 | (dr & 3) << 4 | (dg & 3) << 2 | (db & 3)));
        else if (da == 0 && in(dr, -16, 15) && in(dg, -8, 7) && in(db, -8, 7))
        {
            out.push_back(uint8_t(0xC0 | (dr & 31)));
            out.push_back(uint8_t((dg & 15) << 4 | (db & 15)));
        }
        else if (in(dr, -16, 15) && in(dg, -16, 15) && in(db, -16, 15) && in(da, -16, 15))
        {
            uint32_t v = 0xE00000u | uint32_t(dr & 31) << 15 | uint32_t(dg & 31) << 10 | uint32_t(db & 31) << 5 |
                         uint32_t(da & 31);
            out.push_back(uint8_t(v >> 16));
            out.push_back(uint8_t(v >> 8));
            out.push_back(uint8_t(v));
        }
        else
        {
            // Last resort: the changed channels are stored as values, not differences, with 8
            // marking red, 4 green, 2 blue and 1 alpha. If only alpha changes, from 255 to 100,
            // the bytes are 0xF1 0x64.
            uint8_t flags = 0;
            for (int c = 0; c < 4; ++c)
                if (Channel(p, c) != Channel(px, c)) flags |= uint8_t(8 >> c);
            out.push_back(uint8_t(0xF0 | flags));
            for (int c = 0; c < 4; ++c)
                if (flags & (8 >> c)) out.push_back(uint8_t(Channel(px, c)));
        }
        p = px;
        index[Hash(p)] = p;
    }
    // An image that ends in repeats still has them pending here; without this call its last pixels
    // would be lost.
    Run(out, run);
    return out;
}

std::vector<uint8_t> Encode2zoq(const Image& image)
{
    std::vector<uint8_t> inner = EncodeFioq(image);
    // bzip2 asks for room for the input plus 1% and 600 bytes in the worst case; this leaves a
    // little more. The call then overwrites capacity with the packed size, which bounds the copy
    // below.
    unsigned int capacity = unsigned(inner.size() + inner.size() / 100 + 1024);
    std::vector<uint8_t> packed(capacity);
    if (BZ2_bzBuffToBuffCompress(reinterpret_cast<char*>(packed.data()), &capacity,
                                 reinterpret_cast<char*>(inner.data()), unsigned(inner.size()), 9, 0, 0) != BZ_OK)
        throw std::runtime_error("Encode2zoq: bzip2 failed");
    std::vector<uint8_t> out;
    PutTag(out, "2zoq");
    Put16(out, uint32_t(image.width));
    Put16(out, uint32_t(image.height));
    Put32(out, uint32_t(inner.size()));
    out.insert(out.end(), packed.begin(), packed.begin() + capacity);
    return out;
}

std::vector<uint8_t> EncodePng(const Image& image, int colourType, int bitDepth)
{
    const int w = image.width, h = image.height;
    int channels = colourType == 0 ? 1 : colourType == 2 ? 3 : colourType == 3 ? 1 : colourType == 4 ? 2 : 4;
    int bytes = bitDepth == 16 ? 2 : 1;
    std::vector<uint32_t> palette;
    std::map<uint32_t, int> paletteIndex;
    if (colourType == 3)
    {
        // A palette index takes one byte, so a requested depth of 16 is overridden here, before
        // the row size is computed.
        bitDepth = 8, bytes = 1;
        for (uint32_t p : image.pixels)
            if (!paletteIndex.count(p))
            {
                // Tested before adding, so exactly 256 distinct pixels pass and the 257th throws.
                // Alpha counts: the same colour at two opacities takes two entries.
                if (palette.size() == 256) throw std::runtime_error("EncodePng: more than 256 colours");
                paletteIndex[p] = int(palette.size());
                palette.push_back(p);
            }
    }
    std::vector<uint8_t> rows(size_t(w) * size_t(h) * size_t(channels * bytes));
    uint8_t* o = rows.data();
    auto put = [&](uint32_t v)
    {
        // Writing the byte twice gives v * 257 for 16-bit samples: 0x80 becomes 0x8080, or 32896.
        if (bytes == 2) *o++ = uint8_t(v);
        *o++ = uint8_t(v);
    };
    for (uint32_t p : image.pixels)
    {
        uint32_t r = p & 0xFF, g = (p >> 8) & 0xFF, b = (p >> 16) & 0xFF, a = p >> 24;
        switch (colourType)
        {
        case 0:
            put(r);
            break;
        case 2:
            put(r), put(g), put(b);
            break;
        // Indices bypass put, being positions and not samples to widen. The lookup finds its entry
        // because the map was built from these same pixels.
        case 3:
            *o++ = uint8_t(paletteIndex[p]);
            break;
        case 4:
            put(r), put(a);
            break;
        default:
            put(r), put(g), put(b), put(a);
            break;
        }
    }
    return WritePng(w, h, bitDepth, colourType, rows, size_t(w) * size_t(channels * bytes), palette);
}

FrameCrop CropClearMargins(const uint32_t* pixels, int32_t width, int32_t height, int32_t border)
{
    // The bounds start inside out so the first drawn row replaces them; right staying at -1 marks
    // an empty frame.
    int32_t left = width, top = height, right = -1, bottom = -1;
    for (int32_t y = 0; y < height; ++y)
    {
        const uint32_t* row = pixels + size_t(y) * size_t(width);
        int32_t first = 0;
        while (first < width && row[first] == 0)
            ++first;
        if (first == width) continue;
        // This backward scan needs no lower bound, because the row is known to hold a texel that
        // is not clear.
        int32_t last = width - 1;
        while (row[last] == 0)
            --last;
        left = std::min(left, first), right = std::max(right, last);
        top = std::min(top, y), bottom = y;
    }
    if (right < 0) return {0, 0, std::min(width, 1), std::min(height, 1)};
    // The border is clamped to the frame. With width 10, texels in columns 0 to 4 and a border of
    // 1, left stays 0 and right becomes 5, giving a width of 6.
    left = std::max(left - border, 0), top = std::max(top - border, 0);
    right = std::min(right + border, width - 1), bottom = std::min(bottom + border, height - 1);
    return {left, top, right - left + 1, bottom - top + 1};
}

std::vector<FrameCrop> CropPieces(const uint32_t* pixels, int32_t width, int32_t height, int32_t pieceWidth,
                                  int32_t pieceHeight)
{
    // Whether a texel is not clear or has a neighbour (of its eight) that is not.
    std::vector<uint8_t> near(size_t(width) * size_t(height), 0);
    // Marks are spread over the whole frame before it is cut, so drawing in one piece also keeps
    // the touching texels of its neighbour. With pieces 4 wide, a lone texel in column 3 marks
    // columns 2 to 4, and column 4 belongs to the next piece.
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            if (pixels[size_t(y) * size_t(width) + size_t(x)] != 0)
                for (int32_t v = std::max(y - 1, 0); v <= std::min(y + 1, height - 1); ++v)
                    for (int32_t u = std::max(x - 1, 0); u <= std::min(x + 1, width - 1); ++u)
                        near[size_t(v) * size_t(width) + size_t(u)] = 1;
    std::vector<FrameCrop> pieces;
    // The piece sizes are the loop steps, so both must be above 0 for the loops to advance.
    for (int32_t top = 0; top < height; top += pieceHeight)
        for (int32_t left = 0; left < width; left += pieceWidth)
        {
            const int32_t right = std::min(left + pieceWidth, width), bottom = std::min(top + pieceHeight, height);
            int32_t l = right, t = bottom, r = left - 1, b = top - 1;
            for (int32_t y = top; y < bottom; ++y)
                for (int32_t x = left; x < right; ++x)
                    if (near[size_t(y) * size_t(width) + size_t(x)])
                        l = std::min(l, x), r = std::max(r, x), t = std::min(t, y), b = y;
            pieces.push_back(r < l ? FrameCrop{left, top, 1, 1} : FrameCrop{l, t, r - l + 1, b - t + 1});
        }
    return pieces;
}

} // namespace gamedata
