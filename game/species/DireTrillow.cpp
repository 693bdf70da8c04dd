// The Dire_Trillow: a small drifter whose home point circles its true start once every twelve seconds of the game's
// clock, pushed off the nearest medium and large fish by the cuddle school's data; it bites already pulling and,
// hooked and pulling, turns without pause in tight circles.
#include "fish/schools/Schools.h"
#include "species/SeaTables.h"

namespace game::species::dire_trillow
{
namespace
{
namespace schools = game::fish::schools;
using schools::angle_velocity, schools::loop_angle, schools::loop_offset, schools::loop_radius, schools::loop_time,
    schools::target_angle;

pwl::Instance DataRow(const pwl::Value& object)
{
    for (pwl::Instance& it : pwl::with(object))
        return it;
    return {};
}
} // namespace
} // namespace game::species::dire_trillow

PWL_EVENT(Dire_Trillow, Create, 0)
{
    using namespace game::species;
    using namespace game::species::dire_trillow;
    const sea::SpeciesRow& row = sea::Row("Dire_Trillow");
    sea::TintAndDrift(self);
    sea::Assign(self, row.before);
    self[loop_time] = 12000;
    self[loop_radius] = 1200;
    self[loop_offset] = pwl::Library::random(0.5);
    pwl::inherited();
    sea::Assign(self, row.after);
}

// Swimming: the lunge check, the pushes and the pull home (while visible; the pull towards last frame's home point),
// damping, the speed band, the pushes off the surface and the shore, then the home point's next place on its circle.
PWL_EVENT(Dire_Trillow, User, 0)
{
    using namespace game::species;
    using namespace game::species::dire_trillow;
    fish_lunge(0, 0, 0, 0, 0);
    if (pwl::Instance row = DataRow(self[dataobject]))
    {
        if (self[schools::isVisible])
        {
            row[schools::nearest][0] = schools::instance_nearest(self[x], self[y], schools::FishMedium.index());
            row[schools::nearest][1] = schools::instance_nearest(self[x], self[y], schools::FishLarge.index());
            schools::PushFromSlots(self, row);
            schools::HomePull(self, row, self[start_x], self[start_y], 1);
        }
    }
    self[hspeed] *= 0.99;
    self[vspeed] *= 0.99;
    if (self[y] >= 1204 && self[speed] > 10) self[speed] = 10;
    if (self[speed] < 1) self[speed] += 0.1;
    if (self[y] < 1204) self[vspeed] += 1;
    if (self[x] < 1000) self[hspeed] += 1;
    const pwl::Value now = pwl::builtin(schools::current_time);
    self[loop_angle] = ((now % self[loop_time]) / self[loop_time] + self[loop_offset]) * 360;
    self[start_x] = self[TRUE_START_X] + lengthdir_x(self[loop_radius], self[loop_angle]);
    self[start_y] = self[TRUE_START_Y] + lengthdir_y(self[loop_radius], self[loop_angle]);
}

// Lunging: the bite will start the fight already pulling and turning.
PWL_EVENT(Dire_Trillow, User, 1)
{
    using namespace game::species;
    using namespace game::species::dire_trillow;
    self[target_angle] = self[image_angle];
    self[angle_velocity] = 4;
    self[isDragging] = true;
    pwl::inherited();
}

PWL_EVENT(Dire_Trillow, User, 2)
{
    using namespace game::species;
    if (self[full_reset])
        pwl::inherited();
    else
        self[state] = game::fish::fs_onpath;
}

// Hooked and pulling: the target stays 10.5 degrees ahead and the turn restarts at 8 every step.
PWL_EVENT(Dire_Trillow, User, 3)
{
    using namespace game::species;
    using namespace game::species::dire_trillow;
    if (self[isDragging])
    {
        self[target_angle] = self[image_angle] + 10.5;
        self[angle_velocity] = 8;
    }
    pwl::inherited();
}
