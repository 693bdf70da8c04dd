// Stand-in for the pause menu: an open menu (the lock every menu holds) with no cards, closed like every menu by Back
// or Backspace; the save slots and the controls, frame-rate and exit icons come later.
#include "standin/Standin.h"

PWL_DECLARE_EVENT(Handler, Create, 0);

namespace game::standin::pause
{
inline pwl::Var done_spawning{"done_spawning"};
} // namespace game::standin::pause

PWL_EVENT(SaveMenu, Create, 0)
{
    pwl::inherited(pwl_Object_Handler_Create_0);
    self[game::standin::pause::done_spawning] = true;
    game::standin::SayOnce("SaveMenu is a stand-in: the pause menu shows no save slots or icons yet.");
}
