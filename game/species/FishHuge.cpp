// FishHuge: the huge size class (hook size 3, catalogue size "Huge", ten minutes to respawn, a not-hungry spell of
// 150 steps); its fish are at full life at every step and meet the lure with the huge-fish bite: bait big enough
// and the right big hook out, or a worm on the hook, and they take the hook; otherwise they steal the bait and say
// why, or bite what hangs on the hook.
#include "species/Huge.h"

PWL_EVENT(FishHuge, Create, 0)
{
    using namespace game::species::huge;
    // The Fish Create works out the drawing depth and the catalogue size from the hook size, so it is set first too.
    self[game::fish::size] = 3;
    pwl::inherited();
    self[game::fish::size] = 3;
    self[RESPAWN_DELAY] = 600000;
    self[display_size] = 4;
    self[NOTHUNGRY_TIMER] = 150;
    self[depth] = -14;
    self[image_speed] = 0;
    self[start_x] = self[x];
    self[start_y] = self[y];
    self[nothungry_x] = self[start_x];
    self[nothungry_y] = self[start_y];
    self[MAX_LIFE] = 3;
    self[life] = self[MAX_LIFE];
    self[respawn_time] = 0;
    self[hasGivenExperience] = false;
    self[questFail] = true;
    self[stamina_recharge] = 0;
    path_init(0, 0, 0, 0, 0);
}

PWL_EVENT(FishHuge, Step, 0)
{
    using namespace game::species::huge;
    self[life] = self[MAX_LIFE];
    pwl::inherited();
}

PWL_EVENT(FishHuge, User, 7)
{
    fish_huge_touch_lure(0, 0, 0, 0, 0);
}
