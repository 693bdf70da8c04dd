// Sprites on the null device: 10,000 draw_sprite_ext calls a frame, each rotated and scaled, from four frames of one
// texture page (the direct entry compiled code calls). Counters: nanoseconds per draw, batches per frame, and the
// engine's live memory blocks gained per frame (expected 0: a draw allocates nothing).
#include "Drawing/Draw_State.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_Matrix.h"
#include "Graphics/VertexBuilder.h"
#include "Host/Gpu/null/NullGpu.h"
#include "Platform/MemoryManager.h"
#include "Sprite/Sprite_Draw.h"
#include "Resource/Sprite_Record.h"
#include "Resource/Sprite_Table.h"
#include "Texture/Texture_Record.h"
#include "Texture/Texture_Table.h"

#include <benchmark/benchmark.h>

namespace
{

// Setup puts a four-frame sprite in slot 0, with all its frames on one small texture, and the
// benchmark draws it over and over. Within a frame the order is fixed: the live blocks are read
// right after the draws, so the flush does not count towards them, and the batches are read after
// the flush, so pending vertices do. The destructor takes down the sprite, then the page entries
// it points to, then the texture those name.
constexpr int kWidth = 1280, kHeight = 720;
constexpr int kDraws = 10000;

struct Setup
{
    Host::NullGpu gpu{{kWidth, kHeight}, 60};
    // The sprite keeps the addresses of these entries, so they must stay in place until
    // Sprite_Reset has run.
    TexturePageEntry entries[4]{};
    Setup()
    {
        GR_ResetForTests();
        Texture_ClearGameData();
        gpu.SetRecording(false);
        GR_D3D_Init(&gpu, kWidth, kHeight, 0);
        Draw_ResetState();
        Sprite_Reset();
        GRTexture* t = GR_Texture_Create(128, 64, 0, 0, GRFMT_RGBA8);
        const int32_t page = Texture_CreateFromGRTexture(t, 128, 64);
        Texture_SetSlotSizes(*Texture_Slot(page), 128, 64, 128, 64);
        for (int16_t f = 0; f < 4; ++f)
        {
            // Frames sit side by side: frame 2 starts at x = 64, and the four together fill the
            // 128-pixel width.
            entries[f] = TexturePageEntry{int16_t(32 * f), 0, 32, 16, 0, 0, 32, 16, 32, 16, int16_t(page)};
            TexturePage_Register(&entries[f]);
        }
        auto* s = new CSprite();
        s->m_width = 32;
        s->m_height = 16;
        // The origin is the middle of the 32 x 16 frame, so rotation and scaling keep the sprite
        // centred on its position.
        s->m_xOrigin = 16;
        s->m_yOrigin = 8;
        s->m_frameCount = 4;
        s->m_entries = new const TexturePageEntry* [4] { &entries[0], &entries[1], &entries[2], &entries[3] };
        s->ComputeCullRadius();
        Sprite_PlaceRecord(0, s, "spr_boat");
        GR_SetCullRectFromView(0, 0, kWidth, kHeight, 0);
        g_SpriteNoCull = 0;
    }
    ~Setup()
    {
        Sprite_Reset();
        for (TexturePageEntry& e : entries)
            TexturePage_Unregister(&e);
        Texture_ClearGameData();
        GR_ResetForTests();
    }
};

void BM_DrawSpriteExt(benchmark::State& state)
{
    Setup s;
    int64_t batches = 0, frames = 0, blocks = 0;
    for (auto _ : state)
    {
        GR_D3D_StartFrame();
        const int64_t before = s.gpu.Count().draws;
        const int64_t live = MemoryManager_GetLiveBlocks();
        // All arguments follow from i, so every frame draws the same picture. For i = 1234 that is
        // image 2 at 858, 602, scaled 1.5 by 1.0 and turned 154 degrees.
        for (int i = 0; i < kDraws; ++i)
            Draw_SpriteExt(nullptr, 0, float(i & 3), float((i * 37) % kWidth), float((i * 53) % kHeight),
                           0.5f + float(i % 5) * 0.25f, 0.75f + float(i % 3) * 0.25f, float(i % 360), 0xFFFFFF, 1.0f);
        blocks += MemoryManager_GetLiveBlocks() - live;
        VertexBuilder_Flush();
        batches += s.gpu.Count().draws - before;
        ++frames;
        GR_D3D_EndFrame(false);
    }
    // Each iteration counts as 10,000 draws, and inverting the rate gives time per draw: a 2 ms
    // frame shows as 200 ns.
    state.counters["ns_per_draw"] =
        benchmark::Counter(double(kDraws), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["batches_per_frame"] = double(batches) / double(frames);
    state.counters["blocks_per_frame"] = double(blocks) / double(frames);
}
BENCHMARK(BM_DrawSpriteExt)->Unit(benchmark::kMillisecond);

} // namespace

// Defines main, so only one source file linked into the program may hold it.
BENCHMARK_MAIN();
