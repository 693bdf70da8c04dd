// Sourfish: a medium path swimmer that starts its lunge from far away but lunges sluggishly (it keeps 97 % of its
// velocity each step, never slower than 5; in the realism mode it first jumps at the lure with half the distance),
// keeps below the surface band while lunging and fighting, flees large fish even while lunging, and on the line pulls
// steadily 10 degrees below the rightward horizontal.
#include "species/RunOne.h"

namespace game::species::runone
{
namespace
{
pwl::Path pth_lunger{"pth_lunger", 25};

constexpr double kLungeClumsiness = 0.97, kHomeClumsiness = 0.1, kJump = 0.5, kSlowest = 5, kPullAngle = -10;

const rows::Row kSourfishRow{"Sourfish", rows::Start::Still,
                             rows::Lunge(650, 660, 10) + rows::Path(3, pth_lunger, 10, 0.5, 3) + rows::Worth(6800, 400),
                             rows::Steps{{RESPAWN_DELAY, 43200000},
                                         {limp_frames, 15},
                                         {thrall_frames, 120},
                                         {thrall_ang_force, 0.017},
                                         {thrall_friction, 0.9},
                                         {thrall_force, 10},
                                         {MAX_STAMINA, 100},
                                         rows::Copy(stamina, MAX_STAMINA),
                                         rows::Draw(direction, 360)}};
} // namespace
} // namespace game::species::runone

PWL_EVENT(Sourfish, Create, 0)
{
    using namespace game::species::runone;
    rows::CreateFromRow(self, kSourfishRow);
    self[speed] = random(5) + 5;
    self[clumsiness_coefficient] = kLungeClumsiness;
}

// Its Step is the parent's (the medium class and the base have none).
PWL_EVENT(Sourfish, Step, 0)
{
    pwl::inherited();
}

PWL_EVENT(Sourfish, User, 11)
{
    using namespace game::species::runone;
    LeapThenLunge(self, kJump, kLungeClumsiness);
}

PWL_EVENT(Sourfish, User, 1)
{
    using namespace game::species::runone;
    if (self[y] < kWaterLine) self[vspeed] += 1;
    pwl::inherited();
    if (self[speed] < kSlowest) self[speed] = kSlowest;
    fish_fleelarge();
}

PWL_EVENT(Sourfish, User, 2)
{
    using namespace game::species::runone;
    self[clumsiness_coefficient] = kHomeClumsiness;
    pwl::inherited();
}

PWL_EVENT(Sourfish, User, 3)
{
    using namespace game::species::runone;
    if (self[isDragging]) self[target_angle] = kPullAngle;
    self[thrall_ang_force] = 0.002;
    self[thrall_friction] = 0.98;
    if (self[y] < kWaterLine) self[vspeed] += 1;
    pwl::inherited();
}

// The bite: a fight that starts here starts from the fish's present heading.
PWL_EVENT(Sourfish, User, 7)
{
    using namespace game::species::runone;
    pwl::inherited();
    self[target_angle] = self[image_angle];
}
