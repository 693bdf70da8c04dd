// The swimming cat: its record and companions, the swim step (water line, motion, limits, walls, the tracker the
// camera follows), breath and the pull back to the boat, pointing and pose, what it carries and clings to, and the
// frame events, keys, leaving the room and the end of the swim. The grab and the let-go are in CatSwim_hold.cpp.
#include "compat/Compat.h"
#include "player/Player.h"

namespace game::player
{
namespace
{
pwl::Var image_speed_of{"image_speed"};

// Speeds are in pixels per step before kPositionFactor: at the cap of 10 with a frame factor of 1,
// Integrate moves the cat 10 * 1.5 = 15 pixels.
constexpr double kPositionFactor = 1.5, kGravity = 0.5, kSwimPower = 1.5, kMaxSwim = 10, kDamping = 0.95;
constexpr double kLeftShore = 800, kBottomMargin = 100, kRightCatch = 10, kRightCatchBelow = 1144;
constexpr double kExhaustedSteps = 600, kArrival = 150, kPullDepth = 1794, kPullReach = 1000;
constexpr double kSwimAnimation = 0.1, kWhite = 16777215, kPaddedDepth = -18.8101;

// Breath is kept on BreathBar, not on the cat. The result can be undefined, which PullBack treats
// as breath left.
pwl::Value Breath()
{
    return Read(BreathBar.index(), breath);
}
// Nothing stops the value at zero: it has to go negative, because PullBack takes a breath below 0
// as the sign of exhaustion.
void SpendBreath(const pwl::Value& amount)
{
    for (pwl::Instance& bar : pwl::with(BreathBar))
        bar[breath] = bar[breath] - amount;
}

// The light factor: 1 with no light, a quarter within 200 pixels of the nearest, up to 1.75 from 300 pixels away.
pwl::Value LightFactor(const pwl::Instance& self)
{
    if (!instance_exists(Light.index())) return 1;
    const pwl::Value light = instance_nearest(self[x], self[y], Light.index());
    const Place at = ReadPlace(light);
    const pwl::Value d = point_distance(self[x], self[y], at.x, at.y);
    if (d < 200) return 0.25;
    // At 250 pixels this gives 1 + 50 / 100 = 1.5. The factor steps from 0.25 straight to 1 at 200
    // pixels.
    return 1 + clamp((d - 200) / 100, 0, 0.75);
}

bool InCatWall(const pwl::Value& px, const pwl::Value& py)
{
    // collision_point answers with an instance id or a negative value for no hit, hence the test
    // against 0.
    return collision_point(px, py, CatCollidable.index(), true, true) >= 0;
}

// Step calls this twice once OutsideRoom has set off_map: first so that the step starts without
// speed, then at the end to undo whatever the pull, the motion or the walls moved in between.
void PinOffMap(pwl::Instance& self)
{
    if (!self[off_map]) return;
    self[swim_x] = 0;
    self[swim_y] = 0;
    self[drift_x] = 0;
    self[drift_y] = 0;
    self[x] = self[off_x];
    self[y] = self[off_y];
}

// Out of breath: drawn toward the boat, the swim ends within 150 pixels of it, and after 600 steps the cat drowns.
void PullBack(pwl::Instance& self, const pwl::Value& t)
{
    const pwl::Value left = Breath();
    if (left.undefined() || left >= 0)
    {
        self[breathbar_timer] = 0;
        return;
    }
    self[breathbar_timer] += 1;
    // The timer counts steps, not scaled time, and starts over as soon as breath is back at 0 or
    // more. The instance check keeps the ending from being created again on each later step.
    if (self[breathbar_timer] > kExhaustedSteps && !instance_exists(CreditsShort.index()))
    {
        Keeper[bad_ending] = true;
        instance_create(0, 0, CreditsShort.index());
    }
    const pwl::Instance boat = First(Boat);
    if (!boat) return;
    const pwl::Value dir = point_direction(self[x], self[y], boat[x], boat[y]);
    const pwl::Value dist = point_distance(self[x], self[y], boat[x], boat[y]);
    // The pull weakens toward the boat: half strength at 500 pixels, and a floor of a tenth below
    // 100 so that it does not die out. swim_speed is the value from the previous step, so a cat
    // that was above the water gets no pull.
    const pwl::Value pull = self[swim_speed] * t * clamp(dist / kPullReach, 0.1, 1);
    self[swim_x] += lengthdir_x(pull, dir);
    self[swim_y] += lengthdir_y(pull, dir);
    self[image_speed_of] = kSwimAnimation;
    // drain_breath is left alone here, so being pulled does not itself spend breath.
    self[is_swimming] = true;
    // Refilled on each exhausted step, so with empty paws the Ctrl event keeps counting down and
    // does not get to set held_control.
    if (self[holding] <= 0) self[ctrl_cooldown] = 10;
    // End Step acts on this flag, so the rest of this step still runs on a living instance.
    if (dist < kArrival) self[destroy_soon] = true;
    // Below this depth the position itself is moved, a tenth of the height gap per step: 1000
    // pixels under the boat the cat rises 100, then 90, and so on, whatever its speed.
    if (self[y] > kPullDepth)
    {
        event_user(1);
        self[y] += (boat[y] - self[y]) * 0.1;
    }
    if (abs(self[x] - boat[x]) > kPullReach) self[x] += (boat[x] - self[x]) * 0.01;
}

struct Pose
{
    // A pose applies while the heading is less than half_width degrees from centre; the bound
    // itself is excluded.
    double centre, half_width;
    const pwl::Sprite* sprite;
    const pwl::Sprite* mask;
    double angle_offset, xscale, yscale;
};
// Order matters, since the first match wins. Down covers 225 to 315 and overlaps both side poses,
// so a heading of 230 is drawn as down, not left. Between 60 and 70, and between 110 and 120,
// nothing matches and the last pose stays.
const Pose kPoses[] = {
    {90, 20, &CatSwimUpSprite, &CatSwimUpMask, -90, 0.6, 0.6},
    {270, 45, &CatSwimDownSprite, &CatSwimDownMask, -270, 0.6, 0.6},
    {0, 60, &CatSwimSideSprite, &CatSwimSideMask, 0, 0.5, 0.5},
    {180, 60, &CatSwimSideSprite, &CatSwimSideMask, -180, -0.5, 0.5},
};

// Depth, the reach vector from last step's pose, the HUD lock, the pointing direction and this step's pose.
void PointAndPose(pwl::Instance& self)
{
    self[depth] = kPaddedDepth;
    // Recovers the heading from the sprite by undoing the pose's offset. Swimming left at 180
    // gives image_angle 0 and a negative xscale, so d = 0 - 90 - 90 = -180, the same direction.
    // The up and down sprites are drawn a quarter turn off, which the next two lines correct.
    pwl::Value d = self[image_angle] - 90 + sign(self[image_xscale]) * 90;
    if (self[sprite_index] == CatSwimDownSprite.index()) d = d - 90;
    if (self[sprite_index] == CatSwimUpSprite.index()) d = d + 90;
    self[touch_x_unit] = lengthdir_x(1, d);
    self[touch_y_unit] = lengthdir_y(1, d);
    // Set again on each step of the swim; the Destroy event releases it.
    Keeper[hide_ui_lock] = true;

    // Clinging, the cat turns a tenth of the remaining angle per step, the short way round: from
    // 350 toward 10 it turns by 2. Otherwise it faces its motion, and at a speed of 2 or less the
    // old heading is kept so that it does not jump about.
    if (self[holding_big])
    {
        const Place at = ReadPlace(self[anchor]);
        const pwl::Value toward = point_direction(self[x], self[y], at.x, at.y);
        self[direction_pointing] += angle_difference(toward, self[direction_pointing]) * 0.1;
    }
    else if (point_distance(0, 0, self[swim_x], self[swim_y]) > 2)
        self[direction_pointing] = point_direction(0, 0, self[swim_x], self[swim_y]);

    const pwl::Value heading = self[direction_pointing];
    for (const Pose& pose : kPoses)
    {
        if (abs(angle_difference(heading, pose.centre)) >= pose.half_width) continue;
        self[can_grab] = true;
        self[sprite_index] = pose.sprite->index();
        // The collider takes the mask that belongs to the sprite; CopyPoseTo later gives it the
        // same angle and scale, and the two must stay matched.
        Write(self[collider], sprite_index, pose.mask->index());
        self[image_angle] = heading + pose.angle_offset;
        self[image_xscale] = pose.xscale;
        // True for either side pose; the sprite is turned over only if the cat is also clinging
        // and already snapped to its hold point.
        const bool upside_down = pose.centre == 0 || pose.centre == 180;
        self[image_yscale] = upside_down && self[holding_big] && self[snapped] ? -pose.yscale : pose.yscale;
        break;
    }
}

// A big fish the cat may lift into its paws from level 42.
bool Liftable(const pwl::Instance& fish)
{
    // The level is tested by Climb, not here.
    return fish[display_size] == 2 || fish[state] == fs_caught || static_cast<bool>(fish[hasGivenExperience]) ||
           (fish[object_index] == Elder_Orwellian.index() && static_cast<bool>(fish[superstunned]));
}

// Clinging to a big fish: the cat closes in on its hold point 40 pixels from the anchor, and once there may lift it.
void Climb(pwl::Instance& self)
{
    const pwl::Instance fish = Live(self[holding]);
    // hold_flip remembers the last yscale seen, so the angle is mirrored once per turn of the
    // fish: 30 becomes 150.
    if (fish && self[hold_flip] != fish[image_yscale])
    {
        self[hold_flip] = fish[image_yscale];
        self[image_angle] = 180 - self[image_angle];
    }
    const pwl::Instance anchor_at = Live(self[anchor]);
    if (!anchor_at) return;
    // The hold point lies on the cat's own side of the anchor: a cat 100 pixels to the right of it
    // aims for the point 40 pixels to the right.
    const pwl::Value a = point_direction(anchor_at[x], anchor_at[y], self[x], self[y]);
    const pwl::Value px = anchor_at[x] + lengthdir_x(40, a), py = anchor_at[y] + lengthdir_y(40, a);
    const pwl::Value dd = point_distance(self[x], self[y], px, py);
    // Once snapped, the cat is put on the point on each step however far the anchor moved, with no
    // new approach.
    if (dd < 10 || self[snapped])
    {
        self[x] = px;
        self[y] = py;
        self[snapped] = true;
        const pwl::Value held = anchor_at[fish_of];
        const pwl::Instance big = Live(held);
        if (held > 0 && big && Keeper[level] >= 42 && Liftable(big)) catswim_pickup(held);
        return;
    }
    self[saved_speed] = clamp(self[saved_speed], 1, 10);
    const pwl::Value toward = point_direction(self[x], self[y], px, py);
    // dd is at least 10 here, so the division is safe from zero and adds at most 1: with
    // saved_speed 1 the step is 1.1 at 100 pixels and 2 at 10.
    const pwl::Value step = 10 / dd + self[saved_speed];
    self[x] += lengthdir_x(step, toward);
    self[y] += lengthdir_y(step, toward);
    self[image_speed_of] = kSwimAnimation;
}

// Keeps the flip of what the cat holds in step with the way the cat faces.
void KeepFacing(pwl::Instance& self, pwl::Instance& held, double towards)
{
    // hold_flip takes its sign from the cat's xscale, and the held yscale follows it, times
    // towards. The boat's hold passes -1, which reverses the flip.
    if (sign(self[hold_flip]) != sign(self[image_xscale])) self[hold_flip] = self[hold_flip] * -1;
    if (self[hold_flip] != held[image_yscale] * towards) held[image_yscale] = self[hold_flip] * towards;
}

// What the paws hold: ahead along the heading, or laid in the boat's hold under the cat.
void PlaceHeld(pwl::Instance& self)
{
    if (!(self[holding] > 0)) return;
    pwl::Instance held = Live(self[holding]);
    if (!held) return;
    const pwl::Value sx = self[swim_x];
    // A fish stuck to the cat is placed by offsets from the cat; otherwise the offsets below are
    // measured from the boat.
    if (held[stick_target] == self[id])
    {
        held[stick_angle] = self[direction_pointing] - self[image_angle];
        held[stick_x_offset] = 0.25 * sx;
        held[stick_y_offset] = 3;
        // The fish hangs across the heading and leans with sideways speed, by 70 degrees at most.
        // Heading 0, facing right, sx 10: 90 - 25 + 180 = 245. It then turns a fifth of the way
        // there per step.
        pwl::Value target = self[direction_pointing] + 90 - clamp(sign(self[image_xscale]) * 2.5 * abs(sx), -70, 70);
        if (self[image_xscale] > 0) target = target + 180;
        held[image_angle] -= angle_difference(held[image_angle], target) * 0.2;
        const pwl::Value off = abs(angle_difference(self[direction_pointing], -90));
        // Up to 120 degrees away from straight down the reach is full and stick_dist is 40.
        // Straight up, 120 / 180 gives about 13. The zero test avoids dividing by zero when
        // pointing straight down.
        const pwl::Value reach = off == 0 ? pwl::Value(1) : clamp(120 / off, 0, 1);
        held[stick_dist] = 80 * reach - 40;
        KeepFacing(self, held, 1);
        return;
    }
    const pwl::Instance boat = First(Boat);
    if (!boat) return;
    self[tar_x] = self[x] + 0.25 * sx;
    self[tar_y] = self[y] - 5;
    held[stick_dist] = 0;
    held[stick_x_offset] = self[tar_x] - boat[x];
    // y grows downward, so min takes the higher place: the fish follows the cat but does not sink
    // below the deposit depth at that x.
    held[stick_y_offset] = min(boat_deposit_depth_at_x(self[tar_x]), self[tar_y] - boat[y]);
    held[image_angle] = 90 + 90 * sign(sx) + clamp(3 - held[display_size], 0, 2) * sign(self[image_xscale]) * abs(sx);
    held[depth] = boat[depth] + 0.1;
    KeepFacing(self, held, -1);
}

// The distance factor of the drains: 0 at the boat, 1 from 500 pixels away.
pwl::Value DistanceFactor(const pwl::Instance& self, const pwl::Instance& boat)
{
    // With no boat the drain applies in full.
    if (!boat) return 1;
    return clamp(point_distance(self[x], self[y], boat[x], boat[y]) / 500, 0, 1);
}

// Above the line the cat falls; below it floats, coasts, spends breath by depth and bursts upward near the surface.
void WaterPhysics(pwl::Instance& self, const pwl::Instance& boat, pwl::Value& f, pwl::Value& rise, const pwl::Value& t)
{
    const pwl::Value line = x_pos_to_y_off(self[x]) + kSeaLevel - kWaterLineOffset;
    if (self[y] < line)
    {
        self[in_water] = false;
        // Arrow strokes are scaled by swim_speed, so the cat cannot steer or climb through the
        // air.
        self[swim_speed] = 0;
        self[swim_y] += kGravity * t;
        rise = 0.1;
        return;
    }
    const pwl::Value deep = max(0, self[y] - line);
    // Both factors fade with depth. drag is 0.05 at the line and 0.005 at 180 pixels under it;
    // rise is 1 at the line and 0.5 at 100 pixels.
    const pwl::Value drag = 10 / (200 + 10 * deep);
    rise = 10 / (10 + 0.1 * deep);
    self[in_water] = true;
    self[swim_speed] = kSwimPower;
    const pwl::Instance held = Live(self[holding]);
    // A live fish of size above 1 that has not yet given experience slows the cat by its life:
    // life 3 leaves a swim speed of 0.5.
    if (held && held[size] > 1 && held[life] > 0 && !held[hasGivenExperience])
        self[swim_speed] = kSwimPower / held[life];
    self[MAX_SWIM_SPEED] = kMaxSwim;
    // Up is negative y, so a cat at rest slowly floats.
    self[swim_y] -= 0.01;
    self[swim_y] *= 0.99;
    if (!self[is_swimming])
    {
        self[swim_x] *= 1 - drag;
        self[swim_y] *= 1 - drag;
    }
    // f is a reference, so these changes also reach AwayDrain. 500 pixels past the boat's right
    // edge the drain doubles; rising halves it.
    if (boat && self[x] > boat[MAX_X]) f = f * (1 + (self[x] - boat[MAX_X]) / 500);
    if (self[swim_y] < 0) f = f * 0.5;
    // Both flags are needed. Arrow strokes set the two together, while Enter and the pull back set
    // is_swimming alone and so cost no breath.
    if (self[is_swimming] && self[drain_breath])
    {
        pwl::Value g = LightFactor(self);
        // With a light present, depth caps the factor too: 100 pixels below kSeaLevel it is at
        // most 0.1.
        if (instance_exists(Light.index())) g = min(g, (self[y] - kSeaLevel) / 1000);
        SpendBreath(Keeper[delta_fixed] * 5e-5 * f * g * (20 + 3 * deep));
    }
    // Near the surface a rising stroke is boosted: at the line, swim_y -4 becomes -6 and swim_x
    // gains 2 in its own direction. A straight rise gets no sideways push, as sign(0) is 0.
    if (self[is_swimming] && self[swim_y] < 0)
    {
        self[swim_x] += sign(self[swim_x]) * abs(self[swim_y]) * drag * 10;
        self[swim_y] *= 1 + drag * 10;
    }
    const pwl::Value cap = self[MAX_SWIM_SPEED];
    // Must come after the boost, which can exceed the cap; the direction is kept.
    if (self[swim_x] * self[swim_x] + self[swim_y] * self[swim_y] > cap * cap)
    {
        const pwl::Value heading = point_direction(0, 0, self[swim_x], self[swim_y]);
        self[swim_x] = lengthdir_x(cap, heading);
        self[swim_y] = lengthdir_y(cap, heading);
    }
}

// Swimming away from the boat more than 500 pixels from it.
void AwayDrain(pwl::Instance& self, const pwl::Instance& boat, const pwl::Value& f, const pwl::Value& rise)
{
    if (!boat) return;
    const pwl::Value gap = self[x] - boat[x];
    // The product is positive when speed and gap point the same way, that is, when the cat moves
    // away. rise makes this drain weaker with depth.
    if (self[swim_x] * sign(gap) > 0 && abs(gap) > 500 && self[is_swimming] && self[drain_breath])
        SpendBreath(f * 0.2 * Keeper[delta_fixed] * rise);
}

void Integrate(pwl::Instance& self, const pwl::Value& t)
{
    // A shove is folded into the speed once and cleared, so it acts a single time. It comes after
    // the cap in WaterPhysics, and the next Step trims any excess.
    self[swim_x] += self[shove_x];
    self[swim_y] += self[shove_y];
    self[shove_x] = 0;
    self[shove_y] = 0;
    self[x] += (self[drift_x] + self[swim_x]) * kPositionFactor * t;
    self[y] += (self[drift_y] + self[swim_y]) * kPositionFactor * t;
    self[drift_x] *= kDamping;
    self[drift_y] *= kDamping;
    // Damping for a stroking cat; a coasting one was already slowed by drag in WaterPhysics, and
    // in the air neither applies.
    if (self[is_swimming] && self[in_water])
    {
        self[swim_x] *= kDamping;
        self[swim_y] *= kDamping;
    }
}

// Step calls this with true right after the motion and with false at the end, so the collider
// keeps the position from before the limits and walls corrected the cat, but gets its final angle
// and scale.
void CopyPoseTo(const pwl::Instance& self, bool all)
{
    // Read before the visit: inside it `self` is the collider.
    const pwl::Value px = self[x], py = self[y], frame = self[image_index], angle = self[image_angle],
                     xs = self[image_xscale], ys = self[image_yscale];
    for (pwl::Instance& c : pwl::with(self[collider]))
    {
        if (all)
        {
            c[x] = px;
            c[y] = py;
            c[image_index] = frame;
        }
        c[image_angle] = angle;
        c[image_xscale] = xs;
        c[image_yscale] = ys;
    }
}

// The left shore stops the cat and makes it let go; below y 1144 the right limit holds it. Returns whether the cat
// is past the right limit.
bool HorizontalLimits(pwl::Instance& self, const pwl::Instance& boat)
{
    const pwl::Value right = boat ? pwl::Value(boat[MAX_X]) : pwl::builtin(room_width) - 100;
    if (self[x] <= right)
    {
        if (self[x] < kLeftShore)
        {
            event_user(1);
            self[x] = kLeftShore;
            self[swim_x] = max(0, self[swim_x]);
        }
        return false;
    }
    // With the limit at 3000, a cat at x 3005 and y 1200 is set back to 3000. At y 1000 it may go
    // on, and Step charges extra breath for it.
    if (self[x] - right < kRightCatch && self[y] > kRightCatchBelow)
    {
        self[x] = right;
        self[swim_x] = min(0, self[swim_x]);
        return false;
    }
    return true;
}

// Walls stop the cat: clinging it lets go, a carried fish jammed in a wall is dropped, and the tracker keeps the last
// clear place, toward which the cat is eased back.
void Walls(pwl::Instance& self)
{
    const bool wall = InCatWall(self[x], self[y]);
    if (wall && self[holding_big]) event_user(1);
    // Read after the let-go above, so that only what is still held gets a safe place.
    pwl::Instance held = Live(self[holding]);
    if (!wall && self[holding] >= 0 && held)
    {
        held[safe_x] = self[x];
        held[safe_y] = self[y];
    }
    if (wall && self[holding] >= 0 && !self[holding_big])
    {
        if (self[collision_cooldown] <= 0)
        {
            // A drop needs both the fish and a point 150 pixels ahead to be in a wall, so a cat
            // heading out of the wall keeps its catch.
            const pwl::Value ax = self[x] + lengthdir_x(150, self[direction_pointing]);
            const pwl::Value ay = self[y] + lengthdir_y(150, self[direction_pointing]);
            if (held && InCatWall(held[x], held[y]) && InCatWall(ax, ay))
            {
                // Set before letting go: Ctrl, if still held, has to run this down before
                // held_control can be set again.
                self[ctrl_cooldown] = 30;
                event_user(1);
            }
        }
        else
            self[collision_cooldown] -= 1;
    }
    const pwl::Instance t = Live(self[tracker]);
    if (!t) return;
    if (!wall)
    {
        t[x] = self[x];
        t[y] = self[y];
    }
    // In clear water the tracker was just moved onto the cat, so the gap is 0 and nothing happens.
    // In a wall 50 pixels from the tracker, the cat moves back 5 at once and gains 0.5 in both
    // drift and swim speed.
    const pwl::Value gx = t[x] - self[x], gy = t[y] - self[y];
    if (abs(gx) + abs(gy) > 1)
    {
        self[drift_x] += 0.01 * gx;
        self[drift_y] += 0.01 * gy;
        self[swim_x] += 0.01 * gx;
        self[swim_y] += 0.01 * gy;
        self[x] += 0.1 * gx;
        self[y] += 0.1 * gy;
    }
}
} // namespace
} // namespace game::player

