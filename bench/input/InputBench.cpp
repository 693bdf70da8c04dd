// One step's input work with a room of 1,000 instances that handle mouse events: the input phase (IO_Update), the
// keyboard pass (a key held, no instance handling keys) and the mouse pass with the pointer tests, enter/leave and
// the global button events, while the left button goes down and up over part of the room.
#include "Input/IO_EventPasses.h"
#include "Input/IO_Input.h"
#include "Instance/Instance.h"
#include "Instance/Instance_Main.h"
#include "Resource/Sprite_Record.h"
#include "Resource/Sprite_Table.h"
#include "Run/Run_TestDriver.h"
#include "VM/VM_Descriptor.h"
#include "lib/GameDataWriter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace
{

int64_t g_handled = 0;

void Count(QoObjectBase*, QoObjectBase*)
{
    ++g_handled;
}

// Mouse subtypes: held, no button, pressed, released at the pointer; enter, leave; global press, held and release.
constexpr int32_t kSubtypes[] = {0, 3, 4, 7, 10, 11, 12, 50, 53, 56};

std::vector<CompiledCodeRegistration>& Codes()
{
    static std::vector<CompiledCodeRegistration> codes = []
    {
        std::vector<CompiledCodeRegistration> c;
        static std::vector<std::string> names;
        for (int32_t s : kSubtypes)
            names.push_back("pwl_Object_Button_Mouse_" + std::to_string(s));
        for (const std::string& n : names)
            c.push_back({n.c_str(), reinterpret_cast<void*>(&Count)});
        return c;
    }();
    return codes;
}

std::vector<uint8_t> Game(int32_t instances)
{
    gamedata::GameDataWriter w(15);
    w.header.gameName = "Input Bench";
    w.header.gameSpeed = 60;
    w.options = gamedata::OptionsDesc{};
    gamedata::ObjectDesc button{.name = "Button"};
    for (size_t k = 0; k < std::size(kSubtypes); ++k)
        button.events.push_back({6, kSubtypes[k], w.AddCode(Codes()[k].name)});
    w.AddObject(button);
    gamedata::RoomDesc room{.name = "rmButtons", .width = 2048, .height = 2048};
    for (int32_t k = 0; k < instances; ++k)
        room.instances.push_back({.x = (k % 40) * 32, .y = (k / 40) * 32, .objectIndex = 0, .id = 100001 + k});
    w.header.lastInstanceId = 100000 + instances;
    w.AddRoom(room);
    w.header.roomOrder = {0};
    return w.Build();
}

void BM_InputStep(benchmark::State& state)
{
    const int32_t n = int32_t(state.range(0));
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("pw-input-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    setenv("XDG_DATA_HOME", folder.c_str(), 1);
    CompiledGame_ClearRegistrations();
    for (CompiledCodeRegistration& c : Codes())
        CompiledGame_RegisterCode(&c);
    {
        RunTestDriver driver;
        RunTestDriver::Options options;
        options.folder = folder.string();
        std::string error;
        if (!driver.Start(Game(n), options, error))
        {
            state.SkipWithError(error.c_str());
            return;
        }
        // Sprite 0: a 32 x 32 button with its origin at the centre.
        auto* sprite = new CSprite();
        sprite->m_width = sprite->m_height = 32;
        sprite->m_xOrigin = sprite->m_yOrigin = 16;
        sprite->m_bboxRight = sprite->m_bboxBottom = 31;
        sprite->m_frameCount = 1;
        Sprite_PlaceRecord(0, sprite, "spr_button");
        for (int32_t k = 0; k < n; ++k)
            if (CInstance* i = Instance_Find(100001 + k)) i->SetSpriteIndex(0);
        driver.RunFrames(1);
        g_handled = 0;
        int32_t step = 0;
        for (auto _ : state)
        {
            // The pointer moves every step, so instances enter and leave; the button goes down and up in turn.
            IO_OnMouseMove(100 + (step % 64) * 8, 100);
            if (step % 2 == 0)
                IO_OnMouseDown(1, 0, 0);
            else
                IO_OnMouseUp(1, 0, 0);
            IO_OnKeyDown('A', step > 0);
            IO_Update();
            Event_KeyboardPass();
            Event_MousePass();
            ++step;
        }
        state.counters["handlers_per_step"] = double(g_handled) / double(state.iterations());
    }
    CompiledGame_ClearRegistrations();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_InputStep)->ArgNames({"instances"})->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace
