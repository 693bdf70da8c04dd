// Old saves named a fish species by its number in the legacy object numbering; fix_fish_index turns such a number
// into the object that stands there now (by name, resolved once per run). Position 102 names Bombat, like 69.
#include "save/Save.h"

// Translates legacy fish numbers through a fixed table that pairs each old number with a species
// name. On the first translation the names are looked up as assets, and the resulting object
// indices are kept in a list parallel to the table for the rest of the run. A request then scans
// the table for its number and takes the entry at the same position in that list. The second
// script chains on the first, handing its result, -1 included, to the shared-name lookup.
PWL_DECLARE_SCRIPT(fix_fish_index)
PWL_DECLARE_SCRIPT(fish_object_to_safename)

namespace game::save
{
namespace
{
pwl::Function asset_get_index{"asset_get_index"}, show_message{"show_message"};

// One table row. The name, not a current index, is stored because object indices may differ
// between builds while the name still finds the object.
struct OldIndex
{
    // Held as a double so that it compares directly with the script argument.
    double old;
    const char* name;
};
// The numbers belong to old saves and have to stay as they are; if an object is renamed, only the
// name in its row changes. Numbers are unique and the scan covers the whole table, so row order
// does not affect the result. Gaps such as 17, 18 and 26 have no row and give -1.
constexpr OldIndex kOldIndices[] = {
    {1, "Cuddlefish"},
    {2, "Swooper"},
    {3, "Kingfish"},
    {4, "Roundfin"},
    {5, "Gallina"},
    {6, "Red_Skitter"},
    {7, "Tangfin"},
    {8, "Bulbfish"},
    {9, "Mustardfish"},
    {10, "Grumper"},
    {11, "NodeGrumper"},
    {12, "Queenfish"},
    {13, "NodeGawker"},
    {14, "Sibilfin"},
    {15, "Beakfish"},
    {16, "Lumina"},
    {19, "Cowfish"},
    {20, "NodeSeraph"},
    {21, "Turgeon"},
    {22, "Brimble"},
    {23, "NodeGeorgian"},
    {24, "Felish"},
    {25, "Anglerfish"},
    {28, "Shark"},
    {29, "Maw"},
    {31, "Skitter"},
    {32, "Clownfish"},
    {33, "Trillow"},
    {34, "Tetra"},
    {35, "Garump"},
    {36, "Leofish"},
    {37, "Spallow"},
    {40, "Trumble"},
    {41, "Bagu"},
    {42, "Torby"},
    {43, "Snoutfish"},
    {44, "Bullfish"},
    {45, "Curby"},
    {46, "Bonefish"},
    {47, "Moga"},
    {48, "Tiger_Shark"},
    {49, "Snobfish"},
    {50, "Tappy"},
    {51, "Yin"},
    {52, "Yang"},
    {53, "Sourfish"},
    {54, "Sizzer"},
    {55, "Stalker"},
    {56, "Stormy"},
    {57, "Bleaper"},
    {58, "Nightfish"},
    {59, "Ray"},
    {60, "Noctis"},
    {61, "Skrimp"},
    {62, "Baby_Sizzer"},
    {63, "Celad"},
    {64, "Inno"},
    {65, "Pennyfin"},
    {66, "Puff"},
    {67, "Pink_Kisser"},
    {68, "Garder"},
    {69, "Bombat"},
    {70, "Carver"},
    {71, "Dezavavo"},
    {72, "Crayfin"},
    {73, "Stankfin"},
    {74, "Nightfish_Sire"},
    {75, "Cavefish"},
    {76, "Spotter"},
    {77, "Thresher"},
    {78, "Koin"},
    {79, "Conga"},
    {80, "Gupper"},
    {81, "Swaller"},
    {82, "Tik_Tik"},
    {83, "Lemonback"},
    {84, "Santu"},
    {85, "Gorbon"},
    {86, "Pellow"},
    {87, "Luifin"},
    {88, "Mizifin"},
    {89, "Chompy"},
    {90, "Swordfish"},
    {91, "Cave_Shark"},
    {92, "Angle"},
    {93, "Sassy"},
    {94, "Skiggle"},
    {95, "Dire_Trillow"},
    {96, "Purdy"},
    {97, "Hue"},
    {98, "Sea_Jeepy"},
    {99, "Casper"},
    {100, "Blissy"},
    {101, "Wombler"},
    {102, "Bombat"},
    {103, "Cavin"},
    {104, "Yellowjack"},
    {105, "Spinefish"},
    {106, "Dragon_Fish"},
    {107, "Hamahed"},
    {108, "Sodafish"},
    {109, "Crystalfish"},
    {110, "Jackfish"},
    {111, "Babyjaw"},
    {112, "Chaw"},
    {113, "Swisher"},
    {114, "Gnawer"},
    {115, "Rana"},
    {116, "Snuggler"},
    {117, "Glacier"},
    {118, "Bitterfish"},
    {119, "Furrow"},
    {120, "Yellowjaw"},
    {121, "Slimey"},
    {122, "Ghast"},
    {123, "Lamby"},
    {124, "Goldbeard"},
    {125, "Thistle"},
    {126, "Piercer"},
    {127, "Geiger"},
    {128, "Germ"},
    {129, "Ghost"},
    {130, "Lampis"},
    {131, "Mamo"},
    {132, "Abyssal"},
    {135, "Dragon"},
    {144, "Blooper"},
    {145, "Akuma"},
    {146, "Blossip"},
    {148, "Old_Cusper"},
    {149, "Blue_Cusper"},
    {150, "Magnalav"},
    {151, "Shaku"},
    {152, "Worm"},
    {153, "Phase"},
    {154, "Conpas"},
    {155, "Tim"},
    {156, "Airy"},
    {157, "Rodi"},
    {158, "Lav"},
    {159, "Maize"},
    {160, "Flechette"},
    {162, "Goldfish"},
    {164, "Smarty"},
    {165, "Bulbeater"},
    {166, "Underfin"},
    {167, "Garm"},
    {168, "Dijon"},
    {169, "Young_Cusper"},
    {170, "Cuda"},
    {171, "Fin"},
    {172, "Morvadek"},
    {173, "Cuddlecanth"},
    {174, "Buffalofish"},
    {175, "Twohead"},
    {176, "Rodilav"},
    {177, "Great_Carver"},
    {182, "Magmer"},
    {183, "Elder_Mustardfish"},
    {184, "Maskfish"},
    {185, "Dunkan"},
    {189, "Great_Cusper"},
    {190, "Thermo"},
    {192, "Fumer"},
    {193, "Rare_Fruit"},
    {194, "Lil_Cheesefin"},
    {195, "Orwellian"},
    {196, "Boom_Puff"},
    {197, "Chrono"},
    {198, "Remi"},
    {199, "Feen"},
    {200, "Newk"},
    {201, "Spec"},
    {202, "Centy"},
    {203, "Bishop"},
    {204, "Caval"},
    {205, "Mudback"},
    {206, "Primal_Turgeon"},
    {207, "Minute"},
    {208, "Swoosher"},
    {209, "Quob"},
    {210, "Bramble"},
    {211, "Volteen"},
    {212, "Powerfin"},
    {213, "Lumos"},
    {214, "Flash"},
    {215, "Ancient_Kingfish"},
    {216, "Regina"},
    {217, "Chook"},
    {218, "Yellow_Carp"},
    {219, "Elder_Cheesefin"},
    {220, "Paladin"},
    {221, "Primitive"},
    {222, "Forebearer"},
    {223, "Mossy"},
    {225, "Problematicus"},
    {230, "Noxius"},
    {231, "Tavfin"},
    {232, "Tart"},
    {233, "Bombig"},
    {234, "Treat"},
    {235, "Trick"},
    {236, "Ember"},
    {237, "Kernel"},
};

// The current object of each row, looked up by name on the first call.
const std::vector<int32_t>& Current()
{
    // A function-local static runs its initializer once, on the first call, so the lookups wait
    // until a translation is asked for rather than running at program start. The assets must be in
    // place by then, since the list is not rebuilt later.
    static const std::vector<int32_t> current = []
    {
        std::vector<int32_t> v;
        // Every row pushes exactly one entry, whatever the lookup returns. Skipping a row here
        // would shift all later species by one against the table.
        for (const OldIndex& row : kOldIndices)
            v.push_back(asset_get_index(row.name).int32());
        return v;
    }();
    return current;
}
} // namespace
} // namespace game::save

// (old index) The object the old number stands for now, or -1: a positive number without a row is reported.
PWL_SCRIPT(fix_fish_index)
{
    using namespace game::save;
    const pwl::Value old = args[0];
    const std::vector<int32_t>& current = Current();
    // The position k links the two lists: old number 19 matches the row at k = 16, because 17 and
    // 18 have no rows, and current[16] holds the index found for "Cowfish".
    for (size_t k = 0; k < std::size(kOldIndices); ++k)
        if (old == kOldIndices[k].old) return current[k];
    // Zero and negative numbers skip the message and return -1 quietly, so an empty slot stored as
    // -1 raises no box; 17 would show it.
    if (old > 0) show_message("Failed to load fish on boat or lure. Index not found.");
    return -1;
}

// (old index) The species name shared by the variants of the object the old number stands for.
PWL_SCRIPT(old_index_to_safename)
{
    return fish_object_to_safename(fix_fish_index(args[0]));
}

// Nothing is prepared at global-script time, as the table's lookups happen on the first real call.
PWL_GLOBAL_SCRIPT(fix_fish_index)
{
    return {};
}
PWL_GLOBAL_SCRIPT(old_index_to_safename)
{
    return {};
}
