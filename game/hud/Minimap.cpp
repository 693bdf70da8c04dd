// The minimap: view 1 shows a small picture of the sea that follows the lure while it flies to the right or lies in
// the water above the deep zone, once the tool is bought and switched on. It draws nothing itself.
#include "compat/Compat.h"
#include "hud/Hud.h"

namespace game::hud
{
namespace
{
using fish::Keeper;
using fish::Lure;
pwl::Var active{"active"}, deep{"deep"};
constexpr int32_t kMinimapView = 1;

bool Shows(pwl::Instance& self)
{
    const pwl::Value state = Read(Lure.index(), fish::state);
    const bool out = (state == 1 && Read(Lure.index(), fish::hspeed) > 0) || state == 2;
    return out && !Read(Lure.index(), deep) && self[active] && !Keeper[hide_ui];
}
} // namespace
} // namespace game::hud

PWL_EVENT(Minimap, Create, 0)
{
    using namespace game::hud;
    act_like_singleton();
    self[active] = false;
}

PWL_EVENT(Minimap, Step, 0)
{
    using namespace game::hud;
    if (Shows(self))
    {
        __view_set(game::view_selector::visible, kMinimapView, true);
        const game::fish::Place lure = game::fish::ReadPlace(Lure.index());
        __view_set(game::view_selector::x, kMinimapView,
                   lure.x - 0.8 * __view_get(game::view_selector::height, kMinimapView));
        __view_set(game::view_selector::y, kMinimapView, lure.y - 80);
    }
    else
        __view_set(game::view_selector::visible, kMinimapView, false);
}
