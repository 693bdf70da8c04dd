// Spallow: a medium fish with no path that swims after a fish it picks on a timer (mostly another Spallow, now and
// then the nearest or the furthest Red_Skitter), keeps off large fish and walls, and on the line never tires and pulls
// towards the nearest Red_Skitter while one is within 400 pixels.
#include "fish/schools/Roamers.h"
#include "species/Rows.h"

PWL_EVENT(Spallow, Create, 0)
{
    using namespace game::fish::roamers;
    namespace rows = game::species::rows;
    rows::Assign(self, rows::PathlessLunge(70, 80, 9) + rows::Worth(8600, 220));
    fish_init_target_time(300);
    pwl::inherited();
    rows::Assign(self, {{RESPAWN_DELAY, 14400000},
                        {limp_frames, -1},
                        {thrall_frames, -1},
                        {MAX_STAMINA, 100},
                        rows::Copy(stamina, MAX_STAMINA)});
}

// Swimming: the steering point is refreshed before a new pick, so a new target is swum to from the next step on.
PWL_EVENT(Spallow, User, 0)
{
    using namespace game::fish::roamers;
    fish_lunge(0, 0, 0, 0, 0);
    fish_update_target_coords();
    self[target_timer] -= 1;
    if (self[target_timer] < 0)
    {
        self[target_timer] = self[TARGET_TIMER];
        self[roll] = random(1);
        if (self[roll] < 0.1)
        {
            self[target] = fish_target_nearest_fish_optimized(Red_Skitter.index());
            self[target_timer] = self[TARGET_TIMER] * 3;
        }
        else if (self[roll] < 0.9)
            self[target] = fish_target_random_fish(Spallow.index());
        else if (self[roll] < 0.99)
        {
            self[target] = fish_target_furthest_fish_optimized(Red_Skitter.index());
            self[target_timer] = self[TARGET_TIMER] * 6;
        }
        else
            self[target] = -1;
    }
    fish_shove_schoolmates();
    fish_avoid_fish(FishLarge.index(), 300, 1.5);
    fish_elast_towards_target(0.02, 1);
    // The walls turn it back as they turn the other roamers: the two Spallows pull at each other on springs without
    // damping, so the pair drifts on as one and, with nothing to turn it, swims out of the room for good.
    fish_avoid_wall(100);
    // The pair roams the whole sea and its avoidance sees walls only: it swam into the bank, the rock under it, the
    // reef's and the seabed's rocks and the night chasm's walls. From those it turns back where it came from.
    BackOutOfRocks(self, {&Bank, &BankRock, &ReefRock, &SeabedRock, &ChasmWall});
    if (self[speed] > 15) self[speed] = 15;
    // The springs pull the pair at each other across the deep rocks too: turned back only after a move into one, a
    // Spallow whose mate lay beyond a seabed rock was pulled into its face again every step. Into those the move it is
    // about to make is turned before it is made.
    TurnBeforeRock(self, SeabedRock) || TurnBeforeRock(self, ChasmWall);
}

PWL_EVENT(Spallow, User, 2)
{
    using namespace game::fish::roamers;
    if (!ReturnAtOnce(self)) pwl::inherited();
}

// Hooked: always fresh; pulls towards the nearest Red_Skitter within 400 pixels (none at all: no pull), hard once it
// faces it, turning hard and pulling less while it does not.
PWL_EVENT(Spallow, User, 3)
{
    using namespace game::fish::roamers;
    self[stamina] = self[MAX_STAMINA];
    self[nearest_target] = instance_nearest(self[x], self[y], Red_Skitter.index());
    Place skitter;
    if (PlaceOf(self[nearest_target], skitter) && point_distance(self[x], self[y], skitter.x, skitter.y) < 400)
    {
        self[isDragging] = true;
        self[target_angle] = point_direction(self[x], self[y], skitter.x, skitter.y);
    }
    else
        self[isDragging] = false;
    if (self[isDragging])
    {
        const bool turning = AlignHeading(self);
        self[thrall_force] = turning ? 7 : 12;
    }
    else
    {
        self[thrall_ang_force] = 0.04;
        self[thrall_friction] = 0.6;
    }
    pwl::inherited();
}
