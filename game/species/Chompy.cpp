// Chompy: a late large fish with a jaw drawn as a second sprite. It makes its own Crayfin (its hope), swims after it,
// and lunges at the lure only through it: the nearer the Crayfin is to the lure, the faster the lunge, and none
// without a living Crayfin. Its jaw opens as it nears the lure, flaps while it is reeled in, and holds a Crayfin it
// took from the swimming cat for 100 steps. At night it hides beside its Crayfin.
#include "species/Late.h"

namespace game::species::late
{
namespace
{
pwl::Var hope{"hope"}, has_been_hooked{"has_been_hooked"}, jaw_offset_max{"jaw_offset_max"}, jaw_fish{"jaw_fish"},
    worry_timer{"worry_timer"}, afraid{"afraid"};
pwl::Function draw_sprite_ext{"draw_sprite_ext"};
pwl::Sprite spr_Chompy_Jaw{"spr_Chompy_Jaw", 164};

constexpr LateCreate kChompy{500, 505, 10, 10000, 50000, 60, -1, 20, 14400000, 400, false};
constexpr double kHoldOff = 50, kHeldJaw = 0.33, kFullOpen = 30, kTopLunge = 30, kFlap = 12, kHideBeside = 200,
                 kMatch = 0.05, kHidePull = 0.01, kHideDrag = 0.99, kHopeOffset = 300;

// The Chompy's Crayfin while it is in play and alive.
pwl::Instance Hope(pwl::Instance& self)
{
    const pwl::Instance h = Live(self[hope]);
    return h && h[state] != fs_dead ? h : pwl::Instance{};
}

const rows::Row kChompyRow{"Chompy", rows::Start::Still,
                           rows::Lunge(kChompy.lungeStart, kChompy.lungeStop, kChompy.lungeSpeed) +
                               rows::Steps{{MAX_LUNGE_SPEED, 30}, {hasPath, false}} +
                               rows::Worth(kChompy.baseValue, kChompy.xp) +
                               rows::Steps{{has_been_hooked, false}, {jaw_offset, 0}},
                           LateAfterSteps(kChompy)};
} // namespace
} // namespace game::species::late

PWL_EVENT(Chompy, Create, 0)
{
    using namespace game::species::late;
    rows::CreateFromRow(self, kChompyRow);
    self[hope] = instance_create(self[x] + kHopeOffset, self[y] + kHopeOffset, Crayfin.index());
    const pwl::Value me = self[id];
    for (pwl::Instance& companion : pwl::with(self[hope]))
        companion[target] = me;
    self[target_index] = Read(self[hope], object_index);
    rows::Assign(self,
                 {{image_index, 1}, {jaw_offset_max, 100}, {jaw_fish, -1}, {worry_timer, 0}, {sleepUnderChasm, false}});
}

// The fish in its jaws sits 50 pixels ahead of it, still, just behind it; 100 steps after the catch it is let go.
PWL_EVENT(Chompy, Step, 0)
{
    using namespace game::species::late;
    pwl::inherited();
    const pwl::Value held = self[jaw_fish];
    if (held >= 0 && instance_exists(held))
    {
        self[jaw_offset] = kHeldJaw;
        const pwl::Value hx = self[x] + lengthdir_x(kHoldOff, self[image_angle] + 180);
        const pwl::Value hy = self[y] + lengthdir_y(kHoldOff, self[image_angle] + 180);
        const pwl::Value behind = Read(Chompy.index(), depth) + 1;
        for (pwl::Instance& fish : pwl::with(held))
        {
            fish[x] = hx;
            fish[y] = hy;
            fish[hspeed] = 0;
            fish[vspeed] = 0;
            fish[depth] = behind;
        }
    }
    else
        self[jaw_offset] = 0;
    if (self[worry_timer] <= 0)
        chompy_release_jawfish();
    else
        self[worry_timer] -= 1;
}

