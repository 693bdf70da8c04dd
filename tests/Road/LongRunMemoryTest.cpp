// A long run of the game keeps its memory flat. The game's own data file runs through the test driver as the sea's
// watches and the play-backs run it (its window offscreen, every instance kept active, the draw events on, the
// calendar running with the frames), on the device each of them draws to: the driver's null device, and OpenGL
// drawing only the frames whose pictures are read. After a minute of warm-up the memory is measured over a first
// half minute and then over a minute and a half; a run that keeps anything for each frame it draws (a device's record
// of its calls, a queue of frames nobody shows) grows through the second stretch as it did through the first, a flat
// one stays where the first stretch left it.
#include "Road/RealGame.h"

#include "Platform/MemoryManager.h"
#include "Variable/Variable_RunState.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

using namespace compat_test;

namespace long_run_memory
{

constexpr int32_t kMinute = 60 * 60;
// Tuesday 10 March 2026, noon UTC: no storm, no night.
constexpr int64_t kSpringNoon = 1773144000;

// The process's resident memory, in bytes (0 when it cannot be read).
int64_t ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    int64_t pages = 0, resident = 0;
    if (!(statm >> pages >> resident)) return 0;
    return resident * int64_t(sysconf(_SC_PAGESIZE));
}

// The most the engine's live bytes and the process's resident memory may rise through the second stretch above the
// highest they reached in the first: what the game legitimately takes on over a few minutes of the sea (a fish's
// record, a text cached, the allocator's slack) stays well under this, and a run that keeps a frame's calls grows
// by 60 to 100 megabytes a minute.
constexpr int64_t kEngineSlack = 24 << 20;
constexpr int64_t kResidentSlack = 32 << 20;

struct Device
{
    const char* name;
    bool openGl; // OpenGL drawing only the pictured frames; else the driver's null device
};
void PrintTo(const Device& d, std::ostream* out)
{
    *out << d.name;
}

class LongRun : public road_game::RealGame, public ::testing::WithParamInterface<Device>
{
  protected:
    void Frame() override
    {
        ++m_frames;
        SetCalendar(kSpringNoon + m_frames / 60);
        Window_ProcessMessages();
        Frames(1);
    }
    bool Start()
    {
        SetCalendar(kSpringNoon);
        if (GetParam().openGl) return StartGame();
        RunTestDriver::Options options;
        options.folder = m_folder;
        options.windowed = true;
        std::string error;
        const bool ok = Driver().Start(road_game::ReadBytes(PW_DATA_WIN), options, error);
        EXPECT_TRUE(ok) << error;
        return ok;
    }
    // The highest engine and resident memory over `frames` frames of the sea, every instance active, sampled each
    // simulated second.
    void Stretch(int32_t frames, int64_t& engine, int64_t& resident)
    {
        engine = resident = 0;
        for (int32_t n = 0; n < frames && Driver().Running(); ++n)
        {
            Instance_ActivateAll();
            Frame();
            if (n % 60 != 59) continue;
            engine = std::max(engine, MemoryManager_GetLiveBytes());
            resident = std::max(resident, ResidentBytes());
        }
    }
    static int32_t Count(const char* object)
    {
        return Builtin("instance_number", nullptr, {Object_Find(object)}).int32();
    }
    int64_t m_frames = 0;
};

TEST_P(LongRun, KeepsItsMemoryFlatWithTheDrawEventsOn)
{
    ASSERT_TRUE(Start());
    const int32_t world = Room_Find("NewWorld");
    RunUntil([&] { return Run_CurrentRoomIndex() == world && Count("GameModeMenu") == 0; }, 1200);
    ASSERT_EQ(Run_CurrentRoomIndex(), world);
    ASSERT_TRUE(g_RunState.drawEvents) << "the draw events run";
    int64_t engine = 0, resident = 0, firstEngine = 0, firstResident = 0;
    Stretch(kMinute, engine, resident); // the warm-up: the sea's first fish met, textures and texts made
    Stretch(kMinute / 2, firstEngine, firstResident);
    Stretch(3 * kMinute / 2, engine, resident);
    ASSERT_TRUE(Driver().Running());
    std::printf("%s: engine %.1f -> %.1f MB, resident %.1f -> %.1f MB\n", GetParam().name, firstEngine / 1048576.0,
                engine / 1048576.0, firstResident / 1048576.0, resident / 1048576.0);
    EXPECT_LE(engine, firstEngine + kEngineSlack) << "the engine's live bytes grow with the run";
    EXPECT_LE(resident, firstResident + kResidentSlack) << "the process's memory grows with the run";
}

INSTANTIATE_TEST_SUITE_P(Devices, LongRun,
                         ::testing::Values(Device{"TheDriversNullDevice", false}, Device{"OpenGlPicturedFrames", true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace long_run_memory
