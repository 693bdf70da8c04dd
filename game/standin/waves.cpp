// Stand-ins for the sea's surface until the environment is built: a flat sea, and the boat-full notice's text.
#include "standin/Standin.h"

namespace game::standin
{
namespace
{
pwl::Var text{"text"};
} // namespace
} // namespace game::standin

// (x) -> the wave's height at a room x, in pixels below the calm surface: the sea is flat.
PWL_SCRIPT(x_pos_to_y_off)
{
    game::standin::SayOnce("x_pos_to_y_off is a stand-in: the sea is flat.");
    return 0;
}

PWL_GLOBAL_SCRIPT(x_pos_to_y_off)
{
    return {};
}

PWL_EVENT(Message_BoatIsFull, Create, 0)
{
    game::standin::SayOnce("Message_BoatIsFull is a stand-in: its text only.");
    action_inherited();
    self[game::standin::text] = "Your boat is full.";
}
