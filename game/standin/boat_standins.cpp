// Stand-in for the boats until their own code lands: a boat made by the boat shop carries the record the shop, the
// camera, the sale and the save read (its row, its catch and limit, its locks) and stays where it was made.
#include "standin/Standin.h"

namespace game::standin
{
namespace
{
pwl::Var boat_index{"boat_index"}, fish_count{"fish_count"}, fish_limit{"fish_limit"}, fish_value{"fish_value"},
    trawler_value{"trawler_value"}, moveLocked{"moveLocked"}, wasJustMoving{"wasJustMoving"};

void Model(pwl::Instance& self, int32_t row, int32_t limit)
{
    action_inherited();
    self[boat_index] = row;
    self[fish_limit] = limit;
}
} // namespace
} // namespace game::standin

PWL_EVENT(Boat, Create, 0)
{
    using namespace game::standin;
    SayOnce("Boats are stand-ins: a boat keeps its record but does not sail yet.");
    self[boat_index] = 0;
    self[fish_count] = 0;
    self[fish_limit] = 0;
    self[fish_value] = 0;
    self[trawler_value] = 0;
    self[moveLocked] = false;
    self[wasJustMoving] = false;
}

PWL_EVENT(Boat1, Create, 0)
{
    game::standin::Model(self, 1, 5);
}
PWL_EVENT(Boat2, Create, 0)
{
    game::standin::Model(self, 2, 8);
}
PWL_EVENT(Boat3, Create, 0)
{
    game::standin::Model(self, 3, 6);
}
PWL_EVENT(Boat4, Create, 0)
{
    game::standin::Model(self, 4, 6);
}
PWL_EVENT(Boat5, Create, 0)
{
    game::standin::Model(self, 5, 8);
}
PWL_EVENT(Boat6, Create, 0)
{
    game::standin::Model(self, 6, 16);
}
PWL_EVENT(Boat7, Create, 0)
{
    game::standin::Model(self, 7, 16);
}
