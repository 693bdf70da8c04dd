// Texture benchmarks: decode rate in MB/s of output pixels per blob format on a 2048 x 2048 page of flat areas,
// gradients and noise; peak decode memory; the latency of loading an on-demand group from files, on the job workers
// and synchronously.
#include "Base/LoadSave.h"
#include "Platform/Console.h"
#include "Platform/Jobs.h"
#include "Platform/MemoryManager.h"
#include "Run/Run_Startup.h"
#include "Texture/Texture_Blob.h"
#include "Texture/Texture_Groups.h"
#include "Texture/Texture_Table.h"
#include "lib/GameDataWriter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

namespace
{

// Decode times single blobs, which Blob encodes on first use and keeps. GroupLoad works on files:
// Game writes four encoded pages to a temporary folder and builds game data in memory that lists
// them as one group, which the load manager then loads and unloads over and over. Both take their
// pixels from Page and prepare their input before the timed loop, so encoding is not measured.
DummyConsole g_quiet;

// A page as sprite sheets look: a third flat areas, a third gradients, a third noise, in horizontal bands.
gamedata::Image Page(int side)
{
    gamedata::Image im{side, side, std::vector<uint32_t>(size_t(side) * side)};
    // The fixed seed gives the same noise on every run, so blob sizes and times can be compared
    // between runs.
    std::mt19937 rng(42);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
        {
            uint32_t& p = im.pixels[size_t(y) * side + x];
            // Integer division picks the band: with side 2048, rows 0 to 682 are flat, 683 to 1365
            // gradient and the rest noise.
            int band = y * 3 / side;
            if (band == 0)
                p = ((x / 64 + y / 64) & 1) ? 0xFF2040A0u : 0x00000000u;
            else if (band == 1)
                p = uint32_t(x * 255 / side) | uint32_t(y * 255 / side) << 8 | 0x80u << 16 | 0xFFu << 24;
            else
                p = rng();
        }
    return im;
}

// The format must be 0 to 3, the size of the static array. The returned reference stays valid
// because the blobs live until the program ends.
const std::vector<uint8_t>& Blob(int format)
{
    static std::vector<uint8_t> blobs[4];
    if (blobs[format].empty())
    {
        gamedata::Image page = Page(2048);
        blobs[format] = format == 0   ? gamedata::EncodeFioq(page)
                        : format == 1 ? gamedata::Encode2zoq(page)
                        : format == 2 ? gamedata::EncodePng(page)
                                      : gamedata::EncodeRaw(page);
    }
    return blobs[format];
}

void Decode(benchmark::State& state)
{
    g_DebugConsole = &g_quiet;
    const int format = int(state.range(0));
    const std::vector<uint8_t>& blob = Blob(format);
    // Comes after Blob, so the memory used to build and encode the page does not count towards the
    // peak.
    MemoryManager_ResetPeakBytes();
    const int64_t live = MemoryManager_GetLiveBytes();
    for (auto _ : state)
    {
        int32_t w = 0, h = 0;
        // Formats 0 and 1 share one decoder, which is given no format and has to tell them apart
        // from the bytes.
        uint32_t* p = format == 2 ? Image_DecodePNG(blob.data(), blob.size(), w, h, false)
                                  : FioqImage_Decode(blob.data(), blob.size(), w, h);
        benchmark::DoNotOptimize(p);
        // Freed on every pass, so the peak stays that of one decode and not the sum of all passes.
        Image_FreePixels(p);
    }
    // Counts decoded output at 4 bytes a pixel, 16,777,216 bytes a pass, so rates compare across
    // formats whatever the blob size.
    state.SetBytesProcessed(int64_t(state.iterations()) * 2048 * 2048 * 4);
    state.counters["blob_MB"] = double(blob.size()) / 1e6;
    // Peak heap growth of a decode beyond what was live before (the output itself is 16.8 MB).
    state.counters["peak_decode_MB"] = double(std::max<int64_t>(MemoryManager_GetPeakBytes() - live, 0)) / 1e6;
}
BENCHMARK(Decode)->Arg(0)->Arg(1)->Arg(2)->ArgName("fioq0_2zoq1_png2")->Unit(benchmark::kMillisecond);

// ---- group loads ----

struct GroupGame
{
    std::filesystem::path dir;
    // The image is built on a pointer into these bytes, so they must not change or move while it
    // is in use.
    std::vector<uint8_t> bytes;
    DataContainer container;
    std::unique_ptr<DataImage> image;
};

GroupGame& Game()
{
    static GroupGame g;
    // Filled bytes mark the game as built, so the second GroupLoad run reuses the files and the
    // container.
    if (!g.bytes.empty()) return g;
    g.dir = std::filesystem::temp_directory_path() / "pw-texture-bench";
    std::filesystem::create_directories(g.dir / "tex");
    gamedata::Image page = Page(1024);
    for (int i = 0; i < 4; ++i)
    {
        std::vector<uint8_t> b = gamedata::Encode2zoq(page);
        // The temporary stream closes at the end of the statement, so each file is complete before
        // the next begins.
        std::ofstream(g.dir / "tex" / ("bench_" + std::to_string(i) + ".qotex"), std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    }
    gamedata::GameDataWriter w(15);
    w.header.gameName = "Texture Bench";
    for (int i = 0; i < 4; ++i)
        w.texturePages.push_back({.width = 1024, .height = 1024, .fileNumber = i});
    w.textureGroups = std::vector<gamedata::TextureGroupDesc>{
        {.name = "bench", .directory = "tex", .extension = ".qotex", .loadType = 1, .pages = {0, 1, 2, 3}}};
    g.bytes = w.Build();
    g.image = std::make_unique<DataImage>(g.bytes.data(), g.bytes.size());
    DataError error;
    DataFile_ReadContainer(*g.image, g.container, error);
    return g;
}

void GroupLoad(benchmark::State& state)
{
    g_DebugConsole = &g_quiet;
    const bool async = state.range(0) != 0;
    GroupGame& g = Game();
    // The group's directory is the relative "tex", so the program directory has to be the folder
    // that holds it.
    LoadSave_SetProgramDirectory(g.dir.string());
    // Workers start before the load manager that hands them jobs, and the teardown below runs the
    // other way round. They run in the synchronous case too.
    JobManager_Init(&g_JobManager, 2);
    JobManager_StartWorkers(&g_JobManager);
    TextureLoadManager_Create();
    Texture_ClearGameData();
    DataError error;
    TextureGroup_ReadChunk(*g.image, *g.container.Find(DataTag("TGIN")), error);
    Texture_ReadChunk(*g.image, *g.container.Find(DataTag("TXTR")), error);
    TextureLoadManager& m = *g_TextureLoadManager;
    for (auto _ : state)
    {
        m.LoadGroup(0, false, async);
        // Status 1 means still loading. Update is called from this thread while waiting, and the
        // yield leaves the processor to the workers.
        while (TextureGroup_GetStatus(0) == 1)
        {
            m.Update();
            std::this_thread::yield();
        }
        m.Update();
        if (TextureGroup_GetStatus(0) != 2) state.SkipWithError("the group did not load");
        // Unloading is left out of the time, yet needed so that the next pass starts with the
        // group not loaded.
        state.PauseTiming();
        m.UnloadGroup(0);
        state.ResumeTiming();
    }
    state.counters["pages"] = 4;
    Texture_ClearGameData();
    TextureLoadManager_Destroy();
    JobManager_Shutdown(&g_JobManager);
}
// Wall-clock time is used because the decoding may happen on workers, which the main thread's
// processor time would not show.
BENCHMARK(GroupLoad)->Arg(1)->Arg(0)->ArgName("async")->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
