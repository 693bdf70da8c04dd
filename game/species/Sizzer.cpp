// The Sizzer and its three young: the young school about their parent; while one of its kind hangs unwounded on the
// lure in the water the Sizzer clamps onto the lure, drags it and raises the line's tension 20 a step until the line
// snaps and frees the catch. It never bites a lure that holds a young.
#include "rod/Rod.h"
#include "species/Rows.h"
#include "species/Tricksters.h"

namespace game::species::tricks
{
namespace
{
// Member names handed to variable_*_exists, made once.
const pwl::Name angle_name{"angle"};
pwl::Var locked{"locked"}, baby{"baby"}, dist{"dist"}, angle{"angle"}, ORIGIN_X{"ORIGIN_X"};
pwl::Path pth_garump{"pth_garump", 0};
pwl::Object KingfishData{"KingfishData", 283};

constexpr double kGiveUp = 1000, kClamp = 10, kYoungDepth = 1294;
pwl::Global all_fish{"all_fish"};
pwl::Function ds_list_find_index{"ds_list_find_index"};

// A fish the game's activation has put to sleep: out of play, yet still among the game's fish (every fish is listed
// from its Create to its Destroy), where a destroyed one is not.
bool Asleep(const pwl::Value& fish)
{
    return !fish.undefined() && fish >= 0 && !InPlay(fish) && ds_list_find_index(all_fish, fish) >= 0;
}

// The young: tinted and drifting, no path; after the school's Create its respawn, the data object of its steering,
// its worth, no parent yet (the Sizzer that made it sets one) and its lunge.
const rows::Row kBabySizzerRow{"Baby_Sizzer", rows::Start::Tinted, rows::Steps{{hasPath, false}},
                               rows::Steps{{RESPAWN_DELAY, 900000}, {dataobject, KingfishData}} +
                                   rows::Worth(8400, 800) + rows::Steps{{parent, -1}} + rows::Lunge(85, 120, 7.8)};

// The hooked fish, when one of the Sizzer's kind hangs on the lure unwounded; noone otherwise.
bool KindHooked()
{
    if (!instance_exists(Lure.index()) || !(Lure[hookedFishSize] > 0)) return false;
    const pwl::Value f = Lure[fish_on_hook];
    if (!InPlay(f)) return false;
    const pwl::Value kind = Read(f, object_index);
    return Read(f, life) >= 3 && Lure[in_the_water] && Lure[state] != 3 &&
           (kind == Baby_Sizzer.index() || kind == Sizzer.index());
}

// The attack test: the lure within reach (the lunge start range times `scale`) with one of its kind on the hook.
bool Attacks(pwl::Instance& self, double scale)
{
    fish_set_lunge_mod();
    if (!instance_exists(Lure.index())) return false;
    const Place lure = ReadPlace(Lure.index());
    const pwl::Value reach = scale * Lure[lunge_scale] * self[LUNGE_RANGE_START] * self[lunge_mod];
    return point_distance(self[x], self[y], lure.x, lure.y) < reach && KindHooked();
}
} // namespace
} // namespace game::species::tricks

// ---- Sizzer ----

PWL_EVENT(Sizzer, Create, 0)
{
    using namespace game::species::tricks;
    rows::Assign(self,
                 rows::Lunge(95, 100, 13.5) + rows::Path(1, pth_garump.index(), 5, 0.98, 5) + rows::Worth(3800, 1500));
    pwl::inherited();
    rows::Assign(self, {{RESPAWN_DELAY, 210000}, {clumsiness_coefficient, 0.1}, {locked, false}});
    self[path_position] = floor(self[path_position] * self[PATH_THRUSTS]) / self[PATH_THRUSTS];
    for (int n = 0; n < 3; ++n)
    {
        self[baby] = instance_create(self[x], self[y], Baby_Sizzer.index());
        Write(self[baby], parent, self[id]);
    }
}

PWL_EVENT(Sizzer, User, 0)
{
    using namespace game::species::tricks;
    if (Attacks(self, 10))
    {
        self[path_endaction] = 0;
        path_end();
        self[state] = fs_special;
        return;
    }
    pwl::inherited();
}

// A lunge at a lure that holds a young is broken off.
PWL_EVENT(Sizzer, User, 1)
{
    using namespace game::species::tricks;
    if (instance_exists(Lure.index()) && Lure[hookedFishSize] > 0 &&
        Read(Lure[fish_on_hook], object_index) == Baby_Sizzer.index())
    {
        self[state] = fs_returning;
        return;
    }
    pwl::inherited();
}

