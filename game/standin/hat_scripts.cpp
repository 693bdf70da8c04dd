// Stand-in for the scripts that put a hat on, take it off and place a new one in the sea: the smallest form that lets
// the hat menu, the spawner and the loader do their work. Replaced whole by the controller's own hat scripts.
#include "standin/Standin.h"

PWL_DECLARE_SCRIPT(gear_destroy)

namespace game::standin
{
namespace
{
pwl::Var gear{"gear"}, gear_id{"gear_id"}, hasEquipment{"hasEquipment"}, state{"state"}, range_min{"range_min"},
    range_max{"range_max"}, id{"id"}, spawn_xstart{"spawn_xstart"}, spawn_ystart{"spawn_ystart"}, g{"g"};
pwl::Object Keeper{"Keeper", 297}, Lure{"Lure", 304}, Rod{"Rod", 299};
pwl::Function instance_destroy{"instance_destroy"}, event_user{"event_user"}, random_range{"random_range"};

void Recompute()
{
    for (const pwl::Object* o : {&Keeper, &Rod})
        for (pwl::Instance& it : pwl::with(*o))
        {
            (void)it;
            event_user(0);
        }
}
} // namespace
} // namespace game::standin

// Takes off (and so sells) the worn hat.
PWL_SCRIPT(gear_destroy)
{
    using namespace game::standin;
    SayOnce("The hat scripts are a stand-in: the controller's own come later.");
    const pwl::Value worn = Keeper[gear];
    if (worn > 0) instance_destroy(worn);
    for (pwl::Instance& keeper : pwl::with(Keeper))
    {
        keeper[gear] = -1;
        keeper[gear_id] = -1;
    }
    Recompute();
    return {};
}

// (self: the hat) Wears the hat in place of the worn one.
PWL_SCRIPT(gear_equip)
{
    using namespace game::standin;
    const pwl::Value hat = self[id];
    const pwl::Value row = self[gear_id];
    gear_destroy();
    for (pwl::Instance& keeper : pwl::with(Keeper))
    {
        keeper[gear] = hat;
        keeper[gear_id] = row;
    }
    for (pwl::Instance& lure : pwl::with(Lure))
    {
        lure[hasEquipment] = pwl::Value::Bool(false);
        lure[gear] = -1;
    }
    self[state] = 2;
    pwl::with(hat, [] { event_user(5); });
    Recompute();
    return {};
}

// (row; self: GearData) A new hat of the row somewhere along its band of the sea.
PWL_SCRIPT(gear_spawn)
{
    using namespace game::standin;
    const pwl::Value row = args[0];
    const pwl::Value f = random_range(self[range_min][row], self[range_max][row]);
    const pwl::Value at_x = self[spawn_xstart] + (18000 - self[spawn_xstart]) * f;
    self[g] = instance_create(at_x, self[spawn_ystart], self[gear][row]);
    pwl::at(self[g], gear_id) = row;
    return {};
}

PWL_GLOBAL_SCRIPT(gear_destroy)
{
    return {};
}
PWL_GLOBAL_SCRIPT(gear_equip)
{
    return {};
}
PWL_GLOBAL_SCRIPT(gear_spawn)
{
    return {};
}
