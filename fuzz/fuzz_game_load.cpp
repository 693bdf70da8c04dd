// Fuzz target: arbitrary INI text as the main file of the save slot, read back by the save manager's loader in the
// game's own world (its data file, started headless on the null device). The world is started once and all but a few of
// its fish are taken out (a load's cost grows with the fish it meets); after each load the instances the load made (a
// boat and its background, menus, messages, the fish of the catch) are destroyed, so that every input meets the world
// as the start left it, and every input is read from a save folder that holds nothing but it (no copies kept aside by
// earlier inputs). Every sixteenth input ends with one of the collector's steps, as a frame's end would: without it
// nothing the loads dropped was ever collected (the process grew by about 30 kB a load, 0.8 GB after sixteen thousand
// loads; with it the process stays at 0.5 GB). The world is still started anew every twenty-five thousand inputs, more
// than a brief run makes, for what the loads leave in the instances they found (a start takes a few seconds under the
// sanitizers). The save area lies in memory when the system has a memory file system: each load writes the slot back,
// flushed to the disk.
#include "Base/GamePaths.h"
#include "Collector/GC_Collect.h"
#include "Host/Clock/Clock.h"
#include "Instance/Instance_Main.h"
#include "Object/Object_Main.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"
#include "Run/Run_RoomChange.h"
#include "Run/Run_Step.h"
#include "Run/Run_TestDriver.h"
#include "VM/VM_Exception.h"
#include "VM/VM_FunctionTable.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#ifndef PW_DATA_WIN
#error "PW_DATA_WIN names the game's data file"
#endif

namespace
{

// A calm weekday noon: the wall clock the loads compare saved times with.
int64_t Noon()
{
    return 1773144000;
}

constexpr int32_t kLoadsPerWorld = 25000;
constexpr int32_t kLoadsPerCollection = 16;
// The fish left in sight, and culled, of those the game's start makes.
constexpr int32_t kKeptFish = 4;
// Inputs longer than this are left out: the game's own saves of a few records are this size, and a load's cost grows
// with its text.
constexpr size_t kLongestInput = 4096;

struct World
{
    std::string folder;
    std::vector<uint8_t> game;
    std::unique_ptr<RunTestDriver> driver;
    int32_t loads = 0;
    int32_t lastSeen = 0;  // the last instance id given out when the previous load was undone (or the world started)
    int32_t instances = 0; // the instances the world's start left (after the thinning)

    int32_t managerObject = -1; // the save manager's object, looked up by name once the game is loaded

    CInstance* Manager() const { return Instance_FindNth(nullptr, nullptr, managerObject, 0); }

    bool Start()
    {
        if (driver) driver->Finish();
        driver = std::make_unique<RunTestDriver>();
        RunTestDriver::Options options;
        options.folder = folder;
        std::string error;
        if (!driver->Start(game, options, error)) return false;
        managerObject = Object_Find("SaveManager");
        const int32_t sea = Room_Find("NewWorld");
        for (int32_t n = 0; n < 600 && !(Run_CurrentRoomIndex() == sea && Manager()); ++n)
            driver->RunFrames(1);
        driver->RunFrames(2);
        ThinTheFish();
        loads = 0;
        lastSeen = Instance_LastId;
        instances = Instance_IdMapCount();
        return Manager() != nullptr;
    }

    // A few fish are left in the world, some in sight and some culled, as the game's start leaves them. What a load
    // does scales with the fish it finds (the rod's lunge range of each, the closing walks for the y scale and the
    // thinner): the start leaves about five hundred, which made a whole load about twice as long. The others go with
    // their destroy events (which take them out of the fish lists), the culled ones woken for it and the kept culled
    // ones culled again.
    void ThinTheFish()
    {
        const int32_t fish = Object_Find("Fish");
        if (fish < 0) return;
        std::vector<int32_t> culled;
        for (CInstance* one : Instance_GetDeactivatedList(nullptr))
            if (Instance_IsOfObject(one, fish)) culled.push_back(one->m_id);
        Instance_ActivateAll();
        Instance_ProcessPending();
        std::vector<int32_t> extra, sleep;
        int32_t inSight = 0, outOfSight = 0;
        const int32_t all = Instance_Number(nullptr, nullptr, fish);
        for (int32_t n = 0; n < all; ++n)
        {
            const CInstance* one = Instance_FindNth(nullptr, nullptr, fish, n);
            if (!one) continue;
            const bool wasCulled = std::find(culled.begin(), culled.end(), one->m_id) != culled.end();
            int32_t& kept = wasCulled ? outOfSight : inSight;
            if (kept < kKeptFish)
            {
                ++kept;
                if (wasCulled) sleep.push_back(one->m_id);
            }
            else
                extra.push_back(one->m_id);
        }
        for (const int32_t id : extra)
            Instance_DestroyTarget(nullptr, nullptr, id, true, true);
        for (const int32_t id : sleep)
            Instance_DeactivateObject(nullptr, nullptr, id);
        Instance_ProcessPending();
        if (Room_Current) Room_Current->RemoveDestroyedInstances(false);
    }

