// The UI palette and the save-slot table: two singletons every screen reads through their object, never through a
// held instance. A colour is the engine's number r + 256 g + 65536 b.
#include "compat/Compat.h"
#include "hud/Hud.h"

namespace game::hud
{
namespace
{
pwl::Var ui_dark2{"ui_dark2"}, equipped_gear{"equipped_gear"}, hover_gear{"hover_gear"}, nItems{"nItems"};
pwl::Function make_colour_rgb{"make_colour_rgb"};
constexpr int32_t kSaveSlots = 6;
} // namespace
} // namespace game::hud

PWL_EVENT(Colors, Create, 0)
{
    using namespace game::hud;
    if (!act_like_singleton()) return;
    self[ui_light] = make_colour_rgb(254, 255, 189);
    self[ui_light2] = make_colour_rgb(205, 206, 122);
    self[ui_dark] = make_colour_rgb(69, 77, 89);
    self[ui_dark2] = make_colour_rgb(176, 179, 185);
    self[equipped_gear] = make_colour_rgb(180, 180, 255);
    self[hover_gear] = make_colour_rgb(180, 255, 180);
}

// One save slot per entry; no slot is locked.
PWL_EVENT(SaveData, Create, 0)
{
    using namespace game::hud;
    if (!act_like_singleton()) return;
    self[nItems] = kSaveSlots;
    for (int32_t i = kSaveSlots - 1; i >= 0; --i)
        self[unlocked][i] = 0;
}
