// The Swisher, Gnawer, Rana and Snuggler: small tinted fish that swim no path. Each drifts under a few rules of its own
// (a weak pull home, wall avoidance, a band of speeds, pushes below the surface and right of the shore), heedless of
// the others; a lunge that gives up leaves it swimming where it is, and every drag on the line heads down and right.
// The Snuggler steers off no wall: it bumps off the rocks instead.
#include "fish/behaviour/Behaviour.h"
#include "species/SeaTables.h"

namespace game::species::free_swimmers
{
namespace
{
using namespace game::species;
using game::fish::behaviour::Resolve;

pwl::Var go_left{"go_left"}, thin_protected_timer{"thin_protected_timer"};

// How a species steers: the pull home, its wall avoidance and its band of speeds.
enum class Walls
{
    None,
    ByGoLeft,
    Clockwise
};
struct Steering
{
    double pull; // toward the home point, per frame (0: none)
    Walls walls;
    double sink, cap, minimum;
};
constexpr Steering kSwisher{0, Walls::ByGoLeft, 0.03, 3, 1};
constexpr Steering kGnawer{0.01, Walls::ByGoLeft, 0, 3, 1};
constexpr Steering kRana{0.002, Walls::Clockwise, 0, 3, 1};
constexpr Steering kSnuggler{0.05, Walls::None, 0, 9, 5};

void CreateWithSide(pwl::Instance& self, std::string_view species)
{
    sea::CreateFromRow(self, species);
    self[go_left] = pwl::Library::random(1) > 0.5;
}

void Swim(pwl::Instance& self, const Steering& s, bool swisher, bool gnawer)
{
    using pwl::Library;
    fish_lunge(0, 0, 0, 0, 0);
    if (swisher)
    {
        if (self[start_x] - self[x] < -500) self[go_left] = true;
        if (self[start_x] - self[x] > 500) self[go_left] = false;
    }
    else
    {
        const pwl::Value d = point_direction(self[x], self[y], self[start_x], self[start_y]);
        self[hspeed] += lengthdir_x(s.pull, d);
        self[vspeed] += lengthdir_y(s.pull, d);
        if (gnawer && Library::random(1) < 1.0 / 120) self[go_left] = Library::random(1) > 0.5;
    }
    if (s.walls == Walls::Clockwise || (s.walls == Walls::ByGoLeft && self[go_left]))
        fish_avoid_wall_scale(100, 0.1, 30);
    else if (s.walls == Walls::ByGoLeft)
        fish_avoid_wall2_scale(100, 0.1, 30);
    if (s.sink != 0) self[vspeed] += s.sink;
    if (self[speed] > s.cap) self[speed] = s.cap;
    if (self[speed] < s.minimum) self[speed] += 0.1;
    if (self[y] < 1294) self[vspeed] += 1;
    if (self[x] < 1000) self[hspeed] += 1;
}

// Back from a lunge: swim on from here, unless the fish is to be sent all the way home.
void Return(pwl::Instance& self)
{
    if (self[full_reset])
        pwl::inherited();
    else
        self[state] = game::fish::fs_onpath;
}

// On the line: every drag heads down and to the right.
void Hooked(pwl::Instance& self)
{
    if (self[isDragging]) self[heading::target_angle] = -45;
    pwl::inherited();
}
} // namespace
} // namespace game::species::free_swimmers

PWL_EVENT(Swisher, Create, 0)
{
    using namespace game::species::free_swimmers;
    CreateWithSide(self, "Swisher");
    rows::Assign(self, {{thin_protected_timer, 900}});
}
PWL_EVENT(Gnawer, Create, 0)
{
    game::species::free_swimmers::CreateWithSide(self, "Gnawer");
}

PWL_EVENT(Swisher, User, 0)
{
    game::species::free_swimmers::Swim(self, game::species::free_swimmers::kSwisher, true, false);
}
PWL_EVENT(Gnawer, User, 0)
{
    game::species::free_swimmers::Swim(self, game::species::free_swimmers::kGnawer, false, true);
}
PWL_EVENT(Rana, User, 0)
{
    game::species::free_swimmers::Swim(self, game::species::free_swimmers::kRana, false, false);
}
// The Snuggler's band of speeds keeps it at 5 or more while its pull home is a mere 0.05 a step, so heading away it
// swims on far from home, anywhere in the sea; with no wall avoidance it swam into the seabed's rocks. A move that
// carries its body into a rock goes back, and the fish turns about.
PWL_EVENT(Snuggler, User, 0)
{
    using namespace game::species::free_swimmers;
    Swim(self, kSnuggler, false, false);
    game::fish::behaviour::BackOutOfEveryRock(self, game::fish::behaviour::Turn::About);
}

PWL_EVENT(Swisher, User, 2)
{
    game::species::free_swimmers::Return(self);
}
PWL_EVENT(Gnawer, User, 2)
{
    game::species::free_swimmers::Return(self);
}
PWL_EVENT(Rana, User, 2)
{
    game::species::free_swimmers::Return(self);
}
PWL_EVENT(Snuggler, User, 2)
{
    game::species::free_swimmers::Return(self);
}

PWL_EVENT(Swisher, User, 3)
{
    game::species::free_swimmers::Hooked(self);
}
PWL_EVENT(Gnawer, User, 3)
{
    game::species::free_swimmers::Hooked(self);
}
PWL_EVENT(Rana, User, 3)
{
    game::species::free_swimmers::Hooked(self);
}
PWL_EVENT(Snuggler, User, 3)
{
    game::species::free_swimmers::Hooked(self);
}
