// Catfin and Catfin1: large path swimmers in violent surges that fight relentlessly on the line. A bite that leaves a
// Catfin hooked starts a pull at once; it hardly rests, never ends a pull by chance, and while it pulls its target
// heading turns 8 degrees a step (two full turns each way, then back), so that it circles; drawn up too high it dives
// straight down and takes up its circling again once deep enough. The Catfin1 swims another path and counts as a
// Catfin wherever the species is looked up.
#include "species/RunOne.h"

namespace game::species::runone
{
namespace
{
using game::fish::behaviour::flee_force;

pwl::Object Catfin{"Catfin", 55};
pwl::Path pth_seraph{"pth_seraph", 21}, pth_catfin1{"pth_catfin1", 22};
pwl::Var target_angle_vel{"target_angle_vel"};

constexpr double kCircle = 8, kTurns = 360, kDiveAbove = 1894, kCircleBelow = 2094, kDown = -90, kSinkingDeep = 5000,
                 kSinking = 0.5, kSinkMore = 0.01;
} // namespace
} // namespace game::species::runone

PWL_EVENT(Catfin, Create, 0)
{
    using namespace game::species::runone;
    static const rows::Steps lunge = rows::Steps{{target_angle_vel, 0}} + rows::Lunge(110, 120, 10) +
                                     rows::Steps{{hasPath, true}, {PATH_MIN_SPEED, 1}};
    static const rows::Steps thrusts =
        rows::Steps{{PATH_THRUST_SPEED, 30}, {PATH_THRUST_PHASE, 0.2}, {PATH_THRUSTS, 2}} + rows::Worth(6500, 500);
    static const rows::Steps fight{
        {RESPAWN_DELAY, 86400000},        {limp_frames, 1}, {thrall_frames, -1}, {thrall_force, 15}, {MAX_STAMINA, 100},
        rows::Copy(stamina, MAX_STAMINA), {flee_force, 8}};
    rows::Assign(self, lunge);
    // A child that runs this Create keeps the path it set before.
    if (self[object_index] == Catfin.index()) self[PATH] = pth_seraph.index();
    rows::Assign(self, thrusts);
    pwl::inherited();
    rows::Assign(self, fight);
}

PWL_EVENT(Catfin1, Create, 0)
{
    using namespace game::species::runone;
    self[PATH] = pth_catfin1.index();
    self[target_angle_vel] = 0;
    pwl::inherited();
    self[object_id] = Catfin.index();
}

PWL_EVENT(Catfin, User, 3)
{
    using namespace game::species::runone;
    self[target_angle] += self[target_angle_vel];
    if (self[target_angle] > kTurns) self[target_angle_vel] = -kCircle;
    if (self[target_angle] < -kTurns) self[target_angle_vel] = kCircle;
    if (self[y] < kDiveAbove)
    {
        self[target_angle] = kDown;
        self[target_angle_vel] = 0;
    }
    else if (self[y] > kCircleBelow && pwl::Library::abs(self[target_angle_vel]) < 1)
        self[target_angle_vel] = self[image_yscale] * -kCircle;
    pwl::inherited();
}

// The bite: hooked, it pulls at once toward the right and starts circling.
PWL_EVENT(Catfin, User, 7)
{
    using namespace game::species::runone;
    pwl::inherited();
    if (self[state] == fs_hooked)
    {
        self[isDragging] = true;
        self[target_angle] = 0;
        self[target_angle_vel] = kCircle;
    }
}

// The night hide: held by the swimming cat while sinking deep, it sinks a little faster every step.
PWL_EVENT(Catfin, User, 15)
{
    using namespace game::species::runone;
    pwl::inherited();
    if (!instance_exists(CatSwim.index())) return;
    const pwl::Value held = Read(CatSwim.index(), holding);
    if (!held.undefined() && held >= 0 && held == self[id] && self[y] > kSinkingDeep && self[vspeed] > kSinking)
        self[vspeed] += kSinkMore;
}
