// Bagu: a large fish with no path that cruises home or swims after a Tetra, a Curby or another Bagu it picks on a
// timer; on the line it drags the lure home first, then to the nearest other Bagu, and lets go once 500 pixels from it.
#include "fish/schools/Roamers.h"
#include "species/Rows.h"

PWL_EVENT(Bagu, Create, 0)
{
    using namespace game::fish::roamers;
    namespace rows = game::species::rows;
    rows::Assign(self, rows::PathlessLunge(240, 280, 8) + rows::Worth(16000, 500));
    fish_init_target_time(1800);
    pwl::inherited();
    rows::Assign(self, {{RESPAWN_DELAY, 14400000},
                        {limp_frames, 60},
                        {thrall_frames, -1},
                        {thrall_force, 12},
                        {MAX_STAMINA, 500},
                        rows::Copy(stamina, MAX_STAMINA),
                        {thrall_target_fish, -1},
                        {sleepUnderChasm, false},
                        {thin_protected_forever, true}});
}

// Swimming: a new target is steered to in the same step; with none it cruises home at a speed of 10 or more.
PWL_EVENT(Bagu, User, 0)
{
    using namespace game::fish::roamers;
    fish_lunge(0, 0, 0, 0, 0);
    self[target_timer] -= 1;
    if (self[target_timer] < 0)
    {
        self[target_timer] = self[TARGET_TIMER];
        self[roll] = random(1);
        if (self[roll] < 0.1)
            self[target] = fish_target_random_living_fish(Tetra.index());
        else if (self[roll] < 0.2)
            self[target] = fish_target_random_living_fish(Curby.index());
        else
            self[target] = -1;
        if (self[target] < 0) self[target] = fish_target_nearest_fish_optimized(Bagu.index());
    }
    // Only prey inside the Bagu's stretch of sea.
    Place prey;
    if (PlaceOf(self[target], prey) && (prey.y > 4000 || prey.x > 20000 || prey.x < 4000)) self[target] = -1;
    if (self[target] >= 0 && instance_exists(self[target]) && Read(self[target], object_index) == Tetra.index() &&
        random(1) < 1.0 / 15)
        self[target] = fish_target_random_living_fish(Tetra.index());
    fish_avoid_fish(Bagu.index(), 300, 0.1);
    // The way it swims is the target's as it stood before the refresh: a target the refresh drops (bombed, gone) is
    // still sprung towards home, without the least cruising speed.
    const bool cruising = self[target] < 0;
    fish_update_target_coords();
    if (cruising)
    {
        fish_elast_towards_target(0.001, 0.99);
        self[vspeed] *= 0.95;
        if (self[speed] < 10) self[speed] = 10;
    }
    else
        fish_elast_towards_target(0.01, 1);
    // Its stretch of sea (x 4000 to 20000, down to y 4000) takes in the tops of the night chasm's walls, which no wall
    // avoidance sees and its swim steers off nothing: chasing a fish or cruising home across them it lay in the rock
    // two seconds at a time. A move that carries it into a wall goes back and turns it about.
    BackOutOfRock(self, ChasmWall);
}

// Lunging: a bite at the end of it starts the fight dragging home.
PWL_EVENT(Bagu, User, 1)
{
    using namespace game::fish::roamers;
    self[isDragging] = true;
    self[thrall_target_fish] = -1;
    pwl::inherited();
}

PWL_EVENT(Bagu, User, 2)
{
    using namespace game::fish::roamers;
    if (!ReturnAtOnce(self)) pwl::inherited();
}

// Hooked: home first; within 300 of it, to the nearest other Bagu (itself when it is alone); within 300 of that one
// it has reached it and lets go 500 away, or when that Bagu is gone.
PWL_EVENT(Bagu, User, 3)
{
    using namespace game::fish::roamers;
    if (self[isDragging])
    {
        if (self[thrall_target_fish] < 0)
        {
            self[target_angle] = point_direction(self[x], self[y], self[start_x], self[start_y]);
            if (point_distance(self[x], self[y], self[start_x], self[start_y]) < 300)
            {
                self[has_reached_target] = false;
                self[thrall_target_fish] = NearestFellow(self);
            }
        }
        else
        {
            Place fellow;
            const bool there = PlaceOf(self[thrall_target_fish], fellow);
            const pwl::Value d = there ? point_distance(self[x], self[y], fellow.x, fellow.y) : pwl::Value(0);
            if (!there || (self[has_reached_target] && d >= 500))
            {
                self[has_reached_target] = false;
                self[thrall_target_fish] = -1;
                self[isDragging] = false;
            }
            else
            {
                self[target_angle] = point_direction(self[x], self[y], fellow.x, fellow.y);
                if (!self[has_reached_target] && d < 300) self[has_reached_target] = true;
            }
        }
    }
    AlignHeading(self);
    pwl::inherited();
}
