// The Ancient Kingfish: one very valuable fish sealed in its cave while the breakable rock BreakableRockA stands,
// swimming a slow path with two surges a lap, guarded by its court. It can be caught and sold once per save: sold, it
// stays dead and unseen for good (the save keeps "kingsold"). While it is active it keeps its court active too.
#include "species/Rows.h"
#include "fish/special/Special.h"

namespace game::fish::special
{
namespace
{
pwl::Object BreakableRockA{"BreakableRockA", 584}, Regina{"Regina", 240}, Chook{"Chook", 241}, Bishop{"Bishop", 227},
    Caval{"Caval", 228}, Fumer{"Fumer", 215};
pwl::Path pth_king{"pth_run8", 8};
pwl::Var hidden_by_rock{"hidden_by_rock"}, hasBeenSold{"hasBeenSold"}, hasGuard{"hasGuard"},
    distance_to_start_point{"distance_to_start_point"};

const rows::Row kAncientKingfishRow{"Ancient_Kingfish", rows::Start::Still,
                                    rows::Lunge(250, 350, 8.5) + rows::Path(0.01, pth_king, 5, 0.98, 2) +
                                        rows::Worth(1000000, 500000),
                                    rows::Steps{{RESPAWN_DELAY, 210000},
                                                {clumsiness_coefficient, 0.1},
                                                {stayOutAtNight, true},
                                                {deepfish, true},
                                                {hidden_by_rock, false},
                                                {hasBeenSold, false},
                                                {hasGuard, false}}};
} // namespace
} // namespace game::fish::special

SPECIES_ROW_CREATE(Ancient_Kingfish, game::fish::special::kAncientKingfishRow)

// Hidden while the rock stands (an active one); a sold king is held dead.
PWL_EVENT(Ancient_Kingfish, Step, 0)
{
    using namespace game::fish::special;
    self[hidden_by_rock] = static_cast<bool>(instance_exists(BreakableRockA.index()));
    if (Flag(self[hasBeenSold])) self[state] = fs_dead;
}

// From the controller's third frame on the court is active whenever the king is.
PWL_EVENT(Ancient_Kingfish, Step, Begin)
{
    using namespace game::fish::special;
    pwl::inherited();
    if (Keeper[frame_counter] > 1)
        for (const pwl::Object* piece : {&Regina, &Chook, &Bishop, &Caval, &Fumer})
            instance_activate_object(piece->index());
}

// Home to the true start, lunging on the way; back on its path once there.
PWL_EVENT(Ancient_Kingfish, User, 2)
{
    using namespace game::fish::special;
    fish_lunge();
    self[target_x] = self[TRUE_START_X];
    self[target_y] = self[TRUE_START_Y];
    fish_elast_towards_target(0.005, 0.985);
    self[distance_to_start_point] = point_distance(self[x], self[y], self[TRUE_START_X], self[TRUE_START_Y]);
    if (self[distance_to_start_point] < self[speed] + 10) game::fish::record::BackOnThePath(self);
}

// Dead is sold: it never comes back.
PWL_EVENT(Ancient_Kingfish, User, 6)
{
    using namespace game::fish::special;
    self[hasBeenSold] = true;
    self[visible] = false;
}
