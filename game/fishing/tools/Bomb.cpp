// Bombs on the line and their blast. A Bomb bought while one is on the line adds a stack to it and removes itself; a
// blast stuns every free fish whose box the circle touches, starts the Explosion, uses one stack and takes all fight
// out of the fish on the hook. A Bombat latched on as the bomb's partner (`pal`) halves the reach, rides with the bomb
// and turns the blast into bait. BombNoPal, which a puffer sets off where it is, has no partner, reaches further and
// throws the fish it stuns away from its centre.
#include "fishing/tools/Tools.h"

namespace game::tools
{
namespace
{
pwl::Var stamina_of{"stamina"}, isDragging_of{"isDragging"};
pwl::Function collision_circle_list{"collision_circle_list"}, ds_list_create{"ds_list_create"},
    ds_list_find_value{"ds_list_find_value"}, ds_list_destroy{"ds_list_destroy"};

// A list of the engine's own for the length of one blast, destroyed on every way out.
struct ScratchList
{
    ScratchList() : id(ds_list_create()) {}
    ~ScratchList() { ds_list_destroy(id); }
    ScratchList(const ScratchList&) = delete;
    ScratchList& operator=(const ScratchList&) = delete;
    pwl::Value id;
};

// A partner that no longer exists (removed other than by its death, which clears it) counts as none.
pwl::Value Partner(pwl::Instance& self)
{
    if (self[pal] > 0 && !game::fish::instance_exists(self[pal])) self[pal] = -1;
    return self[pal];
}

bool Skipped(const pwl::Value& s)
{
    return s == game::fish::fs_hooked || s == game::fish::fs_caught || s == game::fish::fs_deadfloat ||
           s == game::fish::fs_dead || s == game::fish::fs_netted;
}

// Throws a stunned fish away from the blast at (bx, by): fast, towards a point far off and never above the sea.
void Throw(pwl::Instance& fish, const pwl::Value& bx, const pwl::Value& by)
{
    if (point_distance(bx, by, fish[x], fish[y]) > 1)
    {
        fish[speed] = random(30) + 10;
        fish[direction] = point_direction(bx, by, fish[x], fish[y]);
        fish[bombed_x] = fish[x] + lengthdir_x(10000, fish[direction]);
        fish[bombed_y] = fish[y] + lengthdir_y(10000, fish[direction]);
        if (fish[bombed_y] < kSeaLine) fish[bombed_y] = kSeaLine;
        fish[bombed_settled] = false;
    }
    else
    {
        fish[bombed_x] = fish[x];
        fish[bombed_y] = pwl::builtin(room_height) + 1000;
    }
}

// Stuns every free fish whose box the blast's circle touches; `thrown` for BombNoPal. Returns how many. One query of
// the engine's collision index finds the fish the circle touches (their boxes, as the per-fish test would), so a sea of
// thousands costs the few in reach rather than a visit to every fish.
int32_t Stun(pwl::Instance& self, bool thrown)
{
    const pwl::Value bx = self[x], by = self[y], reach = self[explosion_radius] * self[stifle_scalar];
    const pwl::Value kingfish = Ancient_Kingfish.index();
    const ScratchList touched;
    const int32_t count =
        collision_circle_list(bx, by, reach, game::fish::Fish.index(), false, false, touched.id, false).int32();
    int32_t n = 0;
    for (int32_t k = 0; k < count; ++k)
        for (pwl::Instance& fish : pwl::with(ds_list_find_value(touched.id, k)))
        {
            if (fish[object_index] == kingfish || Skipped(fish[state])) continue;
            if (thrown) Throw(fish, bx, by);
            ++n;
            fish[state] = game::fish::fs_bombed;
            fish[pwl::Library::alarm][0] = min(10, 4 * fish[x] / 1000) * 30 * 60;
        }
    return n;
}

// The part every blast shares: the count, the achievement and the effect.
void Blast(pwl::Instance& self, bool thrown)
{
    self[fish_bombed] = 0;
    self[fish_bombed] = Stun(self, thrown);
    if (self[fish_bombed] >= 15) steam_set_achievement("bomb");
    self[explosion] = instance_create(self[x], self[y], Explosion.index());
    pwl::at(self[explosion], START_RADIUS) = self[explosion_radius] * self[stifle_scalar] + 20;
}

// Whether the hook holds a small or medium fish that is there.
bool SmallCatch()
{
    const pwl::Value f = Lure[fish_on_hook];
    return Lure[hookedFishSize] > 0 && f > 0 && game::fish::instance_exists(f) && Lure[hookedFishSize] < 3;
}

void ToBait()
{
    pwl::with(Lure, [&] { lure_fish_to_bait(); });
}

// The bomb with the stack count over it: the count is shown with Bomb Stack (or when `digits`).
void DrawBomb(pwl::Instance& self, bool digits)
{
    const pwl::Value view = pwl::builtin(view_current);
    if (!(view == 0 || view == 1)) return;
    draw_sprite_ext(self[sprite_index], 1, self[x], self[y], self[image_xscale], self[image_yscale], self[image_angle],
                    self[image_blend], self[image_alpha]);
    if (Upgrade(upg::bomb_stack) || digits)
        draw_sprite_ext(spr_stack_digits.index(), self[image_index], self[x], self[y], self[image_xscale] * 0.75,
                        self[image_yscale] * 0.75, 0, self[image_blend], self[image_alpha]);
}
} // namespace
} // namespace game::tools

