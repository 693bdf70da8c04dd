// Kingfish: a small schooling fish of the king cave, built on the cuddlefish.
#include "species/Species.h"

namespace game::species
{
namespace
{
pwl::Object KingfishData{"KingfishData", 283};
} // namespace
} // namespace game::species

PWL_EVENT(Kingfish, Create, 0)
{
    using namespace game::species;
    pwl::inherited();
    self[RESPAWN_DELAY] = 900000;
    self[dataobject] = KingfishData.index();
    self[BASE_VALUE] = 350;
    self[XP_VALUE] = 80;
}
