// Luifin and Mizifin: a mated pair of late large fish. By day each chases the nearest of the other kind, circling
// allowed; at night neither goes for the swimming cat's catch while the cat holds a bulbfish within 100 pixels. In
// its night hide the Luifin keeps close to its Mizifin; the Mizifin seeks a bulbfish, carries it in its mouth as its
// night light, eats it at daybreak, and worries about its Luifin while the cat holds it.
#include "species/Late.h"

namespace game::species::late
{
namespace
{
pwl::Var mizi{"mizi"}, lu{"lu"}, nightlight{"nightlight"}, nightlight_target{"nightlight_target"},
    nightlight_angle{"nightlight_angle"}, concerned_timer{"concerned_timer"}, light2{"light2"},
    told_no_light{"told_no_light"}, told_light_found{"told_light_found"};
pwl::Object Light{"Light", 514};
pwl::Sound snd_trail{"snd_trail", 6};

constexpr LateCreate kPair{240, 280, 8, 12000, 8000, 60, -1, 12, 14400000, 400, false};
constexpr double kCatBulbNear = 100, kKeepClose = 150, kHideMatch = 0.01, kHidePull = 0.01, kHideDrag = 0.99,
                 kCarry = 25, kEastEdge = 18600, kEastRise = 3000, kEastNudge = 0.1, kDeepWater = 6000,
                 kBulbSearchX = 15000, kBulbSearchY = 3000, kDeepSight = 1000, kApproach = 100, kGrab = 10,
                 kApproachPull = 0.01, kApproachDrag = 0.975, kApproachTop = 15, kWorrySteps = 100, kCatTookLight = 10,
                 kDroppedDepth = -19, kCarriedDepth = -13, kLitFrame = 4;

bool Night()
{
    return Flag(is_it_night());
}

// At night near a swimming cat that holds a bulbfish, no chase of the cat's catch.
void Follow()
{
    bool follow = !Night();
    const pwl::Instance me = pwl::current->self;
    const pwl::Value fx = me[x], fy = me[y];
    if (!follow)
        for (pwl::Instance& cat : pwl::with(CatSwim))
        {
            const pwl::Value d = point_distance(fx, fy, cat[x], cat[y]);
            follow = !Flag(is_catswim_holding_species(Bulbfish.index())) || d > kCatBulbNear;
            break;
        }
    if (follow) pwl::inherited();
}

// The chase's way past the rocks: a move into one is turned back where it came from; and the move it is about to
// make into the night chasm's walls is turned before it is made. Turned back only after it, a Mizifin chasing its
// Luifin over the left wall's top was pulled into the rock again every step and lay in it for seconds.
void ChaseClearOfTheRocks(pwl::Instance& self)
{
    TurnBackFromTheRocks(self) || game::fish::behaviour::TurnBeforeRock(self, game::fish::behaviour::ChasmWall);
}

// The pair's steps after their parent's Create: the late fish's, then each chases its partner's kind, circling.
constexpr rows::Steps PairAfter(const pwl::Object& partner)
{
    return LateAfterSteps(kPair) + rows::Steps{{target_index, partner}, {allowCircling, true}};
}

} // namespace
} // namespace game::species::late

// ---- Luifin ----

PWL_EVENT(Luifin, Create, 0)
{
    using namespace game::species::late;
    LateBefore(self, kPair);
    pwl::inherited();
    rows::Assign(self, PairAfter(Mizifin));
    self[mizi] = instance_nearest(self[x], self[y], Mizifin.index());
}

// The class's steering after its Mizifin; circling it across the sea it meets the rocks that are no walls (it swam into
// the breakable rock at 22000 7400): from them it turns back.
PWL_EVENT(Luifin, User, 0)
{
    pwl::inherited();
    game::species::late::ChaseClearOfTheRocks(self);
}

PWL_EVENT(Luifin, User, 5)
{
    game::species::late::Follow();
}

// The night hide beside its Mizifin: pulled to it beyond 150 pixels, matching it and nudged sideways within. A term
// whose divisor is zero (the two level on that axis) is left out for the step.
PWL_EVENT(Luifin, User, 15)
{
    using namespace game::species::late;
    pwl::inherited();
    const pwl::Instance mate = self[mizi] >= 0 ? Live(self[mizi]) : pwl::Instance{};
    if (!mate || mate[state] == fs_dead) return;
    const pwl::Value mx = mate[x], my = mate[y];
    if (point_distance(self[x], self[y], mx, my) > kKeepClose)
    {
        self[target_x] = mx;
        self[target_y] = my;
        fish_elast_towards_target(kHidePull, kHideDrag);
        return;
    }
    self[hspeed] += (mate[hspeed] - self[hspeed]) * kHideMatch;
    self[vspeed] += (mate[vspeed] - self[vspeed]) * kHideMatch;
    const double dy = (my - self[y]).real(), dx = (mx - self[x]).real();
    if (dy != 0) self[hspeed] += 1 / dy;
    if (dx != 0) self[vspeed] += 1 / dx;
}

