// The species roster of the catalogue: for each size class, the entries in slot order (display name, species object,
// exotic flag) and the slot listed at each catalogue position. The texts are in CatalogData_texts.cpp.
#include "catalog/CatalogData.h"

namespace game::catalog
{
namespace
{

// Small: 63 entries.
constexpr RosterEntry kSmall[] = {
    {"Cuddlefish", 491, false},    {"Swooper", 10, false},    {"Kingfish", 11, false},   {"Roundfin", 12, false},
    {"Gallina", 14, false},        {"Tangfin", 16, true},     {"Bulbfish", 38, true},    {"Red Skitter", 15, true},
    {"Skitter", 48, false},        {"Tetra", 51, true},       {"Trillow", 50, true},     {"Clownfish", 49, true},
    {"Snobfish", 66, false},       {"Tappy", 67, true},       {"Yin", 69, true},         {"Yang", 70, true},
    {"Skrimp", 79, false},         {"Baby Sizzer", 80, true}, {"Celad", 82, true},       {"Inno", 83, true},
    {"Pennyfin", 84, true},        {"Puff", 85, true},        {"Pink Kisser", 86, true}, {"Garder", 87, false},
    {"Bombat", 88, true},          {"Angle", 112, true},      {"Sassy", 113, true},      {"Skiggle", 114, true},
    {"Dire Trillow", 115, true},   {"Purdy", 116, true},      {"Hue", 117, true},        {"Sea Jeepy", 118, true},
    {"Casper", 119, true},         {"Chaw", 132, false},      {"Babyjaw", 131, true},    {"Swisher", 133, true},
    {"Gnawer", 134, true},         {"Rana", 135, true},       {"Snuggler", 136, false},  {"Jackfish", 130, false},
    {"Crystalfish", 129, true},    {"Phase", 176, true},      {"Conpas", 177, false},    {"Tim", 178, false},
    {"Airy", 179, true},           {"Rodi", 180, true},       {"Lav", 181, true},        {"Maize", 182, true},
    {"Flechette", 183, true},      {"Thermo", 213, true},     {"Fumer", 215, false},     {"Rare Fruit", 216, true},
    {"Lil Cheesefin", 217, false}, {"Orwellian", 218, true},  {"Boom Puff", 219, true},  {"Chrono", 220, true},
    {"Remi", 221, false},          {"Feen", 222, false},      {"Newk", 223, true},       {"Spec", 224, true},
    {"Centy", 225, false},         {"Noxius", 254, true},     {"Ember", 260, true},
};
// Position p in the list shows slot kSmallMap[p], so this reorders the catalogue without moving an
// entry. Position 8 shows slot 62, the Ember, while its counts, texts and reveal level stay under
// slot 62. That early place pushes the tail back by one: from position 26 on, position p shows
// slot p - 1, up to position 62 with slot 61. Keep it a permutation of 0 to 62. A repeated slot
// would be listed twice and push another out of the list, and out of the quest scan too, since
// Scan reaches slots through this map.
constexpr int32_t kSmallMap[] = {0,  12, 1,  3,  2,  4,  8,  7,  62, 5,  9,  13, 10, 6,  22, 23, 24, 16, 17, 18, 19,
                                 20, 21, 14, 15, 11, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40,
                                 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61};

// Medium: 66 entries.
constexpr RosterEntry kMedium[] = {
    {"Mustardfish", 20, false}, {"Grumper", 21, false},         {"Queenfish", 23, true},     {"Gawker", 24, true},
    {"Sibilfin", 25, true},     {"Beakfish", 26, false},        {"Lumina", 27, true},        {"Garump", 52, true},
    {"Leofish", 53, true},      {"Spallow", 54, true},          {"Snoutfish", 60, true},     {"Bullfish", 61, true},
    {"Curby", 62, true},        {"Sourfish", 71, true},         {"Sizzer", 72, true},        {"Stalker", 73, true},
    {"Stormy", 74, true},       {"Bleaper", 75, true},          {"Nightfish", 76, true},     {"Carver", 89, false},
    {"Dezavavo", 90, true},     {"Crayfin", 91, false},         {"Blissy", 120, true},       {"Wombler", 121, true},
    {"Bo", 122, true},          {"Cavin", 123, true},           {"Yellowjack", 124, true},   {"Spinefish", 125, true},
    {"Bitterfish", 138, false}, {"Furrow", 139, false},         {"Yellowjaw", 140, true},    {"Slimey", 141, true},
    {"Lamby", 143, true},       {"Glacier", 137, true},         {"Goldbeard", 144, true},    {"Sodafish", 128, true},
    {"Ghast", 142, false},      {"Blooper", 166, true},         {"Blossip", 168, true},      {"Akuma", 167, true},
    {"Goldfish", 185, true},    {"Smarty", 187, true},          {"Bulbeater", 188, true},    {"Underfin", 189, true},
    {"Garm", 190, false},       {"Dijon", 191, false},          {"Young Cusper", 192, true}, {"Cuda", 193, false},
    {"Fin", 194, true},         {"Morvadek", 195, true},        {"Bishop", 227, false},      {"Caval", 228, false},
    {"Mudback", 229, false},    {"Primal Turgeon", 230, false}, {"Minute", 231, true},       {"Swoosher", 232, false},
    {"Quob", 233, true},        {"Bramble", 234, true},         {"Volteen", 235, true},      {"Powerfin", 236, true},
    {"Lumos", 237, true},       {"Flash", 238, false},          {"Tavfin", 255, true},       {"Trick", 259, true},
    {"Treat", 258, true},       {"Kernel", 261, false},
};
// This order also ranks the quest candidates, because Scan walks positions from 0 and stops at the
// first slot that passes. If the Mustardfish (position 0) and the Grumper (position 1) fail the
// test, the Beakfish at position 2, slot 5, is tried long before the Queenfish, which has the
// lower slot 2 but sits at position 8. The Kernel, slot 65, stands at position 16; from position
// 20 on, position p shows slot p - 1, ending with the Treat, slot 64, at position 65. A new slot
// needs an element here as well, since WriteRoster reads one map element per roster entry.
constexpr int32_t kMediumMap[] = {0,  1,  5,  7,  8,  11, 14, 17, 2,  4,  3,  12, 13, 15, 18, 6,  65,
                                  9,  10, 16, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32,
                                  33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49,
                                  50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64};

// Large: 58 entries.
constexpr RosterEntry kLarge[] = {
    {"Cowfish", 33, false},
    {"Seraph", 34, true},
    {"Turgeon", 35, true},
    {"Brimble", 36, true},
    {"Georgian", 37, true},
    {"Felish", 39, true},
    {"Anglerfish", 40, true},
    {"Catfin", 55, true},
    {"Trumble", 57, true},
    {"Bagu", 58, true},
    {"Torby", 59, true},
    {"Bonefish", 63, true},
    {"Ray", 77, true},
    {"Stankfin", 92, false},
    {"Nightfish Sire", 93, true},
    {"Cavefish", 94, false},
    {"Spotter", 95, true},
    {"Thresher", 96, true},
    {"Koin", 98, true},
    {"Conga", 99, true},
    {"Gupper", 100, true},
    {"Swaller", 101, true},
    {"Tik Tik", 102, true},
    {"Lemonback", 103, true},
    {"Santu", 104, true},
    {"Gorbon", 105, true},
    {"Pellow", 106, true},
    {"Luifin", 107, true},
    {"Mizifin", 108, true},
    {"Chompy", 109, true},
    {"Dragon Fish", 126, true},
    {"Piercer", 146, true},
    {"Thistle", 145, true},
    {"Lampis", 150, true},
    {"Geiger", 147, true},
    {"Germ", 148, true},
    {"Mamo", 151, true},
    {"Ghost", 149, true},
    {"Old Cusper", 170, true},
    {"Blue Cusper", 171, true},
    {"Cuddlecanth", 196, true},
    {"Buffalofish", 197, false},
    {"Twohead", 198, true},
    {"Rodilav", 199, true},
    {"Great Carver", 200, true},
    {"Magmer", 205, true},
    {"Elder Mustardfish", 206, false},
    {"Ancient Kingfish", 239, false},
    {"Regina", 240, true},
    {"Chook", 241, false},
    {"Yellow Carp", 242, false},
    {"Elder Cheesefin", 243, false},
    {"Paladin", 244, true},
    {"Primitive", 245, true},
    {"Forebearer", 246, true},
    {"Mossy", 247, true},
    {"Tart", 256, true},
    {"Bombig", 257, true},
};
// Positions and slots must not be mixed up: the other tables, the fixed cells in the code and the
// catalog_index given to the fish all use slots. Position 10 shows slot 13, the Stankfin, whereas
// slot 10 is the Torby, shown at position 12. Code holding a position has to go through the map
// before it reads a name or a count. The Bonefish, slot 11, is held back to position 29, so
// positions 13 to 28 show slot p + 1, and from position 30 to 57 the two numbers agree, which puts
// the Ghost at 37 in both.
constexpr int32_t kLargeMap[] = {0,  1,  7,  2,  3,  4,  5,  8,  9,  6,  13, 12, 10, 14, 15, 16, 17, 18, 19, 20,
                                 21, 22, 23, 24, 25, 26, 27, 28, 29, 11, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39,
                                 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57};

// Huge: 17 entries.
constexpr RosterEntry kHuge[] = {
    {"Shark", 45, true},
    {"Maw", 46, true},
    {"Moga", 64, true},
    {"Tiger Shark", 65, true},
    {"Noctis", 78, true},
    {"Cave Shark", 111, true},
    {"Swordfish", 110, true},
    {"Hamahed", 127, true},
    {"Dragon", 156, true},
    {"Abyssal", 152, true},
    {"Magnalav", 172, true},
    {"Shaku", 174, true},
    {"Maskfish", 207, true},
    {"Dunkan", 208, true},
    {"Great Cusper", 212, true},
    {"Problematicus", 249, true},
    {"Elder Orwellian", 667, false},
};
// A hard quest tries this class first, so its scan begins here with the Shark (slot 0), the Tiger
// Shark (slot 3) and the Swordfish (slot 6). When the Shark fails the test and the Tiger Shark
// passes, the scan ends at position 1 but stores t_fish_id 3, the slot. The Tiger Shark is exotic
// and its class is 3, so the reward is 10000, tripled to 30000 for a hard quest. The Maw, slot 1,
// waits until position 6, and from position 10 on, position and slot are equal.
constexpr int32_t kHugeMap[] = {0, 3, 6, 4, 2, 5, 1, 7, 9, 8, 10, 11, 12, 13, 14, 15, 16};

} // namespace

// The index here is the size class used throughout the catalogue: 0 small, 1 medium, 2 large, 3
// huge. kTexts and the reveal group limits follow the same order, and the population alarm's
// minimum of 3 is tied to class 3, so the rows cannot be swapped on their own. Each count comes
// from the entry array, not from its map, and nothing here compares the two lengths. WriteRoster
// reads map, entries and texts up to that one count, so with 64 small entries and a map of 63 it
// would read element 63, past the map's end.
const RosterClass kRoster[kSizeClasses] = {
    {kSmall, kSmallMap, int32_t(std::size(kSmall))},
    {kMedium, kMediumMap, int32_t(std::size(kMedium))},
    {kLarge, kLargeMap, int32_t(std::size(kLarge))},
    {kHuge, kHugeMap, int32_t(std::size(kHuge))},
};

} // namespace game::catalog
