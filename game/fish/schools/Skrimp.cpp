// Skrimp: a small slow fish that huddles in pairs about its home and serves as live bait: on the hook it dies once it
// has lost life, leaving the lure without bait.
#include "fish/schools/Schools.h"
#include "species/Rows.h"

namespace game::fish::schools
{
namespace
{
pwl::Object KingfishData{"KingfishData", 283};
pwl::Sprite spr_Skrimp{"spr_Skrimp", 94};
pwl::Var lure_size{"size"};
} // namespace
} // namespace game::fish::schools

PWL_EVENT(Skrimp, Create, 0)
{
    using namespace game::fish::schools;
    namespace rows = game::species::rows;
    // Its worth and lunge come after its parent's Create, over the cuddlefish's.
    static const rows::Row row{"Skrimp", rows::Start::Drift, rows::Steps{{hasPath, false}},
                               rows::Steps{{RESPAWN_DELAY, 60000}, {dataobject, KingfishData.index()}} +
                                   rows::Worth(100, 5000) + rows::Lunge(75, 85, 2) +
                                   rows::Steps{{pal, -1}, {stayOutAtNight, true}, {sprite_index, spr_Skrimp.index()}}};
    rows::CreateFromRow(self, row);
}

// The school step, then 20 pixels from the partner, or back home without one; damped hard, at most 5.
PWL_EVENT(Skrimp, User, 0)
{
    using namespace game::fish::schools;
    pwl::inherited();
    if (!fish_flock(20, 0.4))
    {
        self[hspeed] = self[hspeed] + (self[start_x] - self[x]) * 0.1;
        self[vspeed] = self[vspeed] + (self[start_y] - self[y]) * 0.1;
    }
    self[speed] = self[speed] * 0.78;
    if (self[speed] > 5) self[speed] = 5;
}

// On the hook: a skrimp that has lost life dies and takes the bait with it.
PWL_EVENT(Skrimp, User, 3)
{
    using namespace game::fish::schools;
    self[isDragging] = false;
    if (self[life] < 3)
    {
        fish_die();
        for (pwl::Instance& lure : pwl::with(Lure))
        {
            lure[lure_size] = -1;
            lure[hookedFishSize] = 0;
        }
    }
    pwl::inherited();
}
