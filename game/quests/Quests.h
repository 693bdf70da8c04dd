// The quests: the controller, the offer, the dispatch and every quest kind. The objects and variables they share and
// the scripts other files call.
#pragma once

#include "catalog/Catalog.h"
#include "fish/Fish.h"
#include "text/Text.h"
#include "progression/Progression.h"

PWL_DECLARE_SCRIPT(start_quest)
PWL_DECLARE_SCRIPT(new_quest)
PWL_DECLARE_SCRIPT(quest_complete)
PWL_DECLARE_SCRIPT(start_quest_fish_new_new)
PWL_DECLARE_SCRIPT(start_quest_fish_new)
PWL_DECLARE_SCRIPT(start_quest_fish)
PWL_DECLARE_SCRIPT(start_quest_fish_old)
PWL_DECLARE_SCRIPT(start_quest_lure)
PWL_DECLARE_SCRIPT(start_quest_rods)
PWL_DECLARE_SCRIPT(start_quest_gear)
PWL_DECLARE_SCRIPT(start_quest_upgr)
PWL_DECLARE_SCRIPT(start_quest_dist)

namespace game::quests
{

using fish::CatalogData;
using fish::Keeper;
using fish::Lure;
using fish::Read;
using fish::Write;

inline pwl::Object QuestEngine{"QuestEngine", 542}, icon_NewQuest{"icon_NewQuest", 543}, Quest{"Quest", 544},
    CatchQuestAbstract{"CatchQuestAbstract", 545}, CatchQuest{"CatchQuest", 546}, CatchQuestNew{"CatchQuestNew", 547},
    CatchQuestNewNew{"CatchQuestNewNew", 549}, LureQuest{"LureQuest", 550}, RodQuest{"RodQuest", 551},
    HatQuest{"HatQuest", 552}, UpgradeQuest{"UpgradeQuest", 553}, DistQuest{"DistQuest", 554},
    DepthQuest{"DepthQuest", 555}, Message_Hint{"Message_Hint", 401}, Message_DamagedFish{"Message_DamagedFish", 394},
    Message_NoMoreQuests{"Message_NoMoreQuests", 385}, SaveManager{"SaveManager", 265}, Rod{"Rod", 299},
    RodData{"RodData", 270}, LureData{"LureData", 271}, ToolData{"ToolData", 273}, icon_Rods{"icon_Rods", 337},
    icon_Lures{"icon_Lures", 338}, Colors{"Colors", 275};

// The quest sounds: a counted catch, the offer taken, a quest paid, a quest failed.
inline pwl::Sound snd_quest_catch{"snd_debug_on", 11}, snd_quest_new{"snd_pop", 16}, snd_quest_paid{"snd_unpop", 17},
    snd_quest_failed{"snd_thud", 24};
// The quest list's font (drawn at half size) and the offer button's label font.
inline pwl::Font fnt_quest{"fnt_quest", 9}, fnt_small{"fnt_small", 2};

// Engine colour numbers: white, and the light red that points the player to a shop.
inline constexpr int32_t kWhite = 16777215;
inline constexpr int32_t kPointRed = 255 + 256 * 128 + 65536 * 128;
// The no-instance value and the catch builder's "no quest made".
inline constexpr int32_t kNoone = -4, kNoQuest = -5;

// The quest base's fields.
inline pwl::Var label{"label"}, hint{"hint"}, complete{"complete"}, failed{"failed"}, failSet{"failSet"},
    progress{"progress"}, cast_hint{"cast_hint"}, cast_count{"cast_count"}, delete_time{"delete_time"}, goal{"goal"},
    cash{"cash"}, type{"type"}, qindex{"index"}, m{"m"}, draw_x{"draw_x"}, draw_y{"draw_y"},
    noMoreQuests{"noMoreQuests"}, text{"text"};
// The catch quests' fields.
inline pwl::Var size{"size"}, fish_id{"fish_id"}, count{"count"}, value{"value"}, fish_object_1{"fish_object_1"},
    fish_object_2{"fish_object_2"}, fish_name{"fish"}, caught{"caught"}, life{"life"}, duplicate{"duplicate"},
    purchased{"purchased"}, dist{"dist"}, dpth{"dpth"}, r{"r"}, q{"q"};
// The controller's.
inline pwl::Var quests_accepted_today{"quests_accepted_today"}, max_quests{"max_quests"}, date_anchor{"date_anchor"},
    date_current{"date_current"}, damage_hint_shown{"damage_hint_shown"}, lastCatchQuest{"lastCatchQuest"},
    quest_counter{"quest_counter"}, mq{"mq"};
// The Keeper's, the catalogue's and the shop tables'.
inline pwl::Var quest_max{"quest_max"}, gear_quest_max{"gear_quest_max"}, TRUE_MAX_QUESTS{"TRUE_MAX_QUESTS"},
    gear_quest_scalar{"gear_quest_scalar"}, counter{"counter"}, level{"level"}, bestRod{"bestRod"},
    bestBoat{"bestBoat"}, experience{"experience"}, castsSinceLastLure{"castsSinceLastLure"},
    furthest_cast{"furthest_cast"}, atOrigin{"atOrigin"}, gear{"gear"}, hide_ui{"hide_ui"},
    torby_are_extinct{"torby_are_extinct"}, cost{"cost"}, name{"name"}, unlocked{"unlocked"}, nItems{"nItems"},
    quests{"quests"}, n_upgrades{"n_upgrades"}, quest_chosen{"quest_chosen"},
    all_quests_complete{"all_quests_complete"}, t_size{"t_size"}, t_fish_id{"t_fish_id"}, t_count{"t_count"},
    t_value{"t_value"}, object{"object"}, ui_light{"ui_light"}, alarm{"alarm"}, current_time{"current_time"},
    view_current{"view_current"};

inline pwl::Function instance_number{"instance_number"}, audio_play_sound{"audio_play_sound"},
    show_message{"show_message"}, date_get_day_of_year{"date_get_day_of_year"}, irandom_range{"irandom_range"},
    array_length_1d{"array_length_1d"}, array_length_2d{"array_length_2d"}, make_colour_rgb{"make_colour_rgb"},
    draw_set_font{"draw_set_font"}, draw_set_colour{"draw_set_colour"}, draw_set_halign{"draw_set_halign"},
    draw_set_valign{"draw_set_valign"}, draw_text_transformed{"draw_text_transformed"},
    string_hash_to_newline{"string_hash_to_newline"}, is_real{"is_real"}, array_create{"array_create"};
inline pwl::Extension steam_set_achievement{"steam_set_achievement"};

// Whether a value names a live instance (an id, not a negative "no instance").
inline bool IsInstance(const pwl::Value& v)
{
    return !v.undefined() && is_real(v) && v >= 0 && fish::instance_exists(v);
}

// Runs user event n of one instance (or every instance an object names) as itself.
inline void UserEvent(const pwl::Value& target, int32_t n)
{
    pwl::with(target, [&] { fish::event_user(n); });
}

// Whether a builder's argument asks it to choose (missing, undefined or not above 0).
inline bool ChooseAfresh(const pwl::Value& arg)
{
    return arg.undefined() || !(arg > 0);
}

} // namespace game::quests
