// The multi-part creatures (Abyssal, Dragon, Problematicus): a head that is the fish creates its parts, places them
// every End Step and destroys them with itself; a part follows its anchor's angle with a lag that absorbs the
// anchor's turns, held within a limit and closing by a tenth every step.
#pragma once

#include "species/Bout.h"

PWL_DECLARE_SCRIPT(fish_abyssaldraw)
PWL_DECLARE_SCRIPT(fish_dragondraw)
PWL_DECLARE_SCRIPT(fish_problemdraw)

namespace game::species::parts
{

using namespace game::species::huge;

inline pwl::Var body_{"body"}, body_angle_last{"body_angle_last"}, image_angle_offset{"image_angle_offset"},
    image_angle_offset_max{"image_angle_offset_max"}, long_lunge{"long_lunge"}, lunge_range_saved{"lunge_range_saved"},
    view_current{"view_current"};

// The giants' fight after their parent's Create: at their depth, shown huge, never limping nor tiring of a drag, a
// pull of 2.5, back after a week, 300 stamina, drawn at their scale, the target point at home, out at night.
constexpr rows::Steps GiantFight(double atDepth, double scale)
{
    return {{depth, atDepth},
            {display_size, 4},
            {limp_frames, -1},
            {thrall_frames, -1},
            {thrall_force, 2.5},
            {RESPAWN_DELAY, 604800000},
            {MAX_STAMINA, 300},
            {image_xscale, scale},
            {image_yscale, scale},
            rows::Copy(target_x, start_x),
            rows::Copy(target_y, start_y),
            {stayOutAtNight, true}};
}
inline pwl::Function instance_number{"instance_number"};

// The view the sonar draws in: a head draws nothing there.
inline constexpr int32_t kSonarView = 3;

// Whether an id names a part that is there.
inline bool PartThere(const pwl::Value& part)
{
    return !part.undefined() && part >= 0 && instance_exists(part);
}

// A lagging part's Create: the limit of 45 degrees, no lag yet, the scale 0.4.
inline void LagCreate(pwl::Instance& self)
{
    rows::Assign(self, {{image_angle_offset_max, 45},
                        {image_angle_offset, 0},
                        {body_angle_last, 0},
                        {image_xscale, 0.4},
                        {image_yscale, 0.4}});
}

// A head's pose (its user event 14, which its Draw runs): the usual pre-draw and then its own, on every view but the
// sonar's.
template <class Pose> void DrawHead(const Pose& pose)
{
    if (pwl::builtin(view_current) == kSonarView) return;
    fish_predraw_switchcase(0, 0, 0, 0, 0);
    pose(0, 0, 0, 0, 0);
}

// A lagging part's Step; `mirror` copies the anchor's vertical flip too. A part whose anchor is gone keeps its pose.
inline void Lag(pwl::Instance& self, bool mirror = false)
{
    const pwl::Value anchor = self[body_];
    if (!PartThere(anchor)) return;
    const pwl::Value angle = Read(anchor, image_angle);
    self[image_angle_offset] += angle_difference(self[body_angle_last], angle);
    self[image_angle_offset] =
        pwl::Library::clamp(self[image_angle_offset], -self[image_angle_offset_max], self[image_angle_offset_max]);
    self[image_angle] = angle + self[image_angle_offset];
    self[body_angle_last] = angle;
    self[image_angle_offset] *= 0.9;
    if (mirror) self[image_yscale] = Read(anchor, image_yscale);
}

// Puts a part `distance` x the reference's x scale behind the reference (opposite its heading, image_angle + 180),
// turned by `turn` degrees, at the given depth. A part that is gone is skipped.
inline void PlaceBehind(const pwl::Value& part, const pwl::Value& ref, double distance, const pwl::Value& turn,
                        const pwl::Value& partDepth)
{
    if (!PartThere(part) || !PartThere(ref)) return;
    const pwl::Value rx = Read(ref, x), ry = Read(ref, y), xs = Read(ref, image_xscale), a = Read(ref, image_angle);
    const pwl::Value L = -distance * xs, A = a + 180 + turn;
    for (pwl::Instance& p : pwl::with(part))
    {
        p[x] = rx + lengthdir_x(L, A);
        p[y] = ry + lengthdir_y(L, A);
        p[depth] = partDepth;
    }
}

// Destroys a part that is there.
inline void DestroyPart(const pwl::Value& part)
{
    if (PartThere(part)) pwl::with(part, [] { instance_destroy(); });
}

// The wander of the deep heads (Abyssal, Problematicus): a pull to the target, a drag, now and then a new target in
// the band 3294 to 4400 deep between start_x - 5000 and start_x + 3000, the speed held between 15 and 30.
inline void DeepWander(pwl::Instance& self, bool mirrorAt3000)
{
    self[hspeed] += (self[target_x] - self[x]) * 0.02;
    self[vspeed] += (self[target_y] - self[y]) * 0.02;
    self[speed] *= 0.98;
    if (pwl::Library::random(1) < 1.0 / 120)
    {
        self[target_x] = self[start_x] - 1000 + 4 * lengthdir_x(1000, pwl::Library::random(360));
        self[target_y] = 4294 + lengthdir_y(1000, pwl::Library::random(360));
        if (self[target_y] > 4400) self[target_y] = 8800 - self[target_y];
        if (mirrorAt3000 && self[target_y] < 3000) self[target_y] = 6000 - self[target_y];
    }
    if (self[speed] < 15) self[speed] = 15;
    if (self[speed] > 30) self[speed] = 30;
}

// The lunge speed of the next lunging step: 12 within 1000 of the Lure, growing by 1 every 20 beyond (962 from
// 20000 on).
inline pwl::Value FarLungeSpeed(const pwl::Value& d)
{
    return d > 1000 ? pwl::Value(12 + (d - 1000) / 20) : pwl::Value(12);
}
inline pwl::Value LureDistance(pwl::Instance& self)
{
    const Place lure = ReadPlace(Lure.index());
    return pwl::Library::clamp(point_distance(self[x], self[y], lure.x, lure.y), 0, 20000);
}

} // namespace game::species::parts
