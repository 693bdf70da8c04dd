// Shaku: the sleeping giant with one living eye. It keeps its home at its spawn point only on its days (ShakuIsHere)
// and otherwise leaves for (100000, 100000); it sleeps until the swimming cat holds it with a paw on its eye for a
// third of a second, falls asleep whenever the lure is out of the water while it swims, and is gone for good once
// sold ("sos"). Awake, it lunges at a reeled lure (at 100, or only a little faster than the reel with a bomb about),
// lays a trail on path 60 at its bite and fights towards it. It draws itself: the eye behind the body, the pupil
// gliding towards the cat (or the mouse), the lid turned open by how awake it is, and a blink about every 1.6 s.
#include "species/Trail.h"

namespace game::species::giants
{
namespace
{
pwl::Sprite spr_Shaku_Body{"spr_Shaku_Body", 247, 1, 512, 256}, spr_Shaku{"spr_Shaku", 248, 1, 512, 256},
    spr_Shaku_Lid{"spr_Shaku_Lid", 249}, spr_Shaku_Pupil{"spr_Shaku_Pupil", 250},
    spr_Shaku_EyeWhite{"spr_Shaku_EyeWhite", 251};
// The cat's own downward pose and its outline.
pwl::Sprite CatSwimDownSprite{"CatSwimDownSprite", 469}, CatSwimDownMask{"CatSwimDownMask", 472};

pwl::Var gaze_x{"gaze_x"}, gaze_y{"gaze_y"}, pupil_x_offset{"pupil_x_offset"}, pupil_y_offset{"pupil_y_offset"},
    pupil_x_offset_target{"pupil_x_offset_target"}, pupil_y_offset_target{"pupil_y_offset_target"},
    eye_opening{"eye_opening"}, awake{"awake"}, half_awake{"half_awake"}, ctx{"ctx"}, cty{"cty"}, ptx{"ptx"},
    pty{"pty"}, wake_time{"wake_time"}, lined_up{"lined_up"}, cat_is_holding{"cat_is_holding"},
    main_sprite{"main_sprite"}, ballsy{"ballsy"}, room_height{"room_height"}, view_current{"view_current"},
    mouse_x{"mouse_x"}, mouse_y{"mouse_y"};

constexpr double kAway = 100000, kWakeDelay = 333, kPawReach = 55, kPawSpread = 22, kPokeReach = 15, kLinedUp = 16,
                 kEyeReach = 14, kPupilReach = 5, kBlinkCycle = 3141.592653589793;
constexpr int32_t kSonarView = 3;

// The point `reach` from the fish towards its eye: 180 + image_angle, turned 30 degrees by its flip.
Place EyePoint(pwl::Instance& self, double reach)
{
    const pwl::Value d = 180 + self[image_angle] - 30 * pwl::Library::sign(self[image_yscale]);
    return {self[x] + lengthdir_x(reach, d), self[y] + lengthdir_y(reach, d)};
}
} // namespace
} // namespace game::species::giants

PWL_EVENT(Shaku, Create, 0)
{
    using namespace game::species::giants;
    static const rows::Row row{"Shaku", rows::Start::Still, GiantLunge() + rows::Worth(780000, 80000),
                               MegaFight(259200000) + rows::Steps{rows::Copy(target_x, x),
                                                                  rows::Copy(target_y, y),
                                                                  {thrall_override, 0},
                                                                  rows::Copy(gaze_x, x),
                                                                  rows::Copy(gaze_y, y),
                                                                  {pupil_x_offset, 0},
                                                                  {pupil_y_offset, 0},
                                                                  {blink_offset, 0},
                                                                  {eye_opening, 0},
                                                                  {awake, false},
                                                                  {ctx, 0},
                                                                  {cty, 0},
                                                                  {ptx, 0},
                                                                  {pty, 0},
                                                                  {depth, -18.5},
                                                                  {half_awake, false},
                                                                  {wake_time, -1}}};
    rows::CreateFromRow(self, row);
}

