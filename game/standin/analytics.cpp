// Stand-in for the analytics object: the loader asks it for its build constants (user event 15), a new player's test
// group (user event 0) and that group's changes to the game (user event 1), and the sale reports to it (user event 6).
// None of them does anything yet: no test group is drawn, and none changes the game.
#include "standin/Standin.h"

namespace game::standin
{
namespace
{
void Unbuilt()
{
    SayOnce("Analytics is a stand-in: no build constants, no test group drawn or applied, no sale report.");
}
} // namespace
} // namespace game::standin

PWL_EVENT(Analytics, User, 15)
{
    game::standin::Unbuilt();
}

PWL_EVENT(Analytics, User, 0)
{
    game::standin::Unbuilt();
}

PWL_EVENT(Analytics, User, 1)
{
    game::standin::Unbuilt();
}

PWL_EVENT(Analytics, User, 6)
{
    game::standin::Unbuilt();
}
