// 100,000 live particles (gravity, wiggles, three colours over life, gaussian emitters streaming) updated and drawn
// each frame on the null device: the update and the draw apart and together, with the allocations per frame; and the
// update of about as many of three types whose lives vary.
#include "Particle/Particle_Draw.h"
#include "Particle/Particle_System.h"
#include "Particle/Particle_Type.h"

#include "Drawing/Draw_State.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/VertexBuilder.h"
#include "Host/Gpu/null/NullGpu.h"
#include "Platform/MemoryManager.h"
#include "Room/Room_Class.h"
#include "Support/Support_Random.h"

#include <benchmark/benchmark.h>

namespace
{

// Builds one particle scene on the null device and times stepping it, drawing it, or both. A scene
// resets the global graphics, draw, layer and particle state, then steps its system until deaths
// balance births, so that the timed loops see a steady load. Each benchmark makes its own scene,
// reads the allocation counter just before its loop and hands the difference to the report. As
// that state is global, one scene must be gone before the next is built.
constexpr int kWidth = 1280, kHeight = 720;
constexpr int kEmitters = 10, kStream = 100, kLife = 100; // 10 x 100 per step for 100 steps: 100,000 live

struct Scene
{
    Host::NullGpu gpu{{kWidth, kHeight}, 60};
    int32_t system = -1;

    // `mixed`: three types (two falling, one drifting) streamed by turns, with lives that vary, so that particles
    // die all through the list and the survivors are copied down.
    explicit Scene(bool mixed = false)
    {
        GR_ResetForTests();
        gpu.SetRecording(false);
        GR_D3D_Init(&gpu, kWidth, kHeight, 0);
        Draw_ResetState();
        g_RoomLayersEnabled = false;
        Particle_ResetAll();
        Particle_CreateTextures();
        // Seeded anew for each scene, so that repeated runs draw from the same random sequence.
        Random_SetSeed(7);
        int32_t types[3];
        for (int32_t& type : types)
        {
            type = ParticleType_Create();
            ParticleType_SetShape(type, int32_t(ParticleShape::Flare));
            ParticleType_SetSize(type, 0.1f, 0.3f, 0.001f, 0.05f);
            ParticleType_SetSpeed(type, 1, 3, -0.01f, 0.5f);
            ParticleType_SetDirection(type, 0, 360, 0.5f, 15);
            ParticleType_SetOrientation(type, 0, 360, 2, 10, false);
            ParticleType_SetGravity(type, 0.05f, 270);
            ParticleType_SetColour3(type, 0x0000FF, 0x00FFFF, 0xFF0000);
            ParticleType_SetAlpha3(type, 1, 0.6f, 0);
            // Equal bounds give every particle exactly 100 steps to live, which makes the live
            // count exact: 10 emitters x 100 per step x 100 steps.
            ParticleType_SetLife(type, kLife, kLife);
        }
        // The new lives are 50 to 150 and 80 to 120, and the third type keeps its fixed 100. All
        // three are centred on 100, so the live count stays near that of the plain scene and the
        // two update timings can be compared.
        if (mixed)
        {
            ParticleType_SetLife(types[0], kLife / 2, kLife * 3 / 2);
            ParticleType_SetGravity(types[1], 0, 0);
            ParticleType_SetColour2(types[1], 0x00FF00, 0xFFFFFF);
            ParticleType_SetLife(types[1], kLife * 4 / 5, kLife * 6 / 5);
            ParticleType_SetGravity(types[2], 0.1f, 200);
        }
        system = ParticleSystem_Create(-1, true);
        for (int i = 0; i < kEmitters; ++i)
        {
            const int32_t e = ParticleEmitter_Create(system);
            // Regions are 80 wide and start 110 apart: the first spans 100 to 180, the last 1090
            // to 1170, all within the 1280 of the frame.
            const float x = float(100 + i * 110);
            ParticleEmitter_SetRegion(system, e, x, x + 80, 200, 500, int32_t(EmitterShape::Ellipse),
                                      int32_t(EmitterDistribution::Gaussian));
            ParticleEmitter_SetStream(system, e, types[mixed ? i % 3 : 0], kStream);
        }
        // Runs 10 steps past the longest life: 110 steps for the plain scene, 160 for the mixed
        // one (100 * 3 / 2 + 10). With fewer, the count would still be growing while it is timed.
        for (int i = 0, warm = mixed ? kLife * 3 / 2 + 10 : kLife + 10; i < warm; ++i)
            ParticleSystem_Update(system);
    }
    ~Scene()
    {
        // The body runs before the members are destroyed, so gpu still exists while the particle
        // and graphics state that was set up on it is taken down.
        Particle_Shutdown();
        GR_ResetForTests();
    }
    void Draw()
    {
        GR_D3D_StartFrame();
        ParticleSystem_Draw(system);
        // Flushed before the frame ends, so that vertices still batched are paid for in the frame
        // that made them.
        VertexBuilder_Flush();
        GR_D3D_EndFrame(false);
    }
};

void Report(benchmark::State& state, const Scene& s, int64_t allocations)
{
    state.counters["live"] = double(ParticleSystem_CountParticles(s.system));
    state.counters["allocs_per_frame"] = double(allocations) / double(state.iterations());
}

void BM_Update(benchmark::State& state)
{
    Scene s;
    const int64_t before = MemoryManager_GetAllocationCount();
    for (auto _ : state)
        ParticleSystem_Update(s.system);
    Report(state, s, MemoryManager_GetAllocationCount() - before);
}
BENCHMARK(BM_Update)->Unit(benchmark::kMillisecond);

void BM_UpdateMixed(benchmark::State& state)
{
    Scene s(true);
    const int64_t before = MemoryManager_GetAllocationCount();
    for (auto _ : state)
        ParticleSystem_Update(s.system);
    Report(state, s, MemoryManager_GetAllocationCount() - before);
}
BENCHMARK(BM_UpdateMixed)->Unit(benchmark::kMillisecond);

void BM_Draw(benchmark::State& state)
{
    Scene s;
    // One draw outside the loop keeps whatever only the first frame has to set up out of both the
    // time and the allocation count.
    s.Draw();
    const int64_t before = MemoryManager_GetAllocationCount();
    for (auto _ : state)
        s.Draw();
    Report(state, s, MemoryManager_GetAllocationCount() - before);
}
BENCHMARK(BM_Draw)->Unit(benchmark::kMillisecond);

void BM_UpdateAndDraw(benchmark::State& state)
{
    Scene s;
    s.Draw();
    const int64_t before = MemoryManager_GetAllocationCount();
    for (auto _ : state)
    {
        ParticleSystem_Update(s.system);
        s.Draw();
    }
    Report(state, s, MemoryManager_GetAllocationCount() - before);
}
BENCHMARK(BM_UpdateAndDraw)->Unit(benchmark::kMillisecond);

} // namespace
