// The particle controller: the three particle systems, nine particle types and the level-up emitter the whole game
// shares (blood, bait, lure glitter, rocket exhaust, level-up stars), and the bursts other code makes with them. The
// types are made in a fixed order, each configured whole before the next, so the game's random sequence is the same
// from run to run.
#include "environment/Environment.h"

PWL_DECLARE_SCRIPT(bait_burst_at_xy)
PWL_DECLARE_SCRIPT(stream_levelup)
PWL_DECLARE_SCRIPT(burn_burst_at_xy_with_vel)
PWL_DECLARE_SCRIPT(burn_clear)

namespace game::environment
{
namespace
{
pwl::Var background{"background"}, foreground{"foreground"}, burnsystem{"burnsystem"}, zed{"zed"}, blood{"blood"},
    blood_spread{"blood_spread"}, star{"star"}, trail{"trail"}, bait{"bait"}, glitter{"glitter"}, burn{"burn"},
    smoke{"smoke"}, cat_emitter{"cat_emitter"};
pwl::Function part_system_create{"part_system_create"}, part_system_depth{"part_system_depth"},
    part_system_draw_order{"part_system_draw_order"}, part_system_clear{"part_system_clear"},
    part_type_create{"part_type_create"}, part_type_shape{"part_type_shape"}, part_type_sprite{"part_type_sprite"},
    part_type_size{"part_type_size"}, part_type_orientation{"part_type_orientation"},
    part_type_speed{"part_type_speed"}, part_type_direction{"part_type_direction"},
    part_type_gravity{"part_type_gravity"}, part_type_colour1{"part_type_colour1"},
    part_type_colour2{"part_type_colour2"}, part_type_colour3{"part_type_colour3"},
    part_type_colour_rgb{"part_type_colour_rgb"}, part_type_alpha2{"part_type_alpha2"},
    part_type_alpha3{"part_type_alpha3"}, part_type_blend{"part_type_blend"}, part_type_life{"part_type_life"},
    part_type_step{"part_type_step"}, part_emitter_create{"part_emitter_create"},
    part_emitter_region{"part_emitter_region"}, part_emitter_stream{"part_emitter_stream"},
    part_particles_create{"part_particles_create"};
pwl::Sprite kZedSprite{"spr_zed", 457};

constexpr int32_t kStar = 4, kSpark = 9, kExplosion = 10, kSmoke = 12;
constexpr int32_t kEllipse = 1, kGaussian = 1;
constexpr int32_t kWhite = 16777215, kYellow = 65535, kOrange = 4235519, kDarkGrey = 4210752;

// The region around the Keeper the level-up stars stream from (the y bounds passed top value first).
void CatRegion(pwl::Instance& self)
{
    const game::fish::Place cat = game::fish::ReadPlace(game::fish::Keeper.index());
    if (cat.x.undefined()) return;
    part_emitter_region(self[foreground], self[cat_emitter], cat.x - 20, cat.x + 30, cat.y + 30, cat.y - 50, kEllipse,
                        kGaussian);
}
} // namespace
} // namespace game::environment