PWL_EVENT(Shaku, Step, 0)
{
    using namespace game::species::giants;
    pwl::inherited();
    const bool sold = Flag(Keeper[sold_shaku]);
    if (self[state] == fs_dead && !sold) self[state] = fs_onpath;
    self[life] = self[MAX_LIFE];
    if (sold)
    {
        self[state] = fs_dead;
        self[x] = -10000;
        self[y] = pwl::builtin(room_height);
    }
    if (self[state] == fs_bombed)
    {
        if (Flag(self[awake]))
            self[speed] *= 0.5;
        else
        {
            self[x] = self[xprevious];
            self[y] = self[yprevious];
            self[speed] = 0;
        }
        self[half_awake] = Flag(self[half_awake]) ? 0 : 1;
    }
    if (Lure[state] != kLureInWater && self[state] == fs_onpath) self[awake] = false;
    if (self[state] == fs_nothungry || self[state] == fs_bombed)
    {
        self[lungeCooldown] = 60;
        self[state] = fs_onpath;
    }
}

// Swimming: home on its days, far away on the others (eased while the lure is near, halved at once while far); a
// lunge only while awake and the player reels.
PWL_EVENT(Shaku, User, 0)
{
    using namespace game::species::giants;
    if (ShakuIsHere())
    {
        self[start_x] = self[TRUE_START_X];
        self[start_y] = self[TRUE_START_Y];
    }
    else
    {
        self[start_x] = kAway;
        self[start_y] = kAway;
    }
    self[cat_is_holding] = HeldByCat(self);
    if (self[lungeCooldown] <= 0 && !Flag(self[cat_is_holding]))
    {
        if (point_distance(self[x], self[y], Read(Lure.index(), x), Read(Lure.index(), y)) < 1000)
        {
            self[hspeed] += (self[start_x] - self[x]) * 0.001;
            self[vspeed] += (self[start_y] - self[y]) * 0.001;
        }
        else
        {
            self[x] += (self[start_x] - self[x]) * 0.5;
            self[y] += (self[start_y] - self[y]) * 0.5;
        }
    }
    self[speed] *= 0.95;
    if (self[speed] < 0.1) self[image_angle] = 0;
    if (Flag(self[awake]) && Flag(Lure[wasJustReeling])) fish_lunge();
}

// The waking: the cat holding it turns to its downward pose unless it points between 90 and 185 degrees; a paw (of
// cat frame 0 or 1) on the eye for more than 333 ms wakes it.
PWL_EVENT(Shaku, Collision, CatSwimCollider)
{
    using namespace game::species::giants;
    const bool held = HeldByCat(self);
    const pwl::Instance cat = game::fish::behaviour::Resolve(CatSwim.index());
    if (!cat) return;
    const pwl::Value pointing = cat[direction_pointing];
    if (held && angle_difference(-90, pointing) <= 85)
    {
        cat[sprite_index] = CatSwimDownSprite.index();
        Write(cat[collider], sprite_index, CatSwimDownMask.index());
        cat[image_angle] = pointing - 270;
        cat[image_xscale] = 0.6;
        cat[image_yscale] = 0.6;
    }
    if (Flag(self[awake])) return;
    const Place poke = EyePoint(self, kPokeReach);
    self[ptx] = poke.x;
    self[pty] = poke.y;
    for (int32_t frame = 0; frame <= 1; ++frame)
    {
        cat[image_index] = frame;
        const pwl::Value d = cat[image_index] == 1 ? pointing - kPawSpread : pointing + kPawSpread;
        self[ctx] = cat[x] + lengthdir_x(kPawReach, d);
        self[cty] = cat[y] + lengthdir_y(kPawReach, d);
        self[lined_up] = point_distance(self[ptx], self[pty], self[ctx], self[cty]) < kLinedUp;
        if (Flag(self[lined_up])) break;
    }
    const bool lined = Flag(self[lined_up]);
    const pwl::Value now = pwl::builtin(current_time);
    if (lined && held && self[wake_time] < 0) self[wake_time] = now + kWakeDelay;
    if (!Flag(self[awake]) && lined && held && now > self[wake_time])
    {
        self[wake_time] = -1;
        cat[image_index] += 1;
        self[awake] = true;
    }
}

