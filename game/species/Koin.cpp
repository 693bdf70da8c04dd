// Koin: a late large fish with whiskers, a second sprite whose angle follows the fish's through a damped spring, so
// that they swing behind when it turns. It bites with a trail laid where it is, fights along it in the early form and
// follows it back before it swims home.
#include "species/Late.h"

namespace game::species::late
{
namespace
{
pwl::Var whisker_angle{"whisker_angle"}, whisker_angle_vel{"whisker_angle_vel"}, ang_diff{"ang_diff"},
    view_current{"view_current"};
pwl::Function draw_sprite_ext{"draw_sprite_ext"};
pwl::Sprite spr_Koin_Whiskers{"spr_Koin_Whiskers", 163};
constexpr double kWhiskerSpring = 0.01, kWhiskerDamping = 0.982, kWhiskerLag = 30;
constexpr int32_t kSonarView = 3;
const rows::Row kRow{"Koin", rows::Start::Still, rows::PathlessLunge(100, 120, 15.2) + rows::Worth(170000, 1500),
                     rows::Steps{{deepfish, false}} + TrailerFight() +
                         rows::Steps{{stayOutAtNight, false},
                                     {target, -1},
                                     {trail, -1},
                                     rows::Copy(whisker_angle, image_angle),
                                     {whisker_angle_vel, 0}}};
} // namespace
} // namespace game::species::late

SPECIES_ROW_CREATE(Koin, game::species::late::kRow)

// The whisker spring: pulled towards the fish's angle along the shorter arc, damped; more than 30 degrees behind a
// turn to the left they jump to 30 past the fish's angle.
PWL_EVENT(Koin, Step, 0)
{
    using namespace game::species::late;
    pwl::inherited();
    self[whisker_angle_vel] += angle_difference(self[image_angle], self[whisker_angle]) * kWhiskerSpring;
    self[whisker_angle] += self[whisker_angle_vel];
    self[whisker_angle_vel] *= kWhiskerDamping;
    self[ang_diff] = angle_difference(self[image_angle], self[whisker_angle]);
    if (self[ang_diff] > kWhiskerLag) self[whisker_angle] = self[image_angle] + kWhiskerLag * sign(self[ang_diff]);
}

// The fish, then its whiskers over it (not in the sonar's view, where the fish itself is never drawn).
PWL_EVENT(Koin, Draw, 0)
{
    using namespace game::species::late;
    pwl::inherited();
    if (pwl::builtin(view_current) == kSonarView) return;
    draw_sprite_ext(spr_Koin_Whiskers.index(), 0, self[x], self[y], self[image_xscale], self[image_yscale],
                    self[whisker_angle], self[image_blend], self[image_alpha]);
}

PWL_EVENT(Koin, User, 2)
{
    game::species::late::TrailReturn(self, false);
}

PWL_EVENT(Koin, User, 3)
{
    pwl::inherited();
    game::species::late::EarlyFight(self, game::species::late::kKoinFight);
}

PWL_EVENT(Koin, User, 7)
{
    game::species::late::TrailBite(self, game::species::late::kKoinBite);
}
