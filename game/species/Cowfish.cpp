// Cowfish: a large, slow fish that never pulls away on the line (it only turns, hard while off its heading and
// gently once lined up), blinks now and then, and in the deep at night swims into its sleeping area and sleeps on the
// ground until the next full hour, eyes closed unless a hiding Chompy lies close by.
#include "species/Rows.h"
#include "species/RunOne.h"

namespace game::species::runone
{
namespace
{
pwl::Path pth_deep_lap{"pth_deep_lap", 6};
pwl::Sprite spr_Cowfish_Halloween{"spr_Cowfish_Halloween", 149, 2};
pwl::Var current_year{"current_year"}, current_month{"current_month"}, current_day{"current_day"},
    current_hour{"current_hour"};
pwl::Function date_set_timezone{"date_set_timezone"}, date_create_datetime{"date_create_datetime"},
    date_inc_hour{"date_inc_hour"};

constexpr int32_t kUtc = 1;
// Where a deep Cowfish sleeps: the area it falls asleep in, the two stretches of ground it rests on.
constexpr double kDeepLimit = 11000, kAreaLeft = 14000, kAreaRight = 16500, kAreaBottom = 13000, kRestY = 14400,
                 kLeftRestFrom = 13300, kLeftRestTo = 14800, kRightRestFrom = 16300, kRightRestTo = 17800;
constexpr int32_t kClosedEyes = 1;

const rows::Row kCowfishRow{"Cowfish", rows::Start::Still,
                            rows::Lunge(150, 165, 5.5) + rows::Path(0.05, pth_deep_lap, 4, 0.9, 2) +
                                rows::Worth(2500, 500),
                            rows::HeavyFight(1200000)};
} // namespace
} // namespace game::species::runone

PWL_EVENT(Cowfish, Create, 0)
{
    using namespace game::species::runone;
    namespace rows = game::species::rows;
    rows::CreateFromRow(self, kCowfishRow);
    if (is_it_halloween()) self[sprite_index] = spr_Cowfish_Halloween.index();
    self[blink_offset] = random(1);
}

PWL_EVENT(Cowfish, User, 3)
{
    using namespace game::species::runone;
    self[isDragging] = false;
    AlignHeading(self);
    pwl::inherited();
}

// The night hide: shallow, as any fish; deep, into the sleeping area and asleep there until the next full hour (UTC,
// as every clock of the game).
PWL_EVENT(Cowfish, User, 15)
{
    using namespace game::species::runone;
    if (self[y] < kDeepLimit)
    {
        pwl::inherited();
        return;
    }
    if (self[y] < kAreaBottom && self[x] > kAreaLeft && self[x] < kAreaRight)
    {
        self[state] = fs_bombed;
        date_set_timezone(kUtc);
        self[unbombed_datetime] =
            date_inc_hour(date_create_datetime(pwl::builtin(current_year), pwl::builtin(current_month),
                                               pwl::builtin(current_day), pwl::builtin(current_hour), 0, 0),
                          1);
        const pwl::Value r = random(1);
        if (self[x] < kRightRestFrom && (r < 0.5 || self[x] < kLeftRestTo))
            self[bombed_x] = random_range(kLeftRestFrom, kLeftRestTo);
        else
            self[bombed_x] = random_range(kRightRestFrom, kRightRestTo);
        self[hspeed] += (self[bombed_x] - self[x]) * 0.01;
        self[bombed_y] = kRestY;
        return;
    }
    if (self[x] < kAreaLeft) self[hspeed] += 0.1;
    if (self[x] > kAreaRight) self[hspeed] -= 0.1;
    if (self[y] > kAreaBottom) self[vspeed] -= 0.1;
    self[speed] = self[speed] * 0.98;
}

// After the pose and the body: the closed eyes while it blinks, and while it lies asleep at night settled on the
// ground, unless the nearest Chompy hides for the night within 100 pixels.
PWL_EVENT(Cowfish, User, 14)
{
    using namespace game::species::runone;
    pwl::inherited();
    const bool blink =
        sin((pwl::builtin(current_time) + self[blink_offset] * 300) / (1550 + self[blink_offset] * 10)) > 0.992;
    const bool asleep = self[state] == fs_bombed && is_it_night() &&
                        abs(angle_difference(self[image_angle], self[bombed_angle])) < 0.001 &&
                        Flag(self[bombed_settled]);
    if (!blink && !asleep) return;
    bool closed = true;
    if (!blink)
    {
        const pwl::Value c = instance_nearest(self[x], self[y], Chompy.index());
        if (c >= 0)
        {
            const Place p = ReadPlace(c);
            if (Read(c, state) == fs_nighthide && point_distance(self[x], self[y], p.x, p.y) < 100) closed = false;
        }
    }
    if (blink || closed)
        draw_sprite_ext(self[sprite_index], kClosedEyes, self[x], self[y], self[image_xscale], self[image_yscale],
                        self[image_angle], self[image_blend], self[image_alpha]);
}