PWL_EVENT(Sizzer, User, 2)
{
    using namespace game::species::tricks;
    if (Attacks(self, 1))
    {
        self[state] = fs_special;
        return;
    }
    pwl::inherited();
}

// The attack on the line: a spring to the lure, clamped within 10 px; clamped, it drags the lure along its heading
// and the line's tension rises 20 a step until it snaps.
PWL_EVENT(Sizzer, User, 8)
{
    using namespace game::species::tricks;
    if (!instance_exists(Lure.index()))
    {
        self[state] = fs_returning;
        self[locked] = false;
        return;
    }
    const Place lure = ReadPlace(Lure.index());
    self[dist] = point_distance(self[x], self[y], lure.x, lure.y);
    self[dir] = point_direction(self[x], self[y], lure.x, lure.y);
    if (self[dist] > kGiveUp) self[state] = fs_returning;
    if (Lure[state] != 2) self[state] = fs_returning;
    if (Lure[lure_size] <= 0) self[state] = fs_returning;
    const pwl::Value f = Lure[fish_on_hook];
    // A hooked id that is no longer in play counts as no fish on the lure.
    if (f > 0 && InPlay(f))
    {
        if (Read(f, life) < 3) self[state] = fs_returning;
        const pwl::Value kind = Read(f, object_index);
        if (kind != Baby_Sizzer.index() && kind != Sizzer.index()) self[state] = fs_returning;
    }
    if (self[state] == fs_returning) self[locked] = false;
    if (self[dist] < kClamp) self[locked] = true;
    if (self[locked])
    {
        self[x] += (lure.x - self[x]) * 0.5;
        self[y] += (lure.y - self[y]) * 0.5;
        self[y] += random(0.2);
        // The heading the fish's drawing keeps; before its first drawing, the one its image angle shows.
        const pwl::Value heading =
            variable_instance_exists(self[id], angle_name) ? pwl::Value(self[angle]) : pwl::Value(self[image_angle]);
        const pwl::Value dx = lengthdir_x(5, heading), dy = lengthdir_y(5, heading);
        for (pwl::Instance& l : pwl::with(Lure))
        {
            l[x] += dx;
            l[y] += dy;
        }
        self[speed] = 0;
        for (pwl::Instance& l : pwl::with(Lure))
        {
            l[tether_tension] += 20;
            if (l[tether_tension] > l[MAX_TENSION]) line_snap();
        }
    }
    else
    {
        self[hspeed] += lengthdir_x(self[dist], self[dir]) * 0.1;
        self[vspeed] += lengthdir_y(self[dist], self[dir]) * 0.1;
        if (self[speed] < 1) self[speed] = 1;
        self[speed] *= 0.985;
    }
}

// ---- Baby_Sizzer ----

SPECIES_ROW_CREATE(Baby_Sizzer, game::species::tricks::kBabySizzerRow)

// Below the surface band it schools home to its parent; with its parent caught or dead, gone from the game, or with
// none, home is a point that moves with the player. A parent put to sleep far from the camera lies still where it was
// last seen, and that stays the home: sent to the player's point instead, the young crossed the sea to the jetty and
// schooled about that point against the rock under the bank, brushing it a second at a time for twenty seconds a
// morning.
PWL_EVENT(Baby_Sizzer, User, 0)
{
    using namespace game::species::tricks;
    if (self[y] < kYoungDepth)
    {
        self[vspeed] += 1;
        return;
    }
    pwl::inherited();
    const pwl::Value p = self[parent];
    const bool asleep = Asleep(p);
    const pwl::Value ps = InPlay(p) ? Read(p, state) : pwl::Value(fs_dead);
    if (!asleep && ps != fs_dead && ps != fs_caught)
    {
        const Place at = ReadPlace(p);
        self[start_x] = at.x;
        self[start_y] = at.y;
    }
    else if (!asleep)
    {
        const Place keeper = ReadPlace(Keeper.index());
        self[start_x] = 1080 + keeper.x - Keeper[ORIGIN_X];
        self[start_y] = 1250;
    }
    if (pwl::Value(random(1)) - 14.0 / 15 > 0)
    {
        self[speed] += random(8) - 2;
        self[direction] += random(30) - 15;
    }
}

PWL_EVENT(Baby_Sizzer, User, 3)
{
    using namespace game::species::tricks;
    self[isDragging] = false;
    pwl::inherited();
}
