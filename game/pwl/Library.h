// Built-ins whose names the C library also uses (abs, round, floor, sqrt, min, max, ...): handler and script bodies
// find these first, so game code calls them unqualified. Only the ones a game uses are registered and bound.
#pragma once

#include "Names.h"

namespace pwl
{

// A template only so that a member registers itself when some body uses it (static members of a class template are
// made on first use); game code sees it as pwl::Library.
template <class = void> struct LibraryOf
{
    static inline const Function abs{"abs"}, sign{"sign"}, round{"round"}, floor{"floor"}, ceil{"ceil"}, frac{"frac"},
        sqrt{"sqrt"}, sqr{"sqr"}, exp{"exp"}, ln{"ln"}, log2{"log2"}, log10{"log10"}, logn{"logn"}, power{"power"},
        sin{"sin"}, cos{"cos"}, tan{"tan"}, min{"min"}, max{"max"}, clamp{"clamp"}, lerp{"lerp"}, mean{"mean"},
        median{"median"}, random{"random"}, string{"string"}, real{"real"};
    static inline const Var alarm{"alarm"};
};
using Library = LibraryOf<>;

} // namespace pwl
