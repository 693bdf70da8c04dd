// FishHuge: the huge size class (hook size 3, catalogue size "Huge", ten minutes to respawn, a not-hungry spell of
// 150 steps); its fish are at full life at every step and meet the lure with the huge-fish bite: bait big enough
// and the right big hook out, or a worm on the hook, and they take the hook; otherwise they steal the bait and say
// why, or bite what hangs on the hook.
#include "species/Huge.h"
#include "species/Rows.h"

namespace game::species::huge
{
namespace
{
namespace rows = game::species::rows;
// The Fish Create works out the drawing depth and the catalogue size from the hook size, so it is set first too.
const rows::Row kFishHuge{"FishHuge", rows::Start::Still, rows::Steps{{game::fish::size, 3}},
                          rows::Steps{{game::fish::size, 3},
                                      {RESPAWN_DELAY, 600000},
                                      {display_size, 4},
                                      {NOTHUNGRY_TIMER, 150},
                                      {depth, -14},
                                      {image_speed, 0},
                                      rows::Copy(start_x, x),
                                      rows::Copy(start_y, y),
                                      rows::Copy(nothungry_x, start_x),
                                      rows::Copy(nothungry_y, start_y),
                                      {MAX_LIFE, 3},
                                      rows::Copy(life, MAX_LIFE),
                                      {respawn_time, 0},
                                      {hasGivenExperience, false},
                                      {questFail, true},
                                      {stamina_recharge, 0}}};
} // namespace
} // namespace game::species::huge

PWL_EVENT(FishHuge, Create, 0)
{
    game::species::rows::CreateFromRow(self, game::species::huge::kFishHuge);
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