PWL_EVENT(Luifin, User, 2)
{
    game::species::late::OneTestReturn(self);
}

LATE_TRAILER(Luifin, kLuifinBite)

// ---- Mizifin ----

PWL_EVENT(Mizifin, Create, 0)
{
    using namespace game::species::late;
    LateBefore(self, kPair);
    pwl::inherited();
    rows::Assign(self, PairAfter(Luifin) + rows::Steps{{nightlight, -1},
                                                       {nightlight_target, -1},
                                                       {concerned_timer, 0},
                                                       {told_no_light, false},
                                                       {told_light_found, false}});
    self[lu] = instance_nearest(self[x], self[y], Luifin.index());
    rows::Assign(self, {{depth, -13}, rows::Copy(old_depth, depth)});
}

// The class's steering after its Luifin; circling it across the sea it meets the rocks that are no walls as its
// Luifin does (the two with a second Mizifin swam into the breakable rock at 20000 7000 by day): from them it turns
// back.
PWL_EVENT(Mizifin, User, 0)
{
    pwl::inherited();
    game::species::late::ChaseClearOfTheRocks(self);
}

PWL_EVENT(Mizifin, User, 5)
{
    game::species::late::Follow();
}

// The night light: the cat may take it; a hurt one is dropped; otherwise it is carried 25 pixels ahead with its
// second light lit, and eaten at daybreak.
PWL_EVENT(Mizifin, Step, 0)
{
    using namespace game::species::late;
    pwl::inherited();
    // The night hide's diagnostic lines are told once a hide: a Mizifin still hiding after dawn (until it comes out,
    // 1 in 300 a step) has told them already.
    if (self[state] != fs_nighthide)
    {
        self[told_no_light] = false;
        self[told_light_found] = false;
    }
    // Visits make the visited instance the running one: the Mizifin's own fields are read before them.
    const pwl::Value held = Read(CatSwim.index(), holding);
    if (!held.undefined() && held >= 0 && held == self[nightlight])
    {
        self[nightlight] = -1;
        self[concerned_timer] = kCatTookLight;
    }
    const pwl::Value lamp = self[nightlight];
    if (!(lamp >= 0) || !instance_exists(lamp)) return;
    const pwl::Value a = self[image_angle] + 180;
    const pwl::Value carryX = self[x] + lengthdir_x(kCarry, a), carryY = self[y] + lengthdir_y(kCarry, a);
    const pwl::Value turned = self[nightlight_angle] + a;
    const bool night = Night();
    bool hurt = false;
    for (pwl::Instance& bulb : pwl::with(lamp))
    {
        if (bulb[life] < bulb[MAX_LIFE])
        {
            bulb[state] = fs_deadfloat;
            bulb[depth] = bulb[old_depth];
            hurt = true;
            break;
        }
        if (bulb[light2] < 0)
        {
            bulb[light2] = instance_create(bulb[x], bulb[y], Light.index());
            bulb[image_index] = kLitFrame;
        }
        bulb[depth] = kCarriedDepth;
        bulb[x] = carryX;
        bulb[y] = carryY;
        bulb[image_angle] = turned;
        bulb[state] = fs_nullstate;
        if (!night)
        {
            bulb[life] -= 1;
            bulb[state] = fs_deadfloat;
            bulb[depth] = bulb[old_depth];
        }
    }
    if (hurt)
    {
        self[nightlight] = -1;
        self[nightlight_target] = -1;
        return;
    }
    if (night) return;
    blood_burst_at_xy(self[x], self[y]);
    const Place camera = ReadPlace(Camera.index());
    const pwl::Value d = point_distance(self[x], self[y], camera.x, camera.y) / 500;
    audio_play_sound(snd_trail.index(), 0, false, clamp(1 / (d * d), 0, 1));
    self[nightlight] = -1;
    self[nightlight_target] = -1;
}

