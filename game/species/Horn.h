// The Piercer's horn, which a Chaw rides: what a rider reads of its Piercer, and how it is put on the tip.
#pragma once

#include "species/Species.h"

namespace game::species::horn
{

// The Piercer's flip, angle and horn tip; `exists` false when the Piercer is not in play.
struct Mount
{
    pwl::Value yscale, angle, hornX, hornY;
    bool exists = false;
};
Mount ReadMount(const pwl::Value& piercerId);
// Puts a rider on the horn tip, turned and flipped with the Piercer.
void PlaceRider(pwl::Instance& rider, const Mount& mount);

} // namespace game::species::horn
