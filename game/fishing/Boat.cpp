// The Boat family: the player's boat and its seven models, and the BoatBackground, the rear of the hull behind the
// catch. The boat has no position of its own: it rides where the Keeper is; its steps move the Keeper along its range,
// ride it on the waves, dock it at a sell hut, and keep the capacity notice and the values a sale adds up.
#include "fishing/Fishing.h"

namespace game::fishing
{
namespace
{

// One model's row: what its Create sets after the parent's.
struct Model
{
    int32_t index;
    double limit, speed, bonus, maxX, start, stop, depth;
    bool radar;
};
// A depth of -1 keeps the parent's.
constexpr Model kModels[] = {
    {1, 5, 4, 0, 3900, 335, -30, 60, false},    {2, 8, 5, 0, 6700, 330, -30, 70, false},
    {3, 6, 10, 5, 9200, 330, -30, 70, false},   {4, 6, 8, 3, 14400, 350, -30, 55, false},
    {5, 8, 8, 4, 18200, 330, -50, 60, false},   {6, 16, 8, 5, 34000, 843, -100, -1, false},
    {7, 16, 10, 8, 65000, 817, -100, -1, true},
};

void ModelCreate(pwl::Instance& self, const Model& model)
{
    action_inherited();
    self[boat_index] = model.index;
    self[fish_limit] = model.limit;
    self[base_limit] = model.limit;
    self[move_speed] = model.speed;
    self[base_speed] = model.speed;
    if (model.bonus != 0) self[move_bonus] = model.bonus;
    self[MAX_X] = model.maxX;
    self[deposit_start] = model.start;
    self[deposit_stop] = model.stop;
    if (model.depth >= 0) self[deposit_depth] = model.depth;
    if (model.radar) self[boost_radar] = true;
}

pwl::Var bbox_left{"bbox_left"}, bbox_right{"bbox_right"};

// One step of the boat along its range: -1 towards the shore (Keeper.ORIGIN_X), +1 out towards MAX_X. (Inside a
// `with`, self is the instance visited: the boat's own values are taken before.)
void Move(pwl::Instance& self, int32_t way)
{
    if (self[moveLocked] || self[move_locked2] || (Keeper[gear_lock_boat] && Lure[state] != lure_on_rod)) return;
    const pwl::Value k = FrameFactor();
    const pwl::Value a = (0.1 * self[move_speed] + 0.05 * self[move_bonus]) * k;
    const pwl::Value d = self[move_speed] * k;
    const pwl::Value maxX = self[MAX_X];
    bool moved = false;
    for (pwl::Instance& keeper : pwl::with(Keeper))
    {
        if (way > 0) keeper[x_cap] = maxX;
        if (way < 0 ? !(keeper[x] > keeper[ORIGIN_X]) : !(keeper[x] < keeper[x_cap])) continue;
        keeper[x] += way * d;
        if (Lure[state] == lure_on_rod) keeper[hspeed] += way * a;
        moved = true;
    }
    if (!moved) return;
    // The hanging lure swings back against the start: a tenth of the push going in, the whole going out.
    if (Lure[state] == lure_on_rod) Write(Lure.index(), x, Read(Lure.index(), x) - (way < 0 ? -0.1 * a : a));
    self[image_angle] -= way * 0.5 * k;
    // The HUD and the messages keep their places beside the boat.
    for (pwl::Instance& icon : pwl::with(Icons))
        icon[x] += way * d;
    for (pwl::Instance& message : pwl::with(Message))
        message[x] += way * d;
    if (Lure[state] == lure_in_water) Write(Lure.index(), x, Read(Lure.index(), x) + way * d);
    for (pwl::Instance& keeper : pwl::with(Keeper))
    {
        if (way < 0 && keeper[x] < keeper[ORIGIN_X]) keeper[x] = keeper[ORIGIN_X];
        if (way > 0 && keeper[x] > keeper[x_cap])
        {
            keeper[x] = keeper[x_cap];
            keeper[hspeed] = min(keeper[hspeed], 0);
        }
    }
}

// The boat rides the waves: it bobs with the wave under it and leans towards the wave a boat's length behind it; the
// waves fade out towards the room's right end.
void RideWaves(pwl::Instance& self)
{
    const pwl::Value calm = 1 - clamp(Read(Keeper.index(), x) / pwl::builtin(room_width), 0, 1);
    const pwl::Value w = calm * calm * calm;
    const pwl::Value y1 = x_pos_to_y_off(self[x]) * w;
    const pwl::Value len = self[deposit_start] - self[deposit_stop];
    const pwl::Value y2 = x_pos_to_y_off(self[x] - len) * w;
    const pwl::Value target = point_direction(0, y2, len, 0);
    self[image_angle_vel] += angle_difference(target, self[image_angle]) * 0.1;
    self[image_angle] += self[image_angle_vel];
    self[image_angle_vel] *= 0.8;
    Write(Keeper.index(), y, self[home_y] + floor(y1));
}

// A boat left with a sell hut over its deck (it glided on past the hut, the player cast while it glided, or its slot
// was saved there) sails itself clear of the hut the shorter way, back until its bow clears it or on until its stern
// does, at most at its own speed, as a drift that leaves a lure in the water where it is: it never rests with the hut's
// stilts through its deck. (Beside the hut with the line idle, the pull in to the hut moors it clear of it.)
void ClearOfHut(pwl::Instance& self, const pwl::Value& hutLeft, const pwl::Value& hutRight)
{
    const pwl::Value back = self[bbox_right] - hutLeft, on = hutRight - self[bbox_left];
    if (!(back > 0 && on > 0)) return;
    if (self[moveLocked] || self[move_locked2] || instance_exists(Handler.index()) ||
        (Keeper[gear_lock_boat] && Lure[state] != lure_on_rod))
        return;
    const pwl::Value keeperX = Read(Keeper.index(), x);
    const int32_t way = back <= on || keeperX + on + 1 > self[MAX_X] ? -1 : 1;
    const pwl::Value d = min((way < 0 ? back : on) + 1, self[move_speed] * FrameFactor());
    for (pwl::Instance& keeper : pwl::with(Keeper))
        keeper[x] += way * d;
}

} // namespace
} // namespace game::fishing

