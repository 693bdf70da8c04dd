// The system icons: Back closes every open menu (Backspace too), Controls opens the controls panel, Exit ends the
// game, Reset clears the species catalogue's records while Space is held, Wait ends the night at the shore, and the
// frame-rate label never shows.
#include "hud/Hud.h"

#include "environment/Environment.h"

namespace game::hud
{
namespace
{
using fish::Keeper;
using fish::x;
using fish::y;
pwl::Object GearMenu{"GearMenu", 333}, GameModeMenu{"GameModeMenu", 335}, Controls{"Controls", 163};
pwl::Var pressedBack{"pressedBack"}, doNothing{"doNothing"}, image_yscale{"image_yscale"}, image_blend{"image_blend"},
    nightwait{"nightwait"}, object{"object"}, weight{"weight"}, count{"count"}, max_pop{"max_pop"}, cursor_i{"i"},
    cursor_j{"j"};
pwl::Function keyboard_check{"keyboard_check"}, keyboard_check_pressed{"keyboard_check_pressed"}, game_end{"game_end"},
    array_height_2d{"array_height_2d"}, array_length_2d{"array_length_2d"};

constexpr int32_t kBackspace = 8, kSpace = 32;
// How far right of its place a right-hand system icon hides.
constexpr double kAside = 300;

// Closes every open menu: each menu's Destroy takes its cards and lifts the rod and boat locks.
void CloseMenus()
{
    for (pwl::Instance& menu : pwl::with(Handler))
    {
        (void)menu;
        fish::instance_destroy();
    }
}

// The common start of the right-hand system icons: unlocked, labelled, hidden to the right and starting at the room's
// right edge.
void RightIcon(pwl::Instance& self, const char* text)
{
    action_inherited();
    self[hidden_x] = self[x] + kAside;
    self[hidden_y] = self[y];
    self[x] = pwl::builtin(room_width);
    self[unlocked] = true;
    self[label] = text;
    self[img_label] = kNoLabelImage;
    self[font] = 2;
}

// Walks the catalogue's entries from the last row and column down, with the catalogue's own cursors, leaving them
// at -1.
template <typename Body> void EachEntryDown(pwl::Instance& cat, Body body)
{
    for (int32_t i = array_height_2d(cat[object]).int32() - 1; i >= 0; --i)
    {
        cat[cursor_i] = i;
        for (int32_t j = array_length_2d(cat[object], i).int32() - 1; j >= 0; --j)
        {
            cat[cursor_j] = j;
            body(i, j);
        }
        cat[cursor_j] = -1;
    }
    cat[cursor_i] = -1;
}
} // namespace
} // namespace game::hud

PWL_EVENT(icon_Cancel, Create, 0)
{
    using namespace game::hud;
    action_inherited();
    self[hidden_y] = self[game::fish::y] + 300;
    self[unlocked] = true;
    self[label] = "Back";
    self[img_label] = kNoLabelImage;
    self[font] = 2;
    self[pressedBack] = false;
}

// Shown while a menu is open, but for the worn hat's menu and the new-game mode menu.
PWL_EVENT(icon_Cancel, User, 1)
{
    using namespace game::hud;
    self[hidden] = true;
    if (game::fish::instance_exists(Handler.index())) self[hidden] = false;
    if (game::fish::instance_exists(GearMenu.index())) self[hidden] = true;
    if (game::fish::instance_exists(GameModeMenu.index())) self[hidden] = true;
}

// Backspace acts once per press, shown or not.
PWL_EVENT(icon_Cancel, Step, 0)
{
    using namespace game::hud;
    action_inherited();
    if (keyboard_check_pressed(kBackspace))
    {
        if (!self[pressedBack])
        {
            if (game::fish::instance_exists(Handler.index())) CloseMenus();
            self[pressedBack] = true;
        }
    }
    else
    {
        self[pressedBack] = false;
    }
}

PWL_EVENT(icon_Cancel, User, 0)
{
    using namespace game::hud;
    action_inherited();
    CloseMenus();
}

PWL_EVENT(icon_Controls, Create, 0)
{
    game::hud::RightIcon(self, "Controls");
}
PWL_EVENT(icon_Controls, User, 1)
{
    self[game::hud::hidden] = false;
}
// Closes the save-slot screen (and with it this icon), then opens the controls panel, itself a menu.
PWL_EVENT(icon_Controls, User, 0)
{
    using namespace game::hud;
    action_inherited();
    CloseMenus();
    instance_create(0, 0, Controls.index());
}

