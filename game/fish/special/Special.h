// The special creatures: the Elder Orwellian (the boss form an Orwellian ascends into), its hollow stand-in made for a
// saved boss catch, and the cardinal that snatches the flying lure. The objects and fields their files share.
#pragma once

#include "player/Player.h"
#include "species/Rows.h"
#include "species/Species.h"
#include "text/Text.h"

PWL_DECLARE_SCRIPT(orwellian_descend)
PWL_DECLARE_SCRIPT(fish_king_init)
PWL_DECLARE_SCRIPT(fish_king_hide)
PWL_DECLARE_SCRIPT(fish_king_special)
PWL_DECLARE_SCRIPT(fish_king_return)

namespace game::fish::special
{

using namespace game::species;
using game::fish::behaviour::CaveRock;
using game::fish::behaviour::target_x;
using game::fish::behaviour::target_y;
using game::fish::behaviour::Wall;
using game::fish::record::Elder_Orwellian;

inline pwl::Object Orwellian{"Orwellian", 218}, Hollow_Orwellian{"Hollow_Orwellian", 668},
    CaveRockBigCracked{"CaveRockBigCracked", 29}, LightingSystem{"LightingSystem", 511},
    AmbianceController{"AmbianceController", 644}, FishActivationController{"FishActivationController", 423},
    Pather{"Pather", 645}, Cardinal{"Cardinal", 471}, CardinalSpawner{"CardinalSpawner", 5}, Bird{"Bird", 262},
    Kardinal{"Kardinal", 492};

inline pwl::Var descend_time{"descend_time"}, home_x{"home_x"}, home_y{"home_y"}, home_angle{"home_angle"},
    home_yscale{"home_yscale"}, has_exited_map{"has_exited_map"}, bombed_frames{"bombed_frames"}, hit{"hit"},
    want_hit{"want_hit"}, set_angle{"set_angle"}, autoflip{"autoflip"}, stick_target{"stick_target"},
    stick_angle{"stick_angle"}, stick_dist{"stick_dist"}, stuck{"stuck"}, onBoat{"onBoat"}, fish_value{"fish_value"},
    hasGivenExperience{"hasGivenExperience"}, overcast_coefficient{"overcast_coefficient"},
    maximumOvercast{"maximumOvercast"}, follow_fish{"follow_fish"}, settled{"settled"}, name{"name"},
    xprevious_{"xprevious_"}, yprevious_{"yprevious_"}, thin_protected_timer{"thin_protected_timer"}, pather{"pather"},
    room_height{"room_height"}, view_current{"view_current"}, target_angle{"target_angle"};

inline pwl::Global debug{"debug"};

inline pwl::Function show_message{"show_message"}, instance_activate_object{"instance_activate_object"},
    instance_activate_region{"instance_activate_region"}, date_inc_minute{"date_inc_minute"},
    draw_sprite_ext{"draw_sprite_ext"}, instance_number{"instance_number"};

using pwl::Flag;

// An instance id that names something (the game's "> 0" test of ids and slots).
inline bool Names(const pwl::Value& v)
{
    return !v.undefined() && v > 0;
}

// The plateau Orwellian's row, which the hollow placeholder sets too (its pather made between the lunge and the
// worth): a strong lunge with no path, its worth; after its parent's Create the steady fight, not yet settled on the
// rock, where it was last, and a short guard against the thinning.
constexpr rows::Steps OrwellianLunge()
{
    return rows::PathlessLunge(100, 300, 50);
}
constexpr rows::Steps OrwellianWorth()
{
    return rows::Worth(70000, 8000);
}
constexpr rows::Steps OrwellianAfter()
{
    return rows::SteadyFight() + rows::Steps{{settled, false},
                                             rows::Copy(xprevious_, x),
                                             rows::Copy(yprevious_, y),
                                             {base_lunge_mod, 0},
                                             {thin_protected_timer, 10}};
}
// Held at its start point while that sinks a pixel a step onto the cave rock; a lunge check only with the lure's
// point on the fish.
void OrwellianHold(pwl::Instance& self);

} // namespace game::fish::special
