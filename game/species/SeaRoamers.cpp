// The roaming swimmers (Yellowjaw, Slimey, Lamby, Goldbeard): each roams a band of its own around its home column,
// taking a new random point about every thousand swimming steps, kept off large fish and held between speed bounds.
// Every Yellowjaw makes five Babyjaw young that follow it, find another free Yellowjaw when it is hooked, dead or
// stunned, and lie stunned for five minutes when there is none.
#include "fish/Fish.h"
#include "fish/behaviour/Behaviour.h"
#include "species/SeaTables.h"

PWL_DECLARE_SCRIPT(fish_update_target_coords)
PWL_DECLARE_SCRIPT(fish_target_random_living_fish)

namespace game::species::roamers
{
namespace
{
using namespace game::species;
using game::fish::behaviour::target, game::fish::behaviour::target_x, game::fish::behaviour::target_y;

pwl::Object Yellowjaw{"Yellowjaw", 140}, Babyjaw{"Babyjaw", 131}, LambyLight{"LambyLight", 528},
    FishLargeClass{"FishLarge", 31};
pwl::Var TARGET_TIMER{"TARGET_TIMER"}, target_timer{"target_timer"}, baby{"baby"}, parent{"parent"},
    find_new_parent{"find_new_parent"}, unbombed_datetime{"unbombed_datetime"};
pwl::Function date_inc_minute{"date_inc_minute"}, instance_nearest{"instance_nearest"};

// The band a roamer picks its points in (x from start_x + offset over the spread, y from the top over the spread) and
// its speed cap (and the Goldbeard's cap on sinking).
struct Band
{
    double xSpread, xOffset, ySpread, yTop, speedCap, vspeedCap;
};
constexpr double kNoCap = 0;
constexpr Band kYellowjaw{3000, -1500, 3000, 1294, 15, kNoCap}, kSlimey{5000, -1000, 1000, 4294, 15, kNoCap},
    kLamby{6000, -4000, 3000, 5294, 15, kNoCap}, kGoldbeard{4000, -3000, 3000, 1794, 10, 3};

void CreateRoamer(pwl::Instance& self, std::string_view species)
{
    sea::CreateFromRow(self, species);
    self[TARGET_TIMER] = 1000;
    self[target_timer] = pwl::Library::random(1000);
    self[target_x] = self[start_x];
    self[target_y] = self[start_y];
}

void Roam(pwl::Instance& self, const Band& band)
{
    fish_lunge(0, 0, 0, 0, 0);
    self[target_timer] -= 1;
    if (self[target_timer] < 0)
    {
        self[target_timer] = self[TARGET_TIMER];
        self[target_x] = self[start_x] + pwl::Library::random(band.xSpread) + band.xOffset;
        self[target_y] = pwl::Library::random(band.ySpread) + band.yTop;
    }
    fish_avoid_fish(FishLargeClass.index(), 300, 1.5);
    fish_elast_towards_target(0.001, 0.99);
    if (self[speed] > band.speedCap) self[speed] = band.speedCap;
    if (band.vspeedCap != kNoCap && self[vspeed] > band.vspeedCap) self[vspeed] = band.vspeedCap;
    // The speed floor holds only in the water: above it, a roamer heading straight up had its fall of 1 a step undone
    // by the floor in the next one and climbed on into the sky for good.
    if (self[speed] < 8 && self[y] >= 1294) self[speed] = 8;
    if (self[y] < 1294) self[vspeed] += 1;
}
} // namespace
} // namespace game::species::roamers

PWL_EVENT(Yellowjaw, Create, 0)
{
    using namespace game::species::roamers;
    CreateRoamer(self, "Yellowjaw");
    // Five young in a row just behind it, each following this Yellowjaw whichever is nearest.
    const pwl::Value me = self[id];
    for (int i = 0; i < 5; ++i)
    {
        self[baby] = instance_create(self[x] + 5 + 5 * i, self[y], Babyjaw.index());
        for (pwl::Instance& young : pwl::with(self[baby].get()))
            young[parent] = me;
    }
}
PWL_EVENT(Slimey, Create, 0)
{
    game::species::roamers::CreateRoamer(self, "Slimey");
}
PWL_EVENT(Goldbeard, Create, 0)
{
    game::species::roamers::CreateRoamer(self, "Goldbeard");
}
PWL_EVENT(Lamby, Create, 0)
{
    using namespace game::species::roamers;
    CreateRoamer(self, "Lamby");
    self[light] = instance_create(self[x], self[y], LambyLight.index());
}

PWL_EVENT(Yellowjaw, User, 0)
{
    game::species::roamers::Roam(self, game::species::roamers::kYellowjaw);
}
PWL_EVENT(Slimey, User, 0)
{
    game::species::roamers::Roam(self, game::species::roamers::kSlimey);
}
PWL_EVENT(Lamby, User, 0)
{
    game::species::roamers::Roam(self, game::species::roamers::kLamby);
}
PWL_EVENT(Goldbeard, User, 0)
{
    game::species::roamers::Roam(self, game::species::roamers::kGoldbeard);
}

// ---- The Babyjaw ----

PWL_EVENT(Babyjaw, Create, 0)
{
    using namespace game::species::roamers;
    sea::CreateFromRow(self, "Babyjaw");
    self[target_x] = self[start_x];
    self[target_y] = self[start_y];
    self[parent] = instance_nearest(self[x], self[y], Yellowjaw.index());
}

// Following its parent; a parent hooked, dead, stunned or floating dead is given up for a free Yellowjaw, or, with
// none, the young lies stunned for five minutes of the game's clock and looks again.
PWL_EVENT(Babyjaw, User, 0)
{
    using namespace game::species::roamers;
    using namespace game::fish;
    fish_lunge(0, 0, 0, 0, 0);
    self[find_new_parent] = false;
    const pwl::Value p = self[parent];
    if (p > 0 && instance_exists(p))
    {
        const pwl::Value s = Read(p, state);
        if (s == fs_hooked || s == fs_dead || s == fs_bombed || s == fs_deadfloat) self[parent] = -1;
    }
    if (self[parent] < 0) self[find_new_parent] = true;
    if (self[find_new_parent])
    {
        self[target] = fish_target_random_living_fish(Yellowjaw.index());
        if (self[target] > 0) self[parent] = self[target];
        if (self[target] < 0)
        {
            self[unbombed_datetime] = date_inc_minute(Keeper[datetime], 5);
            self[state] = fs_bombed;
        }
    }
    else
        self[target] = self[parent];
    fish_update_target_coords();
    fish_elast_towards_target(0.02, 0.97);
    if (self[target] < 0 || !instance_exists(self[target])) self[target] = self[parent];
    if (self[speed] > 15) self[speed] = 15;
    if (self[speed] < 8) self[speed] = 8;
}

// Two young of one parent that touch: the later one aims at the other (the next swim step aims anew).
PWL_EVENT(Babyjaw, Collision, Babyjaw)
{
    using namespace game::species::roamers;
    if (self[id] > other[id] && self[parent] == other[parent]) self[target] = other[id];
}