// A frame-rate label that never shows and changes nothing.
PWL_EVENT(icon_Fps, Create, 0)
{
    using namespace game::hud;
    RightIcon(self, "FPS Cap: ");
    self[label] = pwl::Value("FPS Cap: ") + string(pwl::builtin(room_speed));
    self[font] = 4;
    self[image_yscale] = 0.3;
    self[label_y] = self[sprite_height] * 0.5;
}
PWL_EVENT(icon_Fps, User, 1)
{
    self[game::hud::hidden] = true;
}
PWL_EVENT(icon_Fps, User, 0)
{
    using namespace game::hud;
    action_inherited();
    self[label] = pwl::Value("FPS Cap: ") + string(pwl::builtin(room_speed));
}

PWL_EVENT(icon_Exit, Create, 0)
{
    game::hud::RightIcon(self, "Exit");
}
PWL_EVENT(icon_Exit, User, 1)
{
    self[game::hud::hidden] = false;
}
// The save-slot screen that shows this icon has saved already.
PWL_EVENT(icon_Exit, User, 0)
{
    using namespace game::hud;
    action_inherited();
    game_end();
}

// Starts hidden to the right of its place: it shows only while Space is held.
PWL_EVENT(icon_Reset, Create, 0)
{
    using namespace game::hud;
    RightIcon(self, "Reset");
    self[game::fish::x] = self[hidden_x];
    self[doNothing] = true;
}
PWL_EVENT(icon_Reset, Step, 0)
{
    using namespace game::hud;
    action_inherited();
    self[doNothing] = keyboard_check(kSpace) ? 0 : 1;
}
PWL_EVENT(icon_Reset, User, 1)
{
    using namespace game::hud;
    self[hidden] = false;
    if (self[doNothing]) self[hidden] = true;
}
// With Space held: every record back to "shown, none caught" (a hidden entry stays hidden), every population full,
// and the catalogue screen closed. Nothing is written to disk here.
PWL_EVENT(icon_Reset, User, 0)
{
    using namespace game::hud;
    using game::fish::CatalogData;
    action_inherited();
    if (self[doNothing]) return;
    for (pwl::Instance& cat : pwl::with(CatalogData))
    {
        EachEntryDown(cat,
                      [&](int32_t i, int32_t j)
                      {
                          cat[weight][i][j] = 1;
                          cat[game::fish::life][i][j] = -1;
                          if (cat[count][i][j] > 0) cat[count][i][j] = 0;
                      });
        EachEntryDown(cat, [&](int32_t i, int32_t j) { cat[game::fish::pop][i][j] = cat[max_pop][i][j]; });
    }
    CloseMenus();
}

PWL_EVENT(icon_Wait, Create, 0)
{
    using namespace game::hud;
    action_inherited();
    self[hidden_x] = kAside;
    self[hidden_y] = 0;
    self[game::fish::x] = pwl::builtin(room_width);
    self[unlocked] = true;
    self[label] = "Wait";
    self[img_label] = kNoLabelImage;
    self[font] = 2;
}

// By night at the shore; a worn hat that waits out the night shows it anywhere, one that brings the night hides it.
PWL_EVENT(icon_Wait, User, 1)
{
    using namespace game::hud;
    using game::environment::Gear;
    using game::environment::nightfall;
    action_inherited();
    if (!is_it_night()) self[hidden] = true;
    if (!Keeper[atOrigin]) self[hidden] = true;
    for (pwl::Instance& hat : pwl::with(Gear))
        if (hat[game::fish::state] == 2 && hat[nightwait] && is_it_night()) other[hidden] = false;
    for (pwl::Instance& hat : pwl::with(Gear))
        if (hat[game::fish::state] == 2 && hat[nightfall]) other[hidden] = true;
}

PWL_EVENT(icon_Wait, User, 0)
{
    using namespace game::hud;
    action_inherited();
    if (!self[hidden]) game::environment::AmbianceController[game::environment::lockDay] = true;
    self[image_blend] = kWhite;
}

PWL_EVENT(icon_Wait, Draw, 0)
{
    using namespace game::hud;
    if (!Keeper[hide_ui]) action_inherited();
}
