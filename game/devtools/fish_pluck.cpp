// The developer fish pluck: in the developer free camera, with `debug` on, a left press on a fish picks it up (it
// drops its path and its behaviour and rises to depth -25), each End Step pulls it almost all the way to the pointer
// and turns it, and a left release anywhere puts it back: its depth again, and the returning state (a Bulbfish
// taken in its special state gets that back), or the floating dead state when it is below full life. The record of
// the plucked fish is on the FishActivationController; at most one fish is plucked at a time. A fish still held when
// `debug` goes off is put back at its next End Step, since the release then no longer runs.
#include "devtools/Devtools.h"
#include "fish/FishObject.h"

namespace game::devtools::pluck
{
namespace
{
using namespace game::fish::record;

pwl::Object FishActivationController{"FishActivationController", 423}, Bulbfish{"Bulbfish", 38};
pwl::Var plucked_fish{"plucked_fish"}, plucked_fish_cached_depth{"plucked_fish_cached_depth"},
    pluck_angle{"pluck_angle"}, plucked_state{"plucked_state"}, bombed_angle{"bombed_angle"};
pwl::Var mouse_x{"mouse_x"}, mouse_y{"mouse_y"};

constexpr double kPluckDepth = -25, kNoBombAngle = -10000, kPull = 0.99, kMoved = 10, kHangLevel = 1204,
                 kHangSpan = 500, kHangAngle = -90, kTurn = 0.1;
} // namespace
} // namespace game::devtools::pluck

// With the pressed fish as self: picks it up unless a fish is held already (or `debug` is off).
PWL_SCRIPT(fish_pluck)
{
    using namespace game::devtools::pluck;
    if (!game::devtools::DebugOn() || !instance_exists(FishActivationController.index())) return {};
    const pwl::Value held = Read(FishActivationController.index(), plucked_fish);
    if (held >= 0) return {};
    fish_kill_path();
    const pwl::Value fishId = self[id], fishDepth = self[depth], fishAngle = self[image_angle];
    const bool special = self[object_index] == Bulbfish.index() && self[state] == fs_special;
    if (special) game::devtools::show_debug_message("Plucked special state Bulbfish.");
    for (pwl::Instance& fac : pwl::with(FishActivationController))
    {
        fac[plucked_fish] = fishId;
        fac[plucked_fish_cached_depth] = fishDepth;
        fac[pluck_angle] = fishAngle;
        fac[plucked_state] = special ? fs_special : fs_returning;
    }
    self[bombed_angle] = kNoBombAngle;
    self[depth] = kPluckDepth;
    self[state] = game::fish::kPlucked;
    return {};
}

// With the plucked fish as self, once per End Step: pulled 0.99 of the way to the pointer; its pluck angle points
// back along its motion while it moves more than 10 pixels, else turns toward straight down the higher the pointer
// is above room y 1204; its image turns a tenth of the way to the pluck angle.
PWL_SCRIPT(fish_do_plucked)
{
    using namespace game::devtools::pluck;
    if (!game::devtools::DebugOn())
    {
        // The release needs `debug`: without it the fish is let go here, as a release would. A fish left plucked
        // that the controller no longer holds (it was inactive at its release) swims home.
        const pwl::Value me = self[id];
        bool held = false;
        for (pwl::Instance& fac : pwl::with(FishActivationController))
            if (fac[plucked_fish] == me)
            {
                held = true;
                fish_unpluck();
            }
        if (!held) self[state] = fs_returning;
        return {};
    }
    if (!instance_exists(FishActivationController.index())) return {};
    const pwl::Value mx = pwl::builtin(mouse_x), my = pwl::builtin(mouse_y);
    const pwl::Value k = clamp((kHangLevel - my) / kHangSpan, 0, 1);
    self[x] = self[x] + (mx - self[x]) * kPull;
    self[y] = self[y] + (my - self[y]) * kPull;
    pwl::Value angle = Read(FishActivationController.index(), pluck_angle);
    if (point_distance(self[x], self[y], self[xprevious], self[yprevious]) > kMoved)
        angle = point_direction(self[x], self[y], self[xprevious], self[yprevious]);
    else if (k > 0)
        angle = angle + angle_difference(kHangAngle, angle) * (kTurn + 0.9 * k);
    for (pwl::Instance& fac : pwl::with(FishActivationController))
        fac[pluck_angle] = angle;
    self[image_angle] = self[image_angle] + angle_difference(angle, self[image_angle]) * kTurn;
    return {};
}

// With the controller as self: puts the plucked fish back, if it still exists, and forgets it.
PWL_SCRIPT(fish_unpluck)
{
    using namespace game::devtools::pluck;
    if (self[plucked_fish] < 0) return {};
    const pwl::Value fish = self[plucked_fish];
    if (instance_exists(fish))
    {
        const pwl::Value cachedDepth = self[plucked_fish_cached_depth], back = self[plucked_state];
        for (pwl::Instance& f : pwl::with(fish))
        {
            f[depth] = cachedDepth;
            bool full = f[life] >= f[MAX_LIFE];
            if ((f[object_index] == Puff.index() || f[object_index] == Boom_Puff.index()) && f[life] > 0) full = true;
            if (full)
            {
                game::devtools::show_debug_message(pwl::Value("Returned to: ") + state_to_string(back));
                f[state] = back;
            }
            else
                f[state] = fs_deadfloat;
        }
    }
    self[plucked_fish] = -1;
    return {};
}

PWL_GLOBAL_SCRIPT(fish_pluck)
{
    using game::devtools::BindGlobal;
    BindGlobal("fish_pluck", pwl_Script_fish_pluck);
    BindGlobal("fish_do_plucked", pwl_Script_fish_do_plucked);
    BindGlobal("fish_unpluck", pwl_Script_fish_unpluck);
    return {};
}

// The controller's global left release: the pluck ends (only while `debug` is on).
PWL_EVENT(FishActivationController, Mouse, GlobalLeftReleased)
{
    if (game::devtools::DebugOn()) fish_unpluck();
}
