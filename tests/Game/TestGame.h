// A small game written against the façade: the names its files share (objects, variables, scripts, handlers).
#pragma once

#include "pwl/pwl.h"

namespace game
{

inline pwl::Object Fish{"Fish"};
inline pwl::Object Shark{"Shark"}; // derived from Fish

inline pwl::Var hp{"hp"};
inline pwl::Var speed{"speed"};
inline pwl::Var bites{"bites"};
inline pwl::Var describe_me{"describe_me"};
inline pwl::Var trail{"trail"};
inline pwl::Global catch_weight{"catch_weight"};
inline pwl::Global last_description{"last_description"};

inline pwl::Function abs{"abs"};
inline pwl::Function sqr{"sqr"};

} // namespace game

PWL_DECLARE_SCRIPT(weigh)
PWL_DECLARE_SCRIPT(tally_catch)
PWL_DECLARE_SCRIPT(describe)
PWL_DECLARE_SCRIPT(check_school)
PWL_DECLARE_GLOBAL_SCRIPT(init_globals);
PWL_DECLARE_EVENT(Fish, Create, 0);
PWL_DECLARE_EVENT(Fish, Step, 0);
