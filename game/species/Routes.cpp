// The route followers' rows and their shared Create and swimming step.
#include "species/Rows.h"
#include "species/Routes.h"

#include <array>
#include <cmath>

namespace game::species::routes
{
namespace
{
using game::fish::behaviour::Resolve;
using game::fish::behaviour::target_x;
using game::fish::behaviour::target_y;

// Names for a row's start flag: with kRandom the pather is put at a random point of its path when
// made, with kFromStart it stays where path_start sets it.
constexpr bool kRandom = true, kFromStart = false;

// lunge start, stop, speed; path, path speed, start; value, experience; gate, pull, keep.
constexpr std::array kRows{
    // The followers of the ninth run (and Rodi and Lav of the eighth).
    Row{"Rare_Fruit", 100, 300, 5, 77, 8, kRandom, 23000, 8000, 200, 0.015, 0.98},
    Row{"Lil_Cheesefin", 100, 300, 5, 84, 5, kRandom, 12000, 8000, 200, 0.015, 0.98},
    Row{"Chrono", 50, 80, 15, 86, 5, kFromStart, 240000, 1500, kNoGate, 0.01, 0.8},
    Row{"Remi", 100, 300, 5, 78, 8, kRandom, 52000, 2000, kNoGate, 0.1, 0.8},
    Row{"Feen", 100, 300, 5, 79, 8, kRandom, 80000, 2500, kNoGate, 0.1, 0.8},
    Row{"Newk", 100, 300, 5, 95, 8, kRandom, 420000, 8000, 200, 0.015, 0.98},
    Row{"Spec", 70, 100, 7.5, 96, 8, kRandom, 120000, 8000, 50, 0.025, 0.98},
    Row{"Centy", 50, 80, 15, 86, 5, kFromStart, 50000, 1500, 20, 0.01, 0.8},
    Row{"Rodi", 100, 300, 5, 88, 5, kFromStart, 50000, 8000, 200, 0.015, 0.98},
    Row{"Lav", 100, 300, 5, 76, 5, kFromStart, 50000, 8000, 200, 0.015, 0.98},
    // The tenth run's.
    Row{"Swoosher", 50, 80, 15, 94, 5, kRandom, 82000, 3500, kNoGate, 0.01, 0.8},
    Row{"Yellow_Carp", 100, 300, 5, 80, 10, kFromStart, 320000, 3000, 200, 0.015, 0.98},
    Row{"Elder_Cheesefin", 100, 300, 5, 81, 3, kRandom, 32000, 3000, kNoGate, 0.015, 0.98},
    Row{"Paladin", 100, 300, 5, 82, 3, kRandom, 160000, 3000, kNoGate, 0.015, 0.98},
    Row{"Primitive", 100, 300, 5, 83, 20, kRandom, 220000, 3000, 50, 0.1, 0.8},
    // The Minute makes no pather: it trails the cave clock's minute hand.
    Row{"Minute", 50, 80, 15, -1, 0, kFromStart, 24000, 1500, kNoGate, 0.01, 0.8},
    Row{"Quob", 50, 80, 15, 97, 5, kRandom, 50000, 5000, kNoGate, 0.01, 0.8},
    Row{"Bramble", 300, 320, 20, 105, 25, kRandom, 50000, 5000, kNoGate, 0.01, 0.8},
    Row{"Tart", 100, 300, 5, 100, 3, kRandom, 56000, 3000, kNoGate, 0.015, 0.98},
    Row{"Lumos", 100, 110, 10, 103, 5, kRandom, 140000, 5000, kNoGate, 0.01, 0.8},
    Row{"Tavfin", 500, 600, 25, 99, 5, kRandom, 150000, 5000, kNoGate, 0.01, 0.8},
    Row{"Noxius", 100, 300, 5, 98, 8, kRandom, 400000, 8000, 50, 0.015, 0.98},
    Row{"Volteen", 100, 110, 10, 102, 5, kRandom, 140000, 5000, kNoGate, 0.01, 0.8},
};

// The end action handed to path_start: at the end of the path the pather starts over, so it keeps
// giving its follower a moving target.
constexpr int32_t kPathLoop = 1;
} // namespace

// Exact, case-sensitive match on the row's name. The reference points into the static table, so
// callers may bind it once and keep it.
const Row& RowOf(std::string_view species)
{
    for (const Row& row : kRows)
        if (row.name == species) return row;
    // An unknown name raises no error: it gets the first row, Rare_Fruit's.
    return kRows.front();
}

// A negative path, as in Minute's row, makes no pather and leaves the pather field unwritten here,
// which is why the helpers below test it for undefined.
void CreateBefore(pwl::Instance& self, const Row& row)
{
    rows::Assign(self, rows::PathlessLunge(row.lungeStart, row.lungeStop, row.lungeSpeed));
    if (row.path >= 0)
    {
        self[pather] = instance_create(self[x], self[y], Pather.index());
        for (pwl::Instance& p : pwl::with(self[pather].get()))
        {
            // Run inside the visit so that the pather, not the fish, takes the path. The last
            // argument makes the path absolute: the pather leaves the fish's position for the
            // path's own room coordinates.
            path_start(row.path, row.pathSpeed, kPathLoop, true);
            // Must follow path_start, which resets the position. The position is a fraction of the
            // path, so 0.25 is a quarter of the way along.
            if (row.randomStart) p[path_position] = pwl::Library::random(1);
        }
    }
    rows::Assign(self, rows::Worth(row.value, row.xp));
}

void CreateAfter(pwl::Instance& self)
{
    game::species::rows::Assign(self, game::species::rows::SteadyFight());
}

// The parent's Create runs between the halves, so the fight values set last win over the parent's.
// A species' own changes belong after this call.
void CreateFollower(pwl::Instance& self, const Row& row)
{
    CreateBefore(self, row);
    pwl::inherited();
    CreateAfter(self);
}

// Gives an empty instance, which tests false, when no pather was set; callers check it before use.
pwl::Instance PatherOf(const pwl::Instance& self)
{
    const pwl::Value p = self[pather];
    if (p.undefined() || p < 0) return {};
    return Resolve(p);
}

bool TargetPather(pwl::Instance& self)
{
    const pwl::Instance p = PatherOf(self);
    if (!p) return false;
    self[target_x] = p[x];
    self[target_y] = p[y];
    return true;
}

// A negative gate pulls at every distance. Otherwise the target must be strictly farther than the
// gate: with Spec's 50, offsets of 30 and 40 make exactly 50 and give no pull.
void Pull(pwl::Instance& self, double gate, double k, double d)
{
    if (gate >= 0)
    {
        // point_distance, worked out here: the gate is asked of every follower at every step.
        const double dx = pwl::Value(self[target_x]).real() - pwl::Value(self[x]).real(),
                     dy = pwl::Value(self[target_y]).real() - pwl::Value(self[y]).real();
        if (!(std::sqrt(dx * dx + dy * dy) > gate)) return;
    }
    fish_elast_towards_target(k, d);
}

void FollowStep(pwl::Instance& self, const Row& row)
{
    // Comes before the pull, which reads the target. With no pather the last target stands.
    TargetPather(self);
    Pull(self, row.gate, row.k, row.d);
    fish_lunge();
}

void FollowAndShove(pwl::Instance& self, const Row& row)
{
    FollowStep(self, row);
    fish_shove_schoolmates();
}

void DestroyPather(pwl::Instance& self)
{
    const pwl::Value p = self[pather];
    // Covers a fish that never had a pather and one whose pather is already gone.
    if (p.undefined() || p < 0 || !instance_exists(p)) return;
    for ([[maybe_unused]] pwl::Instance& it : pwl::with(p))
        instance_destroy();
}

} // namespace game::species::routes
