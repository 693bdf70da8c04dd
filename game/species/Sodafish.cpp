// The Sodafish: a fish in a harness with a soda can hanging from it and tubes that trail it on a spring. Swimming level
// lets the can slide off into the water (a Soda of its own, which it fetches on its way home or takes back off the
// hook); its bite steals any bait, hurts smaller hooked fish and eats only a Skrimp, a worm or a catch one class down
// on a big hook; hooked, it shows faces for pulling, tiring and hurting. It is drawn in layers.
#include "environment/Environment.h"
#include "fish/Fish.h"
#include "species/SeaTables.h"

namespace game::species::sodafish
{
namespace
{
using namespace game::species;
using game::fish::Read;

pwl::Sprite kBody{"spr_Sodafish_Body", 141, 4}, kFace{"spr_Sodafish_Face", 142, 10},
    kTubes{"spr_Sodafish_Tubes", 143, 3}, kHarness{"spr_Sodafish_Harness", 144, 3}, kCan{"spr_Sodafish_Can", 145, 1};
pwl::Sound kBite{"snd_trail", 6};
pwl::Object Soda{"Soda", 663}, Message_SmallBait{"Message_SmallBait", 408};

pwl::Var autoflip{"autoflip"}, body_sprite{"body_sprite"}, face_sprite{"face_sprite"}, face_index{"face_index"},
    tube_sprite{"tube_sprite"}, tube_x_vel{"tube_x_vel"}, tube_y_vel{"tube_y_vel"}, has_tubes{"has_tubes"},
    tube_jitter{"tube_jitter"}, tube_drag{"tube_drag"}, tube_elast{"tube_elast"}, tube_x{"tube_x"}, tube_y{"tube_y"},
    harness_x{"harness_x"}, harness_y{"harness_y"}, harness_angle{"harness_angle"},
    can_offset_distance{"can_offset_distance"}, can_offset_angle_bias{"can_offset_angle_bias"},
    harness_sprite{"harness_sprite"}, harness_off_ang{"harness_off_ang"}, harness_off_mag{"harness_off_mag"},
    sodaCan{"sodaCan"}, can_slide{"can_slide"}, ang_offset{"ang_offset"}, h_off_scalar{"h_off_scalar"},
    can_offset_angle{"can_offset_angle"}, can_x{"can_x"}, can_y{"can_y"}, tube_direction{"tube_direction"},
    tube_index{"tube_index"}, cheeky{"cheeky"}, hooked_to_lure{"hooked_to_lure"}, current_time{"current_time"},
    view_current{"view_current"}, alarm{"alarm"}, bone_index{"bone_index"}, lure_size{"size"};
pwl::Function point_distance_f{"point_distance"}, draw_sprite_ext{"draw_sprite_ext"}, dsin{"sin"}, irandom_f{"irandom"},
    audio_play_sound{"audio_play_sound"}, clamp_f{"clamp"};
constexpr double kWhite = 16777215;

// The harness, can and tube points for this update, the blink, and the can's slide (and drop).
void Harness(pwl::Instance& self)
{
    using pwl::Library;
    self[harness_angle] = dsin(pwl::builtin(current_time) / 8000);
    self[ang_offset] = 0;
    if (self[image_yscale] < 0)
    {
        self[h_off_scalar] = -1;
        self[harness_angle] += 180;
    }
    else
        self[h_off_scalar] = 1;
    const pwl::Value a = self[image_angle] + self[harness_off_ang] * self[h_off_scalar] + self[ang_offset];
    self[harness_x] = self[x] + lengthdir_x(self[harness_off_mag], a);
    self[harness_y] = self[y] + lengthdir_y(self[harness_off_mag], a);
    self[can_offset_angle] = self[image_angle] + self[harness_angle] + self[can_offset_angle_bias];
    const pwl::Value d = self[can_offset_distance] - self[can_slide];
    self[can_x] = self[harness_x] + lengthdir_x(d, self[can_offset_angle]);
    self[can_y] = self[harness_y] + lengthdir_y(d, self[can_offset_angle]);
    if (point_distance_f(self[x], self[y], self[tube_x], self[tube_y]) > self[tube_jitter])
    {
        self[tube_direction] = point_direction(self[x], self[y], self[tube_x], self[tube_y]);
        self[tube_x] = self[x] + lengthdir_x(self[tube_jitter], self[tube_direction]);
        self[tube_y] = self[y] + lengthdir_y(self[tube_jitter], self[tube_direction]);
    }
    self[tube_x_vel] += self[tube_elast] * (self[x] - self[tube_x]);
    self[tube_y_vel] += self[tube_elast] * (self[y] - self[tube_y]);
    self[tube_x_vel] *= self[tube_drag];
    self[tube_y_vel] *= self[tube_drag];
    self[tube_x] += self[tube_x_vel];
    self[tube_y] += self[tube_y_vel];
    self[cheeky] = self[state] == game::fish::fs_lunging;
    if (Library::random(1) < 1.0 / 120) self[face_index] = irandom_f(1);

    const bool level = (Library::abs(angle_difference(self[direction], 0)) < 45 && self[image_yscale] > 0) ||
                       (Library::abs(angle_difference(self[direction], 180)) < 45 && self[image_yscale] < 0);
    if (!level)
    {
        self[can_slide] -= 1;
        if (self[can_slide] < 0) self[can_slide] = 0;
        return;
    }
    self[can_slide] += 0.1;
    if (!(self[can_slide] > 20)) return;
    self[can_slide] = 20;
    if (!(self[sodaCan] < 0)) return;
    self[sodaCan] = instance_create(self[can_x], self[can_y], Soda.index());
    const pwl::Value angle = self[image_angle] + self[harness_angle], xscale = self[image_xscale],
                     yscale = Library::abs(self[image_yscale]),
                     canDepth = self[image_yscale] < 0 ? self[depth] + 0.1 : self[depth] - 0.1;
    for (pwl::Instance& can : pwl::with(self[sodaCan].get()))
    {
        can[image_angle] = angle;
        can[image_xscale] = xscale;
        can[image_yscale] = yscale;
        can[depth] = canDepth;
    }
    self[face_index] = 9;
}

// The can lying in the water, when this fish's `sodaCan` names one still in play.
bool CanInWater(pwl::Instance& self)
{
    return self[sodaCan] > 0 && game::fish::instance_exists(self[sodaCan]);
}

void NotHungry(pwl::Instance& self)
{
    self[state] = game::fish::fs_nothungry;
    self[alarm][0] = self[NOTHUNGRY_TIMER];
}
} // namespace
} // namespace game::species::sodafish

