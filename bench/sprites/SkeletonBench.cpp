// Skeletons on the null device: 100 skeletons of 30 bones (a slot with a region on each bone) with two tracks, the
// lower one mixing between two animations, posed a frame further and drawn every frame. Counters: microseconds per
// frame for all 100, batches per frame.
#include "Drawing/Draw_State.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/VertexBuilder.h"
#include "Host/Gpu/null/NullGpu.h"
#include "Base/Pacing.h"
#include "Resource/Skeleton.h"
#include "Skeleton/Skeleton_Kit.h"
#include "Resource/Sprite_Record.h"
#include "Resource/Sprite_Table.h"
#include "Texture/Texture_Record.h"
#include "Texture/Texture_Table.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Setup writes a rig as JSON text, loads it with a one-page atlas into the sprite in slot 0, and
// makes the instances, each with its own animation tracks over that shared skeleton data. Each
// pass of the benchmark is one frame: it switches the lower track when due, poses and draws every
// instance, and flushes before the batches are counted. Setup works on global graphics, texture
// and sprite tables, so it resets them both before and after use.
constexpr int kSkeletons = 100;
constexpr int kBones = 30;

// Bones in a tree (each hangs from the one half its index), a slot and region per bone, three animations that turn,
// move and scale every bone with linear keys.
std::string SkeletonText()
{
    // The root has no parent and no leading comma; every later bone brings its own comma.
    std::string bones = R"({"name": "b0"})", slots, attachments, turn, move, grow;
    // Halving gives a parent with a lower index, so a parent is written before its children. Bone
    // 7 hangs from b3 and is turned by 49 % 40 = 9 degrees.
    for (int i = 1; i < kBones; ++i)
        bones += R"(, {"name": "b)" + std::to_string(i) + R"(", "parent": "b)" + std::to_string(i / 2) +
                 R"(", "x": 12, "rotation": )" + std::to_string(i * 7 % 40) + "}";
    for (int i = 0; i < kBones; ++i)
    {
        const std::string n = std::to_string(i);
        slots +=
            std::string(i ? ", " : "") + R"({"name": "s)" + n + R"(", "bone": "b)" + n + R"(", "attachment": "part"})";
        attachments += std::string(i ? ", " : "") + R"("s)" + n + R"(": {"part": {"width": 16, "height": 8}})";
        // Empty for the first entry only, since JSON allows no stray comma in an object.
        const std::string sep = i ? ", " : "";
        // The first and last keys of each animation leave the value out, so both take the same
        // default and the loop closes without a jump. The lengths differ (1, 1.4 and 2 seconds),
        // so the two tracks do not repeat in step.
        turn += sep + R"("b)" + n + R"(": {"rotate": [{"time": 0}, {"time": 0.5, "value": 30}, {"time": 1}]})";
        move += sep + R"("b)" + n + R"(": {"translate": [{"time": 0}, {"time": 0.7, "x": 3, "y": -2}, {"time": 1.4}]})";
        grow += sep + R"("b)" + n + R"(": {"scale": [{"time": 0}, {"time": 1, "x": 1.2, "y": 0.8}, {"time": 2}]})";
    }
    return R"({"bones": [)" + bones + R"(], "slots": [)" + slots +
           R"(], "skins": [{"name": "default", "attachments": {)" + attachments +
           R"(}}], "animations": {"turn": {"bones": {)" + turn + R"(}}, "move": {"bones": {)" + move +
           R"(}}, "grow": {"bones": {)" + grow + "}}}}";
}

// The region name and its 16 x 8 size match the "part" attachment that SkeletonText gives every
// slot.
const char* const kAtlas = "page.png\nsize: 64,64\npart\n  xy: 0, 0\n  size: 16, 8\n";