PWL_EVENT(CatSwim, Create, 0)
{
    using namespace game::player;
    self[destroy_soon] = false;
    self[canFlick] = false;
    self[has_lure] = false;
    self[sent_message] = false;
    // The cat owns the collider and the tracker, and its Destroy event removes them.
    self[collider] = instance_create(self[x], self[y], CatSwimCollider.index());
    self[tracker] = instance_create(self[x], self[y], CatSwimCamTracker.index());
    instance_create(self[x], self[y], Message_GrabFish.index());
    for (const pwl::Var* v : {&drift_x, &drift_y, &swim_x, &swim_y, &direction_pointing, &shove_x, &shove_y})
        self[*v] = 0;
    self[swim_speed] = 2;
    // The starting place, near which Q may end the swim.
    self[home_x] = self[x];
    self[home_y] = self[y];
    self[touching] = -1;
    self[holding] = -1;
    for (const pwl::Var* v : {&can_grab, &is_swimming, &grabp, &holding_big, &touching_boat, &closing, &held_control,
                              &snapped, &holding_gear, &drain_breath, &off_map})
        self[*v] = false;
    self[holding_saved_depth] = 0;
    self[anchor] = -1;
    for (const pwl::Var* v : {&touch_x, &touch_y, &saved_speed, &ctrl_cooldown, &collision_cooldown, &grab_cooldown})
        self[*v] = 0;
    self[in_water] = true;
    self[grab_radius] = 3;
    self[off_x] = self[x];
    self[off_y] = self[y];
    // Taken before the first step changes depth; End Step restores it while the paws are empty.
    self[base_depth] = self[depth];
    // Given by the first step in the swim's own order; set here so that nothing reads them undefined before.
    self[MAX_SWIM_SPEED] = 10;
    self[ctrl_timer] = 0;
    self[breathbar_timer] = 0;
    self[hold_flip] = 1;
    self[touch_x_unit] = 1;
    self[touch_y_unit] = 0;
    self[tar_x] = self[x];
    self[tar_y] = self[y];
}

