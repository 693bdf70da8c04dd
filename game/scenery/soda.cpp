// The soda can a Sodafish drops: it falls through the air, drifts to a stop in the water, and rides on the lure that
// touches it until a fish is hooked, the lure comes back to the rod or the can is lifted out of the water.
#include "scenery/Scenery.h"

PWL_EVENT(Soda, Create, 0)
{
    using namespace game::scenery;
    self[hooked_to_lure] = false;
}

PWL_EVENT(Soda, Step, 0)
{
    using namespace game::scenery;
    const bool lure = static_cast<bool>(instance_exists(Lure.index()));
    if (!lure || Lure[state] == 0 || Lure[hookedFishSize] > 0 || self[y] < kSurface) self[hooked_to_lure] = false;
    if (self[hooked_to_lure])
    {
        const Place lure = ReadPlace(Lure.index());
        self[x] = lure.x;
        self[y] = lure.y;
        self[depth] = Read(Lure.index(), depth) - 1;
    }
    if (self[y] < kSurface)
        self[vspeed] += 1;
    else
    {
        self[speed] = self[speed] * 0.9;
        self[image_angle] += self[speed] * 0.1;
    }
}

PWL_EVENT(Soda, Collision, Lure)
{
    using namespace game::scenery;
    if (Lure[hookedFishSize] <= 0) self[hooked_to_lure] = true;
}
