// The small tropic fish: the class FishSmallTropic swims its path in thrusts and hurries along it the nearer the lure
// comes; its five species (Celad, Inno, Pennyfin, Pink_Kisser, Garder) only tune it. With them the Dezavavo, a medium
// fish that goes for the lure only while another fish hangs on the hook, and the Stankfin, a large fish that pulls
// straight up on the line and takes all tension off it.
#include "species/Rows.h"
#include "species/Tricksters.h"

namespace game::species
{
namespace
{
pwl::Var fish_lure_fear_strength{"fish_lure_fear_strength"}, fish_lure_fear_viewdistance{"fish_lure_fear_viewdistance"};
pwl::Path pth_celad{"pth_celad", 54}, pth_inno{"pth_inno", 52}, pth_pennyfin{"pth_pennyfin", 51},
    pth_pink_kisser{"pth_pink_kisser", 50}, pth_garder{"pth_garder", 53}, pth_dezavavo{"pth_dezavavo", 55},
    pth_stankfin{"pth_stankfin", 47};

constexpr double kTwoPi = 6.283185307179586;
// The path speed the thrust and the fear together reach at most, before the frame-time factor.
constexpr double kTropicSpeedCap = 30;

// A tropic species' Create: the fields set before the class Create, those set after it.
struct TropicRow
{
    double start, stop, lungeSpeed, minSpeed, path, thrustSpeed, thrustPhase, thrusts, value, xp, yShift;
    double limp, thrall, force, stamina;
};

void TropicCreate(pwl::Instance& self, const TropicRow& r)
{
    rows::Assign(self, rows::Lunge(r.start, r.stop, r.lungeSpeed) +
                           rows::Path(r.minSpeed, r.path, r.thrustSpeed, r.thrustPhase, r.thrusts) +
                           rows::Worth(r.value, r.xp));
    if (r.yShift != 0) self[y] = self[y] + r.yShift;
    pwl::inherited();
    rows::Assign(self, {{deepfish, true},
                        {stayOutAtNight, true},
                        {RESPAWN_DELAY, 43200000},
                        {limp_frames, r.limp},
                        {thrall_frames, r.thrall},
                        {thrall_force, r.force},
                        {MAX_STAMINA, r.stamina}});
}

const rows::Row kDezavavoRow{"Dezavavo", rows::Start::Still,
                             rows::Lunge(120, 130, 9) + rows::Path(0.5, pth_dezavavo, 18, 0, 8) +
                                 rows::Worth(8700, 1400),
                             rows::Steps{{RESPAWN_DELAY, 900000},
                                         {stayOutAtNight, true},
                                         {limp_frames, 30},
                                         {thrall_frames, 30},
                                         {thrall_force, 6},
                                         {MAX_STAMINA, 70},
                                         {deepfish, true},
                                         {fearless, true}}};

const rows::Row kStankfinRow{"Stankfin", rows::Start::Still,
                             rows::Lunge(170, 180, 8.8) + rows::DrawnPath(2, pth_stankfin, 15, 0.1, 12) +
                                 rows::Worth(26000, 3000),
                             rows::Steps{{deepfish, true},
                                         {stayOutAtNight, true},
                                         {limp_frames, -1},
                                         {thrall_frames, -1},
                                         {thrall_force, 10},
                                         {RESPAWN_DELAY, 1200000},
                                         {MAX_STAMINA, 300}}};
// The class's fear of the lure, after its parent's Create.
const rows::Row kFishSmallTropicRow{"FishSmallTropic",
                                    rows::Start::Still,
                                    {},
                                    rows::Steps{{fish_lure_fear_strength, 1200}, {fish_lure_fear_viewdistance, 1.3}}};
} // namespace
} // namespace game::species

// ---- The class ----

SPECIES_ROW_CREATE(FishSmallTropic, game::species::kFishSmallTropicRow)

