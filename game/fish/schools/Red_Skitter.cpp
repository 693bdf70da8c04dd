// Red_Skitter: a valuable small fish that leads a school of ten skitters. It swims by the cuddle school's step on its
// own tuning, and while one of its school swims free it cannot stay dead: that skitter dies in its place.
#include "fish/schools/Schools.h"

PWL_EVENT(Red_Skitter, User, 0)
{
    using namespace game::fish::schools;
    CuddleStep(self, CuddleKind::RedSkitter);
}

// Lunging, it arms the fight as the cuddle school does; on the line a drag is a dive down and to the right.
PWL_EVENT(Red_Skitter, User, 1)
{
    game::fish::schools::ArmDrag(self);
}

PWL_EVENT(Red_Skitter, User, 3)
{
    game::fish::schools::DiveWhileDragging(self);
}

PWL_EVENT(Red_Skitter, User, 2)
{
    game::fish::schools::ReturnHome(self, true);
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
