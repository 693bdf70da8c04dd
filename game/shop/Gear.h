// The hats: the hat table and spawner (GearData), the hat base (Gear) and the thirty hats, the hat menu and its
// cards, the potions. The handles and helpers their files share.
#pragma once

#include "shop/Shop.h"
#include "lure/Lure.h"
#include "environment/Environment.h"

PWL_DECLARE_SCRIPT(gear_equip)
PWL_DECLARE_SCRIPT(gear_destroy)
PWL_DECLARE_SCRIPT(gear_spawn)

namespace game::shop
{

using fish::value;

inline pwl::Object GearData{"GearData", 278}, Gear{"Gear", 477}, GearBackground{"GearBackground", 509},
    GearMenu{"GearMenu", 333}, GearCard{"GearCard", 359}, GearCardBlank{"GearCardBlank", 360}, Potion{"Potion", 472},
    PotEffect{"PotEffect", 473}, PotEffect_Red{"PotEffect_Red", 474}, PotEffect_Blue{"PotEffect_Blue", 475},
    PotEffect_Yellow{"PotEffect_Yellow", 476}, Witchy{"Witchy", 508}, Rock{"Rock", 571}, CaveRock{"CaveRock", 572},
    Tavfin{"Tavfin", 255}, Light{"Light", 514}, AmbianceController{"AmbianceController", 644},
    LightingSystem{"LightingSystem", 511}, Message_PotWait{"Message_PotWait", 374};

// The hat table's columns and the hat's own variables.
inline pwl::Var gear{"gear"}, gear_id{"gear_id"}, weight{"weight"}, range_min{"range_min"}, range_max{"range_max"},
    offset_x{"offset_x"}, offset_y{"offset_y"}, mythic{"mythic"}, map{"map"}, n_gear{"n_gear"},
    SPAWN_DELAY{"SPAWN_DELAY"}, time_last_spawn{"time_last_spawn"}, spawn_xstart{"spawn_xstart"},
    spawn_ystart{"spawn_ystart"}, g{"g"}, hasEquipment{"hasEquipment"}, catchable{"catchable"},
    isEquipped{"isEquipped"}, hide_ears{"hide_ears"}, EQUIP_OFFSET_X{"EQUIP_OFFSET_X"},
    EQUIP_OFFSET_Y{"EQUIP_OFFSET_Y"}, EQUIP_ANGLE{"EQUIP_ANGLE"}, gear_background{"gear_background"}, light{"light"},
    dx{"dx"}, dy{"dy"}, onBoat{"onBoat"}, td{"td"}, stick_target{"stick_target"}, stick_dist{"stick_dist"},
    stick_angle{"stick_angle"}, stick_x_offset{"stick_x_offset"}, stick_y_offset{"stick_y_offset"},
    hasBeenEquipped{"hasBeenEquipped"}, potion_spawn_delay{"potion_spawn_delay"},
    last_potion_spawn{"last_potion_spawn"}, tether_x{"tether_x"}, tether_y{"tether_y"}, xprevious{"xprevious"},
    yprevious{"yprevious"}, image_speed{"image_speed"}, DELTA_INSTANT{"DELTA_INSTANT"}, time_scalar{"time_scalar"},
    mouse_x{"mouse_x"}, mouse_y{"mouse_y"}, box_height{"box_height"};

inline pwl::Function collision_point{"collision_point"}, instance_number{"instance_number"},
    audio_play_sound{"audio_play_sound"}, audio_stop_sound{"audio_stop_sound"}, string_height_ext{"string_height_ext"},
    draw_rectangle{"draw_rectangle"}, draw_text_ext{"draw_text_ext"}, string_height{"string_height"};

// The sale sound of a hat given up or taken off.
inline pwl::Sound snd_sale{"snd_purchase", 7};

inline constexpr int32_t kNoone = -4;

// Puts every field of the hat modifier set to its neutral value (the hat base's user event 5).
void NeutralModifiers(pwl::Instance& self);

// A description box hanging down and right from the mouse pointer, `box_height` high.
inline void MouseBox(pwl::Instance& self, const pwl::Value& text_)
{
    const pwl::Value mx = pwl::builtin(mouse_x), my = pwl::builtin(mouse_y);
    hud::draw_set_colour(Colors[ui_dark]);
    draw_rectangle(mx + 1, my + 1, mx + 299, my + self[box_height] - 1, false);
    hud::draw_set_colour(Colors[ui_light]);
    draw_rectangle(mx, my, mx + 300, my + self[box_height], true);
    draw_text_ext(mx + 10, my + 10, hud::string_hash_to_newline(text_), 20, 280);
}

// A menu's own plate under light texts that would otherwise stand over the sky, the sea or the cat: slate in a light
// rim, as the other panels (without it, slate only: a seam where two plates join into one); drawn in view 0 only.
inline void DrawMenuPlate(const pwl::Value& left, const pwl::Value& top, const pwl::Value& right,
                          const pwl::Value& bottom, bool rim = true)
{
    constexpr int32_t kPlateColour = 0x47 << 16 | 0x34 << 8 | 0x20, kRimColour = 0xc8 << 16 | 0xa6 << 8 | 0x7f;
    if (!hud::InMainView()) return;
    hud::draw_set_colour(kPlateColour);
    draw_rectangle(left, top, right, bottom, false);
    if (!rim) return;
    hud::draw_set_colour(kRimColour);
    draw_rectangle(left, top, right, bottom, true);
}

} // namespace game::shop
