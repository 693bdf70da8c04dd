// The behaviour scripts of free-swimming fish: steering, avoidance of fish and walls, fleeing, target choice, node
// paths and the navigation graph. The objects and fields they share, and small readers of other instances.
#pragma once

#include "fish/FishObject.h"

#include <algorithm>
#include <initializer_list>
#include <span>

PWL_DECLARE_SCRIPT(fish_elast_towards_target)
PWL_DECLARE_SCRIPT(fish_dirspeed_jitter)
PWL_DECLARE_SCRIPT(fish_avoid_fish)
PWL_DECLARE_SCRIPT(fish_shove_schoolmates)
PWL_DECLARE_SCRIPT(fish_flock)
PWL_DECLARE_SCRIPT(fish_fleelarge)
PWL_DECLARE_SCRIPT(fish_fleehuge)
PWL_DECLARE_SCRIPT(fish_started_fleeing)
PWL_DECLARE_SCRIPT(fish_standard_step13)
PWL_DECLARE_SCRIPT(fish_avoid_wall)
PWL_DECLARE_SCRIPT(fish_avoid_wall_scale)
PWL_DECLARE_SCRIPT(fish_avoid_wall2)
PWL_DECLARE_SCRIPT(fish_avoid_wall2_scale)
PWL_DECLARE_SCRIPT(fish_avoid_wall_stun)
PWL_DECLARE_SCRIPT(fish_target_nearest_fish_optimized)
PWL_DECLARE_SCRIPT(fish_target_nearest_fish_late_optimized)
PWL_DECLARE_SCRIPT(fish_target_furthest_fish_optimized)

