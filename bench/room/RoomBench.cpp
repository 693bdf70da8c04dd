// The room renderer on the null device: a 200 x 200 tilemap of 16 x 16 tiles under a 1920 x 1080 view scrolled
// across it (the fast path on an untrimmed page, the slow path on a trimmed one), with vertices and batches per frame
// as counters; and the layer walk over 2,000 instances on 8 layers.
#include "DataFile/DataFile.h"
#include "Drawing/Draw_State.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/VertexBuilder.h"
#include "Host/Gpu/null/NullGpu.h"
#include "Instance/Instance.h"
#include "Object/Object_Main.h"
#include "Room/Room_Class.h"
#include "Room/Room_Layers.h"
#include "Room/Room_Main.h"
#include "RoomRender/Room_DrawLayers.h"
#include "RoomRender/Room_Tilemap.h"
#include "Resource/Texture_Backgrounds.h"
#include "Texture/Texture_Table.h"
#include "lib/GameDataWriter.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

// Tilemap drawing and the room's layer walk are timed on a GPU that draws nothing, so the figures
// are CPU cost. For the tilemap, a small game file is built in memory, read through the normal
// chunk readers and laid out as a map; one recorded frame counts vertices before the timed,
// scrolling frames. The layer walk builds its room and instances by hand. Both work on
// process-wide graphics, texture and room state, so each resets it at the start and cleans up
// before its local objects go.
constexpr int kMap = 200, kTile = 16, kViewW = 1920, kViewH = 1080;

// A tile set of 16 x 16 tiles, 8 columns, 64 tiles, on one 256 x 256 page; trimmed: its entry starts one pixel in.
std::vector<uint8_t> TilesetFile(bool trimmed)
{
    gamedata::GameDataWriter w(15);
    gamedata::Image page{256, 256, std::vector<uint32_t>(256 * 256, 0xFF808080u)};
    w.texturePages = {{.blob = gamedata::EncodeRaw(page)}};
    gamedata::TexturePageEntryDesc e{.width = 128,
                                     .height = 128,
                                     .cropWidth = 128,
                                     .cropHeight = 128,
                                     .frameWidth = 128,
                                     .frameHeight = 128,
                                     .page = 0};
    // The offset and the crop still add up to the frame width, 1 + 127 = 128; only the stored part
    // gets narrower.
    if (trimmed) e.xOffset = 1, e.cropWidth = 127;
    // The label must be set before the entry is copied into the writer, because the background
    // refers to the page entry by it.
    e.label = w.Raw().NewLabel();
    w.pageEntries = {e};
    gamedata::BackgroundDesc b{.name = "tiles"};
    b.texturePage = e.label;
    // These values must agree with the page entry: 8 columns of 16 pixels fill its width of 128,
    // and 64 tiles in 8 rows fill its height.
    b.tileValues = {kTile, kTile, 0, 0, 8, 1, 64};
    for (int32_t t = 0; t < 64; ++t)
        b.tileFrames.push_back(t);
    w.AddBackground(b);
    return w.Build();
}

// Owns everything the map needs for one run. The destructor body runs before the members go, so
// the graphics state is reset while gpu still exists.
struct World
{
    Host::NullGpu gpu{{kViewW, kViewH}, 60};
    std::vector<uint8_t> bytes;
    std::vector<uint32_t> cells;
    CLayerTilemapElement map;

    explicit World(bool trimmed) : bytes(TilesetFile(trimmed)), cells(size_t(kMap) * kMap)
    {
        GR_ResetForTests();
        // Recording stays off by default, or the timed frames would store every call.
        gpu.SetRecording(false);
        GR_D3D_Init(&gpu, kViewW, kViewH, 0);
        Draw_ResetState();
        Texture_ClearGameData();
        Background_Clear();
        DataImage image(bytes.data(), bytes.size());
        DataContainer container;
        DataError error;
        // The container has to be read first, as the chunk readers below find their data through
        // it.
        DataFile_ReadContainer(image, container, error);
        TexturePage_ReadChunk(image, *container.Find(DataTag("TPAG")), error);
        Texture_ReadChunk(image, *container.Find(DataTag("TXTR")), error);
        ReadBackgroundChunk(image, *container.Find(DataTag("BGND")), true, error);
        // Tile numbers run from 1 to 63 and start again, so index 0 is never placed, and every
        // fifth cell is mirrored. Cell 10 gets tile 11 with the mirror flag.
        for (size_t i = 0; i < cells.size(); ++i)
            cells[i] = uint32_t(1 + i % 63) | (i % 5 == 0 ? TILE_MIRROR : 0u);
        map.tileset = 0;
        map.width = map.height = kMap;
        // The map only borrows the vector's storage. The destructor clears the pointer again, so
        // that the vector alone owns the cells.
        map.cells = cells.data();
    }
    ~World()
    {
        map.cells = nullptr;
        Background_Clear();
        Texture_ClearGameData();
        GR_ResetForTests();
    }
};

