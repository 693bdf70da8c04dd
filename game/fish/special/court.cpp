// The king's court in its own events: each of the five court species sets the cave flags last in its Create, may be
// sent into the cave as the first thing of its path swimming, may be told to leave as the first thing of its special
// state, and returns only by the court's route (the Bishop, once told to leave, steps out of the cave at once).
#include "fish/special/Special.h"

namespace game::fish::special
{
namespace
{
pwl::Var should_leave{"should_leave"}, return_state{"return_state"};
} // namespace
} // namespace game::fish::special

#define COURT_FISH(Species)                                                                                            \
    PWL_EVENT(Species, Create, 0)                                                                                      \
    {                                                                                                                  \
        pwl::inherited();                                                                                              \
        fish_king_init();                                                                                              \
    }                                                                                                                  \
    PWL_EVENT(Species, User, 0)                                                                                        \
    {                                                                                                                  \
        fish_king_hide();                                                                                              \
        pwl::inherited();                                                                                              \
    }                                                                                                                  \
    PWL_EVENT(Species, User, 8)                                                                                        \
    {                                                                                                                  \
        fish_king_special();                                                                                           \
        pwl::inherited();                                                                                              \
    }

COURT_FISH(Fumer)
COURT_FISH(Bishop)
COURT_FISH(Caval)
COURT_FISH(Regina)
COURT_FISH(Chook)

PWL_EVENT(Fumer, User, 2)
{
    fish_king_return();
}
PWL_EVENT(Bishop, User, 2)
{
    using namespace game::fish::special;
    if (Truthy(self[should_leave])) self[return_state] = 5;
    fish_king_return();
}
PWL_EVENT(Caval, User, 2)
{
    fish_king_return();
}
PWL_EVENT(Regina, User, 2)
{
    fish_king_return();
}
PWL_EVENT(Chook, User, 2)
{
    fish_king_return();
}
