// Snobfish_Old: a retired small swarm fish; on the line it never tires, sets the line slack and swims to and fro
// sideways, each reeling step turning its pull further clockwise.
#include "species/Rows.h"
#include "fish/schools/Schools.h"

namespace game::fish::schools
{
namespace
{
pwl::Object GoldfinData{"GoldfinData", 285};
pwl::Var thrall_target{"thrall_target"}, hooked_x{"hooked_x"}, tether_tension{"tether_tension"};
} // namespace
} // namespace game::fish::schools

PWL_EVENT(Snobfish_Old, Create, 0)
{
    using namespace game::fish::schools;
    namespace rows = game::species::rows;
    const rows::Row row{"Snobfish_Old", rows::Start::Still,
                        rows::PathlessLunge(60, 65, 5.5) + rows::Worth(5000, 500) +
                            rows::Steps{{data_object, GoldfinData.index()}},
                        rows::Steps{{RESPAWN_DELAY, 1800000},
                                    {limp_frames, -1},
                                    {thrall_frames, -1},
                                    {thrall_force, 10},
                                    {MAX_STAMINA, 150},
                                    {stamina, 150}}};
    rows::CreateFromRow(self, row);
}

// The bite: hooked by it, the fish pulls along the way it faces.
PWL_EVENT(Snobfish_Old, User, 7)
{
    using namespace game::fish::schools;
    pwl::inherited();
    if (self[state] == fs_hooked)
    {
        self[isDragging] = true;
        self[target_angle] = self[image_angle];
        self[thrall_target] = self[target_angle];
        self[hooked_x] = self[x];
    }
}

// Hooked: fresh and pulling; back to the left 800 px past where it was hooked, to the right 400 px left of the
// player; the pull turns 6 degrees a step towards its target.
PWL_EVENT(Snobfish_Old, User, 3)
{
    using namespace game::fish::schools;
    Write(Lure.index(), tether_tension, 0);
    self[stamina] = self[MAX_STAMINA];
    self[isDragging] = true;
    if (Read(Lure.index(), wasJustReeling)) self[thrall_target] = self[thrall_target] - 6;
    if (self[x] > self[hooked_x] + 800) self[thrall_target] = 180;
    if (self[x] < Read(Keeper.index(), x) - 400) self[thrall_target] = 0;
    const pwl::Value d = angle_difference(self[target_angle], self[thrall_target]);
    if (abs(d) > 3.2)
        self[target_angle] = self[target_angle] - sign(d) * 6;
    else
        self[target_angle] = self[thrall_target];
    if (Read(Lure.index(), state) == 0) self[isDragging] = false;
    pwl::inherited();
}
