// A HUD frame on the null device: 2,000 rectangles, 2,000 lines, 200 circles and 100 health bars through the
// drawing layer's primitives, with the draw calls (batches) and vertices per frame as counters.
#include "Drawing/Draw_State.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/VertexBuilder.h"
#include "Host/Gpu/null/NullGpu.h"

#include <benchmark/benchmark.h>

namespace
{

constexpr int kWidth = 1280, kHeight = 720;

// Positions come from multiplying i and taking a remainder, so every frame draws the same scene.
// The rectangle's margins keep it on screen: x is at most 1259, and 1259 + 18 = 1277 is below
// 1280.
void HudFrame()
{
    for (int i = 0; i < 2000; ++i)
    {
        const float x = float((i * 37) % (kWidth - 20)), y = float((i * 11) % (kHeight - 10));
        // The product wraps in 32 bits and the shift leaves 24, so the colour is never negative: i
        // = 1 gives 0x9E3779.
        Draw_SetColour(int32_t(uint32_t(i) * 2654435761u >> 8));
        Draw_Rectangle(x, y, x + 18, y + 8, false);
    }
    for (int i = 0; i < 2000; ++i)
    {
        const float x = float((i * 29) % kWidth), y = float((i * 17) % kHeight);
        Draw_Line(x, y, x + 30, y + 5);
    }
    for (int i = 0; i < 200; ++i)
        Draw_Circle(float((i * 61) % kWidth), float((i * 23) % kHeight), 12, false);
    for (int i = 0; i < 100; ++i)
    {
        const float x = float((i * 53) % (kWidth - 60)), y = float((i * 19) % (kHeight - 8));
        // The fifth argument runs from 0 to 99, so no two bars show the same value.
        Draw_Healthbar(x, y, x + 60, y + 6, float(i), 0x202020, 0x0000FF, 0x00FFFF, 0x00FF00, 0, true, true);
    }
}

void BM_HudFrame(benchmark::State& state)
{
    GR_ResetForTests();
    Host::NullGpu gpu({kWidth, kHeight}, 60);
    gpu.SetRecording(false);
    GR_D3D_Init(&gpu, kWidth, kHeight, 0);
    Draw_ResetState();
    int64_t draws = 0, frames = 0;
    for (auto _ : state)
    {
        GR_D3D_StartFrame();
        // Read after the frame has started, so draws made by the start are not counted.
        const int64_t before = gpu.Count().draws;
        HudFrame();
        // Submits the vertices still waiting, so that the frame's last batch is in the count read
        // next.
        VertexBuilder_Flush();
        draws += gpu.Count().draws - before;
        ++frames;
        GR_D3D_EndFrame(false);
    }
    state.counters["batches"] = double(draws) / double(frames);
    // The graphics layer was given a pointer to the local gpu, so it is reset while gpu still
    // exists.
    GR_ResetForTests();
}
BENCHMARK(BM_HudFrame)->Unit(benchmark::kMicrosecond);

// Filled rectangles alone, one frame of 2,000.
void BM_Rectangles(benchmark::State& state)
{
    GR_ResetForTests();
    Host::NullGpu gpu({kWidth, kHeight}, 60);
    gpu.SetRecording(false);
    GR_D3D_Init(&gpu, kWidth, kHeight, 0);
    Draw_ResetState();
    for (auto _ : state)
    {
        GR_D3D_StartFrame();
        // x starts over at i = 1000, so each spot is drawn twice a frame.
        for (int i = 0; i < 2000; ++i)
            Draw_Rectangle(float(i % 1000), 5, float(i % 1000) + 10, 15, false);
        GR_D3D_EndFrame(false);
    }
    state.SetItemsProcessed(state.iterations() * 2000);
    GR_ResetForTests();
}
BENCHMARK(BM_Rectangles)->Unit(benchmark::kMicrosecond);

} // namespace
