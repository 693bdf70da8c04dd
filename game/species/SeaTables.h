// The open-sea species of the fifth and sixth runs: their rows (`species/Rows.h`) written by fields, which their
// Creates set in the order of the fields. Each species has a row of the fields its Create sets before its parent's
// Create and of those it sets after it; the Create runs the first group, the parent's Create, then the second. A
// species with more to do (a follower, a light, a start point) adds it in its own file around the same two groups.
#pragma once

#include "species/Rows.h"

#include <limits>
#include <string_view>

namespace game::species::sea
{

// A field the row leaves alone.
inline constexpr double kNo = std::numeric_limits<double>::quiet_NaN();
// A field drawn at random as random(1), in its place in the order.
inline constexpr double kDraw = std::numeric_limits<double>::infinity();

// The fields in the order a Create assigns them (booleans as 0 and 1).
struct Fields
{
    double lungeStart = kNo, lungeStop = kNo, lungeSpeed = kNo, hasPath = kNo, path = kNo, pathMinSpeed = kNo,
           pathThrustSpeed = kNo, pathThrustPhase = kNo, pathThrusts = kNo, value = kNo, xp = kNo, dataObject = kNo,
           respawnDelay = kNo, limpFrames = kNo, thrallFrames = kNo, thrallForce = kNo, thrallAngForce = kNo,
           thrallFriction = kNo, maxStamina = kNo, clumsiness = kNo, xscale = kNo, yscale = kNo, stayOutAtNight = kNo,
           sleepUnderChasm = kNo, deepfish = kNo, fearless = kNo, displaySize = kNo, depth = kNo;
};

struct SpeciesRow
{
    std::string_view name;
    // Tinted green-blue at random and set drifting before anything else.
    bool tinted = false;
    Fields before, after;
};

// The row of a species (a species with no row is a fault of the game: the table holds every one that asks).
const SpeciesRow& Row(std::string_view species);

using rows::TintAndDrift;
// The row's fields that are set, in the order of the fields.
rows::Steps ToSteps(const Fields& fields);
// Assigns the row's fields that are set, in order.
inline void Assign(pwl::Instance& self, const Fields& fields)
{
    rows::Assign(self, ToSteps(fields));
}

// The whole Create of a species that does nothing beyond its row.
inline void CreateFromRow(pwl::Instance& self, std::string_view species)
{
    const SpeciesRow& row = Row(species);
    if (row.tinted) TintAndDrift(self);
    Assign(self, row.before);
    pwl::inherited();
    Assign(self, row.after);
}

} // namespace game::species::sea
