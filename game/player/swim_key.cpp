// Going for a swim from the boat: the cat jumps in at the Keeper's place with a full breath bar when a boat exists,
// the swim cooldown has run out, swimming is unlocked and no cat swims yet.
#include "compat/Compat.h"
#include "player/Player.h"

namespace game::player
{
namespace
{
pwl::Global debug{"debug"}, swim_unlock_level{"swim_unlock_level"};
pwl::Object FishActivationController{"FishActivationController", 423};
pwl::Var follow_on{"follow_on"}, free_cam{"free_cam"};
} // namespace
} // namespace game::player

// Run as the Keeper: the swim key.
PWL_SCRIPT(catswim_go_swimming)
{
    using namespace game::player;
    if (static_cast<bool>(pwl::Value(debug)) || !instance_exists(Handler.index()))
    {
        if (!instance_exists(Boat.index()))
            instance_create(0, 0, Message_SwimBoat.index());
        else if (self[catswim_cooldown] <= 0)
        {
            if (!instance_exists(CatSwim.index()) && self[catswim_unlocked])
            {
                for (pwl::Instance& bar : pwl::with(BreathBar))
                    bar[breath] = bar[MAX_BREATH];
                instance_create(self[x], self[y], CatSwim.index());
            }
        }
        else
            instance_create(0, 0, Message_SwimTired.index());
    }
    if (static_cast<bool>(pwl::Value(debug)) && instance_exists(CatSwim.index()) &&
        (static_cast<bool>(Read(FishActivationController.index(), follow_on)) ||
         static_cast<bool>(Read(Camera.index(), free_cam))))
    {
        const Place at = ReadPlace(Camera.index());
        CatSwim[x] = at.x;
        CatSwim[y] = at.y;
    }
    return {};
}

PWL_GLOBAL_SCRIPT(catswim_go_swimming)
{
    return {};
}

// The Q key until the Keeper's own key handlers take it over; it also opens swimming at its level, which the
// level-up's unlock rules will do once they are built.
PWL_EVENT(Keeper, KeyPress, 81)
{
    using namespace game::player;
    if (!self[catswim_unlocked] && self[level] >= pwl::Value(swim_unlock_level)) self[catswim_unlocked] = true;
    catswim_go_swimming();
}
