// The resource queries on the game's main road, called as compiled code calls built-ins (VM_CallBuiltin), and
// asset_get_index for names of each kind in a game of 2,000 assets.
#include "Resource/Sprite_Record.h"
#include "Resource/Sprite_Table.h"
#include "Run/Run_TestDriver.h"
#include "VM/VM_FunctionTable.h"
#include "VM/VM_Runtime.h"
#include "lib/GameDataWriter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace
{

// 2,000 assets: 500 objects (the last four a chain), 500 paths, 400 timelines, 300 scripts, 299 backgrounds and one
// room. Each kind's names are "<kind><n>".
std::vector<uint8_t> Game()
{
    gamedata::GameDataWriter w(15);
    w.header.gameName = "Resource Bench";
    w.options = gamedata::OptionsDesc{};
    // Objects 497, 498 and 499 each name the one before as parent, so the chain runs 499, 498,
    // 497, 496; the rest have no parent.
    for (int32_t i = 0; i < 500; ++i)
        w.AddObject({.name = "obj" + std::to_string(i), .sprite = 0, .parent = i >= 497 ? i - 1 : -1});
    for (int32_t i = 0; i < 500; ++i)
        w.AddPath({.name = "pth" + std::to_string(i)});
    for (int32_t i = 0; i < 400; ++i)
        w.timelines.push_back(gamedata::TimelineDesc{.name = "tl" + std::to_string(i)});
    for (int32_t i = 0; i < 300; ++i)
    {
        std::string name = "scr" + std::to_string(i);
        // The code entry is added first, as the script refers to it by the index AddCode returns.
        w.AddScript(name, w.AddCode("pwl_Script_" + name));
    }
    for (int32_t i = 0; i < 299; ++i)
        w.AddBackground({.name = "bg" + std::to_string(i)});
    w.AddRoom({.name = "rm0"});
    w.header.roomOrder = {0};
    return w.Build();
}

// One 32 x 16 sprite of 4 frames in the sprite table.
void OneSprite()
{
    auto* s = new CSprite();
    s->m_width = 32;
    s->m_height = 16;
    s->m_frameCount = 4;
    // Slot 0 is the sprite index every object of the game names, and the name is the one the asset
    // lookup below asks for.
    Sprite_PlaceRecord(0, s, "spr_bench");
}

// Owns a started game and its folder. The process id in the folder's name keeps runs at the same
// time apart, and the folder is removed only after the driver has finished with it.
struct Run
{
    Run()
    {
        folder = std::filesystem::temp_directory_path() / ("pw-resource-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        // Set before the driver starts, so that a lookup of the user's data folder during the run
        // lands in the temporary one.
        setenv("XDG_DATA_HOME", folder.c_str(), 1);
        RunTestDriver::Options o;
        o.folder = folder.string();
        std::string error;
        if (!driver.Start(Game(), o, error)) std::abort();
        // The game file is built without sprites, so this one is put in the table after the start.
        OneSprite();
    }
    ~Run()
    {
        driver.Finish();
        std::filesystem::remove_all(folder);
    }
    std::filesystem::path folder;
    RunTestDriver driver;
};

Run& TheRun()
{
    // Built on first use and shared by all benchmarks here, so the start is paid for once and
    // outside the timed loops. Its destructor runs at normal exit, but not after an abort.
    static Run run;
    return run;
}

int32_t Id(const char* name)
{
    int32_t id = -1;
    if (!Builtin_Resolve(name, &id)) std::abort();
    return id;
}

// Takes at most two values, the size of args. The name is resolved and the arguments are filled
// before the loop, so only the call itself is timed.
void Query(benchmark::State& state, const char* name, std::initializer_list<double> values)
{
    TheRun();
    int32_t id = Id(name);
    RValue args[2];
    RValue* pointers[2] = {&args[0], &args[1]};
    int argc = 0;
    for (double v : values)
        args[argc++].SetReal(v);
    RValue result;
    for (auto _ : state)
    {
        VM_CallBuiltin(nullptr, nullptr, &result, argc, id, pointers);
        benchmark::DoNotOptimize(result.val);
    }
    // Only a negative result counts as a failure, since 0 is a proper answer: object 42 has sprite
    // 0.
    if (result.val < 0) state.SkipWithError("the query found nothing");
}

void BM_ObjectGetSprite(benchmark::State& state)
{
    Query(state, "object_get_sprite", {42});
}
void BM_ObjectIsAncestorThreeUp(benchmark::State& state)
{
    Query(state, "object_is_ancestor", {499, 496});
}
void BM_SpriteGetWidth(benchmark::State& state)
{
    Query(state, "sprite_get_width", {0});
}
void BM_SpriteGetNumber(benchmark::State& state)
{
    Query(state, "sprite_get_number", {0});
}

// Unlike Query, this does not check the result, because one of the names is meant to be missing.
// The string is set once, read by every call and freed after the loop.
void AssetIndex(benchmark::State& state, const char* name)
{
    TheRun();
    int32_t id = Id("asset_get_index");
    RValue arg;
    arg.SetString(name);
    RValue* pointers[1] = {&arg};
    RValue result;
    for (auto _ : state)
    {
        VM_CallBuiltin(nullptr, nullptr, &result, 1, id, pointers);
        benchmark::DoNotOptimize(result.val);
    }
    arg.Free();
}

} // namespace

BENCHMARK(BM_ObjectGetSprite);
BENCHMARK(BM_ObjectIsAncestorThreeUp);
BENCHMARK(BM_SpriteGetWidth);
BENCHMARK(BM_SpriteGetNumber);
// Each of these names is the last of its kind, so a search in order would have to pass all the
// others of that kind first.
BENCHMARK_CAPTURE(AssetIndex, object_last, "obj499");
BENCHMARK_CAPTURE(AssetIndex, path_last, "pth499");
BENCHMARK_CAPTURE(AssetIndex, timeline_last, "tl399");
BENCHMARK_CAPTURE(AssetIndex, script_last, "scr299");
BENCHMARK_CAPTURE(AssetIndex, background_last, "bg298");
BENCHMARK_CAPTURE(AssetIndex, sprite, "spr_bench");
BENCHMARK_CAPTURE(AssetIndex, room, "rm0");
// No asset has this name, so the lookup can answer only once every kind is ruled out.
BENCHMARK_CAPTURE(AssetIndex, missing, "nothing_by_this_name");

BENCHMARK_MAIN();