// On the path: the thrust envelope, plus 1200 / d^1.3 for a lure d pixels away, at most 30, times the frame-time
// factor; the lunge check, then the step's heading and speed. With no lure in the room there is nothing to fear.
PWL_EVENT(FishSmallTropic, User, 0)
{
    using namespace game::species;
    self[path_speed_norm] =
        (sin(kTwoPi * self[PATH_THRUST_PHASE] + kTwoPi * self[path_position] * self[PATH_THRUSTS]) + 1) / 2;
    pwl::Value speedNow = self[PATH_MIN_SPEED] + self[PATH_THRUST_SPEED] * self[path_speed_norm];
    const LurePlace lure = ReadLure();
    if (lure.exists)
    {
        const double d = point_distance(self[x], self[y], lure.x, lure.y).real();
        // At the lure itself the fear is infinite, and the cap makes it 30.
        speedNow = d > 0 ? speedNow + self[fish_lure_fear_strength] / power(d, self[fish_lure_fear_viewdistance])
                         : pwl::Value(kTropicSpeedCap);
    }
    self[path_speed] = min(speedNow, kTropicSpeedCap) * FrameFactor();
    fish_lunge(0, 0, 0, 0, 0);
    self[visible] = true;
    const pwl::Value x0 = self[xprevious], y0 = self[yprevious], x1 = self[x], y1 = self[y];
    self[direction] = point_direction(x0, y0, x1, y1);
    self[speed] = point_distance(x0, y0, x1, y1);
    self[full_reset] = false;
}

// ---- The five species ----

PWL_EVENT(Celad, Create, 0)
{
    using namespace game::species;
    TropicCreate(self, {60, 65, 7.8, 0.5, double(pth_celad.index()), 10, 0, 3, 13000, 3000, -30, 60, 60, 6, 50});
}

PWL_EVENT(Inno, Create, 0)
{
    using namespace game::species;
    TropicCreate(self, {60, 65, 7.8, 1, double(pth_inno.index()), 5, 0, 12, 12000, 2000, 0, -1, 10, 6, 50});
}

PWL_EVENT(Pennyfin, Create, 0)
{
    using namespace game::species;
    TropicCreate(self, {60, 65, 7.8, 0.5, double(pth_pennyfin.index()), 10, 0, 3, 11500, 3000, 0, 30, -1, 8, 80});
}

// Hooked, it keeps pulling toward the bottom.
PWL_EVENT(Pennyfin, User, 3)
{
    using namespace game::species;
    self[heading::target_angle] = -90;
    pwl::inherited();
}

PWL_EVENT(Pink_Kisser, Create, 0)
{
    using namespace game::species;
    TropicCreate(self, {60, 65, 7.8, 4, double(pth_pink_kisser.index()), 6, 0, 12, 9800, 2500, 0, 60, 60, 6, 50});
}

PWL_EVENT(Garder, Create, 0)
{
    using namespace game::species;
    TropicCreate(self, {140, 150, 5, 2, double(pth_garder.index()), 13, 0, 16, 2200, 500, 0, 60, 60, 6, 50});
}

// ---- Dezavavo and Stankfin ----

SPECIES_ROW_CREATE(Dezavavo, game::species::kDezavavoRow)

// On the path it preys on hooked fish: the lunge check runs only while something hangs on the hook.
PWL_EVENT(Dezavavo, User, 0)
{
    using namespace game::species;
    path_thrust_update(0, 0, 0, 0, 0);
    self[visible] = true;
    const pwl::Value x0 = self[xprevious], y0 = self[yprevious], x1 = self[x], y1 = self[y];
    self[direction] = point_direction(x0, y0, x1, y1);
    self[speed] = point_distance(x0, y0, x1, y1);
    self[full_reset] = false;
    if (instance_exists(Lure.index()) && Lure[hookedFishSize] > 0) fish_lunge();
}

SPECIES_ROW_CREATE(Stankfin, game::species::kStankfinRow)

// Hooked: it turns to pull straight up, and while the line is clear it drags with no tension on it.
PWL_EVENT(Stankfin, User, 3)
{
    using namespace game::species;
    self[heading::target_angle] = 90;
    AlignHeading(self);
    if (!(instance_exists(Lure.index()) && Lure[fowled]))
    {
        self[isDragging] = true;
        for (pwl::Instance& lure : pwl::with(Lure))
            lure[tricks::tether_tension] = 0;
    }
    pwl::inherited();
}