PWL_EVENT(Sodafish, Create, 0)
{
    using namespace game::species::sodafish;
    const sea::SpeciesRow& row = sea::Row("Sodafish");
    sea::Assign(self, row.before);
    pwl::inherited();
    sea::Assign(self, {.respawnDelay = row.after.respawnDelay, .clumsiness = row.after.clumsiness});
    // Its parts: the body, the face, the tubes on a spring and the harness that holds the can.
    rows::Assign(self, {{autoflip, true},
                        {body_sprite, kBody.index()},
                        {face_sprite, kFace.index()},
                        {face_index, 0},
                        {tube_sprite, kTubes.index()},
                        {tube_x_vel, 0},
                        {tube_y_vel, 0},
                        {has_tubes, true},
                        {tube_jitter, 2.5},
                        {tube_drag, 0.991},
                        {tube_elast, 0.12},
                        rows::Copy(tube_x, x),
                        rows::Copy(tube_y, y),
                        rows::Offset(harness_x, x, 18),
                        rows::Offset(harness_y, y, -29),
                        {harness_angle, 0},
                        {can_offset_distance, 30},
                        {can_offset_angle_bias, -90},
                        {harness_sprite, kHarness.index()}});
    self[harness_off_ang] = point_direction(self[x], self[y], self[harness_x], self[harness_y]);
    self[harness_off_mag] = point_distance_f(self[x], self[y], self[harness_x], self[harness_y]);
    rows::Assign(self, {{sodaCan, -1}, {can_slide, 0}});
    sea::Assign(self, {.limpFrames = row.after.limpFrames,
                       .thrallFrames = row.after.thrallFrames,
                       .thrallForce = row.after.thrallForce});
}

PWL_EVENT(Sodafish, Step, 0)
{
    pwl::inherited();
    game::species::sodafish::Harness(self);
}

// Lunging: a lure that already holds a fish turns it back.
PWL_EVENT(Sodafish, User, 1)
{
    using namespace game::species::sodafish;
    if (Lure[hookedFishSize] > 0)
        self[state] = game::fish::fs_returning;
    else
        pwl::inherited();
}

