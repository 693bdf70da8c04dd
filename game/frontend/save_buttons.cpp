// The save cards' buttons. A card makes both as plain SCB ("Button1") and turns them into their kinds on its first
// step: Load Game (and New Game, its child) makes the slot the default one, asks the save manager to load it and
// restarts the room; Copy Save writes the running game into the slot; Delete Save removes the slot's summary and marks
// both of its files as holding no game. None asks for confirmation; the buttons answer the mouse only.
#include "frontend/FrontEnd.h"

namespace game::frontend
{
namespace
{
// [Main] "saveflag" and "loadflag" of a slot that holds no game.
constexpr double kNoGame = -56;

// Marks one of the slot's files as holding no game (the file is made when it is missing).
void MarkEmpty(const pwl::Value& file)
{
    ini_open(file);
    ini_write_real("Main", "saveflag", kNoGame);
    ini_write_real("Main", "loadflag", kNoGame);
    ini_close();
}
} // namespace
} // namespace game::frontend

PWL_EVENT(SCB, Create, 0)
{
    using namespace game::frontend;
    action_inherited();
    self[game::hud::label] = "Button1";
    self[image_xscale] = 2.0 / 3.0;
    self[image_yscale] = 2.0 / 3.0;
}

// The plate and its label, in every view.
PWL_EVENT(SCB, Draw, 0)
{
    using namespace game::frontend;
    using namespace game::hud;
    draw_self();
    draw_set_font(fnt_catalog.index());
    draw_set_colour(Colors[ui_light]);
    draw_set_halign(1);
    draw_set_valign(1);
    draw_text(self[x] + self[sprite_width] * 0.5, self[y] + self[sprite_height] * 0.5,
              string_hash_to_newline(self[label]));
}

// Each button's Create: its parent's, then its label.
#define SCB_LABEL(object, text)                                                                                        \
    PWL_EVENT(object, Create, 0)                                                                                       \
    {                                                                                                                  \
        action_inherited();                                                                                            \
        self[game::hud::label] = text;                                                                                 \
    }
SCB_LABEL(SCB_Load, "Load Game")
SCB_LABEL(SCB_New, "New Game")
SCB_LABEL(SCB_Copy, "Copy Save")
SCB_LABEL(SCB_Delete, "Delete Save")
#undef SCB_LABEL

// The slot becomes the one to load and the one the game opens with; the room starts again without saving.
PWL_EVENT(SCB_Load, User, 0)
{
    using namespace game::frontend;
    action_inherited();
    Write(SaveManager.index(), loadflag, self[save_id]);
    Write(SaveManager.index(), loaded, false);
    ini_open("meta.ini");
    ini_write_real("header", "defaultsave", self[save_id]);
    ini_close();
    audio_stop_all();
    Write(SaveManager.index(), saving_locked, true);
    room_restart();
}

// The running game goes into this slot too; later saves go to the slot being played again.
PWL_EVENT(SCB_Copy, User, 0)
{
    using namespace game::frontend;
    action_inherited();
    Write(SaveManager.index(), saveflag, self[save_id]);
    Write(SaveManager.index(), saving_locked, false);
    pwl::with(SaveManager, [&] { game::fish::event_user(4); });
    Write(SaveManager.index(), saveflag, Read(SaveManager.index(), loadflag));
    DestroyAll(SaveMenu);
}

// The slot's summary goes and both of its files say "no game"; the backup file stays as it is.
PWL_EVENT(SCB_Delete, User, 0)
{
    using namespace game::frontend;
    action_inherited();
    if (!self[game::fish::visible]) return;
    action_inherited();
    ini_open("meta.ini");
    ini_section_delete("save" + pwl::Library::string(self[save_id]));
    ini_close();
    MarkEmpty("sdata" + pwl::Library::string(self[save_id]) + "n_beta.ini");
    MarkEmpty("sdata" + pwl::Library::string(self[save_id]) + "n.ini");
    DestroyAll(SaveMenu);
}
