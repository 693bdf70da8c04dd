// fish_respawn: a dead fish comes back into the water.
#include "fish/Fish.h"

namespace game::fish
{
namespace
{
// Member names handed to variable_*_exists, made once.
const pwl::Name old_depth_name{"old_depth"};
pwl::Var hasGivenExperience{"hasGivenExperience"};
constexpr double kDeepFishCameraRange = 3000;
// An ordinary fish whose true start lies this far right, and right of the Keeper, comes back 5000 pixels right of
// the Keeper and no higher than y 3294; any other ordinary fish comes back at x -500 on its true start's depth.
constexpr double kFarStartX = 4000, kKeeperOffsetX = 5000, kFarStartMinY = 3294, kNearReturnX = -500;
} // namespace
} // namespace game::fish

// Run as a dead fish. Refused, the fish left as it is (still dead) and -4 returned, with a line on the debug output:
//  - "Respawn failed because pop wasn't loaded, apparently?" while CatalogData's pop_loaded or max_pop_loaded is
//    false (or there is no catalogue);
//  - "Respawn failed because fish is hollow." for a hollow fish;
//  - "Respawn failed because deepfish is near camera." for a deep fish whose return point (its true start) lies
//    within 3000 pixels of the Camera, so that it never appears in view.
// Otherwise the fish is placed (a deep fish at its true start; see the constants above for the others), and image_index
// 0, life 3, state fs_returning, stamina MAX_STAMINA, fatigue 0, delirious, isDragging and superstunned false, and
// its depth back to old_depth. It is a new catch again (hasGivenExperience false): landed once more, it is counted,
// appraised and pays its experience, and the catch quests hear of it. hspeed, vspeed and the species' own variables
// are not changed. Returns the fish.
PWL_SCRIPT(fish_respawn)
{
    using namespace game::fish;
    if (!CatalogData[pop_loaded] || !CatalogData[max_pop_loaded])
    {
        show_debug_message("Respawn failed because pop wasn't loaded, apparently?");
        return pwl::noone;
    }
    if (self[hollow])
    {
        show_debug_message("Respawn failed because fish is hollow.");
        return pwl::noone;
    }
    const pwl::Value startX = self[TRUE_START_X], startY = self[TRUE_START_Y];
    if (self[deepfish])
    {
        if (instance_exists(Camera.index()) &&
            point_distance(startX, startY, Read(Camera.index(), x), Read(Camera.index(), y)) < kDeepFishCameraRange)
        {
            show_debug_message("Respawn failed because deepfish is near camera.");
            return pwl::noone;
        }
        self[x] = startX;
        self[y] = startY;
    }
    else
    {
        const pwl::Value found = Read(Keeper.index(), x);
        const pwl::Value keeperX = found.undefined() ? pwl::Value(0) : found;
        if (startX >= kFarStartX && startX >= keeperX)
        {
            self[x] = keeperX + kKeeperOffsetX;
            self[y] = max(startY, kFarStartMinY);
        }
        else
        {
            self[x] = kNearReturnX;
            self[y] = startY;
        }
    }
    self[image_index] = 0;
    self[life] = 3;
    self[state] = fs_returning;
    self[stamina] = self[MAX_STAMINA];
    self[fatigue] = 0;
    self[delirious] = false;
    self[isDragging] = false;
    self[superstunned] = false;
    self[hasGivenExperience] = false;
    if (variable_instance_exists(self[id], old_depth_name)) self[depth] = self[old_depth];
    return self[id];
}

PWL_GLOBAL_SCRIPT(fish_respawn)
{
    return {};
}