PWL_EVENT(Sodafish, User, 7)
{
    using namespace game::species::sodafish;
    using namespace game::fish;
    if (Lure[hookedFishSize] != 0)
    {
        const pwl::Value hooked = Lure[fish_on_hook];
        if (!(hooked > 0) || !instance_exists(hooked)) return;
        if (!(pwl::at(hooked, size) < self[size]) || !(pwl::at(hooked, life) > 0) || !Lure[canBite] ||
            pwl::at(hooked, unbitable))
            return;
        pwl::at(hooked, life) -= 1;
        if (!game::fish::record::EatHooked(self, hooked, Read(hooked, object_index))) NotHungry(self);
        blood_burst_at_xy(self[x], self[y]);
        audio_play_sound(kBite.index(), 0, false);
        return;
    }
    // Its own can hanging on the lure: it takes it back and is hooked.
    if (CanInWater(self) && Read(self[sodaCan], hooked_to_lure))
    {
        for ([[maybe_unused]] pwl::Instance& can : pwl::with(self[sodaCan].get()))
            instance_destroy();
        self[sodaCan] = 0;
        Lure[fish_on_hook] = self[id];
        Lure[hookedFishSize] = self[size];
        self[state] = fs_hooked;
        return;
    }
    if (Keeper[level] < 10) instance_create(0, 0, Message_SmallBait.index());
    Lure[canBite] = false;
    Lure[lure_size] = -1;
    Lure[stolenBy] = self[id];
    NotHungry(self);
}

// Returning: first to its fallen can, picked up within 10 pixels.
PWL_EVENT(Sodafish, User, 2)
{
    using namespace game::species::sodafish;
    if (self[sodaCan] > 0 && !CanInWater(self)) self[sodaCan] = -1; // a can no longer in play counts as none
    if (CanInWater(self))
    {
        const game::fish::Place can = game::fish::ReadPlace(self[sodaCan]);
        self[hspeed] += (can.x - self[x]) * 0.1;
        self[vspeed] += (can.y - self[y]) * 0.1;
        self[speed] *= 0.9;
        if (point_distance_f(self[x], self[y], can.x, can.y) < 10)
        {
            for ([[maybe_unused]] pwl::Instance& it : pwl::with(self[sodaCan].get()))
                game::fish::instance_destroy();
            self[sodaCan] = -1;
        }
    }
    else
        pwl::inherited();
    if (self[sodaCan] == 0) self[sodaCan] = -1;
}

PWL_EVENT(Sodafish, User, 3)
{
    using namespace game::species::sodafish;
    self[thrall_force] = clamp_f(self[stamina] / 5, 4, 20);
    pwl::inherited();
    self[face_index] = self[isDragging] ? 5 : 3;
    if (self[stamina] < 50) self[face_index] = 7;
    if (self[life] < 3) self[face_index] = 9;
}

// In layers: a tube (and on a flipped fish the can) behind, the bones when hurt, body and face, the tubes over, then
// the harness with the can between its straps.
PWL_EVENT(Sodafish, Draw, 0)
{
    using namespace game::species::sodafish;
    if (pwl::builtin(view_current) == 3) return;
    Harness(self);
    fish_predraw_switchcase();
    const pwl::Value a = self[image_angle], xs = self[image_xscale], ys = self[image_yscale],
                     ay = pwl::Library::abs(ys), h = self[image_angle] + self[harness_angle];
    const bool tubes = static_cast<bool>(self[has_tubes]), canHangs = self[sodaCan] < 0;
    if (tubes)
    {
        self[tube_index] = ys < 0 ? 1 : 0;
        draw_sprite_ext(self[tube_sprite], self[tube_index], self[tube_x], self[tube_y], xs, ys, a, kWhite, 1);
        if (ys < 0 && canHangs) draw_sprite_ext(kCan.index(), 0, self[can_x], self[can_y], xs, ay, h, kWhite, 1);
    }
    if (self[life] < 3)
    {
        self[image_index] = self[bone_index] - self[life];
        draw_sprite_ext(self[body_sprite], self[bone_index], self[x], self[y], xs, ys, a, kWhite, 1);
    }
    if (self[life] > 0)
    {
        draw_sprite_ext(self[body_sprite], self[image_index], self[x], self[y], xs, ys, a, self[image_blend], 1);
        draw_sprite_ext(self[face_sprite], self[face_index], self[x], self[y], xs, ys, a, self[image_blend], 1);
    }
    if (!tubes) return;
    draw_sprite_ext(self[tube_sprite], 1 - self[tube_index], self[tube_x], self[tube_y], xs, ys, a, kWhite, 1);
    if (self[tube_index] == 0) draw_sprite_ext(self[tube_sprite], 2, self[x], self[y], xs, ys, a, kWhite, 1);
    if (ys > 0)
    {
        draw_sprite_ext(self[harness_sprite], 0, self[harness_x], self[harness_y], xs, ay, h, kWhite, 1);
        if (canHangs) draw_sprite_ext(kCan.index(), 0, self[can_x], self[can_y], xs, ay, h, kWhite, 1);
        draw_sprite_ext(self[harness_sprite], 1, self[harness_x], self[harness_y], xs, ay, h, kWhite, 1);
    }
    else
        draw_sprite_ext(self[harness_sprite], 2, self[harness_x], self[harness_y], xs, ay, h, kWhite, 1);
}
