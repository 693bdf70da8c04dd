// A player's way into the game's world for the game benchmarks and the window benchmark: a click on Classic in the
// mode menu of a new game (the menu holds the rod and the boat while it is open), and the calendar instant and level
// that make a day or a night. The run must have a window (RunTestDriver::Options::windowed) for the pointer to reach.
#pragma once

#include "Host/Clock/Clock.h"
#include "Instance/Instance.h"
#include "Instance/Instance_Main.h"
#include "Object/Object_Main.h"
#include "Room/Room_Main.h"
#include "Run/Run_RoomChange.h"
#include "Run/Run_TestClock.h"
#include "Run/Run_TestDriver.h"
#include "Variable/Variable_Access.h"
#include "pwl/pwl.h"
#include "support/GameBuiltins.h"
#include "support/WindowInput.h"

#include <cstdint>

namespace as_a_player
{

// The first instance of an object, or none.
inline CInstance* First(const char* object)
{
    return Instance_FindNth(nullptr, nullptr, Object_Find(object), 0);
}

inline double Real(CInstance* instance, const char* name)
{
    pwl::Value out;
    Variable_GetOnObject(instance, Variable_FindOrAddMember(instance, name), ARRAY_INDEX_NONE, &out.raw(), false,
                         false);
    return out.real();
}

inline void Set(CInstance* instance, const char* name, double value)
{
    const pwl::Value v(value);
    Variable_SetOnObject(instance, Variable_FindOrAddMember(instance, name), ARRAY_INDEX_NONE, &v.raw());
}

inline double ViewX()
{
    using game_builtins::CallBuiltin;
    return CallBuiltin("camera_get_view_x", {CallBuiltin("view_get_camera", {0})}).real();
}
inline double ViewY()
{
    using game_builtins::CallBuiltin;
    return CallBuiltin("camera_get_view_y", {CallBuiltin("view_get_camera", {0})}).real();
}

// A new game's way into the world: the title leads to the world room, where the mode menu waits for a click on
// Classic; the click lands where the window shows the button (the window's scale measured by pointing at a known
// place). False when the game does not get there or the menu stays.
inline bool ChooseClassic(RunTestDriver& driver)
{
    using game_builtins::CallBuiltin;
    const int32_t world = Room_Find("NewWorld");
    for (int32_t k = 0; k < 900 && driver.Running() && Run_CurrentRoomIndex() != world; ++k)
        driver.RunFrames(1);
    for (int32_t k = 0; k < 900 && driver.Running() && !First("GM_Classic"); ++k)
        driver.RunFrames(1);
    driver.RunFrames(40);
    CInstance* classic = First("GM_Classic");
    if (!classic) return false;
    window_input::PushPointer(100, 100);
    driver.RunFrames(2);
    const double sx = (CallBuiltin("device_mouse_x", {0}).real() - ViewX()) / 100;
    const double sy = (CallBuiltin("device_mouse_y", {0}).real() - ViewY()) / 100;
    const double mx = Real(classic, "bbox_left") / 2 + Real(classic, "bbox_right") / 2;
    const double my = Real(classic, "bbox_top") / 2 + Real(classic, "bbox_bottom") / 2;
    const int32_t wx = int32_t((mx - ViewX()) / sx + 0.5), wy = int32_t((my - ViewY()) / sy + 0.5);
    window_input::PushPointer(wx, wy);
    driver.RunFrames(2);
    window_input::PushButton(true, wx, wy);
    driver.RunFrames(3);
    window_input::PushButton(false, wx, wy);
    for (int32_t k = 0; k < 30 && driver.Running() && First("GameModeMenu"); ++k)
        driver.RunFrames(1);
    return driver.Running() && Run_CurrentRoomIndex() == world && !First("GameModeMenu");
}

// Noon of a spring day: the fixed instant the game benchmarks start at.
inline int64_t SpringNoon()
{
    return Run_ParseUtcInstant("2026-03-10T12:00:00Z").value_or(0);
}

// The calendar set to `utc` (through `setClock`, the benchmark's own wall clock) with the Keeper at `level`, then
// frames until the game's `night` agrees with `night` (the game keeps its day while the calendar stays in the night's
// minutes from the start, so a night is reached by moving the clock on in the world, as an evening comes). False when
// it does not come within 240 frames.
template <class SetClock>
bool ReachTime(RunTestDriver& driver, SetClock setClock, int64_t utc, double level, bool night)
{
    CInstance* keeper = First("Keeper");
    if (!keeper) return false;
    setClock(utc);
    Set(keeper, "level", level);
    for (int32_t k = 0; k < 240 && driver.Running() && (Real(keeper, "night") != 0) != night; ++k)
        driver.RunFrames(1);
    return driver.Running() && (Real(keeper, "night") != 0) == night;
}

} // namespace as_a_player
