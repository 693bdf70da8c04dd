// FishSmallSwarm: the small fish that swim in loose swarms, each member following a point ahead of the nearest fellow
// of its species, by the leader swarm's force step.
#include "fish/schools/Schools.h"

PWL_EVENT(FishSmallSwarm, Create, 0)
{
    randomize_color(255, 40, 60, 0, 30, 255);
    pwl::inherited();
}

// The swarm step.
PWL_EVENT(FishSmallSwarm, User, 0)
{
    game::fish::schools::SwarmStep(self);
}

// Returning lasts one swarm step, then the member swims free again.
PWL_EVENT(FishSmallSwarm, User, 2)
{
    using namespace game::fish::schools;
    event_user(0);
    self[state] = fs_onpath;
}
