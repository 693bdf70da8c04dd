// The fish that play tricks at the hook (the tropic thrust swimmers, the puffers and the Bombat, the worm, the Sizzer,
// the Goldfish and its Conpas, the Morvadek's darts, the Phase): the objects and fields their files share.
#pragma once

#include "species/Species.h"

namespace game::species::tricks
{

using namespace game::species;
using game::fish::behaviour::instance_find;
using game::fish::behaviour::instance_nearest;
using game::fish::behaviour::instance_number;
using game::fish::behaviour::target;
using game::fish::behaviour::target_x;
using game::fish::behaviour::target_y;

inline pwl::Object FishSmall{"FishSmall", 8}, FishMedium{"FishMedium", 19}, FishLargeClass{"FishLarge", 31},
    Bomb{"Bomb", 307}, BombNoPal{"BombNoPal", 308}, BombRock{"BombRock", 623}, Worm{"Worm", 175}, Sizzer{"Sizzer", 72},
    Baby_Sizzer{"Baby_Sizzer", 80}, Conpas{"Conpas", 177}, Goldfish{"Goldfish", 185}, GoldfishHome{"GoldfishHome", 184},
    FlickerStar{"FlickerStar", 186}, ConpasFallback{"ConpasFallback", 587}, Flechette{"Flechette", 183},
    Morvadek{"Morvadek", 195}, SaveManager{"SaveManager", 265}, BreathBar{"BreathBar", 352},
    PuffThreatSecond{"PuffThreatSecond", 18}, Bullfish{"Bullfish", 61};

inline pwl::Var tether_tension{"tether_tension"}, MAX_TENSION{"MAX_TENSION"}, hasRock{"hasRock"}, rock{"rock"},
    lure_size{"size"}, thin_protected_timer{"thin_protected_timer"}, thin_protected_forever{"thin_protected_forever"},
    playdead{"playdead"}, canThrash{"canThrash"}, set_angle{"set_angle"}, puffup{"puffup"}, tar{"tar"}, cx2{"cx2"},
    cy2{"cy2"}, hit{"hit"}, beingHeld{"beingHeld"}, parent{"parent"}, loadingFish{"loadingFish"}, shove_x{"shove_x"},
    shove_y{"shove_y"}, breath{"breath"}, MAX_BREATH{"MAX_BREATH"};

inline pwl::Function collision_circle{"collision_circle"}, audio_play_sound{"audio_play_sound"},
    instance_activate_object{"instance_activate_object"}, show_message{"show_message"},
    draw_sprite_ext{"draw_sprite_ext"};

// The first instance an id or object names, if it is in play.
inline bool InPlay(const pwl::Value& v)
{
    return !v.undefined() && v >= 0 && instance_exists(v);
}

} // namespace game::species::tricks