PWL_EVENT(CatSwim, Step, Normal)
{
    using namespace game::player;
    const pwl::Value t = FrameFactor();
    PinOffMap(self);
    PullBack(self, t);
    // Trims what strokes, the pull, walls, shoves and falling added since the last cap: a speed of
    // (12, 16) has length 20 and becomes (6, 8).
    if (self[swim_x] * self[swim_x] + self[swim_y] * self[swim_y] > 100)
    {
        const pwl::Value heading = point_direction(0, 0, self[swim_x], self[swim_y]);
        self[swim_x] = lengthdir_x(10, heading);
        self[swim_y] = lengthdir_y(10, heading);
    }
    // A big fish removed (after its death, or sold) or an anchor gone: the cat lets go rather than cling to nothing.
    if (self[holding_big] && (!Live(self[anchor]) || !Live(self[holding]) || !Live(Read(self[anchor], fish_of))))
        event_user(1);
    // Runs after the check above, because the clinging pose reads the anchor's place.
    PointAndPose(self);
    const pwl::Instance boat = First(Boat);
    if (self[holding_big])
        Climb(self);
    else
    {
        PlaceHeld(self);
        // WaterPhysics rewrites both values and AwayDrain uses the results, so their order is
        // fixed.
        pwl::Value f = DistanceFactor(self, boat), rise = 0.1;
        WaterPhysics(self, boat, f, rise, t);
        AwayDrain(self, boat, f, rise);
        Integrate(self, t);
    }
    CopyPoseTo(self, true);
    // An added cost for stroking past the right limit, independent of depth and of the distance to
    // the boat.
    if (HorizontalLimits(self, boat) && !self[holding_big] && self[drain_breath])
    {
        pwl::Value h = LightFactor(self);
        SpendBreath(Keeper[delta_fixed] * 0.1 * h);
    }
    const pwl::Value bottom = pwl::builtin(room_height) - kBottomMargin;
    if (self[y] > bottom && !self[holding_big])
    {
        self[y] = bottom;
        self[swim_y] = min(0, self[swim_y]);
    }
    Walls(self);
    PinOffMap(self);
    CopyPoseTo(self, false);
    if (self[grab_cooldown] > 0) self[grab_cooldown] -= 1;
}