PWL_EVENT(Boat, Create, 0)
{
    using namespace game::fishing;
    self[fish_count] = 0;
    self[fish_value] = 0;
    self[fish_uniques] = 0;
    self[fish_limit] = 10;
    self[move_speed] = 3;
    self[move_bonus] = 0;
    self[MAX_X] = 2000;
    self[image_xscale] = 0.5;
    self[image_yscale] = 0.5;
    self[x_offset] = 0;
    self[y_offset] = 0;
    self[depth] = -2.5;
    self[shownFullMessage] = false;
    self[moveLocked] = false;
    self[move_locked2] = false;
    self[move_left] = false;
    self[move_right] = false;
    self[wasJustMoving] = false;
    self[image_angle_vel] = 0;
    self[image_speed] = 0;
    self[boat_bg] = instance_create(self[x], self[y], BoatBackground.index());
    Write(self[boat_bg], sprite_index, self[sprite_index]);
    self[boost_radar] = false;
    self[deposit_start] = 1000;
    self[deposit_stop] = 0;
    self[deposit_depth] = 40;
    self[home_y] = Read(Keeper.index(), y);
    self[trawler_value] = 0;
    // A sale before the boat's first Step reads the hooked-fish value too.
    self[fish_on_hook_value] = 0;
}

PWL_EVENT(Boat, Destroy, 0)
{
    using namespace game::fishing;
    Write(Keeper.index(), y, self[home_y]);
    pwl::with(self[boat_bg], [&] { instance_destroy(); });
}

PWL_EVENT(Boat1, Create, 0)
{
    game::fishing::ModelCreate(self, game::fishing::kModels[0]);
}
PWL_EVENT(Boat2, Create, 0)
{
    game::fishing::ModelCreate(self, game::fishing::kModels[1]);
}
PWL_EVENT(Boat3, Create, 0)
{
    game::fishing::ModelCreate(self, game::fishing::kModels[2]);
}
PWL_EVENT(Boat4, Create, 0)
{
    game::fishing::ModelCreate(self, game::fishing::kModels[3]);
}
PWL_EVENT(Boat5, Create, 0)
{
    game::fishing::ModelCreate(self, game::fishing::kModels[4]);
}
PWL_EVENT(Boat6, Create, 0)
{
    game::fishing::ModelCreate(self, game::fishing::kModels[5]);
}
PWL_EVENT(Boat7, Create, 0)
{
    game::fishing::ModelCreate(self, game::fishing::kModels[6]);
}