namespace game::fish::behaviour
{

using namespace game::fish::record;

inline pwl::Object FishLarge{"FishLarge", 31}, FishHuge{"FishHuge", 43}, FishLargeLate{"FishLargeLate", 97},
    Wall{"Wall", 302}, CaveRock{"CaveRock", 572}, Crayfin{"Crayfin", 91}, Mizifin{"Mizifin", 108},
    Sibilfin{"Sibilfin", 25};

inline pwl::Var target{"target"}, target_x{"target_x"}, target_y{"target_y"}, nearest_big{"nearest_big"},
    distance_to_big{"distance_to_big"}, flee_force{"flee_force"}, speed_decay{"speed_decay"}, fearless{"fearless"},
    isVisible{"isVisible"}, scrape{"scrape"}, checkdir{"checkdir"}, collided{"collided"},
    collided_previous{"collided_previous"}, safe_x{"safe_x"}, safe_y{"safe_y"}, safe_dir{"safe_dir"}, i{"i"},
    sdist{"sdist"}, collision{"collision"}, impulse{"impulse"}, room_height{"room_height"};

inline pwl::Function instance_nearest{"instance_nearest"}, instance_furthest{"instance_furthest"},
    instance_number{"instance_number"}, instance_find{"instance_find"}, instance_place{"instance_place"},
    ds_list_create{"ds_list_create"}, ds_list_destroy{"ds_list_destroy"}, ds_list_size{"ds_list_size"},
    ds_list_add{"ds_list_add"}, ds_list_find_value{"ds_list_find_value"}, irandom_range{"irandom_range"};

inline pwl::Function variable_global_set{"variable_global_set"};

// What a script asset's body does for each function it declares: binds the compiled function, as an unbound method
// value, to the global variable of the function's name.
inline void BindScript(const char* name, CompiledScriptFunction function)
{
    variable_global_set(name, pwl::method(function));
}

// The active instance an id or object names (its first one), or none: a destroyed or deactivated instance is none.
inline pwl::Instance Resolve(const pwl::Value& target)
{
    for (pwl::Instance& it : pwl::with(target))
        return it;
    return {};
}

// A point inside the solid terrain (a Wall or a descendant), by the walls' precise masks.
inline bool InWall(const pwl::Value& px, const pwl::Value& py)
{
    return collision_point(px, py, Wall.index(), true, false) >= 0;
}

inline pwl::Var xprevious{"xprevious"}, yprevious{"yprevious"};

// The solid rocks outside the Wall family, which no wall avoidance sees: the reef's rock and the seabed's rocks
// beside it under the reef, the bank above the water by the jetty and the rock under it, the cave's big rock and the
// breakable rocks. And the night chasm's walls: rock where they are drawn, but not solid, since the night hide swims
// every hider through them to the shaft; a fish roaming the sea by a rule of its own turns from them.
inline pwl::Object ReefRock{"Rock", 571}, SeabedRock{"SeabedRock", 598}, Bank{"Cliff", 288},
    BankRock{"CliffBottom", 162}, CaveRockBig{"CaveRockBig", 574}, BreakableRock{"BreakableRock", 583},
    ChasmWall{"ChasmRock", 620};
// The top of the sea's unseen deep floor, a big cave rock over the floor and the pocket under the chasm, through which
// a sleeper sinks to its bed: no rock to a fish that goes down into the pocket or comes up from it.
inline constexpr double kDeepFloorTop = 15250;

// How a fish that backed out of a rock turns: about (both speeds reversed), out to sea (off the rock's face, a leftward
// speed always turned to the right), or off the rock's face (the speed into the face reversed, the speed along it kept:
// the speed across where the move across met the rock, the sink or rise where the move up or down did, both where each
// did or only the whole move did). Off the face its heading is mirrored, so its body does not swing into the rock.
enum class Turn
{
    About,
    OutToSea,
    Off
};

inline pwl::Function collision_rectangle{"collision_rectangle"};
inline pwl::Var bbox_left{"bbox_left"}, bbox_top{"bbox_top"}, bbox_right{"bbox_right"}, bbox_bottom{"bbox_bottom"};

// Whether the fish's body (its box) moved by (dx, dy) lies in an instance of the rock (by the rock's precise mask).
inline bool BodyInRock(pwl::Instance& self, const pwl::Object& rock, const pwl::Value& dx, const pwl::Value& dy)
{
    return collision_rectangle(self[bbox_left] + dx, self[bbox_top] + dy, self[bbox_right] + dx, self[bbox_bottom] + dy,
                               rock.index(), true, false) >= 0;
}

// A fish rising from the deep (a returning fish that sank too deep rises straight up before it steers for home) whose
// body, from where it lies up to y `top`, meets the rock swims out of its way sideways at `pace` a step, its rise held:
// to the side where that column is clear at the shorter reach, at equal reaches the side of its home first. It rises
// once the column is clear, and the step it comes clear (its column where its move began met the rock) its sideways
// drift ends. Whether it turned aside.
inline bool RiseBesideRock(pwl::Instance& self, const pwl::Object& rock, const pwl::Value& top, double pace)
{
    const auto column = [&](const pwl::Value& dx)
    {
        return collision_rectangle(self[bbox_left] + dx, pwl::Library::min(top, self[bbox_top]), self[bbox_right] + dx,
                                   self[bbox_bottom], rock.index(), true, false) >= 0;
    };
    if (!column(0))
    {
        if (self[xprevious] != self[x] && column(self[xprevious] - self[x])) self[hspeed] = 0;
        return false;
    }
    const double home = self[game::fish::TRUE_START_X] > self[x] ? 1.0 : -1.0;
    for (double reach = 8; reach <= 512; reach *= 2)
        for (const double side : {home, -home})
            if (!column(side * reach))
            {
                self[hspeed] = side * pace;
                self[vspeed] = 0;
                return true;
            }
    return false;
}

// The heading round the rock of a fish whose straight way home meets it: the way of each corner of its body to where
// that corner lies at (homeX, homeY). Its body on the rock, it heads out of it sideways, to the side where its body is
// clear at the shorter reach (at equal reaches the side of its home first), straight up where neither is within 512;
// under the rock's top, where its body's way across to its home's side meets the rock, it heads straight up; over the
// top it heads across to its home's side. Whether its way meets the rock (and `heading` was set).
inline bool WayRoundRock(pwl::Instance& self, const pwl::Object& rock, const pwl::Value& homeX, const pwl::Value& homeY,
                         double& heading)
{
    const pwl::Value dx = homeX - self[x], dy = homeY - self[y];
    // The corners' ways lie in the box their ends span, reaching a pixel further left and up (a line meets a box up
    // to a pixel beyond its right and bottom edges where collision edges are whole pixels): where no box of the rock
    // meets that, no way meets the rock.
    {
        const pwl::Value left = self[bbox_left], top = self[bbox_top], right = self[bbox_right],
                         bottom = self[bbox_bottom];
        const double xs[] = {left.real(), right.real(), (left + dx).real(), (right + dx).real()};
        const double ys[] = {top.real(), bottom.real(), (top + dy).real(), (bottom + dy).real()};
        const pwl::Object* const rocks[] = {&rock};
        if (pwl::first_box_meeting(std::ranges::min(xs) - 1, std::ranges::min(ys) - 1, std::ranges::max(xs),
                                   std::ranges::max(ys), rocks) < 0)
            return false;
    }
    bool meets = false;
    for (const pwl::Var* across : {&bbox_left, &bbox_right})
        for (const pwl::Var* upOrDown : {&bbox_top, &bbox_bottom})
        {
            const pwl::Value cx = self[*across], cy = self[*upOrDown];
            meets = meets || collision_line(cx, cy, cx + dx, cy + dy, rock.index(), true, false) >= 0;
        }
    if (!meets) return false;
    const double home = dx > 0 ? 1.0 : -1.0;
    heading = 90;
    if (BodyInRock(self, rock, 0, 0))
    {
        for (double reach = 8; reach <= 512; reach *= 2)
            for (const double side : {home, -home})
                if (!BodyInRock(self, rock, side * reach, 0))
                {
                    heading = side > 0 ? 0 : 180;
                    return true;
                }
        return true;
    }
    const bool under = collision_rectangle(pwl::Library::min(self[bbox_left], self[bbox_left] + dx), self[bbox_top],
                                           pwl::Library::max(self[bbox_right], self[bbox_right] + dx),
                                           self[bbox_bottom], rock.index(), true, false) >= 0;
    if (!under) heading = home > 0 ? 0 : 180;
    return true;
}

// Whether the fish's point moved by (dx, dy) lies in an instance of the rock (by the rock's precise mask).
inline bool PointInRock(pwl::Instance& self, const pwl::Object& rock, const pwl::Value& dx, const pwl::Value& dy)
{
    return collision_point(self[x] + dx, self[y] + dy, rock.index(), true, false) >= 0;
}

// A fish whose point lies in the rock heads for the nearest water: the first of eight headings along which its point
// is clear of the rock, 4, 8, 16 ... 256 pixels on, at its own speed (2 a step at least). Whether it found one.
inline bool HeadOutOfRock(pwl::Instance& self, const pwl::Object& rock)
{
    for (double reach = 4; reach <= 256; reach *= 2)
        for (double heading = 0; heading < 360; heading += 45)
        {
            const pwl::Value dx = lengthdir_x(reach, heading), dy = lengthdir_y(reach, heading);
            if (PointInRock(self, rock, dx, dy)) continue;
            const pwl::Value pace = pwl::Library::max(self[speed], 2);
            self[hspeed] = lengthdir_x(pace, heading);
            self[vspeed] = lengthdir_y(pace, heading);
            return true;
        }
    return false;
}

// A fish whose body (its mask as drawn) lies on the rock while its point is clear heads off it: the first of eight
// headings along which its box is clear of the rock, 4, 8, 16 ... 256 pixels on, at its own speed (1 a step at least,
// the school fish's own floor: only its body's edge lies on the face, and at the 2 a step of a fish whose point is in
// the rock a jetty school fish, drifting at half a pixel a step, was thrown a hundred pixels out under the rod tip).
// A fish in the water takes no heading that carries its point out of it (up off a post of the jetty just under the
// surface, a school fish would leap out beside the moored boat). Whether it found one.
inline bool HeadOffRock(pwl::Instance& self, const pwl::Object& rock)
{
    const bool inTheWater = self[y] >= kWaterLine;
    const pwl::Value pace = pwl::Library::max(self[speed], 1);
    for (double reach = 4; reach <= 256; reach *= 2)
        for (double heading = 0; heading < 360; heading += 45)
        {
            const pwl::Value dx = lengthdir_x(reach, heading), dy = lengthdir_y(reach, heading);
            if (inTheWater && self[y] + pwl::Library::min(dy, lengthdir_y(pace, heading)) < kWaterLine) continue;
            if (BodyInRock(self, rock, dx, dy)) continue;
            self[hspeed] = lengthdir_x(pace, heading);
            self[vspeed] = lengthdir_y(pace, heading);
            return true;
        }
    return false;
}

// A fish whose move of this step carried its body (its box) into a rock outside the Wall family (by the rock's precise
// mask) takes back the part of the move that met the rock and turns. Whether it did. By its point alone, a fish lay
// with half its body in the rock (a school fish against the rock under the bank, a Spallow on the seabed's). The part
// of the move along the rock's face is kept (the move across where only the move up or down met it, and the other way
// round): taken back whole, a fish pulled into the rock by its home or its target stood against it every step. A body
// that already lay on the rock where the move began (its box turned onto it by its pose, thrown there, or pushed by
// its school) swims off it: only a move that carries its point into the rock is taken back, judged by its point, so a
// fish behind a post of the jetty, its box over the post, is not put back every step by the post it swims away from;
// while its mask as drawn lies on the rock it heads off it (let be, a fish steering at a home or a target behind the
// rock's face lay with half its body in the rock for seconds, its point at the face). A fish whose point lay in the
// rock already heads for the nearest water, its move kept: put back every step, it stood dead in the rock.
inline bool BackOutOfRock(pwl::Instance& self, const pwl::Object& rock, Turn turn = Turn::About)
{
    if (!BodyInRock(self, rock, 0, 0)) return false;
    const pwl::Value back_x = self[xprevious] - self[x], back_y = self[yprevious] - self[y];
    const bool layOnIt = BodyInRock(self, rock, back_x, back_y);
    if (layOnIt && !PointInRock(self, rock, 0, 0))
        return instance_place(self[x], self[y], rock.index()) >= 0 && HeadOffRock(self, rock);
    if (layOnIt && PointInRock(self, rock, back_x, back_y)) return HeadOutOfRock(self, rock);
    // Which part of the move met the rock, the one across or the one up or down: by the body, or by the point for a
    // body that lay on the rock.
    const auto meets = [&](const pwl::Value& dx, const pwl::Value& dy)
    { return layOnIt ? PointInRock(self, rock, dx, dy) : BodyInRock(self, rock, dx, dy); };
    const bool acrossMet = meets(0, back_y);
    const bool upOrDownMet = meets(back_x, 0);
    const bool keepUpOrDown = acrossMet && !upOrDownMet, keepAcross = upOrDownMet && !acrossMet;
    if (!keepAcross) self[x] = self[xprevious];
    if (!keepUpOrDown) self[y] = self[yprevious];
    const bool across = turn == Turn::About || acrossMet || !upOrDownMet;
    const bool upOrDown = turn == Turn::About || upOrDownMet || !acrossMet;
    // Out to sea a leftward speed is turned to the right whatever met the rock; a rightward one only where the move
    // across met it (a post of the jetty on its right): kept, it swam into the post again every step.
    if (turn == Turn::OutToSea ? self[hspeed] < 0 || across : across) self[hspeed] = -self[hspeed];
    if (upOrDown) self[vspeed] = -self[vspeed];
    return true;
}

// A fish about to swim into a rock: when the move its speeds make next (its body now clear of the rock) would carry its
// body onto it, the part of the move that meets it is turned, the move across or the one up or down (both where each
// alone meets it or where neither does). Judged only after the move, a fish pulled at the rock by a spring lay against
// its face: put back one step, pulled in again the next. Whether it turned.
inline bool TurnBeforeRock(pwl::Instance& self, const pwl::Object& rock)
{
    const pwl::Value dx = self[hspeed], dy = self[vspeed];
    if (BodyInRock(self, rock, 0, 0) || !BodyInRock(self, rock, dx, dy)) return false;
    const bool acrossMeets = BodyInRock(self, rock, dx, 0), upOrDownMeets = BodyInRock(self, rock, 0, dy);
    if (acrossMeets || !upOrDownMeets) self[hspeed] = -dx;
    if (upOrDownMeets || !acrossMeets) self[vspeed] = -dy;
    return true;
}

// BackOutOfRock for each of the rocks in turn until one backs the fish out: whether one did. Nearly every fish lies far
// from every rock on nearly every step, so the rocks are first searched together by their instances' boxes: a rock
// no box of which the fish's box meets has no instance its body lies in, and is passed over.
inline bool BackOutOfRocks(pwl::Instance& self, std::initializer_list<const pwl::Object*> rocks,
                           Turn turn = Turn::About)
{
    const pwl::Value left = self[bbox_left], top = self[bbox_top], right = self[bbox_right], bottom = self[bbox_bottom];
    const std::span<const pwl::Object* const> all(rocks.begin(), rocks.size());
    for (size_t from = 0; from < all.size(); ++from)
    {
        const int met = pwl::first_box_meeting(left, top, right, bottom, all.subspan(from));
        if (met < 0) return false;
        from += size_t(met);
        if (BackOutOfRock(self, *all[from], turn)) return true;
    }
    return false;
}

// A fish that steers off none of the rocks: a move of this step that carried its body into one (a wall, the cave's
// rocks, a breakable rock, the seabed's or the reef's rock, the bank or the rock under it) goes back, the fish turning
// as `turn` says. Whether it did.
inline bool BackOutOfEveryRock(pwl::Instance& self, Turn turn)
{
    return BackOutOfRocks(
        self, {&Wall, &CaveRock, &CaveRockBig, &BreakableRock, &SeabedRock, &ReefRock, &BankRock, &Bank}, turn);
}

// The flight check both threat scripts share: the fish records its distance to the threat and starts fleeing within
// 100 pixels per display size of the threat above 2 (10 pixels more while it is already fleeing).
template <class Self> void FleeWithinReach(Self& self, const pwl::Instance& threat)
{
    self[distance_to_big] = point_distance(self[x], self[y], threat[x], threat[y]);
    const pwl::Value reach = 100 * (threat[display_size] - 2);
    if (self[distance_to_big] < reach || (self[state] == fs_fleeing && self[distance_to_big] < reach + 10))
        fish_started_fleeing();
}

} // namespace game::fish::behaviour
