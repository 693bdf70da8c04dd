// Red_Skitter: a valuable small fish that leads a school of ten skitters. It swims by the cuddle school's step on its
// own tuning, and while one of its school swims free it cannot stay dead: that skitter dies in its place.
#include "fish/schools/Schools.h"

namespace game::fish::schools
{
namespace
{
pwl::Object CardinaData{"CardinaData", 282};
} // namespace
} // namespace game::fish::schools

PWL_EVENT(Red_Skitter, Create, 0)
{
    using namespace game::fish::schools;
    randomize_color(80, 135, 10, 30, 10, 250);
    self[hspeed] = random(3) - 1.5;
    self[vspeed] = random(3) - 1.5;
    self[LUNGE_RANGE_START] = 30;
    self[LUNGE_RANGE_STOP] = 35;
    self[LUNGE_SPEED] = 7.75;
    self[hasPath] = false;
    self[BASE_VALUE] = 12000;
    self[XP_VALUE] = 4000;
    self[dataobject] = CardinaData.index();
    pwl::inherited();
    self[RESPAWN_DELAY] = 900000;
    self[limp_frames] = 30;
    self[thrall_frames] = -1;
    self[thrall_force] = 5;
    self[MAX_STAMINA] = 90;
    // The school: ten skitters on a circle of 50 pixels, 360 / 11 degrees apart, all at home on the leader's place.
    for (int n = 0; n < 10; ++n)
    {
        self[i] = n;
        self[k] = instance_create(self[x] + lengthdir_x(50, n * 360.0 / 11), self[y] + lengthdir_y(50, n * 360.0 / 11),
                                  Skitter.index());
        Write(self[k], parent, self[id]);
        Write(self[k], start_x, self[x]);
        Write(self[k], start_y, self[y]);
    }
}

PWL_EVENT(Red_Skitter, User, 0)
{
    using namespace game::fish::schools;
    CuddleStep(self, CuddleKind::RedSkitter);
}

// Lunging, it arms the fight as the cuddle school does; on the line a drag is a dive down and to the right.
PWL_EVENT(Red_Skitter, User, 1)
{
    using namespace game::fish::schools;
    self[isDragging] = true;
    self[target_angle] = 0;
    pwl::inherited();
}

PWL_EVENT(Red_Skitter, User, 3)
{
    using namespace game::fish::schools;
    if (self[isDragging]) self[target_angle] = kDiveAngle;
    pwl::inherited();
}

PWL_EVENT(Red_Skitter, User, 2)
{
    using namespace game::fish::schools;
    if (self[full_reset])
        pwl::inherited();
    else
        self[state] = fs_onpath;
    if (self[image_index] == 4) self[state] = fs_nullstate;
}

// Dead: the last skitter visited that swims free and is its own or nobody's (a gone leader's) dies in its place, and
// the leader comes back where that skitter was.
PWL_EVENT(Red_Skitter, User, 6)
{
    using namespace game::fish::schools;
    self[respawn_target] = -1;
    const pwl::Value leader = self[id];
    pwl::Value chosen = -1;
    for (pwl::Instance& member : pwl::with(Skitter))
    {
        const pwl::Value owner = member[parent];
        if (owner >= 0 && instance_exists(owner) && Read(owner, id) != leader) continue;
        if (member[state] != fs_onpath) continue;
        chosen = member[id];
    }
    self[respawn_target] = chosen;
    if (chosen >= 0 && instance_exists(chosen))
    {
        const Place p = ReadPlace(chosen);
        self[x] = p.x;
        self[y] = p.y;
        self[hspeed] = Read(chosen, hspeed);
        self[vspeed] = Read(chosen, vspeed);
        const pwl::Value due = self[respawn_time];
        for (pwl::Instance& member : pwl::with(chosen))
        {
            fish_die();
            member[respawn_time] = due;
        }
        fish_respawn();
    }
    pwl::inherited();
}
