// Stand-in for the level-up's burst of stars from the cat: the particle types of the sea's particle systems come later.
#include "standin/Standin.h"

PWL_SCRIPT(stream_levelup)
{
    game::standin::SayOnce("stream_levelup is a stand-in: a level-up shows no stars.");
    return {};
}

PWL_GLOBAL_SCRIPT(stream_levelup)
{
    return {};
}
