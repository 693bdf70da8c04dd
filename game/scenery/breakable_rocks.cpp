// Rocks that break. A breakable rock hit by a charging Buffalofish cracks, puffs out grey dust, vanishes with a
// crumble and is removed; its three named children are the ones the save remembers. The cracked big cave rock that
// the Elder Orwellian breaks is never removed: it hides far below the sea, so that the save can store and restore it
// under its save name.
#include "scenery/Scenery.h"

namespace game::scenery
{
namespace
{
pwl::Var start_x_of{"start_x"}, start_y_of{"start_y"};
pwl::Function part_system_create{"part_system_create"}, part_system_destroy{"part_system_destroy"},
    part_emitter_create{"part_emitter_create"}, part_emitter_region{"part_emitter_region"},
    part_emitter_burst{"part_emitter_burst"}, part_type_create{"part_type_create"},
    part_type_destroy{"part_type_destroy"}, part_type_shape{"part_type_shape"}, part_type_size{"part_type_size"},
    part_type_scale{"part_type_scale"}, part_type_speed{"part_type_speed"}, part_type_direction{"part_type_direction"},
    part_type_orientation{"part_type_orientation"}, part_type_color_hsv{"part_type_color_hsv"},
    part_type_alpha3{"part_type_alpha3"}, part_type_life{"part_type_life"}, part_system_exists{"part_system_exists"},
    part_type_exists{"part_type_exists"};

constexpr int32_t kCrackSound = 26, kCrumbleSound = 27;
constexpr int32_t kSmoke = 12, kRectangle = 0, kEllipse = 1, kInverseGaussian = 2;
// Where a broken rock waits, out of every collision.
constexpr double kGone = 1000000;

// The rock dust: grey smoke that grows, drifts out at one pixel a step and fades in from half and out to nothing.
pwl::Value RockDust()
{
    const pwl::Value p = part_type_create();
    part_type_shape(p, kSmoke);
    part_type_size(p, 3, 3, 0.1, 0);
    part_type_scale(p, 1, 1);
    part_type_speed(p, 1, 1, 0, 0);
    part_type_direction(p, 0, 360, 0, 0);
    part_type_orientation(p, 0, 360, 0, 0, false);
    part_type_color_hsv(p, 0, 0, 0, 0, 100, 130);
    part_type_alpha3(p, 0.5, 1, 0);
    part_type_life(p, 30, 60);
    return p;
}

// A child's own emitter over its dust region (half width, half height around the placed spot).
void OwnEmitter(pwl::Instance& self, double halfWidth, double halfHeight)
{
    self[em] = part_emitter_create(self[ps]);
    part_emitter_region(self[ps], self[em], self[x] - halfWidth, self[x] + halfWidth, self[y] - halfHeight,
                        self[y] + halfHeight, kRectangle, kInverseGaussian);
}
} // namespace
} // namespace game::scenery

PWL_EVENT(BreakableRock, Create, 0)
{
    using namespace game::scenery;
    action_inherited();
    self[ps] = part_system_create();
    self[em] = part_emitter_create(self[ps]);
    part_emitter_region(self[ps], self[em], self[x] - 30, self[x] + 30, self[y] - 240, self[y] + 240, kRectangle,
                        kInverseGaussian);
    self[part] = RockDust();
    self[start_x_of] = self[x];
    self[start_y_of] = self[y];
    self[cracked] = false;
}

// The hit: crack now, dust at 55 steps, vanish at 60, gone at 120. A cracked rock ignores further hits.
PWL_EVENT(BreakableRock, User, 0)
{
    using namespace game::scenery;
    if (self[cracked]) return;
    audio_play_sound(kCrackSound, 0, false);
    self[image_index] = 2;
    self[pwl::Library::alarm][0] = 60;
    self[pwl::Library::alarm][2] = 55;
    self[cracked] = true;
}

PWL_EVENT(BreakableRock, Alarm, 2)
{
    using namespace game::scenery;
    part_emitter_burst(self[ps], self[em], self[part], 10);
}

PWL_EVENT(BreakableRock, Alarm, 0)
{
    using namespace game::scenery;
    audio_play_sound(kCrumbleSound, 0, false);
    self[visible] = false;
    self[pwl::Library::alarm][1] = 60;
    self[y] = kGone;
}

PWL_EVENT(BreakableRock, Alarm, 1)
{
    using namespace game::scenery;
    instance_destroy();
}

// However the rock goes (its own break, or the loader removing a rock the save says is broken), its dust system and
// dust type go with it.
PWL_EVENT(BreakableRock, Destroy, 0)
{
    using namespace game::scenery;
    const pwl::Value system = self[ps], dust = self[part];
    if (!system.undefined() && part_system_exists(system)) part_system_destroy(system);
    if (!dust.undefined() && part_type_exists(dust)) part_type_destroy(dust);
}

PWL_EVENT(BreakableRockA, Create, 0)
{
    using namespace game::scenery;
    action_inherited();
    OwnEmitter(self, 30, 240);
}

PWL_EVENT(BreakableRockB, Create, 0)
{
    using namespace game::scenery;
    action_inherited();
    OwnEmitter(self, 70, 130);
}

PWL_EVENT(BreakableRockC, Create, 0)
{
    using namespace game::scenery;
    action_inherited();
    OwnEmitter(self, 30, 240);
}

// Keys 1, 2 and 3 do nothing at these rocks.
PWL_EVENT(BreakableRockA, KeyPress, 49) {}
PWL_EVENT(BreakableRockB, KeyPress, 50) {}
PWL_EVENT(BreakableRockC, KeyPress, 51) {}

PWL_EVENT(CaveRockBigCracked, Create, 0)
{
    using namespace game::scenery;
    action_inherited();
    self[ps] = part_system_create();
    self[em] = part_emitter_create(self[ps]);
    part_emitter_region(self[ps], self[em], self[x], self[x] + self[sprite_width], self[y],
                        self[y] + self[sprite_height], kEllipse, kInverseGaussian);
    self[part] = RockDust();
    self[start_x_of] = self[x];
    self[start_y_of] = self[y];
    self[destroyed] = false;
    self[save_id] = -1;
}

// Broken: hidden far below the sea. Whole: shown where it was placed.
PWL_EVENT(CaveRockBigCracked, Step, 0)
{
    using namespace game::scenery;
    if (self[destroyed])
    {
        if (self[visible]) self[visible] = false;
        self[y] = kGone;
    }
    else
    {
        if (!self[visible]) self[visible] = true;
        self[y] = self[start_y_of];
    }
}

// The break (also when it is already broken: the sound and the dust again).
PWL_EVENT(CaveRockBigCracked, User, 4)
{
    using namespace game::scenery;
    audio_play_sound(kCrumbleSound, 0, false);
    part_emitter_burst(self[ps], self[em], self[part], 20);
    self[destroyed] = true;
}

PWL_EVENT(CaveRockBigCracked, KeyPress, R) {}
PWL_EVENT(CaveRockBigCracked, KeyPress, T) {}