PWL_EVENT(CatSwim, Step, Begin)
{
    using namespace game::player;
    // Cleared before the key events and Step, so the sprite animates only in frames where
    // something sets the speed again.
    self[image_speed_of] = 0;
    self[image_blend] = kWhite;
}

namespace game::player
{
namespace
{
void Stroke(pwl::Instance& self, const pwl::Var& axis, double sign_of)
{
    if (self[holding_big]) return;
    // Runs on each frame the key is held and uses the swim_speed left by the previous step. It
    // adds speed only; Step moves the cat.
    self[axis] += sign_of * self[swim_speed] * FrameFactor();
    self[image_speed_of] = kSwimAnimation;
    self[is_swimming] = true;
    self[drain_breath] = true;
}
} // namespace
} // namespace game::player

// Keys 37 to 40 are the left, up, right and down arrows; y grows downward, so up is the negative
// direction.
PWL_EVENT(CatSwim, Keyboard, 37)
{
    game::player::Stroke(self, game::player::swim_x, -1);
}

PWL_EVENT(CatSwim, Keyboard, 38)
{
    game::player::Stroke(self, game::player::swim_y, -1);
}

PWL_EVENT(CatSwim, Keyboard, 39)
{
    game::player::Stroke(self, game::player::swim_x, 1);
}