PWL_EVENT(ParticleSystems, Create, 0)
{
    using namespace game::environment;
    self[background] = part_system_create();
    part_system_depth(self[background], 0);
    self[foreground] = part_system_create();
    part_system_depth(self[foreground], -30);
    self[burnsystem] = part_system_create();
    part_system_draw_order(self[burnsystem], false);

    // A sleeping fish's Z: a faint sprite that rises.
    self[zed] = part_type_create();
    part_type_sprite(self[zed], kZedSprite.index(), false, false, false);
    part_type_size(self[zed], 0.25, 0.25, 0.01, 0);
    part_type_orientation(self[zed], 0, 10, 0, 0, false);
    part_type_speed(self[zed], 2, 2, 0.01, 0);
    part_type_direction(self[zed], 45, 135, 0, 0);
    part_type_gravity(self[zed], 0.05, 90);
    part_type_life(self[zed], 40, 80);
    part_type_colour1(self[zed], kWhite);
    part_type_alpha2(self[zed], 0.2, 0);
    // The blood cloud of a bite, and the faint widening blood it leaves.
    self[blood] = part_type_create();
    part_type_shape(self[blood], kSmoke);
    part_type_size(self[blood], 0.2, 0.5, 0.01, 0);
    part_type_orientation(self[blood], 0, 360, 0, 0, false);
    part_type_speed(self[blood], 0.5, 1, -0.01, 0);
    part_type_direction(self[blood], 0, 360, 0, 5);
    part_type_gravity(self[blood], 0.05, -90);
    part_type_life(self[blood], 40, 80);
    part_type_colour_rgb(self[blood], 180, 230, 0, 0, 0, 0);
    part_type_alpha3(self[blood], 0.8, 0.8, 0.1);
    self[blood_spread] = part_type_create();
    part_type_shape(self[blood_spread], kSmoke);
    part_type_size(self[blood_spread], 0.5, 1, 0.1, 0);
    part_type_orientation(self[blood_spread], 0, 360, 0, 0, false);
    part_type_speed(self[blood_spread], 0, 0, 0, 0);
    part_type_direction(self[blood_spread], 0, -180, 0, 5);
    part_type_gravity(self[blood_spread], 0.05, -90);
    part_type_life(self[blood_spread], 40, 40);
    part_type_colour_rgb(self[blood_spread], 180, 230, 0, 0, 0, 0);
    part_type_alpha2(self[blood_spread], 0.1, 0);
    part_type_step(self[blood], -15, self[blood_spread]);

    self[cat_emitter] = part_emitter_create(self[foreground]);
    CatRegion(self);

    // The level-up stars, each leaving a spark every step.
    self[star] = part_type_create();
    part_type_shape(self[star], kStar);
    part_type_size(self[star], 0.5, 1, 0, 0);
    part_type_orientation(self[star], 0, 360, 0, 0, true);
    part_type_speed(self[star], 4, 5, 0, 0);
    part_type_direction(self[star], 0, 360, 0, 0);
    part_type_gravity(self[star], 0.1, -90);
    part_type_life(self[star], 10, 20);
    part_type_colour_rgb(self[star], 0, 255, 0, 255, 0, 255);
    part_type_alpha3(self[star], 0.5, 0.8, 0);
    part_type_blend(self[star], true);
    self[trail] = part_type_create();
    part_type_shape(self[trail], kSpark);
    part_type_size(self[trail], 1, 2, 0, 0.3);
    part_type_orientation(self[trail], 0, 360, 0, 0, false);
    part_type_speed(self[trail], 0, 2, -0.1, 0);
    part_type_direction(self[trail], 0, 360, 0, 0);
    part_type_life(self[trail], 5, 5);
    part_type_colour_rgb(self[trail], 0, 150, 0, 50, 0, 255);
    part_type_alpha2(self[trail], 1, 0);
    part_type_blend(self[trail], true);
    part_type_step(self[star], 1, self[trail]);

    // A fish turned into bait bursts into colours.
    self[bait] = part_type_create();
    part_type_shape(self[bait], kSpark);
    part_type_size(self[bait], 1, 2, 0, 0.3);
    part_type_orientation(self[bait], 0, 360, 0, 0, false);
    part_type_speed(self[bait], 2, 5, -0.1, 0);
    part_type_direction(self[bait], 0, 360, 0, 0);
    part_type_life(self[bait], 5, 15);
    part_type_colour_rgb(self[bait], 0, 255, 0, 255, 0, 255);
    part_type_alpha2(self[bait], 1, 0);
    part_type_blend(self[bait], true);
    // The lure's sparkle with the glitter upgrade.
    self[glitter] = part_type_create();
    part_type_shape(self[glitter], kSpark);
    part_type_size(self[glitter], 0.25, 0.5, 0, 0);
    part_type_orientation(self[glitter], 0, 360, 0, 0, false);
    part_type_speed(self[glitter], 1, 3, -0.1, 0);
    part_type_direction(self[glitter], 0, 360, 0, 0);
    part_type_life(self[glitter], 4, 8);
    part_type_colour_rgb(self[glitter], 225, 255, 225, 255, 225, 255);
    part_type_alpha3(self[glitter], 0.2, 0.8, 0);
    part_type_blend(self[glitter], true);
    // The rocket's flame and smoke: each burst sets their direction and speed.
    self[burn] = part_type_create();
    part_type_shape(self[burn], kExplosion);
    part_type_size(self[burn], 0.1, 0.3, 0, 0);
    part_type_orientation(self[burn], 0, 360, 0, 0, false);
    part_type_gravity(self[burn], 1, -90);
    part_type_life(self[burn], 3, 8);
    part_type_colour3(self[burn], kWhite, kYellow, kOrange);
    self[smoke] = part_type_create();
    part_type_shape(self[smoke], kSmoke);
    part_type_size(self[smoke], 0.1, 0.8, 0.1, 0);
    part_type_orientation(self[smoke], 0, 360, 0, 0, false);
    part_type_gravity(self[smoke], 1, 90);
    part_type_life(self[smoke], 5, 40);
    part_type_colour2(self[smoke], kDarkGrey, kWhite);
    part_type_alpha2(self[smoke], 0.5, 0);
}

