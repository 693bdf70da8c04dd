// The save-slot menu that Escape opens during play: it saves the running game, shows the controls, frame-rate and exit
// icons and deals one card per save slot (slots 7 to 12, shown as Save File 1 to 6). A card reads its slot's summary
// from "meta.ini" on its first step and turns its two buttons into Load Game and Delete Save for a used slot, or New
// Game and Copy Save for an empty one; the card of the slot being played pulses and hides its buttons.
#include "frontend/FrontEnd.h"

namespace game::frontend
{
namespace
{
pwl::Var control_icon{"control_icon"}, exit_icon{"exit_icon"}, fps_icon{"fps_icon"}, data_object{"data_object"},
    card_type{"card_type"}, save_offset{"save_offset"}, saveExists{"saveExists"}, checked_saved{"checked_saved"},
    btn_x_offset{"btn_x_offset"}, btn_y_offset{"btn_y_offset"}, btn_gap{"btn_gap"}, btn1{"btn1"}, btn2{"btn2"},
    level{"level"}, dollars{"dollars"}, hat{"hat"}, mode{"mode"}, pulse{"time"}, image_speed{"image_speed"},
    image_index{"image_index"};

// The slot's summary section in "meta.ini".
pwl::Value SummarySection(const pwl::Value& slot)
{
    return "save" + pwl::Library::string(slot);
}

// The button becomes the other kind in place (its id, place and save_id stay; the new kind's Create runs).
void Change(const pwl::Value& button, const pwl::Object& kind)
{
    for (pwl::Instance& it : pwl::with(button))
    {
        (void)it;
        instance_change(kind.index(), true);
    }
}

// One line of a card in its current font and alignment.
void Text(const pwl::Value& tx, const pwl::Value& ty, const pwl::Value& line)
{
    hud::draw_text(tx, ty, hud::string_hash_to_newline(line));
}
} // namespace
} // namespace game::frontend

// Saves first, so that the current slot's card shows fresh values; the icons stand right of the cards.
PWL_EVENT(SaveMenu, Create, 0)
{
    using namespace game::frontend;
    pwl::with(SaveManager, [&] { game::fish::event_user(1); });
    const pwl::Value x0 = Read(icon_Rods.index(), x) + 681;
    self[control_icon] = instance_create(x0, 940, icon_Controls.index());
    self[exit_icon] = instance_create(x0, 1050, icon_Exit.index());
    self[fps_icon] = instance_create(x0, 900, icon_Fps.index());
    action_inherited();
    self[data_object] = SaveData.index();
    self[card_type] = SaveCard.index();
}

PWL_EVENT(SaveMenu, Destroy, 0)
{
    using namespace game::frontend;
    action_inherited();
    game::fish::instance_destroy(self[control_icon]);
    game::fish::instance_destroy(self[exit_icon]);
    game::fish::instance_destroy(self[fps_icon]);
}

PWL_EVENT(SaveCard, Create, 0)
{
    using namespace game::frontend;
    action_inherited();
    self[saveExists] = false;
    self[checked_saved] = false;
    self[save_offset] = 7;
    self[btn_x_offset] = 32.0 / 3.0;
    self[btn_y_offset] = 140;
    self[btn_gap] = 112.0 / 3.0;
    self[btn1] = instance_create(self[x] + self[btn_x_offset], self[y] + self[btn_y_offset], SCB.index());
    self[btn2] =
        instance_create(self[x] + self[btn_x_offset], self[y] + self[btn_y_offset] + self[btn_gap], SCB.index());
}

PWL_EVENT(SaveCard, Destroy, 0)
{
    using namespace game::frontend;
    game::fish::instance_destroy(self[btn1]);
    game::fish::instance_destroy(self[btn2]);
}

// The slide, then on the first step the slot's summary and the buttons' kinds; every step the buttons follow the card.
PWL_EVENT(SaveCard, Step, 0)
{
    using namespace game::frontend;
    action_inherited();
    if (!self[checked_saved])
    {
        self[checked_saved] = true;
        const pwl::Value slot = self[item_id] + self[save_offset];
        Write(self[btn1], save_id, slot);
        Write(self[btn2], save_id, slot);
        ini_open("meta.ini");
        const pwl::Value section = SummarySection(slot);
        self[saveExists] = ini_read_real(section, "Used", false);
        if (self[saveExists])
        {
            self[level] = ini_read_real(section, "Level", 0);
            self[dollars] = ini_read_real(section, "Dollars", 0);
            self[hat] = ini_read_string(section, "Hat", "Error.");
            self[mode] = ini_read_string(section, "Mode", "Error.");
            Change(self[btn1], SCB_Load);
            Change(self[btn2], SCB_Delete);
        }
        else
        {
            Change(self[btn1], SCB_New);
            Change(self[btn2], SCB_Copy);
        }
        ini_close();
    }
    Write(self[btn1], x, self[x] + self[btn_x_offset]);
    Write(self[btn1], y, self[y] + self[btn_y_offset]);
    Write(self[btn2], x, self[x] + self[btn_x_offset]);
    Write(self[btn2], y, self[y] + self[btn_y_offset] + self[btn_gap]);
}

// A click on the card itself does nothing.
PWL_EVENT(SaveCard, User, 0) {}

// The card's contents: the slot being played pulses pale green and hides its buttons (its card has no recess for
// them).
PWL_EVENT(SaveCard, User, 1)
{
    using namespace game::frontend;
    using namespace game::hud;
    self[pulse] = (pwl::Library::sin(pwl::builtin(current_time) / 180) + 1) / 2 * 35;
    // Frame 1, without the buttons' recess, for the slot being played.
    self[image_speed] = 0;
    self[image_index] = 0;
    if (Read(SaveManager.index(), loadflag) != self[save_offset] + self[item_id])
        self[image_blend] = kWhite;
    else
    {
        self[image_index] = 1;
        self[image_blend] =
            make_colour_rgb(pwl::Library::floor(self[pulse] + 200), 255, pwl::Library::floor(self[pulse] + 220));
        Write(self[btn1], game::fish::visible, false);
        Write(self[btn2], game::fish::visible, false);
    }
    draw_self();
    draw_set_font(fnt_small.index());
    draw_set_colour(Colors[ui_light2]);
    draw_set_halign(0);
    draw_set_valign(0);
    draw_text_shadowed2(self[x] + 8, self[y] + 3, "Save File " + pwl::Library::string(self[item_id] + 1));
    draw_set_font(fnt_desc.index());
    draw_set_halign(1);
    draw_set_colour(Colors[ui_light]);
    if (self[saveExists])
    {
        Text(self[x] + self[sprite_width] * 0.5, self[y] + 37, self[mode]);
        draw_set_halign(0);
        Text(self[x] + 20, self[y] + 60, "Level " + pwl::Library::string(self[level]));
        Text(self[x] + 20, self[y] + 80, number_to_dollar_string(self[dollars]));
        Text(self[x] + 20, self[y] + 100, self[hat]);
    }
    else
    {
        Text(self[x] + self[sprite_width] * 0.5, self[y] + 37, "No save data.");
    }
}