void TilemapFrames(benchmark::State& state, bool trimmed)
{
    World world(trimmed);
    // One recorded frame gives the vertices drawn per frame.
    world.gpu.SetRecording(true);
    GR_D3D_StartFrame();
    Tilemap_Draw({0, 0, float(kViewW), float(kViewH)}, nullptr, world.map, 0, 0, 0);
    // Vertices still waiting in the builder reach the device only with this flush, so it must come
    // before the calls are counted.
    VertexBuilder_Flush();
    int64_t vertices = 0;
    for (const Host::NullGpu::Call& c : world.gpu.Calls())
        if (c.op == Host::NullGpu::Op::Draw) vertices += c.d;
    GR_D3D_EndFrame(false);
    // Recorded calls are dropped and recording is switched off before timing starts.
    world.gpu.ClearCalls();
    world.gpu.SetRecording(false);

    int64_t frames = 0, draws = 0;
    float scroll = 0;
    for (auto _ : state)
    {
        GR_D3D_StartFrame();
        // The device's draw count keeps running, so each frame adds only its own difference, and
        // the batches counter is the average.
        const int64_t before = world.gpu.Count().draws;
        const RoomViewRect view{scroll, scroll * 0.5f, scroll + kViewW, scroll * 0.5f + kViewH};
        Tilemap_Draw(view, nullptr, world.map, 0, 0, 0);
        VertexBuilder_Flush();
        draws += world.gpu.Count().draws - before;
        ++frames;
        GR_D3D_EndFrame(false);
        scroll += 7.0f;
        // The limit is 200 * 16 - 1920 = 1280, so the view never leaves the map: 1274 is still
        // drawn, and 1281 goes back to 0. The vertical scroll, at half the speed, stays below 640.
        if (scroll > kMap * kTile - kViewW) scroll = 0;
    }
    state.counters["vertices"] = double(vertices);
    state.counters["batches"] = double(draws) / double(frames);
}

void BM_TilemapFastPath(benchmark::State& state)
{
    TilemapFrames(state, false);
}
BENCHMARK(BM_TilemapFastPath)->Unit(benchmark::kMicrosecond);

void BM_TilemapSlowPath(benchmark::State& state)
{
    TilemapFrames(state, true);
}
BENCHMARK(BM_TilemapSlowPath)->Unit(benchmark::kMicrosecond);

// The Draw event's layer walk over 2,000 instances on 8 layers (instances of the internal object: nothing to draw,
// the walk itself is measured).
void BM_LayerWalk2000Instances(benchmark::State& state)
{
    GR_ResetForTests();
    Host::NullGpu gpu({kViewW, kViewH}, 60);
    gpu.SetRecording(false);
    GR_D3D_Init(&gpu, kViewW, kViewH, 0);
    // The pools must be ready before the first layer is created.
    Layer_InitPools();
    {
        CRoom room;
        // Room_DrawLayers is passed only a view, so the room has to be set here first.
        Room_Current = &room;
        std::vector<CLayer*> layers;
        for (int32_t i = 0; i < 8; ++i)
            layers.push_back(Layer_Create(&room, i * 100, nullptr));
        std::vector<CInstance*> instances;
        for (int32_t i = 0; i < 2000; ++i)
        {
            // Positions fill rows of 640, so instance 1000 stands at (360, 1) and all 2000 lie
            // inside the view.
            auto* instance = new CInstance(float(i % 640), float(i / 640), 100001 + i, Object_InternalIndex(), false);
            instance->m_instanceFlags |= INSTANCE_FLAG_VISIBLE;
            Layer_AddInstance(&room, layers[size_t(i % 8)], instance);
            instances.push_back(instance);
        }
        for (auto _ : state)
        {
            Room_DrawLayers({0, 0, float(kViewW), float(kViewH)});
            benchmark::ClobberMemory();
        }
        // i % 8 picks the same layer as when adding, 250 instances each. Instances leave their
        // layers and the layers are cleared before the delete, so no layer is left pointing at a
        // freed instance.
        for (size_t i = 0; i < instances.size(); ++i)
            Layer_RemoveInstance(&room, layers[i % 8], instances[i]);
        Room_Current = nullptr;
        room.ClearLayers();
        for (CInstance* instance : instances)
            delete instance;
    }
    GR_ResetForTests();
}
BENCHMARK(BM_LayerWalk2000Instances)->Unit(benchmark::kMicrosecond);

} // namespace