// Lunging: 100 with no bomb in the sea, else only a little faster than the reel.
PWL_EVENT(Shaku, User, 1)
{
    using namespace game::species::giants;
    self[ballsy] = !instance_exists(Bomb.index());
    self[LUNGE_SPEED] = Flag(self[ballsy]) ? pwl::Value(100) : pwl::Value(Lure[modified_reel_speed] + 10);
    pwl::inherited();
}

// The bite: the inherited one, then a new trail and a fresh fight.
PWL_EVENT(Shaku, User, 7)
{
    using namespace game::species::giants;
    pwl::inherited();
    LayTrail(self);
}

// The fight: the inherited one, then towards the trail, which flees faster as the Shaku closes in.
PWL_EVENT(Shaku, User, 3)
{
    using namespace game::species::giants;
    pwl::inherited();
    const bool held = HeldByCat(self);
    self[fatigue] = 0;
    if (HasTrail(self))
    {
        const Place t = ReadPlace(self[trail]);
        self[target_angle] = point_direction(self[x], self[y], t.x, t.y);
    }
    DragOrRest(self);
    TunePull(self);
    PaceTrail(self, held);
}

PWL_EVENT(Shaku, User, 12)
{
    using namespace game::species::giants;
    self[isVisible] = true;
}

// The eye moves on in every view; the fish is drawn in every view but the sonar's.
PWL_EVENT(Shaku, Draw, 0)
{
    using namespace game::species::giants;
    if (Flag(self[awake])) self[half_awake] = false;
    const bool awakeNow = Flag(self[awake]);
    if (!awakeNow && !Flag(self[half_awake]))
        self[eye_opening] *= 0.95;
    else
    {
        self[eye_opening] = 1;
        if (Flag(self[half_awake]))
        {
            self[eye_opening] = 0.5;
            if (random(1) > 0.998) self[half_awake] = false;
        }
        self[eye_opening] *= 1 - power(abs(sin((pwl::builtin(current_time) + self[blink_offset]) / 1000)), 500);
    }
    const Place eye = EyePoint(self, kEyeReach);
    if (awakeNow && random(1) < 0.95)
    {
        const Place cat = ReadPlace(CatSwim.index());
        if (!cat.x.undefined())
        {
            self[gaze_x] = cat.x;
            self[gaze_y] = cat.y;
        }
        else
        {
            self[gaze_x] = pwl::builtin(mouse_x);
            self[gaze_y] = pwl::builtin(mouse_y);
        }
    }
    const pwl::Value d = point_distance(eye.x, eye.y, self[gaze_x], self[gaze_y]);
    const pwl::Value a = point_direction(eye.x, eye.y, self[gaze_x], self[gaze_y]);
    self[pupil_x_offset_target] = lengthdir_x(min(kPupilReach, d), a);
    self[pupil_y_offset_target] = lengthdir_y(min(kPupilReach, d), a);
    self[pupil_x_offset] += (self[pupil_x_offset_target] - self[pupil_x_offset]) * 0.2;
    self[pupil_y_offset] += (self[pupil_y_offset_target] - self[pupil_y_offset]) * 0.2;
    self[blink_offset] = pwl::builtin(current_time) % kBlinkCycle;
    if (pwl::builtin(view_current) == kSonarView) return;

    fish_predraw_switchcase();
    const pwl::Value sx = self[image_xscale], sy = self[image_yscale], angle = self[image_angle],
                     blend = self[image_blend], alpha = self[image_alpha];
    self[main_sprite] = sy < 0 ? spr_Shaku_Body.index() : spr_Shaku.index();
    draw_sprite_ext(spr_Shaku_EyeWhite.index(), 0, self[x], self[y], sx, sy, angle, blend, alpha);
    draw_sprite_ext(spr_Shaku_Pupil.index(), 0, eye.x + self[pupil_x_offset], eye.y + self[pupil_y_offset], sx, sy,
                    angle, blend, alpha);
    draw_sprite_ext(self[main_sprite], 0, self[x], self[y], sx, sy, angle, blend, alpha);
    draw_sprite_ext(spr_Shaku_Lid.index(), 0, self[x], self[y], sx, sy, angle - self[eye_opening] * 45 * sign(sy),
                    blend, alpha);
}