    // The loader reads the slot file, through the save manager's load request (user event 0).
    void Load()
    {
        static const int32_t perform = []
        {
            int32_t n = -1;
            return Builtin_Resolve("event_perform", &n) ? n : -1;
        }();
        if (perform < 0) return;
        CInstance* manager = Manager();
        if (!manager) return;
        RValue args[2];
        args[0].SetReal(7);
        args[1].SetReal(10);
        RValue result;
        try
        {
            Builtin_Entry(perform)->function(result, manager, manager, 2, args);
        }
        catch (const QoPWLException&)
        {
        }
        result.Free();
    }

    // The instances the load made go again (with their destroy events, which take fish out of the lists that hold
    // them), and are taken out of the room as a frame's end does.
    void Undo()
    {
        // Ids are given out in order: what the load made has the ids after the last one seen. What a destroy event
        // makes goes with the next load.
        const int32_t last = Instance_LastId;
        if (last == lastSeen) return;
        // A destroy reaches only active instances: the fish the load made out of sight (culled as the game culls
        // them) are woken first.
        bool woken = false;
        for (int32_t id = lastSeen + 1; id <= last; ++id)
        {
            const CInstance* one = Instance_Find(id);
            if (one && (one->m_instanceFlags & INSTANCE_FLAG_DEACTIVATED))
            {
                Instance_ActivateObject(nullptr, nullptr, id);
                woken = true;
            }
        }
        if (woken) Instance_ProcessPending();
        for (int32_t id = lastSeen + 1; id <= last; ++id)
            if (Instance_Find(id)) Instance_DestroyTarget(nullptr, nullptr, id, true, true);
        Instance_ProcessPending();
        if (Room_Current) Room_Current->RemoveDestroyedInstances(false);
        lastSeen = last;
        // Nothing the load made is left: the world holds no more instances than its start left but those the destroy
        // events just made. Instances left over would pile up from input to input, and every later load would meet
        // them (the fish list each load walks grew by 170 fish in 3,000 loads).
        if (Instance_IdMapCount() > instances + (Instance_LastId - last))
        {
            std::fprintf(stderr, "The load left %d instances in the world that its start made with %d.\n",
                         Instance_IdMapCount(), instances);
            std::abort();
        }
    }

    // The slot's folder emptied of what earlier inputs left (the slot written back, copies kept aside); the folder
    // itself stays, and with it the run's lock, which is the folder's own.
    static void EmptySaveFolder(const std::string& path)
    {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(path, ignored))
            std::filesystem::remove_all(entry.path(), ignored);
    }
};

World* g_world = nullptr;

// The run ends before the process does: the engine's threads (the audio streams) must not outlive what they read.
void FinishAtExit()
{
    if (g_world && g_world->driver) g_world->driver->Finish();
    std::error_code ignored;
    if (g_world) std::filesystem::remove_all(g_world->folder, ignored);
}

World* Setup()
{
    static World* world = []
    {
        auto* w = new World;
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        std::string pattern = (base / "pw-fuzz-load-XXXXXX").string();
        w->folder = mkdtemp(pattern.data());
        setenv("XDG_DATA_HOME", w->folder.c_str(), 1);
        Host::SetWallClock(&Noon);
        // Read whole: seven megabytes taken a character at a time through the instrumented stream cost a second.
        std::ifstream in(PW_DATA_WIN, std::ios::binary | std::ios::ate);
        const std::streamoff length = in ? std::streamoff(in.tellg()) : 0;
        w->game.resize(size_t(std::max<std::streamoff>(length, 0)));
        in.seekg(0);
        in.read(reinterpret_cast<char*>(w->game.data()), std::streamsize(w->game.size()));
        if (!in) w->game.clear();
        if (w->game.empty() || !w->Start()) std::abort();
        g_world = w;
        std::atexit(&FinishAtExit);
        return w;
    }();
    return world;
}

} // namespace

// The world starts before the first input: outside an input the fuzzer neither records the start's string
// comparisons (the binding of the game's names alone makes tens of thousands) nor counts its coverage as the input's.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Setup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    World* world = Setup();
    if (size > kLongestInput) return 0;
    if (world->loads >= kLoadsPerWorld && !world->Start()) std::abort();
    std::filesystem::create_directories(Run_GetSavePrePend());
    World::EmptySaveFolder(Run_GetSavePrePend());
    std::ofstream(Run_GetSavePrePend() + "sdata7n_beta.ini", std::ios::binary)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    world->Load();
    world->Undo();
    // A collection step, and the deleting of what it freed that the frame's wait does (a step every load cost a third
    // of the runs in a brief run).
    if (world->loads % kLoadsPerCollection == kLoadsPerCollection - 1)
    {
        Run_StepCollect();
        Run_FreeDeferredWhileWaiting(1000);
    }
    ++world->loads;
    return 0;
}
