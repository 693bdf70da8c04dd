// Bonefish: a large deep fish that sleeps from the start of every game until a bomb wakes it (the bombed step sends it
// on its way with an escape marker on path 36). Deeper than y 5000 it follows the marker; higher up it hunts: it
// checks the lure, keeps off other large fish and every 900 steps picks a Bonefish or a late large fish to chase,
// taking over the prey of a late fish it chases. Hooked, it cannot tire until it has been lifted above y 1289.
#include "species/Late.h"

namespace game::species::late
{
namespace
{
pwl::Var sleeping{"sleeping"}, thrall_state{"thrall_state"}, roll{"roll"}, escape{"escape"}, zed{"zed"},
    view_current{"view_current"};
pwl::Function part_particles_create{"part_particles_create"}, draw_sprite_ext{"draw_sprite_ext"};
pwl::Sprite spr_Bonefish_Sleep{"spr_Bonefish_Sleep", 162};

constexpr double kZedChance = 1.0 / 30, kAsleepDepth = 1.1, kAwakeDepth = -17, kEscapeBelow = 5000, kTopSpeed = 10,
                 kHuntLeft = 15000, kSearchLine = 1294, kBonefishRoll = 0.3, kKeepRoll = 0.983, kLiftLine = 1289,
                 kFallLine = 1299, kStopPulling = 22000;
constexpr int32_t kSonarView = 3;

// Steers at the escape marker (where it stands still when the marker is gone).
void TowardsEscape(pwl::Instance& self, double pull)
{
    const Place e = ReadPlace(self[escape]);
    if (!e.x.undefined())
    {
        self[target_x] = e.x;
        self[target_y] = e.y;
    }
    fish_elast_towards_target(pull, 0.99);
}
const rows::Row kBonefish{"Bonefish", rows::Start::Still, rows::PathlessLunge(150, 165, 5.5) + rows::Worth(84000, 4500),
                          rows::Steps{{deepfish, true},
                                      {limp_frames, -1},
                                      {thrall_frames, -1},
                                      {thrall_force, 2.5},
                                      {RESPAWN_DELAY, 86400000},
                                      {MAX_STAMINA, 50},
                                      {state, static_cast<int>(fs_special)},
                                      {sleeping, true}}};
} // namespace
} // namespace game::species::late

PWL_EVENT(Bonefish, Create, 0)
{
    using namespace game::species::late;
    rows::CreateFromRow(self, kBonefish);
    fish_init_target_time(900);
    rows::Assign(self, {{stayOutAtNight, true}, {isDragging, true}, {thrall_state, 0}});
    // No escape marker until a bomb wakes it.
    self[escape] = -1;
}

// Asleep: no target, now and then a sleepy zed, drawn behind the play.
PWL_EVENT(Bonefish, User, 8)
{
    using namespace game::species::late;
    self[target] = -1;
    if (random(1) < kZedChance)
    {
        const pwl::Value fx = self[x], fy = self[y];
        for (pwl::Instance& systems : pwl::with(ParticleSystems))
        {
            part_particles_create(systems[foreground], fx, fy, systems[zed], 1);
            break;
        }
    }
    self[depth] = kAsleepDepth;
}

// Awake: deep down after its escape marker, higher up on the hunt.
PWL_EVENT(Bonefish, User, 0)
{
    using namespace game::species::late;
    self[depth] = kAwakeDepth;
    if (Flag(self[sleeping]))
    {
        self[state] = fs_special;
        return;
    }
    if (self[y] > kEscapeBelow)
    {
        TowardsEscape(self, 0.02);
        if (self[speed] > kTopSpeed) self[speed] = kTopSpeed;
        return;
    }
    fish_lunge(0, 0, 0, 0, 0);
    if (self[x] > kHuntLeft) self[hspeed] -= 1;
    fish_update_target_coords();
    fish_avoid_fish(FishLarge.index(), 300, 0.1);
    self[target_timer] -= 1;
    if (self[target_timer] < 0 && self[y] > kSearchLine)
    {
        self[target_timer] = self[TARGET_TIMER];
        self[roll] = random(1);
        if (self[roll] < kBonefishRoll)
            self[target] = fish_target_nearest_fish_optimized(Bonefish.index());
        else if (self[target] < 0 || self[roll] < kKeepRoll)
            self[target] = fish_target_random_fish(FishLargeLate.index());
        else
            self[target] = -1;
    }
    if (self[y] < kEscapeBelow) self[vspeed] -= 1;
    if (self[target] > 0)
    {
        fish_elast_towards_target(0.02, 0.99);
        // The prey of a late large fish it chases becomes its own.
        const pwl::Instance chased = Live(self[target]);
        const pwl::Instance prey = chased ? Live(chased[target]) : pwl::Instance{};
        if (prey && object_is_ancestor(prey[object_index], FishLargeLate.index())) self[target] = prey[id];
    }
    else
    {
        TowardsEscape(self, 0.001);
        self[vspeed] *= 0.95;
        if (self[speed] < kTopSpeed) self[speed] = kTopSpeed;
    }
}

PWL_EVENT(Bonefish, User, 1)
{
    using namespace game::species::late;
    self[isDragging] = true;
    self[thrall_state] = 0;
    pwl::inherited();
}

// Hooked: it cannot tire until lifted above y 1289; it then swings up, and once it falls back below 1299 it pulls
// straight to the right.
PWL_EVENT(Bonefish, User, 3)
{
    using namespace game::species::late;
    const pwl::Value phase = self[thrall_state];
    if (phase == 0)
    {
        self[stamina] = self[MAX_STAMINA];
        self[target_angle] = point_direction(Lure[tether_x], Lure[tether_y], self[x], self[y]) + 90;
        if (self[y] < kLiftLine) self[thrall_state] += 1;
    }
    else if (phase == 1)
    {
        if (self[target_angle] > -45) self[target_angle] -= 5;
        if (self[y] > kFallLine) self[thrall_state] += 1;
    }
    else
        self[target_angle] = 0;
    self[thrall_force] = 20 * self[stamina] / self[MAX_STAMINA];
    if (self[x] > kStopPulling) self[thrall_force] = 0;
    if (Flag(self[isDragging]))
        AlignHeading(self, {0.05, 0.8, 0.005, 0.1});
    else
    {
        self[thrall_ang_force] = 0.04;
        self[thrall_friction] = 0.6;
    }
    pwl::inherited();
}

// The fish, and while it sleeps its closed eye and bubble over it (not in the sonar's view, where the fish itself is
// never drawn).
PWL_EVENT(Bonefish, Draw, 0)
{
    using namespace game::species::late;
    pwl::inherited();
    if (!Flag(self[sleeping]) || pwl::builtin(view_current) == kSonarView) return;
    draw_sprite_ext(spr_Bonefish_Sleep.index(), 0, self[x], self[y], self[image_xscale], self[image_yscale],
                    self[image_angle], self[image_blend], self[image_alpha]);
}
