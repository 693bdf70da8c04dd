// Animated GIF recording from surfaces: gif_open, gif_add_surface, gif_save and gif_save_buffer. Frames take the
// fixed 3-3-2 colour cube or a 256-colour palette learnt by a small neural network (the colour quantiser with three
// special entries); giflib encodes the blocks into a growing byte buffer.
#include "Function/Function_Gif.h"

#include "Buffer/Buffer_Handles.h"
#include "Buffer/IBuffer.h"
#include "Drawing/Draw_Surface.h"
#include "Value/Value_Builtin.h"
#include "Value/Value_Conversions.h"
#include "Value/Value_Error.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

// ---- The fixed palette ----

int32_t FixedIndex(uint32_t r, uint32_t g, uint32_t b)
{
    return int32_t((r * 8 / 256) * 32 + (g * 8 / 256) * 4 + b * 4 / 256);
}

// The index of an engine colour (red in the low byte).
int32_t FixedIndexOfColour(int32_t colour)
{
    const uint32_t c = uint32_t(colour);
    return FixedIndex(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

const std::array<GifColorType, 256>& FixedPalette()
{
    static const std::array<GifColorType, 256> palette = []
    {
        std::array<GifColorType, 256> p{};
        for (int r = 0; r < 8; ++r)
            for (int g = 0; g < 8; ++g)
                for (int b = 0; b < 4; ++b)
                {
                    GifColorType& c = p[size_t(r * 32 + g * 4 + b)];
                    c.Red = GifByteType(std::floor((r + 0.5) * 255 / 8));
                    c.Green = GifByteType(std::floor((g + 0.5) * 255 / 8));
                    c.Blue = GifByteType(std::floor((b + 0.5) * 255 / 4));
                }
        return p;
    }();
    return palette;
}

// ---- The learning quantiser ----

class ColourNetwork
{
  public:
    static constexpr int kSize = 256;
    static constexpr int kSpecials = 3; // black, white and the background
    static constexpr int kCycles = 100;
    static constexpr int kSampleFactor = 30;
    static constexpr int kCellBits = 3; // the nearest-entry search's cells are 8 levels wide per channel

    // Learns the palette from `count` pixels of 4 bytes (red, green, blue, alpha).
    void Learn(const uint8_t* pixels, int32_t count)
    {
        Init();
        const int32_t samples = count / kSampleFactor;
        const int32_t delta = std::max(samples / kCycles, 1); // small frames still decay
        const int32_t step = Step(count);
        const double alphaDecrease = 30 + (kSampleFactor - 1) / 3;
        double alpha = 1024;
        int32_t radius = 32 << 6;
        int32_t rad = radius >> 6;
        int64_t position = 0;
        for (int32_t i = 0; i < samples;)
        {
            const uint8_t* p = pixels + position * 4;
            const double b = p[2], g = p[1], r = p[0];
            if (i == 0) m_net[2] = {b, g, r}; // the background takes the first sample's colour
            int32_t winner = Special(b, g, r);
            if (winner < 0) winner = Contest(b, g, r);
            if (winner >= kSpecials)
            {
                Move(winner, alpha / 1024.0, b, g, r);
                if (rad > 0) MoveNeighbours(winner, rad, alpha / 1024.0, b, g, r);
            }
            position += step;
            while (position >= count)
                position -= count;
            ++i;
            if (i % delta == 0)
            {
                alpha -= alpha / alphaDecrease;
                radius -= radius / 30;
                rad = radius >> 6;
                if (rad <= 1) rad = 0;
            }
        }
        Finish();
    }

    // The palette in index order (red, green, blue per entry).
    void Palette(uint8_t* out) const
    {
        for (size_t i = 0; i < kSize; ++i)
        {
            out[i * 3] = uint8_t(m_final[i].r);
            out[i * 3 + 1] = uint8_t(m_final[i].g);
            out[i * 3 + 2] = uint8_t(m_final[i].b);
        }
    }

    // The index of the nearest entry (the smallest sum of the three channel differences). Of entries at one distance
    // the first met by a walk outwards from the pixel's green value wins, up before down at each step: the entry
    // ranked first by (distance, steps from the start) with up at even and down at odd ranks. Only the entries that
    // can be nearest for some colour of the pixel's cell of 8 x 8 x 8 colours are measured; a cell's list is made
    // when a pixel first falls in it.
    int32_t Search(int32_t b, int32_t g, int32_t r)
    {
        const size_t cell = size_t(r >> kCellBits) << (2 * (8 - kCellBits)) |
                            size_t(g >> kCellBits) << (8 - kCellBits) | size_t(b >> kCellBits);
        if (m_cells.empty()) m_cells.assign(size_t(1) << (3 * (8 - kCellBits)), 0);
        if (m_cells[cell] == 0) m_cells[cell] = MakeCandidates(b >> kCellBits, g >> kCellBits, r >> kCellBits);
        const uint8_t* list = &m_candidates[m_cells[cell] - 1];
        const int32_t count = int32_t(list[0]) + 1;
        const int32_t start = m_greenIndex[size_t(g)];
        int32_t bestKey = INT32_MAX, found = 0;
        for (int32_t k = 1; k <= count; ++k)
        {
            const int32_t i = list[k];
            const Entry& e = m_final[size_t(i)];
            const int32_t d = std::abs(e.b - b) + std::abs(e.g - g) + std::abs(e.r - r);
            const int32_t rank = i >= start ? 2 * (i - start) : 2 * (start - i) - 1;
            const int32_t key = d << 9 | rank;
            if (key < bestKey) bestKey = key, found = i;
        }
        return found;
    }

  private:
    struct Neuron
    {
        double b, g, r;
    };
    struct Entry
    {
        int32_t b, g, r;
    };

    static int32_t Step(int32_t count)
    {
        for (int32_t prime : {499, 491, 487})
            if (count % prime != 0) return prime;
        return 503;
    }

    void Init()
    {
        m_net[0] = {0, 0, 0};
        m_net[1] = {255, 255, 255};
        m_net[2] = {0, 0, 0};
        for (int i = kSpecials; i < kSize; ++i)
        {
            const double grey = double(i - kSpecials) * 255.0 / double(kSize - kSpecials);
            m_net[size_t(i)] = {grey, grey, grey};
        }
        m_frequency.fill(1.0 / kSize);
        m_bias.fill(0.0);
    }

    int32_t Special(double b, double g, double r) const
    {
        for (int i = 0; i < kSpecials; ++i)
            if (m_net[size_t(i)].b == b && m_net[size_t(i)].g == g && m_net[size_t(i)].r == r) return i;
        return -1;
    }

    // The entry that wins a sample: the smallest distance less bias; frequencies and biases learn who wins. The
    // first entry at the smallest value wins: the distances and biased distances are measured in one pass, their
    // least values found in four interleaved runs, then the first entries holding them.
    int32_t Contest(double b, double g, double r)
    {
        constexpr double kBeta = 1.0 / 1024.0, kGamma = 1024.0, kBetaGamma = kBeta * kGamma;
        std::array<double, kSize> distance, biased;
        for (size_t i = kSpecials; i < kSize; ++i)
        {
            const Neuron& n = m_net[i];
            distance[i] = std::fabs(n.b - b) + std::fabs(n.g - g) + std::fabs(n.r - r);
            biased[i] = distance[i] - m_bias[i];
            const double betaFrequency = m_frequency[i] * kBeta;
            m_frequency[i] -= betaFrequency;
            m_bias[i] += betaFrequency * kGamma;
        }
        const size_t nearest = FirstLeast(distance), winner = FirstLeast(biased);
        m_frequency[nearest] += kBeta;
        m_bias[nearest] -= kBetaGamma;
        return int32_t(winner);
    }

    // The first of the entries past the specials that holds the least value.
    static size_t FirstLeast(const std::array<double, kSize>& values)
    {
        static_assert((kSize - kSpecials) % 4 == 1, "one value before the runs of four");
        double least[4] = {values[kSpecials], values[kSpecials], values[kSpecials], values[kSpecials]};
        for (size_t i = kSpecials + 1; i < kSize; i += 4)
            for (size_t k = 0; k < 4; ++k)
                least[k] = std::min(least[k], values[i + k]);
        const double smallest = std::min(std::min(least[0], least[1]), std::min(least[2], least[3]));
        size_t i = kSpecials;
        while (values[i] != smallest)
            ++i;
        return i;
    }

    void Move(int32_t i, double amount, double b, double g, double r)
    {
        Neuron& n = m_net[size_t(i)];
        n.b -= amount * (n.b - b);
        n.g -= amount * (n.g - g);
        n.r -= amount * (n.r - r);
    }

    void MoveNeighbours(int32_t winner, int32_t rad, double amount, double b, double g, double r)
    {
        const int32_t high = std::min(winner + rad, kSize);
        const int32_t low = std::max(winner - rad, kSpecials - 1);
        const double r2 = double(rad) * double(rad);
        for (int32_t d = 1;; ++d)
        {
            const int32_t above = winner + d, below = winner - d;
            if (above >= high && below <= low) break;
            const double share = amount * (r2 - double(d - 1) * double(d - 1)) / r2;
            if (above < high) Move(above, share, b, g, r);
            if (below > low) Move(below, share, b, g, r);
        }
    }

    // Rounds the entries, orders them by green and builds the index of the first entry at each green value.
    void Finish()
    {
        auto level = [](double v) { return std::clamp(int32_t(std::lround(v)), 0, 255); };
        for (int i = 0; i < kSize; ++i)
            m_final[size_t(i)] = {level(m_net[size_t(i)].b), level(m_net[size_t(i)].g), level(m_net[size_t(i)].r)};
        std::stable_sort(m_final.begin(), m_final.end(), [](const Entry& a, const Entry& b) { return a.g < b.g; });
        int32_t next = 0;
        for (int32_t g = 0; g < 256; ++g)
        {
            while (next < kSize && m_final[size_t(next)].g < g)
                ++next;
            m_greenIndex[size_t(g)] = std::min(next, kSize - 1);
        }
        for (size_t i = 0; i < kSize; ++i)
        {
            m_levels[0][i] = int16_t(m_final[i].b);
            m_levels[1][i] = int16_t(m_final[i].g);
            m_levels[2][i] = int16_t(m_final[i].r);
        }
        // Of entries of one colour only the first and the last can win a search (the first when the walk meets them
        // going up, the last going down): the others are left out of the cells' lists. Equal colours share a green
        // value, so they lie in one run of the order.
        for (size_t i = 0; i < kSize; ++i)
        {
            bool before = false, after = false;
            auto same = [this, i](size_t j)
            { return m_final[j].b == m_final[i].b && m_final[j].g == m_final[i].g && m_final[j].r == m_final[i].r; };
            for (size_t j = i; j-- > 0 && m_final[j].g == m_final[i].g && !before;)
                before = same(j);
            for (size_t j = i + 1; j < kSize && m_final[j].g == m_final[i].g && !after; ++j)
                after = same(j);
            m_twinned[i] = before && after;
        }
    }

    // The entries that can be nearest for some colour of a cell: those whose least distance to the cell is at most
    // the smallest greatest distance of any entry (less those never winning, see Finish). Its offset in the lists plus
    // one (a list is its length less one, then the entries).
    uint32_t MakeCandidates(int32_t cb, int32_t cg, int32_t cr)
    {
        constexpr int16_t kSpan = (1 << kCellBits) - 1;
        const auto lb = int16_t(cb << kCellBits), lg = int16_t(cg << kCellBits), lr = int16_t(cr << kCellBits);
        const auto hb = int16_t(lb + kSpan), hg = int16_t(lg + kSpan), hr = int16_t(lr + kSpan);
        // Per channel the least distance is how far the value lies outside the cell's levels, the greatest the
        // larger of its distances to the cell's first and last level.
        auto outside = [](int16_t v, int16_t low, int16_t high)
        { return int16_t(std::max<int16_t>(int16_t(low - v), 0) + std::max<int16_t>(int16_t(v - high), 0)); };
        auto farthest = [](int16_t v, int16_t low, int16_t high)
        { return std::max<int16_t>(int16_t(v - low), int16_t(high - v)); };
        std::array<int16_t, kSize> least, most;
        for (size_t i = 0; i < kSize; ++i)
        {
            least[i] = int16_t(outside(m_levels[0][i], lb, hb) + outside(m_levels[1][i], lg, hg) +
                               outside(m_levels[2][i], lr, hr));
            most[i] = int16_t(farthest(m_levels[0][i], lb, hb) + farthest(m_levels[1][i], lg, hg) +
                              farthest(m_levels[2][i], lr, hr));
        }
        int16_t bound = INT16_MAX;
        for (size_t i = 0; i < kSize; ++i)
            bound = std::min(bound, most[i]);
        const size_t offset = m_candidates.size();
        m_candidates.resize(offset + 1 + kSize);
        uint8_t* list = &m_candidates[offset + 1];
        size_t count = 0;
        for (size_t i = 0; i < kSize; ++i)
        {
            list[count] = uint8_t(i);
            count += least[i] <= bound && !m_twinned[i];
        }
        m_candidates[offset] = uint8_t(count - 1);
        m_candidates.resize(offset + 1 + count);
        return uint32_t(offset + 1);
    }

    std::array<Neuron, kSize> m_net{};
    std::array<double, kSize> m_frequency{};
    std::array<double, kSize> m_bias{};
    std::array<Entry, kSize> m_final{};
    std::array<int32_t, 256> m_greenIndex{};
    std::array<std::array<int16_t, kSize>, 3> m_levels{}; // the entries' blue, green and red levels, channel by channel
    std::array<bool, kSize> m_twinned{};                  // an entry of the same colour lies before and after this one
    std::vector<uint32_t> m_cells;     // per cell of colours: its list's offset plus one, 0 before it is made
    std::vector<uint8_t> m_candidates; // the cells' lists
};

} // namespace

void Gif_Quantise(const uint8_t* rgba, int32_t count, uint8_t* palette, uint8_t* indices)
{
    auto network = std::make_unique<ColourNetwork>();
    network->Learn(rgba, count);
    network->Palette(palette);
    // A pixel of the previous pixel's colour takes its index.
    for (size_t i = 0; i < size_t(std::max(count, 0)); ++i)
    {
        const uint8_t* p = rgba + i * 4;
        if (i > 0 && p[0] == p[-4] && p[1] == p[-3] && p[2] == p[-2])
            indices[i] = indices[i - 1];
        else
            indices[i] = uint8_t(network->Search(p[2], p[1], p[0]));
    }
}

namespace
{

// ---- The table of open GIFs ----

std::vector<GifFileType*> g_gifs;

int WriteToBuffer(GifFileType* gif, const GifByteType* bytes, int length)
{
    const auto handle = int32_t(reinterpret_cast<intptr_t>(gif->UserData));
    Buffer_WriteDataByIndex(handle, bytes, length);
    return length;
}

GifFileType* OpenGif(int32_t handle)
{
    return handle >= 0 && size_t(handle) < g_gifs.size() ? g_gifs[size_t(handle)] : nullptr;
}

int32_t FreeSlot()
{
    for (size_t i = 0; i < g_gifs.size(); ++i)
        if (!g_gifs[i]) return int32_t(i);
    const size_t old = g_gifs.size();
    g_gifs.resize(old == 0 ? 1 : old * 2, nullptr);
    return int32_t(old);
}

void F_GifOpen(PW_BUILTIN_ARGS)
{
    result.SetReal(-1);
    if (argc < 2)
    {
        Error_Report("gif_open: must specify dimensions for gif");
        return;
    }
    const int32_t width = ArgInt(args, argc, 0), height = ArgInt(args, argc, 1);
    const int32_t slot = FreeSlot();
    const int32_t buffer = Buffer_Create(16384, 1, 1);
    int error = 0;
    GifFileType* gif = EGifOpen(reinterpret_cast<void*>(intptr_t(buffer)), &WriteToBuffer, &error);
    if (!gif)
    {
        Buffer_Free(buffer);
        return;
    }
    gif->SWidth = width;
    gif->SHeight = height;
    gif->SColorResolution = 8;
    gif->SBackGroundColor = argc > 2 ? FixedIndexOfColour(ArgInt(args, argc, 2)) : 0;
    gif->SColorMap = GifMakeMapObject(256, FixedPalette().data());
    gif->ImageCount = 0;
    gif->SavedImages = nullptr;
    gif->ExtensionBlockCount = 0;
    gif->ExtensionBlocks = nullptr;
    g_gifs[size_t(slot)] = gif;
    result.SetReal(slot);
}

void F_GifAddSurface(PW_BUILTIN_ARGS)
{
    result.SetReal(-1);
    int32_t x = 0, y = 0;
    if (argc >= 5) x = ArgInt(args, argc, 3), y = ArgInt(args, argc, 4);
    const bool quantise = argc < 6 || ArgInt(args, argc, 5) != 0;
    GifFileType* gif = OpenGif(ArgInt(args, argc, 0));
    const int32_t surface = ArgInt(args, argc, 1);
    if (!gif || !Surface_Exists(surface)) return;
    const int32_t delay = ArgInt(args, argc, 2);
    const int32_t width = gif->SWidth, height = gif->SHeight;

    SavedImage frame{};
    frame.ImageDesc = {0, 0, width, height, false, nullptr};
    std::array<GifColorType, 256> learnt{};
    // Loop for ever, then the frame's delay: every frame carries both.
    static const GifByteType kApplication[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    static const GifByteType kLoop[] = {1, 0, 0};
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSAL_UNSPECIFIED;
    control.UserInputFlag = false;
    control.DelayTime = delay;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType controlBytes[4];
    const size_t controlLength = EGifGCBToExtension(&control, controlBytes);
    const size_t count = size_t(std::max(width, 0)) * size_t(std::max(height, 0));
    const int32_t surfaceWidth = Surface_GetWidth(surface), surfaceHeight = Surface_GetHeight(surface);
    // The frame's indices go to the stored frame as they are (the library frees them with the frame). Pixels outside
    // the surface keep the background index.
    auto* raster = static_cast<GifByteType*>(std::malloc(std::max<size_t>(count, 1)));
    if (!raster) return;
    const bool inside = x >= 0 && y >= 0 && x + width <= surfaceWidth && y + height <= surfaceHeight;
    if (!inside) std::memset(raster, gif->SBackGroundColor, count);
    // Read back without a first fill: the read fills every byte, zeros outside the surface. The block is kept from
    // frame to frame (a recording adds many frames of one size).
    static std::vector<uint8_t> s_pixels;
    if (s_pixels.size() < count * 4) s_pixels.resize(count * 4);
    uint8_t* pixels = s_pixels.data();
    bool added = true, tooSmall = false;
    if (count == 0 || !Surface_ReadRect(surface, x, y, width, height, pixels))
        added = false; // nothing read back: no frame
    else if (!quantise && inside)
    {
        for (size_t i = 0; i < count; ++i)
            raster[i] = GifByteType(FixedIndex(pixels[i * 4], pixels[i * 4 + 1], pixels[i * 4 + 2]));
    }
    else if (!quantise)
    {
        for (int32_t row = 0; row < height; ++row)
            for (int32_t column = 0; column < width; ++column)
            {
                const int32_t sx = x + column, sy = y + row;
                if (sx < 0 || sy < 0 || sx >= surfaceWidth || sy >= surfaceHeight) continue;
                const uint8_t* p = &pixels[(size_t(row) * size_t(width) + size_t(column)) * 4];
                raster[size_t(row) * size_t(width) + size_t(column)] = GifByteType(FixedIndex(p[0], p[1], p[2]));
            }
    }
    else if (count < 503)
    {
        Error_Report("Gif too small");
        added = false, tooSmall = true;
    }
    else
    {
        uint8_t palette[768];
        Gif_Quantise(pixels, int32_t(count), palette, raster);
        for (size_t i = 0; i < 256; ++i)
            learnt[i] = {palette[i * 3], palette[i * 3 + 1], palette[i * 3 + 2]};
        frame.ImageDesc.ColorMap = GifMakeMapObject(256, learnt.data());
    }
    SavedImage* stored = added ? GifMakeSavedImage(gif, nullptr) : nullptr;
    if (stored)
    {
        // The stored frame takes the indices and the colour map over; the blocks go straight onto it too (the
        // library's copy of a frame's blocks is shallow, and leaves their count at 0 in some versions).
        stored->ImageDesc = frame.ImageDesc;
        stored->RasterBits = raster;
        raster = nullptr;
        frame.ImageDesc.ColorMap = nullptr;
        GifAddExtensionBlock(&stored->ExtensionBlockCount, &stored->ExtensionBlocks, APPLICATION_EXT_FUNC_CODE,
                             sizeof kApplication, const_cast<GifByteType*>(kApplication));
        GifAddExtensionBlock(&stored->ExtensionBlockCount, &stored->ExtensionBlocks, CONTINUE_EXT_FUNC_CODE,
                             sizeof kLoop, const_cast<GifByteType*>(kLoop));
        GifAddExtensionBlock(&stored->ExtensionBlockCount, &stored->ExtensionBlocks, GRAPHICS_EXT_FUNC_CODE,
                             unsigned(controlLength), controlBytes);
    }
    std::free(raster);
    if (frame.ImageDesc.ColorMap) GifFreeMapObject(frame.ImageDesc.ColorMap);
    if (!tooSmall) result.SetReal(0);
}

// Finishes the GIF in a slot: the encoder writes everything into the buffer and closes. The buffer's handle.
int32_t Finish(int32_t handle)
{
    GifFileType* gif = OpenGif(handle);
    if (!gif) return -1;
    const auto buffer = int32_t(reinterpret_cast<intptr_t>(gif->UserData));
    // The encoder closes itself but leaves the frames and the global colour map to their maker.
    GifFileType frames{};
    frames.SavedImages = gif->SavedImages;
    frames.ImageCount = gif->ImageCount;
    ColorMapObject* palette = gif->SColorMap;
    EGifSpew(gif);
    GifFreeSavedImages(&frames);
    GifFreeMapObject(palette);
    g_gifs[size_t(handle)] = nullptr;
    return buffer;
}

void F_GifSave(PW_BUILTIN_ARGS)
{
    result.SetReal(-1);
    const int32_t buffer = Finish(ArgInt(args, argc, 0));
    if (buffer < 0) return;
    if (IBuffer* b = Buffer_Get(buffer)) b->SaveToFile(QoGetString(Builtin_ArgArray(args, argc, 1), 1), 0, -1);
    Buffer_Free(buffer);
    result.SetReal(0);
}

void F_GifSaveBuffer(PW_BUILTIN_ARGS)
{
    result.SetReal(Finish(ArgInt(args, argc, 0)));
}

constexpr FamilyRow kGif[] = {
    {"gif_add_surface", F_GifAddSurface, 3},
    {"gif_save", F_GifSave, 2},
    {"gif_save_buffer", F_GifSaveBuffer, 1},
    {"gif_open", F_GifOpen, -1},
};

} // namespace

std::span<const FamilyRow> Gif_Builtins()
{
    return kGif;
}
