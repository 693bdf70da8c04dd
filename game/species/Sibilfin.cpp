// Sibilfin: a costly medium fish on a quick pulsing lap that brings its own Turgeon, 300 pixels to its left, to swim
// after it. On the line it flees a Turgeon within 100 pixels, gaining stamina as it does, and turns stiffly while it
// pulls.
#include "species/RunOne.h"

namespace game::species::runone
{
namespace
{
pwl::Path pth_sibilfin{"pth_sibilfin", 24};
pwl::Var t{"t"}, turgeon{"turgeon"};

const rows::Row kSibilfinRow{
    "Sibilfin", rows::Start::Still,
    rows::Lunge(130, 150, 8.5) + rows::Path(12, pth_sibilfin, 12, 0.5, 6) + rows::Worth(18000, 500),
    rows::Steps{
        {MAX_STAMINA, 75}, {limp_frames, 10}, {thrall_frames, 60}, {thrall_force, 8.1}, {stayOutAtNight, true}}};
} // namespace
} // namespace game::species::runone

PWL_EVENT(Sibilfin, Create, 0)
{
    using namespace game::species::runone;
    rows::Begin(self, kSibilfinRow);
    // Its own Turgeon, 300 pixels to its left, swims after it.
    self[t] = instance_create(self[x] - 300, self[y], Turgeon.index());
    Write(self[t], target, self[id]);
    pwl::inherited();
    rows::Assign(self, kSibilfinRow.after);
}

PWL_EVENT(Sibilfin, User, 3)
{
    using namespace game::species::runone;
    self[turgeon] = instance_nearest(self[x], self[y], Turgeon.index());
    const Place near = ReadPlace(self[turgeon]);
    if (self[turgeon] >= 0 && !near.x.undefined() && point_distance(self[x], self[y], near.x, near.y) < 100)
    {
        self[isDragging] = true;
        self[target_angle] = point_direction(near.x, near.y, self[x], self[y]);
        self[stamina] += 1;
    }
    if (self[stamina] > self[MAX_STAMINA]) self[stamina] = self[MAX_STAMINA];
    if (self[isDragging])
    {
        self[thrall_ang_force] = 0.04;
        self[thrall_friction] = 0.83;
    }
    else
    {
        self[thrall_ang_force] = 0.017;
        self[thrall_friction] = 0.9;
    }
    pwl::inherited();
}
