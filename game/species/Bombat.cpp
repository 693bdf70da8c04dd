// The Bombat: a small bat-like fish of the deep that flies up into a ceiling and hangs there, goes for the lure only
// when it carries a bomb or a rock nobody has claimed, claims it on biting and clings to it; after 60 hooked steps
// with a bomb in the water it becomes bait and sets every bomb off.
#include "species/Rows.h"
#include "catch/Catch.h"
#include "rod/Rod.h"
#include "species/Tricksters.h"

PWL_DECLARE_SCRIPT(bombat_lunge)

namespace game::species::tricks
{
namespace
{
pwl::Var wall_hooked{"wall_hooked"}, wall_hooked_first{"wall_hooked_first"}, ticker{"ticker"}, lure_state{"state"};
using game::fish::behaviour::Wall;
pwl::Object KingfishData{"KingfishData", 283};
pwl::Function collision_line{"collision_line"};

constexpr double kHoverDepth = 1254, kBombatBait = 111, kTickerSteps = 60;

// The depth its free flight keeps to: up under the surface, so that rising it meets the ceiling over its home and
// hangs there. With no wall left over its home (the rock it hung from broken) nothing would stop it short of the
// surface, out of its water: it keeps to its home's depth instead, about the spot where it hung.
pwl::Value HoverDepth(const pwl::Instance& self)
{
    const pwl::Value hx = self[start_x], hy = self[start_y];
    if (collision_line(hx, hy, hx, kHoverDepth, Wall.index(), true, true) >= 0) return kHoverDepth;
    return pwl::Library::max(kHoverDepth, hy);
}

// Something on the line a Bombat can claim: a bomb, or the lure's rock with no Bombat on it.
bool Claimable()
{
    if (instance_exists(Bomb.index())) return true;
    if (!(instance_exists(Lure.index()) && Lure[hasRock])) return false;
    const pwl::Value r = Lure[rock];
    return InPlay(r) && Read(r, pal) <= 0;
}

void Hang(pwl::Instance& self)
{
    self[image_angle] = 90;
    self[speed] = 0;
    self[set_angle] = false;
    fish_set_lunge_mod();
    bombat_lunge();
}
} // namespace
} // namespace game::species::tricks

PWL_EVENT(Bombat, Create, 0)
{
    using namespace game::species::tricks;
    // Straight under Fish, whose Create reads the hook size: the small class's constants first. Its lunge comes after
    // its parent's Create, and it is thrown off upwards at 30.
    const rows::Row row{"Bombat", rows::Start::Drift, rows::Steps{{hasPath, false}} + rows::Class(kSmallClass),
                        rows::Steps{{RESPAWN_DELAY, 60000},
                                    {dataobject, KingfishData.index()},
                                    {BASE_VALUE, 100},
                                    {XP_VALUE, 5000},
                                    {parent, -1}} +
                            rows::Lunge(3000, 3100, 25) +
                            rows::Steps{{clumsiness_coefficient, 0.82},
                                        {pal, -1},
                                        {stayOutAtNight, true},
                                        {deepfish, true},
                                        {wall_hooked, false},
                                        {wall_hooked_first, false},
                                        {direction, -90},
                                        {speed, 30},
                                        {thin_protected_timer, 120}}};
    rows::CreateFromRow(self, row);
}

PWL_EVENT(Bombat, Step, 0)
{
    using namespace game::species::tricks;
    pwl::inherited();
    if (!(self[wall_hooked] && self[state] != fs_fleeing)) self[set_angle] = true;
}