PWL_EVENT(CatSwim, Keyboard, 40)
{
    game::player::Stroke(self, game::player::swim_y, 1);
}

PWL_EVENT(CatSwim, Keyboard, 17)
{
    using namespace game::player;
    // Ctrl only raises a flag, which End Step turns into user event 0. The cooldown runs down only
    // on frames where Ctrl is held.
    if (self[ctrl_cooldown] <= 0)
    {
        if (!self[has_lure]) self[held_control] = true;
    }
    else
        self[ctrl_cooldown] -= 1;
}

PWL_EVENT(CatSwim, Keyboard, 13)
{
    using namespace game::player;
    // Enter keeps a moving cat swimming but cannot start it from rest.
    if (self[holding_big] || abs(self[swim_x]) + abs(self[swim_y]) <= 1) return;
    self[is_swimming] = true;
    self[image_speed_of] = kSwimAnimation;
}

PWL_EVENT(CatSwim, KeyPress, 81)
{
    using namespace game::player;
    // Q ends the swim only with breath left; an exhausted cat goes through PullBack instead.
    if (!(Breath() > 0)) return;
    if (point_distance(self[x], self[y], self[home_x], self[home_y]) < 100)
    {
        // Set before the let-go, so that code run by the event can tell the swim is closing.
        self[closing] = true;
        event_user(1);
        instance_destroy();
    }
    else
        self[closing] = false;
}

