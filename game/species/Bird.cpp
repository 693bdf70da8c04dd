// Bird: a sea bird the lure can hook like a fish. It never lunges: it flies back and forth high above the sea, turning
// every few seconds, and goes straight back to flying whenever it is freed. Hooked it makes itself the lure's catch. A
// Bird that lands in a boat unhurt flies off at once, taking its value and its place with it; only a Bird hurt on the
// line (any lost life takes all of it) stays, drawn with a loose wing that trails behind its motion or hangs down on
// the line. Under water it heads back up, and a wall down there makes it a floating corpse.
#include "fishing/Fishing.h"
#include "species/Rows.h"
#include "species/RunOne.h"

namespace game::species::runone
{
namespace
{
using game::fish::behaviour::Wall;
pwl::Object Boat{"Boat", 303};
pwl::Var image_delta{"image_delta"}, wing_angle{"wing_angle"}, bone_index{"bone_index"},
    thin_protected_forever{"thin_protected_forever"}, stuck{"stuck"}, stick_target{"stick_target"},
    fish_value{"fish_value"}, fish_count{"fish_count"}, nFishToSell{"nFishToSell"}, gear_bane{"gear_bane"},
    view_current{"view_current"};
pwl::Sprite spr_Bird_Wing{"spr_Bird_Wing", 508, 1};
constexpr double kSurface = 1294, kFlightHeight = 100, kSonarView = 3;

const rows::Row kBirdRow{"Bird", rows::Start::Still,
                         rows::PathlessLunge(1, 2, 1) + rows::Worth(450000, 0) + rows::Steps{{value, 450000}},
                         rows::NetherFight() + rows::Steps{{image_delta, 1}} + rows::NetherHome()};
} // namespace
} // namespace game::species::runone

PWL_EVENT(Bird, Create, 0)
{
    using namespace game::species::runone;
    namespace rows = game::species::rows;
    rows::CreateFromRow(self, kBirdRow);
    fish_fix_sonar();
    rows::Assign(self, {{bone_index, 3}, {wing_angle, 0}, {thin_protected_forever, true}});
}

// Hooked it claims the lure; any damage takes all its life; unhurt, its wings flap at random through frames 0 to 2.
PWL_EVENT(Bird, Step, 0)
{
    using namespace game::species::runone;
    pwl::inherited();
    if (self[state] == fs_hooked)
    {
        Write(Lure.index(), hookedFishSize, 1);
        Write(Lure.index(), fish_on_hook, self[id]);
    }
    if (self[life] < self[MAX_LIFE]) self[life] = 0;
    if (self[life] >= self[MAX_LIFE])
    {
        if (self[state] == fs_deadfloat)
            self[image_index] = 0;
        else
        {
            if (random(1) > 0.9) self[image_delta] = -self[image_delta];
            if (random(1) > 0.75 && (self[image_index] > 0 || self[image_delta] > 0) &&
                (self[image_index] < 2 || self[image_delta] < 0))
                self[image_index] += self[image_delta];
        }
    }
}

// After the fish step: the loose wing turns (the short way, never past its aim) back along the motion, or down and
// against the player's motion while on the line.
PWL_EVENT(Bird, Step, End)
{
    using namespace game::species::runone;
    pwl::inherited();
    pwl::Value aim = self[wing_angle], rate = 0, constant = 0;
    if (self[state] != fs_hooked)
    {
        const pwl::Value d = point_distance(self[x], self[y], self[xprevious], self[yprevious]);
        if (d > 0)
        {
            aim = point_direction(self[x], self[y], self[xprevious], self[yprevious]);
            rate = clamp(d / 100, 0, 1);
        }
    }
    else
    {
        aim = -90 - 10 * Read(Keeper.index(), hspeed);
        rate = 0.1;
        constant = 5;
    }
    const pwl::Value a = angle_difference(aim, self[wing_angle]);
    pwl::Value turn = a * rate + sign(a) * constant;
    if (abs(turn) > abs(a)) turn = a;
    self[wing_angle] += turn;
}

// Flight: back and forth high above the sea, turning faster the deeper it is; under water it heads back the way it
// came, and a wall there ends it.
PWL_EVENT(Bird, User, 0)
{
    using namespace game::species::runone;
    const pwl::Value k = 1 - clamp(self[y] / 10000, 0, 1);
    const bool under = self[y] > kSurface;
    if (sin(pwl::builtin(current_time) / (100 + 3000 * k)) > 0)
        self[target_x] = under ? self[x] - 500 : self[x] + 1000;
    else
        self[target_x] = under ? self[x] + 500 : self[x] - 1000;
    self[target_y] = kFlightHeight;
    fish_elast_towards_target(0.05, 0.98);
    if (self[speed] > 20) self[speed] = 20;
    if (under && collision_point(self[x], self[y], Wall.index(), true, true) >= 0) self[state] = fs_deadfloat;
}

PWL_EVENT(Bird, User, 2)
{
    using namespace game::species::runone;
    self[state] = fs_onpath;
    event_user(0);
}

// Caught: an unhurt Bird in a boat flies off the same step, taking back its value and its place in the boat.
PWL_EVENT(Bird, User, 4)
{
    using namespace game::species::runone;
    pwl::inherited();
    const pwl::Value boat = self[stick_target];
    if (!Flag(self[stuck]) || !(self[life] >= self[MAX_LIFE]) ||
        !object_is_ancestor(Read(boat, object_index), Boat.index()))
        return;
    self[state] = fs_returning;
    const pwl::Value carried = self[value];
    for (pwl::Instance& b : pwl::with(boat))
    {
        b[fish_value] -= carried;
        Keeper[nFishToSell] -= 1;
        if (!Flag(Keeper[gear_bane]))
        {
            b[fish_count] -= 1;
            if (b[fish_count] < 0) b[fish_count] = 0;
        }
    }
}

// The pose and sonar drawing, and the loose wing of a hurt Bird (not in the sonar's view).
PWL_EVENT(Bird, User, 14)
{
    using namespace game::species::runone;
    pwl::inherited();
    if (self[life] != 0 || pwl::builtin(view_current) == kSonarView) return;
    const pwl::Value angle = self[image_angle] - 12 * sign(self[image_yscale]);
    const pwl::Value length = 40 * self[image_xscale];
    draw_sprite_ext(spr_Bird_Wing.index(), 0, self[x] + lengthdir_x(length, angle),
                    self[y] + lengthdir_y(length, angle), self[image_xscale], self[image_yscale], self[wing_angle],
                    self[image_blend], self[image_alpha]);
}
