// Stand-in for the decoration manager the road passes through.
#include "standin/Standin.h"

namespace game::standin
{
namespace
{
pwl::Var plucked{"plucked"};
} // namespace
} // namespace game::standin

// The decoration editor's manager: nothing is held.
PWL_EVENT(EOHManager, Create, 0)
{
    using namespace game::standin;
    act_like_singleton();
    self[plucked] = -1;
}
