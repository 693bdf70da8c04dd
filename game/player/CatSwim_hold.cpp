// The swimming cat's grab (a small fish or a loose hat into the paws, or clinging to a bigger fish ahead), the deposit
// zone over the boat's hold, the let-go with its delivery to the boat or the line, and touching the boat.
#include "compat/Compat.h"
#include "player/Player.h"

namespace game::player
{
namespace
{
pwl::Var state_of{"state"};
pwl::Object Rod_of{"Rod", 299};

// The line search makes 20 tries, 10 further out each time, so it ends 190 from the cat at a
// full-length direction.
constexpr int32_t kMediumLevel = 22, kLineSteps = 20;
constexpr double kTouchReach = 10, kLineStep = 10, kDepositBelow = 120;

// True only while the boat has room and the cat is strictly inside the window. With the boat at x
// 500, deposit_start 100 and deposit_stop 20, that is x between 400 and 480, less than 120 below
// the boat's y.
bool OverDeposit(const pwl::Instance& self, const pwl::Instance& boat)
{
    if (!boat || !(boat[fish_count] < boat[fish_limit])) return false;
    return boat[x] - boat[deposit_start] < self[x] && self[x] < boat[x] - boat[deposit_stop] &&
           self[y] < boat[y] + kDepositBelow;
}

// The search ahead of the paws; returns whether it ended with a pick-up (the deposit test still follows).
void Search(pwl::Instance& self)
{
    self[touch_x] = self[x] + self[touch_x_unit] * kTouchReach;
    self[touch_y] = self[y] + self[touch_y_unit] * kTouchReach;
    // The circle widens with ctrl_timer: 0 gives radius 1, 0.5 gives 5, and from 1 on it stays at
    // 10.
    self[grab_radius] = clamp(self[ctrl_timer] * 10, 1, 10);
    self[touching] = collision_circle(self[touch_x], self[touch_y], self[grab_radius], FishSmall.index(), true, true);
    if (self[touching] < 0 && Keeper[level] >= kMediumLevel)
        self[touching] =
            collision_circle(self[touch_x], self[touch_y], self[grab_radius], FishMedium.index(), true, true);
    if (self[touching] > 0)
    {
        catswim_pickup(self[touching]);
        return;
    }

    self[touching] = collision_point(self[touch_x], self[touch_y], Gear.index(), true, true);
    self[holding_gear] = false;
    if (self[touching] > 0)
    {
        // Only a hat in state 0 is loose. catswim_pickup_gear moves it to state 3 and reads
        // self[touching] again, so that field must still name the hat.
        if (pwl::at(self[touching], state_of) == 0)
        {
            self[holding_gear] = true;
            catswim_pickup_gear(self[touching]);
            return;
        }
        // Clearing the id lets the line search below run and keeps a hat from being taken for a
        // big fish.
        self[touching] = -1;
    }

    self[attempts] = 0;
    while (self[attempts] < kLineSteps && self[touching] < 0)
    {
        self[touch_x] = self[x] + self[touch_x_unit] * self[attempts] * kLineStep;
        self[touch_y] = self[y] + self[touch_y_unit] * self[attempts] * kLineStep;
        // A small fish on the line blocks the search at that length. On a hit, touch_x and touch_y
        // stay at the line's end, which is where the anchor goes.
        if (collision_line(self[x], self[y], self[touch_x], self[touch_y], FishSmall.index(), true, true) < 0)
            self[touching] =
                collision_line(self[x], self[y], self[touch_x], self[touch_y], FishNotSmall.index(), true, true);
        self[attempts] += 1;
    }

    const pwl::Instance big = Live(self[touching]);
    if (!(self[touching] > 0) || !self[can_grab] || !big) return;
    if (IsA(big, Dragon) && big[superstunned]) return;
    self[holding_big] = true;
    // Must be read before swim_x and swim_y are zeroed below.
    self[saved_speed] = point_distance(0, 0, self[swim_x], self[swim_y]);
    // Clinging sets holding directly instead of calling catswim_pickup, so the big fish keeps its
    // own state and stick_target.
    self[holding] = self[touching];
    if (IsA(big, Pellow))
    {
        self[grabp] = true;
        pwl::at(self[holding], being_held) = true;
        if (!self[sent_message]) instance_create(0, 0, Message_DontLetGo.index());
        self[sent_message] = true;
    }
    self[anchor] = instance_create(self[touch_x], self[touch_y], CatAnchor.index());
    pwl::at(self[anchor], fish_of) = self[holding];
    self[swim_x] = 0;
    self[swim_y] = 0;
    self[drift_x] = 0;
    self[drift_y] = 0;
    self[hold_flip] = big[image_yscale];
}

// Books a fish let go over the boat's hold: the catch, its value aboard, one more to sell and, but for a small fish
// under the bane hat, one more place taken.
void Deliver(pwl::Instance& fish)
{
    pwl::with(fish, [&] { fish_was_caught(); });
    fish[stuck] = false;
    fish[onBoat] = true;
    for (pwl::Instance& boat : pwl::with(fish[stick_target]))
    {
        // TakeOffBoat undoes these sums with the same bane hat test, so change both together or
        // the boat's tally drifts.
        boat[fish_value] = boat[fish_value] + fish[value];
        if (!(Keeper[gear_bane] && fish[size] == 1)) boat[fish_count] = boat[fish_count] + 1;
    }
    Keeper[nFishToSell] = Keeper[nFishToSell] + 1;
}
} // namespace
} // namespace game::player