// The class's steering after its own Crayfin; a hooking leaves the Crayfin unafraid.
PWL_EVENT(Chompy, User, 0)
{
    using namespace game::species::late;
    if (Hope(self)) self[target] = self[hope];
    pwl::inherited();
    if (Flag(self[has_been_hooked]))
    {
        self[has_been_hooked] = false;
        if (self[hope] >= 0 && instance_exists(self[hope])) Write(self[hope], afraid, false);
    }
    if (self[jaw_fish] >= 0 && instance_exists(self[jaw_fish])) fish_avoid_wall(100);
}

// Lunging: the jaw opens towards the lure, and the next step's lunge speed comes from the Crayfin's distance to it.
PWL_EVENT(Chompy, User, 1)
{
    using namespace game::species::late;
    pwl::inherited();
    const LurePlace lure = ReadLure();
    if (!lure.exists) return;
    self[jaw_offset] = kFullOpen / max(kFullOpen, point_distance(self[x], self[y], lure.x, lure.y));
    const pwl::Instance h = Hope(self);
    if (!h)
    {
        self[LUNGE_SPEED] = 0;
        return;
    }
    // A Crayfin on the lure gives the top speed (the quotient has no finite value).
    const pwl::Value gap = point_distance(h[x], h[y], lure.x, lure.y);
    self[LUNGE_SPEED] = gap > 0 ? min(kTopLunge, self[MAX_LUNGE_SPEED] * 100 / gap) : pwl::Value(kTopLunge);
}

// Hooked: it always drags, towards the player, and its jaw flaps as it is reeled in.
PWL_EVENT(Chompy, User, 3)
{
    using namespace game::species::late;
    self[isDragging] = true;
    const Place keeper = ReadPlace(Keeper.index());
    self[target_angle] = point_direction(self[x], self[y], keeper.x, keeper.y);
    self[has_been_hooked] = true;
    self[jaw_offset] = abs(sin(point_distance(self[x], self[y], keeper.x, keeper.y) / kFlap));
    pwl::inherited();
}

PWL_EVENT(Chompy, User, 2)
{
    game::species::late::OneTestReturn(self);
}

// The bite closes the jaw; with its Crayfin on the hook it only pulls on the line.
PWL_EVENT(Chompy, User, 7)
{
    using namespace game::species::late;
    self[jaw_offset] = 0;
    if (Lure[hookedFishSize] > 0 && Lure[fish_on_hook] > 0 && Read(Lure[fish_on_hook], object_index) == Crayfin.index())
    {
        for (pwl::Instance& lureInstance : pwl::with(Lure))
            lureInstance[tether_tension] += 300;
        return;
    }
    TrailBite(self, kChompyBite);
}

// The pose and the body, then the jaw, opened from the body's angle and mirrored with it.
PWL_EVENT(Chompy, User, 14)
{
    using namespace game::species::late;
    pwl::inherited();
    draw_sprite_ext(spr_Chompy_Jaw.index(), 0, self[x], self[y], self[image_xscale], self[image_yscale],
                    self[image_angle] + self[image_yscale] * self[jaw_offset] * self[jaw_offset_max], self[image_blend],
                    self[image_alpha]);
}

// Drawn from the first frame on: the pose, the body and the jaw, without the Fish's wait for the Keeper's frames.
PWL_EVENT(Chompy, Draw, 0)
{
    game::fish::event_user(14);
}

// The night hide beside its Crayfin: level with it within 200 pixels, pulled to it beyond.
PWL_EVENT(Chompy, User, 15)
{
    using namespace game::species::late;
    pwl::inherited();
    const pwl::Instance h = Hope(self);
    if (h)
    {
        if (point_distance(self[x], self[y], h[x], h[y]) <= kHideBeside)
        {
            self[hspeed] += (h[hspeed] - self[hspeed]) * kMatch;
            self[vspeed] += (h[vspeed] - self[vspeed]) * kMatch;
        }
        else
        {
            self[target_x] = h[x];
            self[target_y] = h[y];
            fish_elast_towards_target(kHidePull, kHideDrag);
        }
    }
    if (self[jaw_fish] >= 0 && instance_exists(self[jaw_fish])) fish_avoid_wall(100);
}