// The held keys only ask; the next Begin Step moves the boat, once per frame however many keys ask.
PWL_EVENT(Boat, Keyboard, D)
{
    self[game::fishing::move_right] = true;
}
PWL_EVENT(Boat, Keyboard, Right)
{
    self[game::fishing::move_right] = true;
}
PWL_EVENT(Boat, Keyboard, A)
{
    self[game::fishing::move_left] = true;
}
PWL_EVENT(Boat, Keyboard, Left)
{
    self[game::fishing::move_left] = true;
}

// The moves the keys asked for, the gear's capacity and speed, and the Keeper's drift: friction, the pull of a lure in
// the water, the soft ends of the range and the speed limit. Keeper.hspeed_base keeps the unscaled velocity between
// frames; Keeper.hspeed carries it scaled by the frame factor to the motion phase.
PWL_EVENT(Boat, Step, Begin)
{
    using namespace game::fishing;
    for (pwl::Instance& keeper : pwl::with(Keeper))
        keeper[hspeed] = keeper[hspeed_base];
    self[wasJustMoving] = false;
    if (self[move_left])
    {
        event_user(1);
        self[wasJustMoving] = true;
    }
    if (self[move_right])
    {
        event_user(2);
        self[wasJustMoving] = true;
    }
    self[fish_limit] = self[base_limit] + Keeper[gear_boat_size_mod];
    self[move_speed] = self[base_speed] + Keeper[gear_boat_speed_mod];
    self[move_left] = false;
    self[move_right] = false;
    const pwl::Value k = FrameFactor();
    const bool menuOpen = static_cast<bool>(instance_exists(Handler.index()));
    const pwl::Value limit = self[move_speed] + self[move_bonus] + Keeper[gear_boat_travel_mod];
    bool first = true;
    for (pwl::Instance& keeper : pwl::with(Keeper))
    {
        if (first)
        {
            keeper[hspeed] *= other[wasJustMoving] ? 0.99 : 0.95;
            if (Lure[state] == lure_in_water) keeper[hspeed] *= power(0.95, k);
            if (keeper[atOrigin])
            {
                keeper[hspeed] *= power(0.6, k);
                if (keeper[x] + 1 < keeper[ORIGIN_X]) keeper[x] += 1;
            }
        }
        if (keeper[x] > other[MAX_X])
        {
            keeper[hspeed] *= power(0.6, k);
            keeper[x] -= 1;
        }
        if (first)
        {
            keeper[hspeed] = clamp(keeper[hspeed], -limit, limit);
            keeper[hspeed_base] = keeper[hspeed];
            keeper[hspeed] = keeper[hspeed_base] * k;
            if (menuOpen) keeper[hspeed] = 0;
        }
        first = false;
    }
}

PWL_EVENT(Boat, User, 1)
{
    game::fishing::Move(self, -1);
}

PWL_EVENT(Boat, User, 2)
{
    game::fishing::Move(self, +1);
}

// The net's worth, the sell huts beside the boat, the waves, the swimming cat's lock, the capacity notice and the
// worth of a caught fish hanging at the rod.
PWL_EVENT(Boat, Step, Normal)
{
    using namespace game::fishing;
    self[trawler_value] = 0;
    for (pwl::Instance& f : pwl::with(Fish_))
        if (f[state] == fs_netted) other[trawler_value] += f[BASE_VALUE];
    for (pwl::Instance& hut : pwl::with(SellHut))
    {
        const bool beside = abs(hut[x] - other[x]) < 50;
        if (beside && Rod[state] == rod_rest && Lure[state] == lure_on_rod)
        {
            const pwl::Value hutX = hut[x];
            for (pwl::Instance& keeper : pwl::with(Keeper))
                keeper[x] += (hutX - keeper[x]) * 0.05;
        }
        else if (!other[wasJustMoving])
            ClearOfHut(other, hut[bbox_left], hut[bbox_right]);
        hut[canSell] = beside;
    }
    RideWaves(self);
    self[move_locked2] = static_cast<bool>(instance_exists(CatSwim.index()));
    if (self[fish_count] < self[fish_limit])
        self[shownFullMessage] = false;
    else if (!self[shownFullMessage])
    {
        self[shownFullMessage] = true;
        instance_create(0, 0, Message_BoatIsFull.index());
    }
    self[fish_on_hook_value] = 0;
    if (Lure[hookedFishSize] > 0 && Lure[state] == lure_on_rod)
    {
        const pwl::Value f = Lure[fish_on_hook];
        if (Read(f, hasGivenExperience)) self[fish_on_hook_value] = Read(f, value);
    }
}

