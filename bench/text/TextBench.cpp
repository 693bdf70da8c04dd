// Text on the null device: 100 draw_text calls of 100 glyphs a frame (10,000 glyphs), plain and wrapped, in the
// built-in default font and in a warm run-time font, and a run-time font whose glyph cache is too small for the
// frame. Counters: nanoseconds per glyph, batches per line, and cache flushes per frame.
#include "Drawing/Draw_Overlay.h"
#include "Drawing/Draw_State.h"
#include "Font/Font_Class.h"
#include "Font/Font_RunTime.h"
#include "Font/Font_Table.h"
#include "Font/Text.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/VertexBuilder.h"
#include "Host/Gpu/null/NullGpu.h"
#include "Run/Run_Main.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kLines = 100, kGlyphs = 100;

// A line of 100 characters: words of printable ASCII separated by spaces.
std::string Line(int n)
{
    std::string s;
    for (int i = 0; s.size() < size_t(kGlyphs); ++i)
        s += (i % 7 == 6) ? ' ' : char(33 + (n * 13 + i * 7) % 94);
    return s;
}

struct Setup
{
    Host::NullGpu gpu{{kWidth, kHeight}, 60};
    std::string lines[kLines];
    Setup()
    {
        GR_ResetForTests();
        gpu.SetRecording(false);
        GR_D3D_Init(&gpu, kWidth, kHeight, 0);
        Draw_ResetState();
        g_LoadedGame.firstPass.header.runtimeMajor = 2;
        Font_Init();
        Text_Shutdown();
        for (int i = 0; i < kLines; ++i)
            lines[i] = Line(i);
    }
    ~Setup()
    {
        Text_Shutdown();
        Font_Shutdown();
        GR_ResetForTests();
    }
};

void RunFrames(benchmark::State& state, Setup& s, int32_t wrap)
{
    int64_t draws = 0, frames = 0;
    for (auto _ : state)
    {
        GR_D3D_StartFrame();
        const int64_t before = s.gpu.Count().draws;
        for (int i = 0; i < kLines; ++i)
            Text_Draw(10, float(i * 7), s.lines[i].c_str(), -1, wrap);
        VertexBuilder_Flush();
        draws += s.gpu.Count().draws - before;
        ++frames;
        GR_D3D_EndFrame(false);
    }
    state.counters["ns_per_glyph"] = benchmark::Counter(
        double(kLines * kGlyphs), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["batches_per_line"] = double(draws) / double(frames) / kLines;
}

void BM_TextDefaultFont(benchmark::State& state)
{
    Setup s;
    Text_SetFont(-1);
    RunFrames(state, s, int32_t(state.range(0)));
}
BENCHMARK(BM_TextDefaultFont)->Arg(-1)->Arg(300)->ArgNames({"wrap"})->Unit(benchmark::kMicrosecond);

void BM_TextRunTimeFont(benchmark::State& state)
{
    Setup s;
    Font_SetSystemFolders({"/usr/share/fonts/truetype"});
    Font_SetTexturePageSize(int32_t(state.range(0)));
    const int32_t font = Font_AddFromFile("DejaVuSans", 12, false, false, 32, 127);
    if (font < 0)
    {
        state.SkipWithError("DejaVuSans not found");
        return;
    }
    Text_SetFont(font);
    CFontPW* f = Font_Get(font);
    const int32_t before = f->cache.slotCount;
    int64_t flushes = 0, frames = 0;
    for (auto _ : state)
    {
        GR_D3D_StartFrame();
        const int64_t draws = s.gpu.Count().draws;
        for (int i = 0; i < kLines; ++i)
            Text_Draw(10, float(i * 7), s.lines[i].c_str(), -1, -1);
        VertexBuilder_Flush();
        flushes += s.gpu.Count().draws - draws - 1;
        ++frames;
        ++g_DebugOverlay.frameCounter;
        GR_D3D_EndFrame(false);
    }
    state.counters["cells"] = before;
    state.counters["ns_per_glyph"] = benchmark::Counter(
        double(kLines * kGlyphs), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["cache_flushes_per_frame"] = double(flushes) / double(frames);
    Font_ResetSettings();
}
// 1024: every glyph stays cached (warm); 64: a handful of cells for the ~90 characters of a frame (overfull).
BENCHMARK(BM_TextRunTimeFont)->Arg(1024)->Arg(64)->ArgNames({"page"})->Unit(benchmark::kMicrosecond);

} // namespace