// The level-up stars follow the Keeper.
PWL_EVENT(ParticleSystems, Step, 0)
{
    game::environment::CatRegion(self);
}

// The end of the level-up stream.
PWL_EVENT(ParticleSystems, Alarm, 0)
{
    using namespace game::environment;
    part_emitter_stream(self[foreground], self[cat_emitter], self[star], 0);
}

// (x, y): five blood particles where a fish bites.
PWL_SCRIPT(blood_burst_at_xy)
{
    using namespace game::environment;
    const pwl::Value at_x = args[0], at_y = args[1];
    for (pwl::Instance& systems : pwl::with(ParticleSystems))
        part_particles_create(systems[background], at_x, at_y, systems[blood], 5);
    return {};
}

PWL_GLOBAL_SCRIPT(blood_burst_at_xy)
{
    return {};
}

// (x, y): thirty bait particles where a fish became bait.
PWL_SCRIPT(bait_burst_at_xy)
{
    using namespace game::environment;
    const pwl::Value at_x = args[0], at_y = args[1];
    for (pwl::Instance& systems : pwl::with(ParticleSystems))
        part_particles_create(systems[foreground], at_x, at_y, systems[bait], 30);
    return {};
}

PWL_GLOBAL_SCRIPT(bait_burst_at_xy)
{
    return {};
}

// (x, y): the same burst as bait_burst_at_xy.
PWL_SCRIPT(script111)
{
    return bait_burst_at_xy(args[0], args[1]);
}

PWL_GLOBAL_SCRIPT(script111)
{
    return {};
}

// Three stars a step stream from around the Keeper until ten steps after the last level-up.
PWL_SCRIPT(stream_levelup)
{
    using namespace game::environment;
    for (pwl::Instance& systems : pwl::with(ParticleSystems))
    {
        part_emitter_stream(systems[foreground], systems[cat_emitter], systems[star], 3);
        systems[alarm][0] = 10;
    }
    return {};
}

PWL_GLOBAL_SCRIPT(stream_levelup)
{
    return {};
}

// (x, y, direction, speed): a puff of rocket exhaust moving with the given velocity, the smoke slower.
PWL_SCRIPT(burn_burst_at_xy_with_vel)
{
    using namespace game::environment;
    const pwl::Value at_x = args[0], at_y = args[1], dir = args[2], spd = args[3];
    for (pwl::Instance& systems : pwl::with(ParticleSystems))
    {
        part_type_direction(systems[burn], dir, dir, 0, 0);
        part_type_speed(systems[burn], spd, spd, 0, 0);
        part_type_direction(systems[smoke], dir, dir, 0, 0);
        part_type_speed(systems[smoke], 0.7 * spd, 0.7 * spd, 0, 0);
        part_particles_create(systems[burnsystem], at_x, at_y, systems[smoke], 2);
        part_particles_create(systems[burnsystem], at_x, at_y, systems[burn], 5);
    }
    return {};
}

PWL_GLOBAL_SCRIPT(burn_burst_at_xy_with_vel)
{
    return {};
}

// Removes every flame and smoke particle at once.
PWL_SCRIPT(burn_clear)
{
    using namespace game::environment;
    for (pwl::Instance& systems : pwl::with(ParticleSystems))
        part_system_clear(systems[burnsystem]);
    return {};
}

PWL_GLOBAL_SCRIPT(burn_clear)
{
    return {};
}
