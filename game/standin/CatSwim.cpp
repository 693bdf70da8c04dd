// Stand-in for the swimming cat: it stays where the Keeper made it and is its own tracker, so the camera follows it;
// its swimming, breath, grabbing and return to the boat come later.
#include "standin/Standin.h"

namespace game::standin::swim
{
inline pwl::Var tracker{"tracker"}, id{"id"};
} // namespace game::standin::swim

PWL_EVENT(CatSwim, Create, 0)
{
    using namespace game::standin::swim;
    game::standin::SayOnce("CatSwim is a stand-in: the cat waits where it dived.");
    self[tracker] = pwl::Value(self[id]);
}
