// The catalogue's base values, read from the fish in the room once a game is loaded, and the label over the fish that
// hangs from the resting rod: its name and worth (and the exotic bonus), or at level 0 the prompt to sell it.
#include "catalog/CatalogData.h"
#include "hud/Hud.h"
#include "text/Text.h"

namespace game::catalog
{
namespace
{
using fish::Camera;
using fish::Keeper;
using fish::Lure;
pwl::Object Boat{"Boat", 303};
pwl::Var object{"object"}, base_value{"base_value"}, catalog_index{"catalog_index"}, exotic{"exotic"}, name{"name"},
    level{"level"}, fish_var{"fish"};
pwl::Function array_height_2d{"array_height_2d"}, array_length_2d{"array_length_2d"};
constexpr int32_t kHooked = 3, kUndamaged = 3;
} // namespace
} // namespace game::catalog

// Each species' base value from the first instance of exactly its object; a species with none keeps its value. Inside
// the visit the fish is self and the catalogue other.
PWL_EVENT(CatalogData, User, 3)
{
    using namespace game::catalog;
    // The table of species is read once: the visits write only the values.
    const pwl::Value species = self[object];
    for (int32_t s = array_height_2d(species).int32() - 1; s >= 0; --s)
    {
        const pwl::Value row = species[s];
        for (int32_t k = array_length_2d(species, s).int32() - 1; k >= 0; --k)
        {
            const pwl::Value obj = row[k];
            for (pwl::Instance& f : pwl::with(obj))
                if (f[game::fish::object_index] == obj)
                {
                    other[base_value][s][k] = f[game::fish::BASE_VALUE];
                    break;
                }
        }
    }
}

PWL_EVENT(CatalogData, Draw, 0)
{
    using namespace game::catalog;
    using namespace game::hud;
    const pwl::Value hooked = game::fish::Read(Lure.index(), fish_var);
    if (hooked.undefined() || !(hooked > 0)) return;
    const game::fish::Place camera = game::fish::ReadPlace(Camera.index());
    for (pwl::Instance& f : pwl::with(hooked))
    {
        // Not while a menu is open either: the shops' cards, plates and lists stand where the label hangs and would
        // cover it in part.
        if (f[game::fish::state] != kHooked || game::fish::instance_exists(Message.index()) ||
            game::fish::instance_exists(Handler.index()) || Lure[game::fish::state] != 0 ||
            Rod[game::fish::state] != 0 || Keeper[hide_ui])
            continue;
        draw_set_halign(1);
        if (Keeper[level] <= 0)
        {
            draw_set_font(0);
            draw_set_valign(1);
            draw_text_shadowed(camera.x, camera.y - 80, "Sell your fish!");
            draw_set_font(2);
            draw_text_shadowed(camera.x, camera.y - 20, "(Press 'S' to sell quickly.)");
            continue;
        }
        if (game::fish::instance_exists(Boat.index()) && f[catalog_index] >= 0 && f[exotic] &&
            f[game::fish::life] >= kUndamaged)
        {
            draw_set_font(2);
            draw_set_valign(2);
            DrawTextTag(camera.x, camera.y - 88, "[Exotic Variety Bonus]", 1, 2);
            draw_text_shadowed(camera.x, camera.y - 88, "[Exotic Variety Bonus]");
        }
        draw_set_font(0);
        draw_set_valign(2);
        // Name and worth on tags of their own: the catch hangs over the sky, the shore and the sell hut.
        DrawTextTag(camera.x, camera.y - 6, f[name], 1, 2);
        draw_text_shadowed(camera.x, camera.y - 6, f[name]);
        draw_set_font(1);
        const pwl::Value worth = pwl::Value("Worth ") + number_to_dollar_string(f[game::fish::value]);
        DrawTextTag(camera.x, camera.y + 26, worth, 1, 2);
        draw_text_shadowed(camera.x, camera.y + 26, worth);
    }
}
