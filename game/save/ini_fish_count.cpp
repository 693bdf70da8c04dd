// The counts of the per-fish records of a save pass: dead ("Gone"), floating and stunned fish.
#include "save/Save.h"

PWL_SCRIPT(ini_fish_count_initialize)
{
    using namespace game::save;
    SaveManager[n_fish_dead] = 0;
    SaveManager[n_fish_deadfloat] = 0;
    SaveManager[n_fish_bombed] = 0;
    return {};
}

// Stores the three counts in the open file and says them in the debug output.
PWL_SCRIPT(ini_fish_count_save)
{
    using namespace game::save;
    const struct
    {
        const char* section;
        const pwl::Var& count;
        const char* said;
    } counts[] = {{"Gone", n_fish_dead, "Gone fish saved: "},
                  {"Floating", n_fish_deadfloat, "Floating fish saved: "},
                  {"Stunned", n_fish_bombed, "Bombed fish saved: "}};
    for (const auto& c : counts)
        ini_write_real(c.section, "count", pwl::Value(SaveManager[c.count]).real());
    for (const auto& c : counts)
        game::fish::show_debug_message(c.said + string(SaveManager[c.count]));
    return {};
}

PWL_GLOBAL_SCRIPT(ini_fish_count_initialize)
{
    return {};
}
PWL_GLOBAL_SCRIPT(ini_fish_count_save)
{
    return {};
}
