// Beakfish: a medium fish that never tires on the line. It pulls on every fight step but while the line is reeled in,
// its wanted heading turned 10 degrees by every reeling step and sent back inward at the world's edges, its pull
// following that heading by at most 10 degrees a step. It lunges at half speed while it hides at night.
#include "species/Rows.h"
#include "species/RunOne.h"

namespace game::species::runone
{
namespace
{
pwl::Path pth_beak{"pth_beak", 17};
pwl::Var tether_tension{"tether_tension"};

const rows::Row kBeakfishRow{"Beakfish", rows::Start::Still,
                             rows::Steps{{LUNGE_SPEED_, 16}} + rows::Lunge(70, 80, 16) +
                                 rows::Path(1, pth_beak, 10, 0, 5) + rows::Worth(1200, 500),
                             rows::Steps{{RESPAWN_DELAY, 1800000},
                                         {limp_frames, -1},
                                         {thrall_frames, -1},
                                         {thrall_force, 15},
                                         {MAX_STAMINA, 150},
                                         {stamina, 150},
                                         {clumsiness_coefficient, 0},
                                         {sleepUnderChasm, true}}};
} // namespace
} // namespace game::species::runone

SPECIES_ROW_CREATE(Beakfish, game::species::runone::kBeakfishRow)

PWL_EVENT(Beakfish, Step, 0)
{
    using namespace game::species::runone;
    pwl::inherited();
    if (self[state] != fs_nighthide) self[LUNGE_SPEED] = self[LUNGE_SPEED_];
}

PWL_EVENT(Beakfish, User, 15)
{
    using namespace game::species::runone;
    self[LUNGE_SPEED] = self[LUNGE_SPEED_] * 0.5;
    pwl::inherited();
}

// Hooked by its bite it starts pulling along its facing, wanting to head right.
PWL_EVENT(Beakfish, User, 7)
{
    using namespace game::species::runone;
    pwl::inherited();
    if (self[state] == fs_hooked)
    {
        self[isDragging] = true;
        self[target_angle] = self[image_angle];
        self[thrall_target] = 0;
    }
}

PWL_EVENT(Beakfish, User, 3)
{
    using namespace game::species::runone;
    if (!Flag(Lure[fowled])) Lure[tether_tension] = 0;
    self[stamina] = self[MAX_STAMINA];
    self[isDragging] = true;
    if (Flag(Lure[wasJustReeling])) self[thrall_target] += 10;
    if (self[x] > 23000) self[thrall_target] = 180;
    if (self[x] < 800) self[thrall_target] = 0;
    const pwl::Value d = angle_difference(self[target_angle], self[thrall_target]);
    if (abs(d) > 10)
        self[target_angle] -= sign(d) * 10;
    else
        self[target_angle] = self[thrall_target];
    if (Lure[state] == 0) self[isDragging] = false;
    pwl::inherited();
}
