// GIF recording of a 640 x 360 frame: the fixed palette through gif_add_surface on the null device (read-back,
// indexing and the stored frame), and the learnt palette's training and indexing over a colourful picture and over
// a screen of flat areas.
#include "Drawing/Draw_Surface.h"
#include "Function/Function_Family.h"
#include "Function/Function_Gif.h"
#include "Buffer/Buffer_Handles.h"
#include "Graphics/Graphics_Device.h"
#include "Host/Gpu/null/NullGpu.h"
#include "VM/VM_FunctionTable.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{

// Times one 640 x 360 frame per iteration, so the reported milliseconds are per frame. The fixed
// palette is reached through the built-in table and needs a graphics device and a surface, set up
// and torn down around the loop. The learnt palette is timed by calling Gif_Quantise directly on
// four-byte pixels in memory, with no device involved.
constexpr int kWidth = 640, kHeight = 360;

// Looks the name up on each call, so a timed call includes the lookup. An unknown name leaves id
// at -1 and gives back a default RValue.
RValue Call(const char* name, std::vector<RValue> args)
{
    int32_t id = -1;
    Builtin_Resolve(name, &id);
    RValue result;
    if (id >= 0) Builtin_Entry(id)->function(result, nullptr, nullptr, int(args.size()), args.data());
    return result;
}

void FixedPaletteFrame(benchmark::State& state)
{
    GR_ResetForTests();
    Host::NullGpu gpu({kWidth, kHeight}, 60);
    gpu.SetRecording(false);
    GR_D3D_Init(&gpu, kWidth, kHeight, 0);
    int32_t id = -1;
    // The library may run this function several times to settle the iteration count, so the family
    // is registered only when the name is not in the table yet.
    if (!Builtin_Resolve("gif_open", &id)) Family_Register(Gif_Builtins());
    const int32_t surface = Surface_Create(kWidth, kHeight);
    for (auto _ : state)
    {
        // Opening and saving are kept out of the time. Each iteration records into a new gif of
        // one frame, so the cost does not grow with the iterations.
        state.PauseTiming();
        const double gif = Call("gif_open", {RValue(double(kWidth)), RValue(double(kHeight))}).val;
        state.ResumeTiming();
        Call("gif_add_surface",
             {RValue(gif), RValue(double(surface)), RValue(4.0), RValue(0.0), RValue(0.0), RValue(0.0)});
        state.PauseTiming();
        // Saving returns a buffer id; freeing that buffer at once keeps memory level over the run.
        Buffer_Free(int32_t(Call("gif_save_buffer", {RValue(gif)}).val));
        state.ResumeTiming();
    }
    Surface_FreeAll();
    GR_ResetForTests();
}
BENCHMARK(FixedPaletteFrame)->Unit(benchmark::kMillisecond);

void LearntPaletteFrame(benchmark::State& state)
{
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            uint8_t* p = &pixels[(size_t(y) * kWidth + size_t(x)) * 4];
            // Red and green each climb from 0 to 254 across the picture (639 * 255 / 640 is 254),
            // while blue follows a diagonal sine that stays within 1 to 255 and so fits a byte.
            // The result has far more colours than a palette can hold.
            p[0] = uint8_t(x * 255 / kWidth);
            p[1] = uint8_t(y * 255 / kHeight);
            p[2] = uint8_t(128 + 127 * std::sin(double(x + y) / 40.0));
            p[3] = 255;
        }
    std::vector<uint8_t> indices(size_t(kWidth) * kHeight);
    // Room for 256 entries of three bytes, the largest palette a GIF can have.
    uint8_t palette[768];
    for (auto _ : state)
    {
        Gif_Quantise(pixels.data(), kWidth * kHeight, palette, indices.data());
        benchmark::DoNotOptimize(indices.data());
    }
}
BENCHMARK(LearntPaletteFrame)->Unit(benchmark::kMillisecond);

// A game-like screen: a sky in bands of 24 rows over flat blocks of a few colours.
void LearntPaletteFlatFrame(benchmark::State& state)
{
    static const uint8_t kBlocks[][3] = {{40, 120, 30}, {90, 60, 20}, {200, 200, 210}, {20, 40, 160}, {230, 180, 40}};
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            uint8_t* p = &pixels[(size_t(y) * kWidth + size_t(x)) * 4];
            // The sky fills rows 0 to 179, so y / 24 runs from 0 to 7 and gives 8 colours. With
            // the 5 block colours the picture has 13, far fewer than the palette holds.
            if (y < kHeight / 2)
                p[0] = uint8_t(60 + y / 24 * 8), p[1] = uint8_t(120 + y / 24 * 6), p[2] = 230;
            else
            {
                // Blocks are 48 x 32 and the index moves on by one per block either way, so blocks
                // sharing an edge differ. Pixel (100, 200) gives (2 + 6) % 5 = 3, the fourth
                // colour.
                const uint8_t* c = kBlocks[(x / 48 + y / 32) % 5];
                p[0] = c[0], p[1] = c[1], p[2] = c[2];
            }
            p[3] = 255;
        }
    std::vector<uint8_t> indices(size_t(kWidth) * kHeight);
    uint8_t palette[768];
    for (auto _ : state)
    {
        Gif_Quantise(pixels.data(), kWidth * kHeight, palette, indices.data());
        benchmark::DoNotOptimize(indices.data());
    }
}
BENCHMARK(LearntPaletteFlatFrame)->Unit(benchmark::kMillisecond);

} // namespace