PWL_EVENT(CatSwim, KeyPress, 32)
{
    using namespace game::player;
    const pwl::Value held = self[holding];
    // The call runs with the held fish as self, not the cat.
    if (held >= 0 && Live(held)) pwl::with(held, [&] { fish_register_follow(pwl::Value()); });
}

PWL_EVENT(CatSwim, KeyRelease, 17)
{
    game::fish::event_user(1);
}

PWL_EVENT(CatSwim, Step, End)
{
    using namespace game::player;
    // Cleared after Step has used them, so the keys must set them anew on each frame.
    self[is_swimming] = false;
    self[drain_breath] = false;
    if (self[holding] < 0)
        self[depth] = self[base_depth];
    else if (const pwl::Instance held = Live(self[holding]))
    {
        // Greater depth is drawn further back: the cat goes behind a fish smaller than size 2 and
        // in front of one of size 3 or more. Size 2 keeps the depth from PointAndPose.
        const pwl::Value s = held[size];
        if (s.undefined() || s < 2)
            self[depth] = held[depth] + 1;
        else if (s >= 3)
            self[depth] = held[depth] - 1;
    }
    if (self[held_control])
    {
        event_user(0);
        self[held_control] = false;
        // Adds up unbroken holding time in scaled frames; one frame without held_control resets
        // it.
        self[ctrl_timer] += FrameFactor();
    }
    else
        self[ctrl_timer] = 0;
    if (self[destroy_soon])
    {
        // This cooldown belongs to the end by exhaustion; ending the swim with Q does not set it.
        Keeper[catswim_cooldown] = 300;
        self[closing] = true;
        event_user(1);
        instance_destroy();
    }
}

PWL_EVENT(CatSwim, Other, OutsideRoom)
{
    using namespace game::player;
    // An ending already on screen is not created again; grabp picks the full credits over the
    // short ones.
    if (!instance_exists(Credits.index()) && !instance_exists(CreditsShort.index()))
        instance_create(0, 0, self[grabp] ? Credits.index() : CreditsShort.index());
    self[off_map] = true;
    // PinOffMap holds the hidden cat at this place from the next step on.
    self[off_x] = self[x];
    self[off_y] = self[y];
    self[visible] = false;
    self[holding] = -1;
    Camera[hold_position] = true;
    steam_set_achievement("escape");
}

PWL_EVENT(CatSwim, Draw, 0)
{
    game::player::draw_self();
}

PWL_EVENT(CatSwim, Destroy, 0)
{
    using namespace game::player;
    // A companion that is already gone is skipped.
    for (const pwl::Var* companion : {&collider, &tracker})
        if (Live(self[*companion])) instance_destroy(self[*companion]);
    Keeper[hide_ui_lock] = false;
    // Breath is refilled at the end of the swim, so the next one starts full and not exhausted.
    for (pwl::Instance& bar : pwl::with(BreathBar))
        bar[breath] = bar[MAX_BREATH];
}
