// Brimble: a large path swimmer in strong pulses that stays out at night. On the line it dives straight down in pulls
// separated by rests; it tires only while the player reels during a pull, and once worn out (fatigue held at 85 % of
// its stamina) it swims toward the line's tether point instead of diving.
#include "species/RunOne.h"

namespace game::species::runone
{
namespace
{
pwl::Path pth_brimble{"pth_brimble", 10};

constexpr double kDown = -90, kPullFrom = 0.1, kWornOut = 0.85;
constexpr TurnGains kBrimbleTurn{0.01, 0.8, 0.005, 0.1};

const rows::Row kBrimbleRow{
    "Brimble", rows::Start::Still,
    rows::Lunge(100, 120, 15.2) + rows::Path(0.01, pth_brimble, 30, 0, 10) + rows::Worth(18500, 2500),
    rows::Steps{
        {limp_frames, -1}, {thrall_frames, -1}, {thrall_force, 10}, {MAX_STAMINA, 100}, {stayOutAtNight, true}}};
} // namespace
} // namespace game::species::runone

SPECIES_ROW_CREATE(Brimble, game::species::runone::kBrimbleRow)

// Lunging: already pulling straight down when it bites.
PWL_EVENT(Brimble, User, 1)
{
    using namespace game::species::runone;
    self[isDragging] = true;
    self[target_angle] = kDown;
    pwl::inherited();
}

PWL_EVENT(Brimble, User, 3)
{
    using namespace game::species::runone;
    if (self[isDragging])
    {
        self[stamina] -= 1;
        if (Flag(Read(Lure.index(), wasJustReeling))) self[fatigue] += 1;
    }
    else
    {
        self[stamina] += 1;
        if (self[stamina] > self[MAX_STAMINA] * kPullFrom) self[isDragging] = true;
    }
    if (self[fatigue] / self[MAX_STAMINA] <= kWornOut)
        self[target_angle] = kDown;
    else
    {
        self[fatigue] = kWornOut * self[MAX_STAMINA];
        const Place tether{Read(Lure.index(), tether_x), Read(Lure.index(), tether_y)};
        if (!tether.x.undefined()) self[target_angle] = point_direction(self[x], self[y], tether.x, tether.y);
    }
    AlignHeading(self, kBrimbleTurn);
    pwl::inherited();
}