PWL_EVENT(CatSwim, User, 0)
{
    using namespace game::player;
    if (!(self[holding] > 0) && !(self[grab_cooldown] > 0)) Search(self);

    self[touching_boat] = false;
    if (!(self[holding] > 0) || self[holding_big] || self[holding_gear]) return;
    pwl::Instance fish = Live(self[holding]);
    if (!fish) return;
    // Pointing the fish back at the cat on each run cancels an earlier deposit mark once the cat
    // leaves the zone. User event 1 reads this mark to choose between release and delivery.
    fish[stick_target] = self[id];
    const pwl::Instance boat = First(Boat);
    if (OverDeposit(self, boat))
    {
        fish[stick_target] = boat[id];
        self[touching_boat] = true;
    }
}

PWL_EVENT(CatSwim, User, 1)
{
    using namespace game::player;
    if (self[anchor] > 0)
    {
        if (Live(self[anchor])) instance_destroy(self[anchor]);
        self[anchor] = -1;
    }
    if (self[holding_gear])
    {
        if (pwl::Instance hat = Live(self[holding]))
        {
            // State 0 makes the hat loose again, so Search can find it. It drifts off at half the
            // cat's speed: swim_x 6 gives dx 3.
            hat[state_of] = 0;
            hat[dy] = self[swim_y] * 0.5;
            hat[dx] = self[swim_x] * 0.5;
        }
        self[holding_gear] = false;
        self[holding] = -1;
    }
    pwl::Instance fish = Live(self[holding]);
    if (self[holding] > 0 && !self[holding_big] && fish)
    {
        const pwl::Instance lure = First(Lure);
        const bool lure_free = lure && lure[hookedFishSize] == 0 && lure[fish_on_hook] < 0;
        // A closing cat with a free lure enters this branch even over the hold, so the line takes
        // precedence over delivery.
        if (fish[stick_target] == self[id] || (self[closing] && lure_free))
        {
            if (self[closing] && lure_free && lure[state_of] == 0 && !instance_exists(Bomb.index()))
            {
                fish[state_of] = fs_hooked;
                Lure[state_of] = 0;
                Rod_of[state_of] = 0;
                fish[depth] = self[holding_saved_depth];
                pwl::with(fish, [&] { fish_check_caught(); });
            }
            else
                catswim_release();
        }
        else if (self[touching_boat])
            Deliver(fish);
    }
    // Cleared last, because catswim_release finds the fish through holding. A big fish is let go
    // by this reset alone.
    self[holding] = -1;
    self[holding_big] = false;
    self[snapped] = false;
}

PWL_EVENT(CatSwim, Collision, Boat)
{
    using namespace game::player;
    // Updated on every touch, even when the hat handover below does not happen.
    self[home_x] = self[x];
    self[home_y] = self[y];
    if (!self[holding_gear] || Lure[state_of] != 0 || Lure[hookedFishSize] != 0) return;
    pwl::at(self[holding], state_of) = 1;
    // Cleared before event_user(1), which would otherwise set the hat back to state 0 and cast it
    // adrift.
    self[holding_gear] = false;
    // The lure must take the id before holding is reset.
    Lure[gear_of] = self[holding];
    self[holding] = -1;
    self[closing] = true;
    event_user(1);
    instance_destroy();
}
