// Stand-in for the boat-full notice until the HUD's messages are built: its text only.
#include "standin/Standin.h"

namespace game::standin
{
namespace
{
pwl::Var text{"text"};
} // namespace
} // namespace game::standin

PWL_EVENT(Message_BoatIsFull, Create, 0)
{
    game::standin::SayOnce("Message_BoatIsFull is a stand-in: its text only.");
    action_inherited();
    self[game::standin::text] = "Your boat is full.";
}
