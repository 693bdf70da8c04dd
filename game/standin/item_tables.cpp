// Stand-ins for the shop's item tables (rods, upgrades, lure tools, boats, tools): the names and starting values the
// rod, the lure and the save read. Buying, drawing and the cards are not here.
#include "standin/Standin.h"

namespace game::standin
{
namespace
{
pwl::Var nItems{"nItems"}, name{"name"}, unlocked{"unlocked"}, cast_speed{"cast_speed"}, rod_power{"rod_power"},
    rod_power_flat{"rod_power_flat"}, reel_speed{"reel_speed"}, sinker_distance{"sinker_distance"}, upg{"upg"},
    object{"object"}, unlocks{"unlocks"}, cost{"cost"}, desc{"desc"};
pwl::Object Boat1{"Boat1", 635}, Boat2{"Boat2", 636}, Boat3{"Boat3", 637}, Boat4{"Boat4", 638}, Boat5{"Boat5", 639},
    Boat6{"Boat6", 640}, Boat7{"Boat7", 641}, UpgradeData{"UpgradeData", 277}, RodData{"RodData", 270},
    ToolData{"ToolData", 273};
pwl::Function instance_exists{"instance_exists"};

void Tell()
{
    SayOnce("Item tables are stand-ins: their shop cards, prices and drawing are not built yet.");
}
} // namespace
} // namespace game::standin

PWL_EVENT(RodData, Create, 0)
{
    using namespace game::standin;
    act_like_singleton();
    Tell();
    self[nItems] = 6;
    Fill(self[name], {"Basic Rod", "Good Rod", "Power Rod", "Quick Rod", "Great Rod", "Master Rod"});
    Fill(self[unlocked], {true, false, false, false, false, false});
    Fill(self[cast_speed], {8, 10, 12, 18, 13.75, 14});
    Fill(self[rod_power], {1.15, 1.52, 1.75, 1.4, 1.95, 2.15});
    Fill(self[rod_power_flat], {4, 3.35, 0, 5, 5, 0});
    Fill(self[reel_speed], {8, 9, 9.5, 12, 10, 11});
    Fill(self[sinker_distance], {1200, 2400, 3600, 4300, 6000, 7500});
    Fill(self[cost], {100, 750, 10000, 35000, 180000, 320000});
}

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

PWL_EVENT(LureData, Create, 0)
{
    using namespace game::standin;
    act_like_singleton();
    Tell();
    Fill(self[name], {"Rocket", "Bomb", "Lightbulb", "Huge Hook", "Mega Hook", "Trawler"});
    Fill(self[unlocked], {-1, -1, -1, -1, -1, -1});
    Fill(self[cost], {0, 0, 0, 0, 0, 100000});
}

PWL_EVENT(BoatData, Create, 0)
{
    using namespace game::standin;
    act_like_singleton();
    Tell();
    Fill(self[name],
         {"No Boat", "Basic Boat", "Good Boat", "Speed Boat", "Dark Boat", "Luxury Boat", "Collier", "Tech Boat"});
    Fill(self[object],
         {-1, Boat1.index(), Boat2.index(), Boat3.index(), Boat4.index(), Boat5.index(), Boat6.index(), Boat7.index()});
    Fill(self[unlocked], {true, false, false, false, false, false, false, false});
}

PWL_EVENT(ToolData, Create, 0)
{
    using namespace game::standin;
    act_like_singleton();
    Tell();
    self[nItems] = 3;
    Fill(self[unlocked], {0, 0, -1, -1, -1});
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