// The sale summary, raised by the sale before it touches a fish: the exotic and full-boat bonuses, paid here, and a
// message with the sale's total over one line for each part of it.
PWL_EVENT(Boat, User, 3)
{
    using namespace game::fishing;
    if (!(self[fish_count] > 0)) return;
    self[variety_bonus] = 0;
    self[variety_bonus_percent] = 0.05 * self[fish_uniques];
    if (self[fish_uniques] > 1) self[variety_bonus] = self[fish_value] * self[variety_bonus_percent];
    self[fullboat_bonus] = self[fish_count] < self[fish_limit] ? pwl::Value(0) : (self[fish_limit] - 4) * 1000;
    self[fish_uniques] = 0;
    self[total_value] =
        self[fish_value] + self[variety_bonus] + self[fullboat_bonus] + self[fish_on_hook_value] + self[trawler_value];
    self[m] = instance_create(0, 0, MessageTwoSize.index());
    Write(self[m], text, "Total Value: " + number_to_dollar_string(self[total_value]));
    pwl::Value body = "";
    if (self[total_value] > self[fish_value] + 1)
        body = body + number_to_dollar_string(self[fish_value]) + " base value#";
    if (self[variety_bonus] > 0)
        body = body + "+ " + pwl::Library::string(floor(self[variety_bonus_percent] * 100)) + "% Exotic Bonus#";
    if (self[fish_on_hook_value] > 0)
        body = body + "+ " + number_to_dollar_string(self[fish_on_hook_value]) + " Hooked Fish#";
    if (self[fullboat_bonus] > 0) body = body + "+ " + number_to_dollar_string(self[fullboat_bonus]) + " Full Boat#";
    if (self[trawler_value] > 0) body = body + "+ " + number_to_dollar_string(self[trawler_value]) + " Trawler#";
    Write(self[m], text2, Read(self[m], text2) + body);
    Write(self[m], DISPLAY_DURATION, 180);
    Keeper[dollars] += self[variety_bonus] + self[fullboat_bonus];
}

namespace game::fishing
{
namespace
{
pwl::Function gpu_set_texfilter{"gpu_set_texfilter"}, gpu_get_texfilter{"gpu_get_texfilter"};
pwl::Var view_current{"view_current"};
constexpr int32_t kSonarView = 3;

// The hull drawn as the engine would draw it, but sampled smoothly: drawn at half size and tilted by the waves, its
// long stripes and rims would step a pixel at every few dozen columns with the nearest texel. The sonar's view, which
// paints its own radar picture, gets none.
void DrawHull()
{
    if (pwl::builtin(view_current) == kSonarView) return;
    const pwl::Value smooth = gpu_get_texfilter();
    gpu_set_texfilter(true);
    draw_self();
    gpu_set_texfilter(smooth);
}
} // namespace
} // namespace game::fishing

// The boat goes where the Keeper is, with its rear part, before anything is drawn.
PWL_EVENT(Boat, Draw, Begin)
{
    using namespace game::fishing;
    const Place keeper = ReadPlace(Keeper.index());
    self[x] = keeper.x - self[x_offset];
    self[y] = keeper.y - self[y_offset];
    for (pwl::Instance& bg : pwl::with(self[boat_bg]))
    {
        bg[x] = other[x];
        bg[y] = other[y];
        bg[image_xscale] = other[image_xscale];
        bg[image_yscale] = other[image_yscale];
        bg[image_angle] = other[image_angle];
    }
    DrawHull();
}

// The boat's and its rear part's own pictures at their depths, the same the engine would draw.
PWL_EVENT(Boat, Draw, 0)
{
    game::fishing::DrawHull();
}

PWL_EVENT(BoatBackground, Draw, 0)
{
    game::fishing::DrawHull();
}

PWL_EVENT(BoatBackground, Create, 0)
{
    using namespace game::fishing;
    self[depth] = 1;
    self[image_index] = 1;
    self[image_speed] = 0;
}
