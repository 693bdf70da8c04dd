// The Camera: the point the player looks at, which the room's main view follows. Every step it picks a target (the
// swimming cat's tracker, the lure out at sea, or a resting anchor by the boat), sits on it when locked or eases
// towards it; the developer free camera pans with the mouse instead.
#include "rod/Rod.h"

namespace game::world
{
namespace
{
using namespace game::rod;

pwl::Var RELATIVE_ANCHOR_X{"RELATIVE_ANCHOR_X"}, RELATIVE_ANCHOR_Y{"RELATIVE_ANCHOR_Y"},
    RELATIVE_ANCHOR_Y_FROM_SEA{"RELATIVE_ANCHOR_Y_FROM_SEA"}, target_x{"target_x"}, target_y{"target_y"},
    hold_position{"hold_position"}, free_cam{"free_cam"}, free_x{"free_x"}, free_y{"free_y"},
    wasJustMoving{"wasJustMoving"}, breath{"breath"}, tracker{"tracker"}, plucked{"plucked"};
pwl::Global debug{"debug"};
pwl::Function show_message{"show_message"}, variable_global_exists{"variable_global_exists"},
    window_get_width{"window_get_width"}, window_get_height{"window_get_height"},
    window_mouse_get_x{"window_mouse_get_x"}, window_mouse_get_y{"window_mouse_get_y"},
    window_mouse_set{"window_mouse_set"};
pwl::Object EOHManager{"EOHManager", 534};

constexpr double kLockDistance = 50, kSlowZone = 70, kRate = 0.25, kSlowRate = 0.01, kKeeperDrift = 0.8;
constexpr double kBandMid = 13000, kBandTop = 12760, kBandBottom = 13240, kFreeGain = 2;

bool CatSwims()
{
    return static_cast<bool>(instance_exists(CatSwim.index()));
}
} // namespace
} // namespace game::world

PWL_EVENT(Camera, Create, 0)
{
    using namespace game::world;
    act_like_singleton();
    self[RELATIVE_ANCHOR_X] = self[x] - Read(Keeper.index(), x);
    self[RELATIVE_ANCHOR_Y] = self[y] - Read(Keeper.index(), y);
    self[RELATIVE_ANCHOR_Y_FROM_SEA] = self[y] - kSeaLine;
    self[atOrigin] = true;
    self[hold_position] = false;
    self[free_cam] = false;
    self[free_x] = self[x];
    self[free_y] = self[y];
}

PWL_EVENT(Camera, Step, Normal)
{
    using namespace game::world;
    const pwl::Value keeperX = Read(Keeper.index(), x), keeperY = Read(Keeper.index(), y);
    if (CatSwims() && BreathBar[breath] > 0)
    {
        if (!self[hold_position])
        {
            const pwl::Value t = CatSwim[tracker];
            self[target_x] = Read(t, x);
            self[target_y] = Read(t, y);
        }
    }
    else
    {
        if (Lure[state] == lure_on_rod || CatSwims())
        {
            self[target_x] = keeperX + self[RELATIVE_ANCHOR_X];
            if (instance_exists(Boat.index()) && !Boat[wasJustMoving])
                self[target_y] = kSeaLine + self[RELATIVE_ANCHOR_Y_FROM_SEA];
            else
                self[target_y] = keeperY + self[RELATIVE_ANCHOR_Y];
        }
        else
        {
            self[target_x] = Read(Lure.index(), x);
            self[target_y] = Read(Lure.index(), y);
            if (self[target_y] < kBandMid)
                self[target_y] = min(self[target_y], kBandTop);
            else
                self[target_y] = max(self[target_y], kBandBottom);
            self[atOrigin] = false;
        }
        if (abs(Read(Keeper.index(), hspeed)) > kKeeperDrift) self[atOrigin] = false;
    }
    const pwl::Value d = point_distance(self[x], self[y], self[target_x], self[target_y]);
    if (d < kLockDistance) self[atOrigin] = true;
    if (self[atOrigin])
    {
        self[x] = floor(self[target_x] * 2) / 2;
        self[y] = floor(self[target_y] * 2) / 2;
    }
    else
    {
        const double r = d <= kSlowZone && CatSwims() ? kSlowRate : kRate;
        const pwl::Value k = FrameFactor();
        self[x] += (self[target_x] - self[x]) * r * k;
        self[y] += (self[target_y] - self[y]) * r * k;
    }
    if (self[free_cam])
    {
        const pwl::Value cx = window_get_width() / 2, cy = window_get_height() / 2;
        self[free_x] += (window_mouse_get_x() - cx) * kFreeGain;
        self[free_y] += (window_mouse_get_y() - cy) * kFreeGain;
        window_mouse_set(cx, cy);
        self[x] = self[free_x];
        self[y] = self[free_y];
    }
}

PWL_EVENT(Camera, Mouse, WheelUp)
{
    using namespace game::world;
    if (!instance_exists(Handler.index())) event_user(15);
}

PWL_EVENT(Camera, Mouse, WheelDown)
{
    using namespace game::world;
    if (!instance_exists(Handler.index())) event_user(15);
}

// The developer free camera switches on (only in developer mode, with no decoration held by the editor).
PWL_EVENT(Camera, User, 15)
{
    using namespace game::world;
    if (!debug || !(Read(EOHManager.index(), plucked) < 0)) return;
    if (self[free_cam]) return;
    self[free_x] = self[x];
    self[free_y] = self[y];
    self[free_cam] = true;
    window_mouse_set(window_get_width() / 2, window_get_height() / 2);
}

// The fixed camera of the title screen (its skipper creates it): it says so and does nothing else. The notice is a
// developer's: a message box in developer mode, else a line of the debug output, so a player's first screen opens
// without a box to click away. It counts as the camera object a pop-up message glides to, so it stands in for every
// Camera event with one of its own that does nothing.
PWL_EVENT(Camera_Static, Create, 0)
{
    using namespace game::world;
    // The title screen may come before anything has set developer mode.
    if (variable_global_exists("debug") && debug)
        show_message("Static Camera created.");
    else
        game::fish::show_debug_message("Static Camera created.");
}
PWL_EVENT(Camera_Static, Step, Normal) {}
PWL_EVENT(Camera_Static, Mouse, WheelUp) {}
PWL_EVENT(Camera_Static, Mouse, WheelDown) {}
PWL_EVENT(Camera_Static, User, 15) {}
