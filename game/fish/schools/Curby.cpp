// Curby: a medium fish in a loose swarm of its own kind. It swims after a fish it picks every 301 steps (mostly a
// schoolmate, now and then the nearest large fish, which part of the swarm then follows it to); on the line it never
// tires and pulls towards a schoolmate within 100 pixels.
#include "species/Rows.h"
#include "fish/schools/Roamers.h"

PWL_EVENT(Curby, Create, 0)
{
    using namespace game::fish::roamers;
    namespace rows = game::species::rows;
    static const rows::Row row{"Curby", rows::Start::Still, rows::PathlessLunge(50, 55, 7) + rows::Worth(5600, 150),
                               rows::Steps{{RESPAWN_DELAY, 43200000},
                                           {limp_frames, -1},
                                           {thrall_frames, -1},
                                           {thrall_ang_force, 0.017},
                                           {thrall_friction, 0.9},
                                           {thrall_force, 8},
                                           {TARGET_TIMER_LIMIT, 300},
                                           rows::Draw(target_timer, 300),
                                           {target, -1},
                                           {sleepUnderChasm, false}}};
    rows::CreateFromRow(self, row);
}

PWL_EVENT(Curby, User, 0)
{
    using namespace game::fish::roamers;
    fish_fleelarge();
    fish_update_target_coords();
    self[target_timer] += 1;
    if (self[target_timer] > self[TARGET_TIMER_LIMIT])
    {
        self[target_timer] = 0;
        self[roll] = random(1);
        if (self[roll] < 0.7)
            self[target] = fish_target_random_fish(self[object_index]);
        else if (self[roll] < 0.9)
            self[target] = fish_target_furthest_fish_optimized(self[object_index]);
        else if (self[roll] < 0.998)
            self[target] = fish_swarm_at_fish_with_percent(FishLarge.index(), 0.5);
        else
            self[target] = -1;
    }
    fish_shove_schoolmates();
    fish_elast_towards_target(0.01, 0.95);
    if (self[speed] > 15) self[speed] = 15;
    fish_lunge();
}

PWL_EVENT(Curby, User, 1)
{
    using namespace game::fish::roamers;
    self[thrall_target_fish] = -1;
    self[thrall_target_timer] = 0;
    pwl::inherited();
}

PWL_EVENT(Curby, User, 2)
{
    using namespace game::fish::roamers;
    if (!ReturnAtOnce(self)) pwl::inherited();
}

// Hooked: a schoolmate is looked for on the first step and every 11 steps after; within 100 pixels the fish pulls
// towards it, weakly while turning and with 8 once it faces it within 10 degrees.
PWL_EVENT(Curby, User, 3)
{
    using namespace game::fish::roamers;
    self[stamina] = self[MAX_STAMINA];
    self[thrall_target_timer] -= 1;
    if (self[thrall_target_timer] < 0)
    {
        self[thrall_target_timer] = 10;
        self[thrall_target_fish] = NearestFellow(self);
        // Alone, the search gives the fish itself: no schoolmate to pull towards.
        if (self[thrall_target_fish] == self[id]) self[thrall_target_fish] = -1;
    }
    Place mate;
    if (self[thrall_target_fish] > 0 && PlaceOf(self[thrall_target_fish], mate) &&
        point_distance(self[x], self[y], mate.x, mate.y) < 100)
    {
        self[isDragging] = true;
        self[target_angle] = point_direction(self[x], self[y], mate.x, mate.y);
    }
    else
        self[isDragging] = false;
    if (self[isDragging])
    {
        const bool turning = AlignHeading(self);
        self[thrall_force] = turning ? 3 : 8;
    }
    else
    {
        self[thrall_ang_force] = 0.04;
        self[thrall_friction] = 0.6;
    }
    pwl::inherited();
}
