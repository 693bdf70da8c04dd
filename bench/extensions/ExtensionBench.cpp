// Extension calls: a (text, number) store call through VM_CallExtension beside a direct call of the same function
// (the difference is the engine's cost), and a known achievement set again (no write may follow).
#include "DataFile/DataFile.h"
#include "Extension/Extension_Main.h"
#include "Extension/Extension_Package.h"
#include "Host/Dll/Dll.h"
#include "Base/LoadSave.h"
#include "Base/GamePaths.h"
#include "Value/RValue.h"
#include "VM/VM_FunctionTable.h"
#include "VM/VM_Runtime.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace
{

// The game's own data.win and the store stand-in beside it, with a save area of the bench's own.
struct Store
{
    std::vector<uint8_t> image;
    fs::path saveArea;
    void* module = nullptr;

    Store()
    {
        const fs::path home = fs::temp_directory_path() / "pw_bench_store";
        fs::remove_all(home);
        setenv("XDG_DATA_HOME", home.c_str(), 1);
        std::string error;
        Run_SetupSaveArea("StoreBench", error);
        saveArea = Run_GetSavePrePend();
        LoadSave_SetProgramDirectory(fs::path(PW_DATA_WIN).parent_path().string());
        std::ifstream in(PW_DATA_WIN, std::ios::binary);
        image.assign(std::istreambuf_iterator<char>(in), {});
        DataImage data(image.data(), image.size());
        DataContainer container;
        DataError e;
        DataFile_ReadContainer(data, container, e);
        if (const DataChunk* chunk = container.Find(DataTags::EXTN)) ReadExtensionChunk(data, *chunk, e);
        Extension_PrepareLibraries();
        Extension_RunInitFunctions();
        int code = 0;
        module = Host::DllOpen((fs::path(PW_DATA_WIN).parent_path() / "libbrinemoor_store.so").string(), error, code);
    }
    static Store& Get()
    {
        static Store store;
        return store;
    }
};

int32_t Id(const char* name)
{
    int32_t id = -1;
    Builtin_Resolve(name, &id);
    return id;
}

void BM_StoreCallThroughVM(benchmark::State& state)
{
    Store::Get();
    const int32_t id = Id("steam_set_stat_int");
    RValue name, value(5.0), result;
    name.SetString("casts");
    RValue* args[2] = {&name, &value};
    VM_CallExtension(nullptr, nullptr, &result, 2, id,
                     args); // the value is stored once; every later call changes nothing
    for (auto _ : state)
    {
        VM_CallExtension(nullptr, nullptr, &result, 2, id, args);
        benchmark::DoNotOptimize(result.val);
    }
    name.Free();
}
BENCHMARK(BM_StoreCallThroughVM);

void BM_StoreCallDirect(benchmark::State& state)
{
    auto set =
        reinterpret_cast<double (*)(const char*, double)>(Host::DllSymbol(Store::Get().module, "steam_set_stat_int"));
    set("casts", 5);
    for (auto _ : state)
        benchmark::DoNotOptimize(set("casts", 5));
}
BENCHMARK(BM_StoreCallDirect);

void BM_KnownAchievementAgain(benchmark::State& state)
{
    const fs::path file = Store::Get().saveArea / "store.dat";
    const int32_t id = Id("steam_set_achievement");
    RValue name, result;
    name.SetString("rod_1");
    RValue* args[1] = {&name};
    VM_CallExtension(nullptr, nullptr, &result, 1, id, args);
    fs::remove(file);
    for (auto _ : state)
    {
        VM_CallExtension(nullptr, nullptr, &result, 1, id, args);
        benchmark::DoNotOptimize(result.val);
    }
    Extension_RunFinalFunctions();
    state.counters["writes"] = fs::exists(file) ? 1 : 0; // must stay 0: nothing changed
    name.Free();
}
BENCHMARK(BM_KnownAchievementAgain);

} // namespace
