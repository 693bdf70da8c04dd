// The shop: the item tables (rods, lure attachments, boats, tools), the modal menus that deal one card per item and
// the cards that buy, equip or switch them. The handles and helpers the shop's files share.
#pragma once

#include "hud/Hud.h"
#include "text/Text.h"
#include "progression/Progression.h"

PWL_DECLARE_SCRIPT(UnlockUpgrade)
PWL_DECLARE_SCRIPT(rod_was_unlocked)
PWL_DECLARE_SCRIPT(boat_was_unlocked)
PWL_DECLARE_SCRIPT(tool_was_purchased)
PWL_DECLARE_SCRIPT(lure_was_purchased)
PWL_DECLARE_SCRIPT(upgrade_was_purchased)
PWL_DECLARE_SCRIPT(upgrade_was_destroyed)
PWL_DECLARE_SCRIPT(buy_lure)

namespace game::shop
{

using fish::Camera;
using fish::CatalogData;
using fish::dollars;
using fish::Keeper;
using fish::Read;
using fish::Write;
using fish::x;
using fish::y;
using hud::Colors;
using hud::Handler;
using hud::kWhite;
using hud::ui_dark;
using hud::ui_light;
using hud::ui_light2;

inline pwl::Object CardHandler{"CardHandler", 323}, RowHandler{"RowHandler", 324}, Card{"Card", 325},
    RodMenu{"RodMenu", 326}, LureMenu{"LureMenu", 327}, BoatMenu{"BoatMenu", 328}, ToolMenu{"ToolMenu", 329},
    UpgradeSlotMenu{"UpgradeSlotMenu", 331}, RodCard{"RodCard", 349}, BoatCard{"BoatCard", 350},
    LureCard{"LureCard", 354}, ToolCard{"ToolCard", 355}, RodData{"RodData", 270}, LureData{"LureData", 271},
    BoatData{"BoatData", 272}, ToolData{"ToolData", 273}, Rod{"Rod", 299}, Lure{"Lure", 304}, Boat{"Boat", 303},
    icon_Rods{"icon_Rods", 337}, icon_Lures{"icon_Lures", 338}, icon_Tools{"icon_Tools", 339},
    Analytics{"Analytics", 264}, LureQuest{"LureQuest", 550}, UpgradeQuest{"UpgradeQuest", 553}, Rocket{"Rocket", 306},
    Bomb{"Bomb", 307}, Net{"Net", 309}, BigHook{"BigHook", 311}, BigHook2{"BigHook2", 312}, Lightbulb{"Lightbulb", 313},
    Minimap{"Minimap", 447}, SonarPanelAdvanced{"SonarPanelAdvanced", 448}, SonarPanel{"SonarPanel", 449};

inline pwl::Object Message_MoreMoney{"Message_MoreMoney", 415}, Message_SellBigfish{"Message_SellBigfish", 402},
    Message_BoatHasFish{"Message_BoatHasFish", 395}, Message_HowToMove{"Message_HowToMove", 384},
    Message_TechBoat{"Message_TechBoat", 387}, Message_MoreQuests{"Message_MoreQuests", 416},
    Message_Minimap{"Message_Minimap", 422}, Message_Radar{"Message_Radar", 424},
    Message_DeepSonarEnabled{"Message_DeepSonarEnabled", 425};

// The card picture of a rod (one frame per rod), the overlay over an item not yet owned, the tool pictures.
inline pwl::Sprite spr_Rod{"spr_Rod", 211, 6}, spr_for_sale{"spr_for_sale", 68},
    spr_tool_pictures{"spr_tool_pictures", 359, 3};
// The card texts: 2 the names and prices, 3 the boat's catch panel, 4 the descriptions and the bulb's clock.
inline pwl::Font fnt_ui{"fnt_small", 2}, fnt_panel{"fnt_catalog", 3}, fnt_desc{"fnt_desc", 4};
// The purchase sound.
inline pwl::Sound snd_purchase{"snd_purchase", 7};

// The tables' columns.
inline pwl::Var nItems{"nItems"}, name{"name"}, cost{"cost"}, unlocked{"unlocked"}, desc{"desc"}, item{"item"},
    disp{"disp"}, object{"object"}, message{"message"}, quests{"quests"}, rod_power{"rod_power"},
    rod_power_flat{"rod_power_flat"}, cast_speed{"cast_speed"}, reel_speed{"reel_speed"},
    sinker_distance{"sinker_distance"}, min_power{"min_power"}, max_power{"max_power"}, min_speed{"min_speed"},
    max_speed{"max_speed"}, min_reel{"min_reel"}, max_reel{"max_reel"};

// The menus' and the cards' own.
inline pwl::Var data_object{"data_object"}, card_type{"card_type"}, card_width{"card_width"}, DELAY{"DELAY"},
    X_GAP{"X_GAP"}, Y_GAP{"Y_GAP"}, iCard{"iCard"}, r{"r"}, item_id{"item_id"}, target_x{"target_x"},
    target_y{"target_y"}, pulse{"time"}, power_percent{"power_percent"}, speed_percent{"speed_percent"},
    reel_percent{"reel_percent"}, closeMenu{"closeMenu"}, allowPurchase{"allowPurchase"}, i{"i"}, base_x{"base_x"},
    base_y{"base_y"};

// Fields of the rod, the lure, the boats, the Keeper and the others the shop reads or writes.
inline pwl::Var swing_locked{"swing_locked"}, moveLocked{"moveLocked"}, rod_id{"rod_id"}, upgrades{"upgrades"},
    hasRock{"hasRock"}, rock{"rock"}, hookedFishSize{"hookedFishSize"}, stacks{"stacks"}, fish_count{"fish_count"},
    fish_limit{"fish_limit"}, fish_value{"fish_value"}, trawler_value{"trawler_value"}, active{"active"},
    level{"level"}, counter{"counter"}, bestRod{"bestRod"}, bestBoat{"bestBoat"},
    castsSinceLastLure{"castsSinceLastLure"}, gear_lure_scalar{"gear_lure_scalar"}, rod_index{"rod_index"},
    lure_index{"lure_index"}, tool_index{"tool_index"}, purchased{"purchased"}, progress{"progress"}, count{"count"},
    time_limit{"time_limit"}, spawn_time{"spawn_time"}, text{"text"};

inline pwl::Function draw_sprite{"draw_sprite"}, draw_rectangle_colour{"draw_rectangle_colour"},
    make_colour_rgb{"make_colour_rgb"}, sin{"sin"}, string{"string"}, array_length_1d{"array_length_1d"},
    instance_exists{"instance_exists"}, instance_destroy{"instance_destroy"}, event_user{"event_user"};
inline pwl::Extension steam_set_achievement{"steam_set_achievement"};

// Whether an instance of the object (or of a descendant) exists.
inline bool Exists(const pwl::Object& o)
{
    return static_cast<bool>(instance_exists(o.index()));
}

// Destroys every instance of the object (and of its descendants).
inline void DestroyAll(const pwl::Object& o)
{
    for (pwl::Instance& it : pwl::with(o))
    {
        (void)it;
        instance_destroy();
    }
}

// A pop-up message at (0, 0).
inline void Say(const pwl::Object& o)
{
    instance_create(0, 0, o.index());
}

// The item's name, picture, overlay and price texts share one look: the name in the title style at the top left.
inline void DrawTitle(const pwl::Instance& self, const pwl::Value& title)
{
    hud::draw_set_font(fnt_ui.index());
    hud::draw_set_colour(Colors[ui_light2]);
    hud::draw_set_halign(0);
    hud::draw_set_valign(0);
    draw_text_shadowed2(self[x] + 8, self[y] + 3, title);
}

// The overlay of an item on sale and its two lines ("Unlock for:" and the price, or what is still missing).
inline void DrawForSale(const pwl::Instance& self, const pwl::Value& line1, const pwl::Value& line2)
{
    draw_sprite(spr_for_sale.index(), 0, self[x], self[y]);
    hud::draw_set_font(fnt_ui.index());
    hud::draw_set_colour(Colors[ui_light]);
    hud::draw_set_halign(1);
    hud::draw_set_valign(1);
    draw_text_shadowed(self[x] + 75, self[y] + 70, line1);
    draw_text_shadowed(self[x] + 75, self[y] + 100, line2);
}

// The description, "#" breaking its lines, in the dark ink at the card's foot.
inline void DrawDescription(const pwl::Instance& self, double left, const pwl::Value& text_)
{
    hud::draw_set_font(fnt_desc.index());
    hud::draw_set_colour(Colors[ui_dark]);
    hud::draw_set_halign(0);
    hud::draw_set_valign(0);
    hud::draw_text(self[x] + left, self[y] + 143, hud::string_hash_to_newline(text_));
}

// A shop menu (the boats', the rods'): its item table and card object, dealt while the boat is held still; and its
// end, the parent's Destroy and the boat free again.
inline void OpenShopMenu(pwl::Instance& self, const pwl::Object& data, const pwl::Object& card)
{
    self[data_object] = data.index();
    self[card_type] = card.index();
    Write(Boat.index(), moveLocked, true);
}
inline void CloseShopMenu()
{
    action_inherited();
    Write(Boat.index(), moveLocked, false);
}

} // namespace game::shop
