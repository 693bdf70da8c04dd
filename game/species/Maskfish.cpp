// Maskfish: a huge fish that wanders slowly about its start point at that depth and hides from the player's light and
// sonar: while a Lightbulb is out or the sonar panel draws, a swimming Maskfish turns invisible, and it shows itself
// again only once neither holds and the lure is back at the rod. It strikes only at a lure within 50 of a point 350
// ahead of it. Its return, fight and drawing are the huge fish's shared handlers (Dunkan.cpp); it carries a halo.
#include "species/Bout.h"

namespace game::species::huge
{
namespace
{
pwl::Object Lightbulb{"Lightbulb", 313}, SonarPanel{"SonarPanel", 449}, MaskfishLight{"MaskfishLight", 529};
pwl::Var WANDER_RANGE{"WANDER_RANGE"}, WANDER_DELAY{"WANDER_DELAY"}, wander_range{"wander_range"},
    tim_distance{"tim_distance"}, tim_angle{"tim_angle"}, tim_x{"tim_x"}, tim_y{"tim_y"},
    lure_is_near_tim{"lure_is_near_tim"}, hidden{"hidden"}, shouldDraw{"shouldDraw"};
pwl::Sprite spr_Maskfish{"spr_Maskfish", 232, 1};
// The Fish Create works out the drawing depth and the catalogue size from the hook size, which no class sets.
const rows::Row kRow{"Maskfish", rows::Start::Still,
                     rows::PathlessLunge(1000, 1100, 12) + rows::Worth(999999, 15500) +
                         rows::Steps{{sprite_index, 232}, {game::fish::size, 3}},
                     rows::Steps{{display_size, 4}} + BoutFight() + AtHome() + Rests(kTigerShark)};
} // namespace
} // namespace game::species::huge

PWL_EVENT(Maskfish, Create, 0)
{
    using namespace game::species::huge;
    rows::CreateFromRow(self, kRow);
    self[light] = instance_create(self[x], self[y], MaskfishLight.index());
    rows::Assign(self, {rows::Copy(tim_x, x), rows::Copy(tim_y, y), {hidden, false}});
}

PWL_EVENT(Maskfish, Step, 0)
{
    using namespace game::species::huge;
    pwl::inherited();
    light_anchor(0, 0, 0, 0, 0);
    self[hidden] = false;
    if (instance_exists(Lightbulb.index())) self[hidden] = true;
    if (Flag(Read(SonarPanel.index(), shouldDraw))) self[hidden] = true;
    if (Flag(self[hidden]) && self[state] == fs_onpath) self[visible] = false;
    if (!Flag(self[hidden]) && Lure[state] == kLureOnRod) self[visible] = true;
}

PWL_EVENT(Maskfish, User, 0)
{
    using namespace game::species::huge;
    self[WANDER_RANGE] = 2000;
    self[WANDER_DELAY] = 300;
    self[move_target_timer] -= 1;
    if (self[move_target_timer] < 0)
    {
        self[wander_range] = self[WANDER_RANGE];
        self[move_target_timer] = self[WANDER_DELAY];
        self[target_x] = self[start_x] + pwl::Library::random(self[wander_range]) - self[wander_range] * 0.5;
        self[target_y] = self[start_y];
    }
    if (point_distance(self[x], self[y], self[target_x], self[target_y]) > 100)
    {
        self[hspeed] += (self[target_x] - self[x]) * 0.001;
        self[vspeed] += (self[target_y] - self[y]) * 0.001;
    }
    self[vspeed] *= 0.7;
    self[hspeed] *= 0.7;
    if (self[speed] > 10) self[speed] = 10;
    if (self[speed] < 0.5) self[speed] = 0.5;
    self[tim_distance] = 350;
    self[tim_angle] = 5.5;
    const pwl::Value a = self[direction] - self[tim_angle] * pwl::Library::sign(self[image_yscale]);
    self[tim_x] = self[x] + lengthdir_x(self[tim_distance], a);
    self[tim_y] = self[y] + lengthdir_y(self[tim_distance], a);
    const Place lure = ReadPlace(Lure.index());
    self[lure_is_near_tim] = point_distance(lure.x, lure.y, self[tim_x], self[tim_y]) < 50 ? 1 : 0;
    if (self[lure_is_near_tim] == 1 && Flag(self[visible])) fish_lunge(0, 0, 0, 0, 0);
}

PWL_EVENT(Maskfish, User, 1)
{
    using namespace game::species::huge;
    pwl::inherited();
    self[stamina_recharge] = 0;
    self[isDragging] = true;
    if (!Flag(self[visible])) self[state] = fs_returning;
}

PWL_EVENT(Maskfish, User, 2)
{
    self[game::fish::state] = game::fish::fs_onpath;
}

PWL_EVENT(Maskfish, User, 3)
{
    game::species::huge::Bout(self, game::species::huge::kTigerShark);
}

SPECIES_LIGHT_DRAW(Maskfish)

PWL_EVENT(Maskfish, Draw, 0)
{
    pwl::inherited();
}
