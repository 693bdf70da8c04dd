// Stand-in for the rod upgrade table: the upgrade names and starting values the rod and the save read. Buying, drawing
// and the upgrade cards are not here.
#include "standin/Standin.h"

namespace game::standin
{
namespace
{
pwl::Var name{"name"}, upg{"upg"}, object{"object"}, unlocks{"unlocks"};
pwl::Object UpgradeData{"UpgradeData", 277}, RodData{"RodData", 270}, ToolData{"ToolData", 273};
pwl::Function instance_exists{"instance_exists"};

void Tell()
{
    SayOnce("The rod upgrade table is a stand-in: its cards, prices and drawing are not built yet.");
}
} // namespace
} // namespace game::standin

// 19 upgrade kinds; model m has 3 + m usable slots (-1 empty), the rest -2; no species chosen (-1). The rod and tool
// tables come up with it (no controller list names them).
PWL_EVENT(UpgradeData, Create, 0)
{
    using namespace game::standin;
    act_like_singleton();
    Tell();
    for (const pwl::Object* table : {&RodData, &ToolData})
        if (!instance_exists(table->index())) instance_create(0, 0, table->index());
    Fill(self[name], {"Scouting", "Diving Lure", "Rising Lure", "Improved Crank", "Attract", "Repel", "Crankbait",
                      "Bait Guard", "Gauge", "Glitterbait", "Stealthbait", "Retract", "Cast Shield", "Detonator",
                      "Bomb Stack", "Cast Finesse", "Sinker", "Flick", "Bulbguard"});
    for (int32_t i = 0; i < 19; ++i)
        self[unlocks][i] = i == 1 ? 1 : 0;
    for (int32_t model = 0; model < 6; ++model)
        for (int32_t slot = 0; slot < 8; ++slot)
        {
            self[upg][model][slot] = slot < 3 + model ? -1 : -2;
            self[object][model][slot] = -1;
        }
}

// (index): the upgrade may be bought from now on.
PWL_SCRIPT(UnlockUpgrade)
{
    using namespace game::standin;
    UpgradeData[unlocks][args[0]] = 1;
    return {};
}

PWL_GLOBAL_SCRIPT(UnlockUpgrade)
{
    return {};
}
