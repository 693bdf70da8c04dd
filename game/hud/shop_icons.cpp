// The shop icons: rods, lures, tools and boats open their shop menu, the hat icons the worn hat's menu and the hat
// catalogue. Each opens its menu at its shown place and clears its highlight.
#include "hud/Hud.h"

namespace game::hud
{
namespace
{
using fish::Keeper;
pwl::Object RodMenu{"RodMenu", 326}, LureMenu{"LureMenu", 327}, BoatMenu{"BoatMenu", 328}, ToolMenu{"ToolMenu", 329},
    GearMenu{"GearMenu", 333}, Gear{"Gear", 477}, Message_HatalogUnlock{"Message_HatalogUnlock", 396};
pwl::Var image_blend{"image_blend"}, gear{"gear"};

// Opens a menu at the icon's shown place (any number of them when `always`, else only while no menu is open), then
// clears the highlight.
void Open(pwl::Instance& self, const pwl::Object& menu, bool always)
{
    if (always || !fish::instance_exists(Handler.index()))
        instance_create(self[ORIGIN_X], self[ORIGIN_Y], menu.index());
    self[image_blend] = kWhite;
}

void Look(pwl::Instance& self, int32_t image, bool open)
{
    action_inherited();
    self[img_label] = image;
    if (open) self[unlocked] = true;
}
} // namespace
} // namespace game::hud

PWL_EVENT(icon_Rods, Create, 0)
{
    game::hud::Look(self, 1, false);
}
PWL_EVENT(icon_Rods, User, 1)
{
    action_inherited();
}
PWL_EVENT(icon_Rods, User, 0)
{
    action_inherited();
    game::hud::Open(self, game::hud::RodMenu, true);
}

PWL_EVENT(icon_Lures, Create, 0)
{
    game::hud::Look(self, 2, false);
}
PWL_EVENT(icon_Lures, User, 0)
{
    action_inherited();
    game::hud::Open(self, game::hud::LureMenu, false);
}

PWL_EVENT(icon_Tools, Create, 0)
{
    game::hud::Look(self, 3, false);
}
PWL_EVENT(icon_Tools, User, 0)
{
    action_inherited();
    game::hud::Open(self, game::hud::ToolMenu, false);
}

PWL_EVENT(icon_Boats, Create, 0)
{
    game::hud::Look(self, 5, false);
}
// Only at the shore.
PWL_EVENT(icon_Boats, User, 1)
{
    using namespace game::hud;
    action_inherited();
    if (!Keeper[atOrigin]) self[hidden] = true;
}
PWL_EVENT(icon_Boats, User, 0)
{
    action_inherited();
    game::hud::Open(self, game::hud::BoatMenu, false);
}

PWL_EVENT(icon_HatsNew, Create, 0)
{
    game::hud::Look(self, 4, false);
}
// The first worn hat unlocks the hat catalogue, tints the icon and says so.
PWL_EVENT(icon_HatsNew, Step, 0)
{
    using namespace game::hud;
    if (self[unlocked]) return;
    for (pwl::Instance& hat : pwl::with(Gear))
    {
        if (hat[game::fish::state] != 2) continue;
        other[unlocked] = true;
        other[image_blend] = kHighlight;
        instance_create(0, 0, Message_HatalogUnlock.index());
    }
}
PWL_EVENT(icon_HatsNew, User, 1)
{
    using namespace game::hud;
    action_inherited();
    if (!Keeper[atOrigin]) self[hidden] = true;
}
PWL_EVENT(icon_HatsNew, User, 0)
{
    action_inherited();
    game::hud::Open(self, game::hud::Hatalog, false);
}

PWL_EVENT(icon_Hats, Create, 0)
{
    game::hud::Look(self, 4, true);
}
// Only while a hat is worn.
PWL_EVENT(icon_Hats, User, 1)
{
    using namespace game::hud;
    action_inherited();
    if (Keeper[gear] < 0) self[hidden] = true;
}
PWL_EVENT(icon_Hats, User, 0)
{
    action_inherited();
    game::hud::Open(self, game::hud::GearMenu, false);
}