// The night hide: walls, the east edge, the search for a bulbfish and the grab, the worry for its Luifin.
PWL_EVENT(Mizifin, User, 15)
{
    using namespace game::species::late;
    bool hide = true;
    fish_avoid_wall(100);
    if (self[x] > kEastEdge)
    {
        hide = false;
        if (self[y] > kEastRise)
            self[vspeed] -= kEastNudge;
        else
            self[hspeed] -= kEastNudge;
    }
    const bool carrying = self[nightlight] >= 0;
    if (carrying || self[y] > kDeepWater) hide = true;
    if (carrying) self[nightlight_target] = self[nightlight];
    const pwl::Instance chosen = self[nightlight_target] > 0 ? Live(self[nightlight_target]) : pwl::Instance{};
    const bool usable = chosen && chosen[state] != fs_dead && chosen[life] >= chosen[MAX_LIFE];
    // The diagnostic lines of the hide, once a hide each: written on every step they would make the only
    // allocations of a steady night or dawn frame.
    if (!carrying && !Flag(self[told_no_light]))
    {
        show_debug_message("Mizifin has no nightlight and is nighthiding.");
        self[told_no_light] = true;
    }
    if (!usable && !carrying)
    {
        if (self[y] < kDeepWater)
        {
            self[nightlight_target] = instance_nearest(kBulbSearchX, kBulbSearchY, Bulbfish.index());
            if (self[nightlight_target] >= 0 && Read(self[nightlight_target], state) != fs_onpath)
                self[nightlight_target] = fish_target_random_living_fish(Bulbfish.index());
        }
        else
        {
            self[nightlight_target] = instance_nearest(self[x], self[y], Bulbfish.index());
            if (self[nightlight_target] >= 0)
            {
                const pwl::Instance b = Live(self[nightlight_target]);
                if (!b || (b[state] != fs_onpath && b[state] != fs_special))
                    self[nightlight_target] = -1;
                else if (point_distance(self[x], self[y], b[x], b[y]) > kDeepSight)
                    self[nightlight_target] = -1;
                else if (collision_line(self[x], self[y], b[x], b[y], Wall.index(), true, true) >= 0)
                    self[nightlight_target] = -1;
            }
        }
        if (self[nightlight_target] >= 0 && !Flag(self[told_light_found]))
        {
            show_debug_message("Mizifin found a nightlight target.");
            self[told_light_found] = true;
        }
    }
    else if (!carrying && usable && self[concerned_timer] <= 0)
    {
        const pwl::Value bx = chosen[x], by = chosen[y];
        const pwl::Value bulbState = chosen[state];
        if (!(collision_line(self[x], self[y], bx, by, Wall.index(), true, false) >= 0) &&
            (bulbState == fs_onpath || bulbState == fs_special))
        {
            const pwl::Value d = point_distance(self[x], self[y], bx, by);
            if (d > kApproach)
            {
                self[target_x] = bx;
                self[target_y] = by;
                fish_elast_towards_target(kApproachPull, kApproachDrag);
                if (self[speed] > kApproachTop) self[speed] = kApproachTop;
            }
            else if (d > kGrab)
            {
                self[target_x] = bx;
                self[target_y] = by;
            }
            else
            {
                self[nightlight] = self[nightlight_target];
                self[nightlight_angle] = chosen[image_angle] - (self[image_angle] + 180);
                show_debug_message("Mizifin grabbed nightlight.");
            }
        }
    }
    // Its Luifin in the cat's paws: after the cat, the light dropped; then a while swimming to the Luifin. Nothing is
    // read of a Luifin that is not in play.
    const pwl::Instance mate = Live(self[lu]);
    const bool catHoldsMate =
        Flag(is_catswim_holding_species(Luifin.index())) && Read(Read(CatSwim.index(), holding), id) == self[lu];
    if (catHoldsMate)
    {
        const Place cat = ReadPlace(CatSwim.index());
        self[target_x] = cat.x;
        self[target_y] = cat.y;
        self[concerned_timer] = kWorrySteps;
        fish_elast_towards_target(0.005, 0.98);
        if (self[nightlight] > 0)
        {
            for (pwl::Instance& bulb : pwl::with(self[nightlight]))
            {
                bulb[state] = fs_special;
                bulb[depth] = kDroppedDepth;
            }
            self[nightlight] = -1;
        }
    }
    else if (self[concerned_timer] > 0)
    {
        self[concerned_timer] -= 1;
        if (mate)
        {
            self[target_x] = mate[x];
            self[target_y] = mate[y];
            fish_elast_towards_target(0.015, 0.8);
        }
    }
    if (hide) pwl::inherited();
}

PWL_EVENT(Mizifin, User, 2)
{
    game::species::late::OneTestReturn(self);
}

LATE_TRAILER(Mizifin, kMizifinBite)
