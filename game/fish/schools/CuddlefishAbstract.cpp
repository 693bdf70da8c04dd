// CuddlefishAbstract: the small fish that idle about their own home point and shy away from big fish, by the cuddle
// school's force step. Never lives as itself: an instance made as the abstract object becomes a Cuddlefish.
#include "environment/Environment.h"
#include "fish/schools/Schools.h"

namespace game::fish::schools
{
namespace
{
pwl::Object CuddlefishAbstract{"CuddlefishAbstract", 269}, Cuddlefish{"Cuddlefish", 491},
    CuddlefishData{"CuddlefishData", 279};
pwl::Sprite spr_Cuddlefish_Halloween{"spr_Cuddlefish_Halloween", 340};
pwl::Function instance_change{"instance_change"};
} // namespace
} // namespace game::fish::schools

PWL_EVENT(CuddlefishAbstract, Create, 0)
{
    using namespace game::fish::schools;
    if (self[object_index] == CuddlefishAbstract.index())
    {
        instance_change(Cuddlefish.index(), true);
        return;
    }
    randomize_color(80, 135, 10, 30, 10, 250);
    self[hspeed] = random(3) - 1.5;
    self[vspeed] = random(3) - 1.5;
    self[LUNGE_RANGE_START] = 60;
    self[LUNGE_RANGE_STOP] = 65;
    self[LUNGE_SPEED] = 7.8;
    self[hasPath] = false;
    self[BASE_VALUE] = 50;
    self[XP_VALUE] = 50;
    self[dataobject] = CuddlefishData.index();
    pwl::inherited();
    self[limp_frames] = 30;
    self[thrall_frames] = -1;
    self[thrall_force] = 5;
    self[MAX_STAMINA] = 30;
    if (is_it_halloween() && self[object_index] == Cuddlefish.index())
        self[sprite_index] = spr_Cuddlefish_Halloween.index();
}

// Destroyed, a cuddlefish leaves the fish lists as every fish does (the Fish Destroy), so nothing reads a gone fish.
PWL_EVENT(CuddlefishAbstract, Destroy, 0)
{
    pwl::inherited();
}

// The swim step.
PWL_EVENT(CuddlefishAbstract, User, 0)
{
    game::fish::schools::CuddleStep(self);
}

// Lunging, it arms the fight: hooked at the end of the lunge, it starts it dragging.
PWL_EVENT(CuddlefishAbstract, User, 1)
{
    using namespace game::fish::schools;
    self[isDragging] = true;
    self[target_angle] = 0;
    pwl::inherited();
}

// On the line, a drag is a dive down and to the right.
PWL_EVENT(CuddlefishAbstract, User, 3)
{
    using namespace game::fish::schools;
    if (self[isDragging]) self[target_angle] = kDiveAngle;
    pwl::inherited();
}

// Returning: all the way home only on a full reset; otherwise the swim step's pull home does the returning.
PWL_EVENT(CuddlefishAbstract, User, 2)
{
    using namespace game::fish::schools;
    if (self[full_reset])
        pwl::inherited();
    else
        self[state] = fs_onpath;
    if (self[image_index] == 4) self[state] = fs_nullstate;
}