PWL_EVENT(Bomb, Create, 0)
{
    using namespace game::tools;
    action_inherited();
    self[explosion_radius] = 150 * Keeper[gear_bomb_radius_scalar];
    self[ATTACH_DISTANCE] = -16;
    self[ATTACH_DISTANCE_VERT] = 2;
    self[angle] = -90;
    self[stacks] = 0;
    self[stack_override] = false;
    for (pwl::Instance& bomb : pwl::with(Bomb))
        bomb[stacks] += 1;
    if (instance_number(Bomb.index()) >= 2) instance_destroy();
    self[pal] = -1;
}

PWL_EVENT(Bomb, Step, 0)
{
    using namespace game::tools;
    action_inherited();
    self[image_index] = self[stacks];
    if (!Upgrade(upg::bomb_stack) && Lure[state] == lure_flying) self[stacks] = 1;
}

// On the line; the partner rides with the bomb.
PWL_EVENT(Bomb, Step, 2)
{
    using namespace game::tools;
    action_inherited();
    const pwl::Value partner = Partner(self);
    if (partner > 0)
    {
        Write(partner, x, self[x]);
        Write(partner, y, self[y]);
    }
}

// The detonator: any press of the right button sets the bomb off.
PWL_EVENT(Bomb, Mouse, 54)
{
    using namespace game::tools;
    if (Upgrade(upg::detonator)) event_user(0);
}

PWL_EVENT(Bomb, User, 0)
{
    using namespace game::tools;
    if (!Upgrade(upg::bomb_stack)) self[stacks] = 1;
    self[stifle_scalar] = Partner(self) > 0 ? 0.5 : 1;
    Blast(self, false);
    self[stacks] -= 1;
    if (self[stacks] <= 0) instance_destroy();
    const pwl::Value f = Lure[fish_on_hook];
    if (f > 0 && game::fish::instance_exists(f))
    {
        show_debug_message("Fish on lure had stamina set to 0!");
        pwl::at(f, stamina_of) = 0;
        pwl::at(f, isDragging_of) = false;
    }
    const pwl::Value partner = Partner(self);
    if (partner > 0 || SmallCatch())
    {
        if (partner > 0 && Read(partner, object_index) == Bombat.index()) Lure[baitTarget] = -1;
        ToBait();
        // The catch the bait step killed may have been the partner: it counts while it is there.
        if (Partner(self) > 0) Lure[size] = pwl::at(self[pal], size) + 1;
    }
    self[pal] = -1;
}

PWL_EVENT(Bomb, User, 7)
{
    using namespace game::tools;
    DrawBomb(self, Flag(self[stack_override]));
}

PWL_EVENT(Bomb, Draw, 0)
{
    using namespace game::tools;
    event_user(7);
}

PWL_EVENT(BombNoPal, Create, 0)
{
    using namespace game::tools;
    action_inherited();
    self[explosion_radius] = 350 * Keeper[gear_bomb_radius_scalar];
    self[ATTACH_DISTANCE] = -16;
    self[ATTACH_DISTANCE_VERT] = 2;
    self[angle] = -90;
}

PWL_EVENT(BombNoPal, User, 0)
{
    using namespace game::tools;
    self[stifle_scalar] = 1;
    Blast(self, true);
    instance_destroy();
    if (Lure[fish_on_hook] > 0 && game::fish::instance_exists(Lure[fish_on_hook]))
    {
        pwl::at(Lure[fish_on_hook], stamina_of) = 0;
        pwl::at(Lure[fish_on_hook], isDragging_of) = false;
    }
    if (SmallCatch()) ToBait();
}

PWL_EVENT(BombNoPal, Draw, 0)
{
    using namespace game::tools;
    DrawBomb(self, false);
}
