// The front end: the save-slot menu with its cards and buttons, the game-mode menu of a new game, the title screen's
// skipper, the two credits rolls and the analytics test groups. The handles they share.
#pragma once

#include "hud/Hud.h"
#include "text/Text.h"

namespace game::frontend
{

using fish::Keeper;
using fish::Read;
using fish::Write;
using fish::x;
using fish::y;
using hud::Colors;
using hud::kWhite;
using hud::ui_light;
using hud::ui_light2;

inline pwl::Object SaveManager{"SaveManager", 265}, SaveMenu{"SaveMenu", 330}, SaveCard{"SaveCard", 362},
    SaveData{"SaveData", 274}, SCB{"SCB", 591}, SCB_Copy{"SCB_Copy", 592}, SCB_Delete{"SCB_Delete", 593},
    SCB_Load{"SCB_Load", 594}, SCB_New{"SCB_New", 596}, GameModeMenu{"GameModeMenu", 335},
    GM_Classic{"GM_Classic", 367}, GM_Realism{"GM_Realism", 368}, Card{"Card", 325}, icon_Rods{"icon_Rods", 337},
    icon_Controls{"icon_Controls", 342}, icon_Exit{"icon_Exit", 343}, icon_Fps{"icon_Fps", 344},
    Camera_Static{"Camera_Static", 267}, Message_BetaSave{"Message_BetaSave", 439}, Credits{"Credits", 656},
    CreditsShort{"CreditsShort", 657}, BreathBar{"BreathBar", 352}, Analytics{"Analytics", 264},
    ExperienceBar{"ExperienceBar", 351}, Lure{"Lure", 304}, LureData{"LureData", 271}, ToolData{"ToolData", 273};

// The menus' fonts: 2 the headings, 3 the button labels, 4 the card texts.
inline pwl::Font fnt_small{"fnt_small", 2}, fnt_catalog{"fnt_catalog", 3}, fnt_desc{"fnt_desc", 4};
// The gamepad glyphs, one frame per entry of the buttons' gamepad table.
inline pwl::Sprite spr_pad_glyphs{"spr_pad_glyphs", 462, 16};

inline pwl::Var loadflag{"loadflag"}, saveflag{"saveflag"}, loaded{"loaded"}, saving_locked{"saving_locked"},
    save_id{"save_id"}, item_id{"item_id"}, RealismMode{"RealismMode"}, image_xscale{"image_xscale"},
    image_yscale{"image_yscale"}, image_blend{"image_blend"}, depth{"depth"};

inline pwl::Function ini_open{"ini_open"}, ini_close{"ini_close"}, ini_read_real{"ini_read_real"},
    ini_read_string{"ini_read_string"}, ini_write_real{"ini_write_real"}, ini_section_delete{"ini_section_delete"},
    instance_change{"instance_change"}, make_colour_rgb{"make_colour_rgb"}, room_restart{"room_restart"},
    room_goto_next{"room_goto_next"}, audio_stop_all{"audio_stop_all"}, gamepad_is_supported{"gamepad_is_supported"},
    gamepad_is_connected{"gamepad_is_connected"}, gamepad_button_check{"gamepad_button_check"};

// Whether an instance of the object (or of a descendant) exists.
inline bool Exists(const pwl::Object& o)
{
    return static_cast<bool>(fish::instance_exists(o.index()));
}

// Destroys every instance of the object (and of its descendants).
inline void DestroyAll(const pwl::Object& o)
{
    for (pwl::Instance& it : pwl::with(o))
    {
        (void)it;
        fish::instance_destroy();
    }
}

// The number a new game's test group is drawn from, in [0, 1): the build keeps every new game in the control group,
// so it is 0. Tests put their own draw here.
double DrawGroupNumber();
extern double (*group_draw)();

} // namespace game::frontend