struct Setup
{
    // Declared first and so destroyed last: the device is still there when the destructor body
    // resets the graphics state.
    Host::NullGpu gpu{{1280, 720}, 60};
    std::vector<std::unique_ptr<CSkeletonInstance>> skeletons;
    Setup()
    {
        GR_ResetForTests();
        Texture_ClearGameData();
        gpu.SetRecording(false);
        GR_D3D_Init(&gpu, 1280, 720, 0);
        Draw_ResetState();
        Sprite_Reset();
        g_FrameRateTimer.SetFPS(60);
        GRTexture* t = GR_Texture_Create(64, 64, 0, 0, GRFMT_RGBA8);
        const int32_t page = Texture_CreateFromGRTexture(t, 64, 64);
        Texture_SetSlotSizes(*Texture_Slot(page), 64, 64, 64, 64);
        auto* s = new CSprite();
        s->m_kind = SPRITE_KIND_SKELETON;
        s->m_frameCount = kSkeletonFrameCount;
        s->m_skeleton = new CSkeletonSprite();
        const std::string json = SkeletonText();
        // A rig that fails to load would leave nothing to measure, so the program stops here.
        if (!s->m_skeleton->LoadFromTexts(json.data(), json.size(), kAtlas, std::strlen(kAtlas))) std::abort();
        // The texture slot is known only at run time, so it is written into the loaded atlas, past
        // the const accessor, before anything is drawn.
        const_cast<Kit::Atlas*>(s->m_skeleton->Atlas())->pages[0].texture = page;
        Sprite_PlaceRecord(0, s, "spr_rig");
        for (int i = 0; i < kSkeletons; ++i)
        {
            auto k = std::make_unique<CSkeletonInstance>(s->m_skeleton);
            // Mixes are set for each direction, as the lower track goes from turn to move and
            // back. At 60 frames a second 0.4 s is 24 frames, so a mix ends before the next switch
            // 30 frames later.
            k->SetMix("turn", "move", 0.4f);
            k->SetMix("move", "turn", 0.4f);
            // The upper track is set once and loops; the lower one gets its first animation in
            // frame 0 of the benchmark.
            k->SetAnimationOnTrack("grow", 1, true, nullptr);
            skeletons.push_back(std::move(k));
        }
        Kit::Kit_SetYDown(true);
    }
    ~Setup()
    {
        // The instances were built on the sprite's skeleton pointer, so they go before the sprite
        // table is reset.
        skeletons.clear();
        Sprite_Reset();
        Texture_ClearGameData();
        GR_ResetForTests();
    }
};

void BM_SkeletonsPosedAndDrawn(benchmark::State& state)
{
    Setup s;
    CSkeletonSprite* sprite = Sprite_Get(0)->m_skeleton;
    int64_t batches = 0, frames = 0;
    int frame = 0;
    for (auto _ : state)
    {
        GR_D3D_StartFrame();
        // The device's draw count keeps running, so a frame's batches are the difference between
        // two readings.
        const int64_t before = s.gpu.Count().draws;
        // Every 30 frames the lower track switches animation and mixes over 0.4 s.
        if (frame % 30 == 0)
            for (auto& k : s.skeletons)
                k->SetAnimation(frame % 60 == 0 ? "move" : "turn", true, nullptr);
        for (int i = 0; i < kSkeletons; ++i)
        {
            CSkeletonInstance& k = *s.skeletons[size_t(i)];
            // Adding i to the frame puts each skeleton at a different phase. They stand in a 10 x
            // 10 grid: number 37 is at x = 60 + 7 * 120 = 900 and y = 60 + 3 * 65 = 255, and the
            // last is at 1140, 645, still inside the target.
            k.Pose(float(frame + i), float(60 + (i % 10) * 120), float(60 + (i / 10) * 65), 1, 1, 0, nullptr, nullptr);
            sprite->DrawSkeleton(*k.Skeleton(), 0xFFFFFF, 1);
        }
        // Vertices still waiting in the builder have to reach the device before the second
        // reading, or their batch would be missed.
        VertexBuilder_Flush();
        batches += s.gpu.Count().draws - before;
        ++frames;
        ++frame;
        GR_D3D_EndFrame(false);
    }
    state.counters["batches_per_frame"] = double(batches) / double(frames);
}
BENCHMARK(BM_SkeletonsPosedAndDrawn)->Unit(benchmark::kMicrosecond);

} // namespace
