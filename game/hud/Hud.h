// The HUD's clickable buttons and icons, the wallet and the pop-up messages: the objects and variables they share and
// the scripts other files call.
#pragma once

#include "fish/Fish.h"

PWL_DECLARE_SCRIPT(draw_text_shadowed)
PWL_DECLARE_SCRIPT(draw_text_shadowed2)
PWL_DECLARE_SCRIPT(draw_text_ext_shadowed2)

namespace game::hud
{

using fish::Read;
using fish::Write;

inline pwl::Object Buttons{"Buttons", 41}, Icons{"Icons", 318}, IconsTop{"IconsTop", 363},
    IconsBottom{"IconsBottom", 358}, IconsRight{"IconsRight", 361}, Wallet{"Wallet", 348}, Message{"Message", 369},
    Rod{"Rod", 299}, Handler{"Handler", 322}, Colors{"Colors", 275}, CardHandler{"CardHandler", 323},
    Hatalog{"Hatalog", 557};

// The click sound, the label images drawn on the icons, the label and money fonts.
inline pwl::Sound snd_click{"snd_click", 4};
inline pwl::Sprite spr_labels{"spr_labels", 70, 6};
inline pwl::Font fnt_worth{"fnt_worth", 1}, fnt_money{"fnt_money", 8};

// Engine colour numbers: white, and the highlight of a newly unlocked icon.
inline constexpr int32_t kWhite = 16777215;
inline constexpr int32_t kHighlight = 255 + 256 * 128 + 65536 * 128;
// The empty label image: the system icons' own pictures say what they do (image 0 is the sell icon's coin).
inline constexpr int32_t kNoLabelImage = 6;

inline pwl::Var clicked{"clicked"}, gp_button{"gp_button"}, gp_enum{"gp_enum"}, OFFSET_X{"OFFSET_X"},
    OFFSET_Y{"OFFSET_Y"}, ORIGIN_X{"ORIGIN_X"}, ORIGIN_Y{"ORIGIN_Y"}, unlocked{"unlocked"}, label{"label"},
    img_label{"img_label"}, font{"font"}, label_x{"label_x"}, label_y{"label_y"}, hidden{"hidden"},
    hidden_x{"hidden_x"}, hidden_y{"hidden_y"}, atOrigin{"atOrigin"}, hide_ui{"hide_ui"}, ui_dark{"ui_dark"},
    ui_light{"ui_light"}, ui_light2{"ui_light2"}, sprite_width{"sprite_width"}, sprite_height{"sprite_height"},
    view_current{"view_current"}, room_width{"room_width"}, room_speed{"room_speed"}, current_time{"current_time"},
    alarm{"alarm"}, done_spawning{"done_spawning"};

inline pwl::Function audio_play_sound{"audio_play_sound"}, draw_self{"draw_self"}, draw_sprite_ext{"draw_sprite_ext"},
    draw_set_font{"draw_set_font"}, draw_set_colour{"draw_set_colour"}, draw_set_halign{"draw_set_halign"},
    draw_set_valign{"draw_set_valign"}, draw_text{"draw_text"}, draw_text_ext{"draw_text_ext"},
    draw_text_ext_transformed{"draw_text_ext_transformed"}, string_width{"string_width"},
    string_hash_to_newline{"string_hash_to_newline"};

// A dark tag under a line of text about to be drawn at (x, y) in the current font, with these alignments (0 left or
// top, 1 centre, 2 right or bottom) and scale: a light text reads on it over the sky, the haze, the shore and the
// scenery alike. Leaves the draw colour the tag's.
void DrawTextTag(const pwl::Value& x, const pwl::Value& y, const pwl::Value& text, int32_t halign, int32_t valign,
                 double scale = 1);
// The same tag under a block of lines whose text lies from (left, top) to (right, bottom).
void DrawTextTag(const pwl::Value& left, const pwl::Value& top, const pwl::Value& right, const pwl::Value& bottom);

// Whether the view being drawn is view 0, the main picture: the HUD draws only there.
inline bool InMainView()
{
    return pwl::builtin(view_current) == 0;
}

} // namespace game::hud
