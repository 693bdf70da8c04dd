// The modal menus and the card base. While any Handler exists the rod does not swing and the boat does not move;
// closing a menu, whichever way, destroys every card and lifts both locks. A CardHandler deals one card per offered
// item of its table, one every DELAY steps, in rows of card_width; a card enters from the right and follows the
// Keeper at its place.
#include "shop/Shop.h"

namespace game::shop
{
namespace
{
// Both locks on every rod and every boat.
void Lock(bool locked)
{
    Write(Rod.index(), swing_locked, locked);
    Write(Boat.index(), moveLocked, locked);
}

// Takes the rods icon's home position, where every dealing menu opens, and the dealing clock.
void Deal(pwl::Instance& self, double x_gap, double y_gap)
{
    if (Exists(icon_Rods))
    {
        self[x] = icon_Rods[game::hud::ORIGIN_X];
        self[y] = icon_Rods[game::hud::ORIGIN_Y];
    }
    self[DELAY] = 2;
    self[game::hud::ORIGIN_X] = self[x];
    self[X_GAP] = x_gap;
    self[Y_GAP] = y_gap;
    Write(Rod.index(), swing_locked, true);
    self[iCard] = 0;
    self[game::hud::alarm][0] = self[DELAY];
    self[game::hud::done_spawning] = false;
}

// Slides towards the place kept relative to the Keeper: from the right only, halving the distance; at or left of
// the place it snaps on.
void Place(pwl::Instance& self)
{
    const game::fish::Place keeper = game::fish::ReadPlace(Keeper.index());
    self[target_x] = self[game::hud::ORIGIN_X] + keeper.x;
    self[target_y] = self[game::hud::ORIGIN_Y] + keeper.y;
    if (self[x] <= self[target_x])
        self[x] = self[target_x];
    else
        self[x] = self[x] + (self[target_x] - self[x]) * 0.5;
    self[y] = self[target_y];
}
} // namespace
} // namespace game::shop

PWL_EVENT(Handler, Create, 0)
{
    game::shop::Lock(true);
}

PWL_EVENT(Handler, Destroy, 0)
{
    using namespace game::shop;
    DestroyAll(Card);
    Lock(false);
}

PWL_EVENT(CardHandler, Create, 0)
{
    using namespace game::shop;
    action_inherited();
    Deal(self, 160, 230);
    self[game::hud::ORIGIN_Y] = self[y];
    self[card_width] = 3;
}

// One deal: the next offered item's card at the dealing position, then on to the next place and the next item whose
// code is not negative (item 0 is always dealt: the codes are read only past a deal).
PWL_EVENT(CardHandler, Alarm, 0)
{
    using namespace game::shop;
    self[r] = instance_create(self[x], self[y], self[card_type]);
    self[r][item_id] = self[iCard];
    if ((self[iCard] + 1) % self[card_width] != 0)
        self[x] += self[X_GAP];
    else
    {
        self[x] = self[game::hud::ORIGIN_X];
        self[y] += self[Y_GAP];
    }
    self[iCard] += 1;
    const pwl::Value table = self[data_object];
    const pwl::Value items = Read(table, nItems);
    while (self[iCard] < items && Read(table, unlocked)[self[iCard]] < 0)
        self[iCard] += 1;
    if (self[iCard] < items)
        self[game::hud::alarm][0] = self[DELAY];
    else
        self[game::hud::done_spawning] = true;
}

PWL_EVENT(CardHandler, Destroy, 0)
{
    using namespace game::shop;
    action_inherited();
    DestroyAll(Card);
    Write(Rod.index(), swing_locked, false);
}

// The row menus deal their own cards in their own alarm 0.
PWL_EVENT(RowHandler, Create, 0)
{
    using namespace game::shop;
    action_inherited();
    Deal(self, 325, 85);
}

PWL_EVENT(Card, Create, 0)
{
    using namespace game::shop;
    action_inherited();
    const game::fish::Place keeper = game::fish::ReadPlace(Keeper.index());
    self[game::hud::ORIGIN_X] = self[x] - keeper.x;
    self[game::hud::ORIGIN_Y] = self[y] - keeper.y;
    self[x] += 2000;
}

PWL_EVENT(Card, Step, 0)
{
    game::shop::Place(self);
}

// Only in view 0: the placement once more, then the kind draws itself (user event 1).
PWL_EVENT(Card, Draw, 0)
{
    using namespace game::shop;
    if (!game::hud::InMainView()) return;
    Place(self);
    event_user(1);
}