// Free flight: held about y 1254 (or its home's depth when no ceiling is left over it); rising steeply into a ceiling
// it hooks on and hangs, otherwise it steers off walls.
PWL_EVENT(Bombat, User, 0)
{
    using namespace game::species::tricks;
    self[set_angle] = true;
    self[image_index] = 0;
    self[depth] = -19;
    if (self[y] < HoverDepth(self))
        self[vspeed] += 1;
    else if (self[vspeed] > -5)
        self[vspeed] -= 1;
    if (self[vspeed] <= -abs(self[hspeed]))
    {
        if (self[vspeed] < 0 && collision_point(self[x], self[y], Wall.index(), true, true) >= 0 &&
            !(collision_point(self[xprevious], self[yprevious], Wall.index(), true, true) >= 0))
        {
            self[wall_hooked] = true;
            self[y] += 10;
            if (!self[wall_hooked_first])
            {
                self[start_x] = self[x];
                self[start_y] = self[y];
                self[wall_hooked_first] = true;
            }
            self[speed] = 0;
            self[state] = fs_special;
        }
    }
    else
        fish_avoid_wall(200);
    fish_set_lunge_mod();
    bombat_lunge();
}

// Lunging: only while there is something to claim; it closes on the lure with its mouth open within 100 px.
PWL_EVENT(Bombat, User, 1)
{
    using namespace game::species::tricks;
    if (!Claimable())
    {
        self[state] = fs_onpath;
        return;
    }
    const Place lure = ReadPlace(Lure.index());
    self[hspeed] += (lure.x - self[x]) * 0.01;
    self[vspeed] += (lure.y - self[y]) * 0.01;
    self[pal] = instance_exists(Bomb.index()) ? pwl::Value(Bomb.index()) : pwl::Value(Lure[rock]);
    self[image_index] = point_distance(self[x], self[y], lure.x, lure.y) < 100 ? 1 : 0;
    pwl::inherited();
    fish_avoid_wall(200);
}

// The bite claims every bomb and the lure's rock.
PWL_EVENT(Bombat, User, 7)
{
    using namespace game::species::tricks;
    self[ticker] = 0;
    const pwl::Value me = self[id];
    for (pwl::Instance& bomb : pwl::with(Bomb))
        bomb[pal] = me;
    if (instance_exists(Lure.index()) && Lure[hasRock]) Write(Lure[rock], pal, me);
    pwl::inherited();
}

// Hooked: it sits on what it claimed and keeps the lure baited; 60 full-life steps with a bomb about, it becomes bait
// and sets the bombs off.
PWL_EVENT(Bombat, User, 3)
{
    using namespace game::species::tricks;
    if (!instance_exists(Lure.index())) return;
    if (Lure[fowled]) self[heading::target_angle] = Lure[fowl_angle];
    if (self[isDragging] && self[x] < 850) self[heading::target_angle] = -80;
    if (self[isDragging] && Lure[lure_state] == 0 && self[game::fish::size] >= 3) self[isDragging] = false;
    const Place lure = ReadPlace(Lure.index());
    const pwl::Value tx = Lure[tether_x], ty = Lure[tether_y];
    if (Lure[lure_state] == 2 && point_distance(lure.x, lure.y, tx, ty) < 100)
    {
        self[thrall_force] = 0;
        self[isDragging] = false;
    }
    const bool holdsFacing = !self[playdead] && self[life] == 3 && self[canThrash] && Lure[lure_state] != 1 &&
                             Rod[lure_state] != 2 && Keeper[RealismMode];
    if (!holdsFacing)
    {
        if (Lure[fowled])
            self[image_angle] += angle_difference(self[heading::target_angle], self[image_angle]) * 0.25;
        else
            self[image_angle] = point_direction(tx, ty, lure.x, lure.y);
    }
    // A claim that is gone leaves the fish where it is.
    const pwl::Value claim = self[pal];
    if (InPlay(claim))
    {
        const Place at = ReadPlace(claim);
        self[x] = at.x;
        self[y] = at.y;
    }
    fish_check_caught();
    Lure[baitTarget] = kBombatBait;
    self[depth] = -17;
    self[isDragging] = false;
    if (self[life] >= 3)
    {
        self[ticker] += 1;
        if (self[ticker] > kTickerSteps && instance_exists(Bomb.index()))
        {
            Lure[baitTarget] = 0;
            pwl::with(Lure.index(), [] { lure_fish_to_bait(); });
            pwl::with(Bomb.index(), [] { event_user(0); });
        }
    }
}

// Hanging from its ceiling until something worth claiming comes by.
PWL_EVENT(Bombat, User, 8)
{
    using namespace game::species::tricks;
    Hang(self);
}
