// The plants of the sea and the rock beds. Glowing plants carry two lights each and keep the main one on themselves
// (position, size, angle, frame, just in front); swaying plants turn with the clock alone; a rock bed's back piece
// keeps itself just behind the dragon.
#include "scenery/Scenery.h"

namespace game::scenery
{
namespace
{
// The main light takes the plant's place, size, angle and frame, one hundredth of a depth unit in front of it.
// What a plant hands to its lights, read before a `with` makes each light the running instance.
struct Pose
{
    pwl::Value x, y, xscale, yscale, angle, frame, depth;
};
Pose PoseOf(pwl::Instance& plant)
{
    return {plant[x],           plant[y],           plant[image_xscale], plant[image_yscale],
            plant[image_angle], plant[image_index], plant[depth]};
}

void KeepMainLight(const pwl::Value& lamp, const Pose& p)
{
    for (pwl::Instance& it : pwl::with(lamp))
    {
        it[x] = p.x;
        it[y] = p.y;
        it[image_xscale] = p.xscale;
        it[image_yscale] = p.yscale;
        it[image_angle] = p.angle;
        it[image_index] = p.frame;
        it[depth] = p.depth - 0.01;
    }
}

// A bulb plant: its main light on its foot, the bulb's glow at the top of its stalk (`offset` of the stalk's
// length), then its own scale.
void BulbPlant(pwl::Instance& self, double length, const pwl::Object& mainLight)
{
    action_inherited();
    self[depth] = 1.52;
    const double scale = 1;
    self[light_offset] = length * scale * 0.33;
    self[light] = instance_create(self[x], self[y], mainLight.index());
    self[light2] = instance_create(self[x], self[y] - self[light_offset], BulbPlantLight.index());
    Write(self[light2], image_scale, 2);
    self[image_xscale] = scale;
    self[image_yscale] = scale;
}

// A still frame, a phase offset and a draw of the depth from [-1, 1), as every swaying plant starts.
pwl::Value SwayStart(pwl::Instance& self)
{
    action_inherited();
    self[image_index] = irandom(self[image_number] - 1);
    self[image_speed] = 0;
    self[jitter] = random(200);
    self[depth] = random(2) - 1;
    return self[depth];
}

// The sway: ten degrees either way over 2 pi seconds, shifted by the phase offset (and, for a weed, by its x).
void Sway(pwl::Instance& self, const pwl::Value& phase)
{
    action_inherited();
    self[image_angle] = pwl::Library::sin((pwl::builtin(current_time) + self[jitter] + phase) / 1000) * 10;
}
} // namespace
} // namespace game::scenery

PWL_EVENT(GlowPlant, Create, 0)
{
    using namespace game::scenery;
    action_inherited();
    self[depth] = -18;
    self[light] = instance_create(self[x], self[y], GlowplantLight.index());
    self[light2] = instance_create(self[x], self[y] - 100, Light2.index());
    Write(self[light2], image_scale, 1);
    self[image_xscale] = 0.5;
    self[image_yscale] = 0.5;
}

PWL_EVENT(GlowPlant, Draw, Begin)
{
    using namespace game::scenery;
    action_inherited();
    const Pose p = PoseOf(self);
    KeepMainLight(self[light], p);
    for (pwl::Instance& glow : pwl::with(self[light2]))
    {
        glow[x] = p.x;
        glow[y] = p.y;
        glow[depth] = p.depth - 0.01;
    }
}

PWL_EVENT(BulbPlantShort, Create, 0)
{
    game::scenery::BulbPlant(self, 933.3333333333334, game::scenery::BulbPlantShortLight);
}

PWL_EVENT(BulbPlantLong, Create, 0)
{
    game::scenery::BulbPlant(self, 2266.6666666666665, game::scenery::BulbPlantLongLight);
}

// The bulb's glow stays where it was made.
PWL_EVENT(BulbPlantShort, Draw, Begin)
{
    using namespace game::scenery;
    action_inherited();
    KeepMainLight(self[light], PoseOf(self));
}

PWL_EVENT(BulbPlantLong, Draw, Begin)
{
    using namespace game::scenery;
    action_inherited();
    KeepMainLight(self[light], PoseOf(self));
}

PWL_EVENT(ChainPlant, Create, 0)
{
    using namespace game::scenery;
    action_inherited();
    self[depth] = -18.25;
    const pwl::Value s = random(0.25) + 0.25;
    self[light] = instance_create(self[x], self[y], ChainPlantSpecularLight.index());
    Write(self[light], image_scale, s);
    self[image_xscale] = self[image_xscale] * s;
    self[image_yscale] = self[image_yscale] * s;
    self[light2] = instance_create(self[x], self[y], ChainPlantBloom.index());
    Write(self[light2], image_scale, s);
}

PWL_EVENT(ChainPlant, Draw, Begin)
{
    using namespace game::scenery;
    action_inherited();
    const Pose p = PoseOf(self);
    KeepMainLight(self[light], p);
    for (pwl::Instance& bloom : pwl::with(self[light2]))
    {
        bloom[x] = p.x;
        bloom[y] = p.y;
        bloom[image_angle] = p.angle;
        bloom[image_index] = p.frame;
    }
}

// In front between 1.1 and 1.6, or behind the play between -19 and -18; half of them grey.
PWL_EVENT(Weed, Create, 0)
{
    using namespace game::scenery;
    SwayStart(self);
    if (self[depth] > 0) self[depth] = 1.1 + self[depth] * 0.5;
    if (self[depth] < 0) self[depth] = -18 + self[depth];
    if (random(1) > 0.5) self[image_blend] = 12632256;
}

// In front between 1.2 and 2.2, or between -18 and -16.75.
PWL_EVENT(Dangler, Create, 0)
{
    using namespace game::scenery;
    SwayStart(self);
    if (self[depth] > 0) self[depth] = self[depth] + 1.2;
    if (self[depth] < 0) self[depth] = -18 - self[depth] / 0.8;
}

// A black silhouette in front of everything, its frame chosen by where it hangs.
PWL_EVENT(DanglerFG, Create, 0)
{
    using namespace game::scenery;
    action_inherited();
    self[image_index] = self[x] % self[image_number];
    self[image_speed] = 0;
    self[jitter] = random(200);
    self[depth] = -20;
    self[image_blend] = 0;
}

PWL_EVENT(Weed, Step, 0)
{
    game::scenery::Sway(self, self[game::scenery::x]);
}

PWL_EVENT(Dangler, Step, 0)
{
    game::scenery::Sway(self, 0);
}

PWL_EVENT(DanglerFG, Step, 0)
{
    game::scenery::Sway(self, 0);
}

PWL_EVENT(Rockbed, Create, 0)
{
    using namespace game::scenery;
    action_inherited();
    self[image_index] = 0;
    self[image_speed] = 0;
    self[back] = instance_create(self[x], self[y], Rockbed_back.index());
    Write(self[back], depth, self[depth] + 0.2);
}

PWL_EVENT(Rockbed, Step, 0)
{
    action_inherited();
}

PWL_EVENT(Rockbed_back, Create, 0)
{
    using namespace game::scenery;
    self[image_speed] = 0;
    self[image_index] = 1;
    self[obj_dragon] = Exists(Dragon.index()) ? Read(Dragon.index(), id) : pwl::Value(pwl::noone);
}

// Just behind the dragon. Without its dragon (never made, or put to sleep off camera) the depth stays as it is.
PWL_EVENT(Rockbed_back, Step, 0)
{
    using namespace game::scenery;
    if (Exists(self[obj_dragon])) self[depth] = Read(self[obj_dragon], depth) + 0.9;
}
