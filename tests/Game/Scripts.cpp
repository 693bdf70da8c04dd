// The game's scripts: weighing, tallying a catch, a method body, and a check that fails deep in a call chain.
#include "TestGame.h"

using namespace game;

// The asset body run once when the game starts: the globals every other script reads.
PWL_GLOBAL_SCRIPT(init_globals)
{
    catch_weight = 0;
    last_description = "";
    return {};
}

PWL_SCRIPT(weigh)
{
    return sqr(args[0]) * 0.5 + game::abs(args[1]);
}

PWL_SCRIPT(tally_catch)
{
    catch_weight += weigh(self[hp], -1);
    return catch_weight;
}

// A method body: run with the shark it is bound to, whoever calls it.
PWL_SCRIPT(describe)
{
    last_description = self[hp] + 1000;
    return self[bites];
}

PWL_SCRIPT(check_school)
{
    PWL_LINE;
    pwl::Value checker = self[describe_me];
    return checker(args[0]); // not a method on a plain fish: the script exception unwinds from here
}
