// Dunkan: a huge masked fish that circles one of its homes (the DunkanHome markers) and guards its Newk: when the
// Newk is hooked and the lure hangs in the water in its sight, it rushes the lure, clamps on and strains the line
// until it snaps. Masked it never lunges and a bomb does not stun it: each bombing cracks the mask by half a point,
// which picks its frame and its home (fish_bombed_step); once the mask breaks its jaw pieces float about the water
// line and it lunges and is hooked like other fish. Its lunge, return, fight and drawing are the huge fish's shared
// handlers, which the Maskfish shares.
#include "species/Bout.h"

#include <vector>

namespace game::species::huge
{
namespace
{
using game::fish::behaviour::CaveRock;
pwl::Object DunkanHome{"DunkanHome", 211}, Newk{"Newk", 223};
pwl::Var mask_damage{"mask_damage"}, hasMask{"hasMask"}, index_{"index"}, homes{"homes"}, locked{"locked"},
    atom{"atom"}, WANDER_RANGE{"WANDER_RANGE"}, WALK_RATE{"WALK_RATE"}, WANDER_DELAY{"WANDER_DELAY"},
    wander_range{"wander_range"}, wander_distance{"wander_distance"}, wander_direction{"wander_direction"},
    MAX_TENSION{"MAX_TENSION"};
pwl::Function array_create{"array_create"};

// The home the mask's damage picks; with fewer homes than frames the last home stands for the missing ones.
void FollowHome(pwl::Instance& self)
{
    const pwl::Value count = self[index_];
    if (!(count > 0)) return;
    const pwl::Value at = pwl::Library::min(self[image_index], count - 1);
    const Place home = ReadPlace(self[homes][at.int32()]);
    if (home.x.undefined()) return;
    self[start_x] = home.x;
    self[start_y] = home.y;
}

// Whether the guarded Newk is hooked.
bool NewkHooked(pwl::Instance& self)
{
    const pwl::Value newk = self[atom];
    return newk != pwl::noone && instance_exists(newk) && Read(newk, state) == fs_hooked;
}
} // namespace
} // namespace game::species::huge

PWL_EVENT(Dunkan, Create, 0)
{
    using namespace game::species::huge;
    // The Fish Create works out the drawing depth and the catalogue size from the hook size, which no class sets.
    static const rows::Row row{"Dunkan", rows::Start::Still,
                               rows::PathlessLunge(150, 165, 12) + rows::Worth(1000000, 15500) +
                                   rows::Steps{{game::fish::size, 3}},
                               rows::Steps{{depth, -18.4}, {display_size, 4}} + BoutFight() + AtHome() +
                                   Rests(kTigerShark) + rows::Steps{{mask_damage, 0}, {hasMask, true}}};
    rows::CreateFromRow(self, row);
    // The homes in the order the engine visits them, then reversed: home 0 is the last one visited.
    std::vector<pwl::Value> found;
    for (pwl::Instance& home : pwl::with(DunkanHome))
        found.push_back(home[id]);
    self[index_] = static_cast<double>(found.size());
    self[homes] = array_create(static_cast<double>(found.size()), pwl::noone);
    for (size_t i = 0; i < found.size(); ++i)
        self[homes][static_cast<int32_t>(i)] = found[found.size() - 1 - i];
    self[locked] = false;
    // The Newk it guards: the first one in the sea (none, none to guard).
    self[atom] = instance_exists(Newk.index()) ? Read(Newk.index(), id) : pwl::Value(pwl::noone);
}

PWL_EVENT(Dunkan, Step, 0)
{
    using namespace game::species::huge;
    pwl::inherited();
    self[image_index] = pwl::Library::floor(self[mask_damage]);
    FollowHome(self);
    if (self[pwl::Library::alarm][0] > 60) self[pwl::Library::alarm][0] = 30;
}

// Swimming: restless circles about the home; the lunge decision only once the mask is off; a hooked Newk in sight
// calls it to guard.
PWL_EVENT(Dunkan, User, 0)
{
    using namespace game::species::huge;
    self[WANDER_RANGE] = 200;
    self[WALK_RATE] = 100;
    self[WANDER_DELAY] = 150;
    self[move_target_timer] -= 1;
    if (self[move_target_timer] < 0)
    {
        self[wander_range] = self[WANDER_RANGE];
        self[move_target_timer] = self[WANDER_DELAY];
        self[target_x] += pwl::Library::random(self[WALK_RATE]) - self[WALK_RATE] * 0.5;
        self[target_y] += pwl::Library::random(self[WALK_RATE]) - self[WALK_RATE] * 0.5;
        self[wander_distance] = point_distance(self[target_x], self[target_y], self[start_x], self[start_y]);
        if (self[wander_distance] > self[wander_range])
        {
            self[wander_direction] = point_direction(self[start_x], self[start_y], self[target_x], self[target_y]);
            self[target_x] = self[start_x] + lengthdir_x(self[wander_range], self[wander_direction]);
            self[target_y] = self[start_y] + lengthdir_y(self[wander_range], self[wander_direction]);
        }
    }
    Weave(self);
    if (!Flag(self[hasMask])) fish_lunge(0, 0, 0, 0, 0);
    self[locked] = false;
    const Place lure = ReadPlace(Lure.index());
    if (NewkHooked(self) && lure.y > kWaterLine &&
        collision_line(self[x], self[y], lure.x, lure.y, CaveRock.index(), true, false) == pwl::noone)
        self[state] = fs_special;
}

// Guarding the Newk: pulled hard to the lure, clamped on within 50, the line strained by 35 a step until it snaps.
PWL_EVENT(Dunkan, User, 8)
{
    using namespace game::species::huge;
    const Place lure = ReadPlace(Lure.index());
    self[target_x] = lure.x;
    self[target_y] = lure.y;
    fish_elast_towards_target(0.1, 0.9);
    if (point_distance(self[x], self[y], lure.x, lure.y) < 50) self[locked] = true;
    if (Flag(self[locked]))
    {
        self[x] = lure.x;
        self[y] = lure.y;
        for (pwl::Instance& l : pwl::with(Lure))
        {
            l[game::rod::tether_tension] += 35;
            if (l[game::rod::tether_tension] > l[MAX_TENSION]) line_snap();
        }
    }
    if (!NewkHooked(self) || lure.y < kWaterLine)
    {
        self[state] = fs_returning;
        self[locked] = false;
    }
}

PWL_EVENT(Dunkan, User, 1)
{
    using namespace game::species::huge;
    pwl::inherited();
    ArmFight(self, kTigerShark);
}

PWL_EVENT(Dunkan, User, 2)
{
    self[game::fish::state] = game::fish::fs_onpath;
}

PWL_EVENT(Dunkan, User, 3)
{
    game::species::huge::Bout(self, game::species::huge::kTigerShark);
}

PWL_EVENT(Dunkan, Draw, 0)
{
    pwl::inherited();
}

// The jaw pieces float about their level, rocking: they fall while at or above it and rise slowly below it.
namespace game::species::huge
{
namespace
{
void FloatJaw(pwl::Instance& self, double level)
{
    if (self[y] > level)
    {
        self[vspeed] -= 0.01;
        self[speed] *= 0.995;
    }
    else
        self[vspeed] += 1;
    self[image_angle] += pwl::Library::sin(pwl::builtin(current_time) / 500) * 0.1;
}
} // namespace
} // namespace game::species::huge

PWL_EVENT(DunkanTJ, Step, 0)
{
    game::species::huge::FloatJaw(self, 1344);
}

PWL_EVENT(DunkanBJ, Step, 0)
{
    game::species::huge::FloatJaw(self, 1294);
}
