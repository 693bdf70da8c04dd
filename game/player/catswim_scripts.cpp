// What the swimming cat takes in its mouth and lets go: a fish (off the boat's tally or the hook, its old depth and
// stun remembered), a hat, the release that decides what the fish does next, the question which species the cat
// carries, and the grab point reduced to a fish's body axis.
#include "compat/Compat.h"
#include "player/Player.h"

namespace game::player
{
namespace
{
pwl::Var pop_counted{"catswim_pop_counted"};

void DropAnchor(pwl::Instance& cat)
{
    if (!(cat[anchor] > 0)) return;
    if (Live(cat[anchor])) instance_destroy(cat[anchor]);
    cat[anchor] = -1;
}

// Takes a fish off the boat it lies on: its value, one fish to sell and, but for a small fish under the bane hat,
// its place; the count never drops below 0.
void TakeOffBoat(pwl::Instance& fish)
{
    fish[onBoat] = false;
    for (pwl::Instance& boat : pwl::with(fish[stick_target]))
    {
        boat[fish_value] = boat[fish_value] - fish[value];
        if (!(Keeper[gear_bane] && fish[size] == 1)) boat[fish_count] = max(0, boat[fish_count] - 1);
    }
    Keeper[nFishToSell] = Keeper[nFishToSell] - 1;
}

bool IsNumber(const pwl::Value& v)
{
    return v.is(ValueKind::Real) || v.is(ValueKind::Int32) || v.is(ValueKind::Int64);
}
} // namespace
} // namespace game::player

// (fish) -> -1 when the fish is the Keeper's phasing species out of phase; else undefined. Run as the cat (or anything:
// it acts on every swimming cat).
PWL_SCRIPT(catswim_pickup)
{
    using namespace game::player;
    const pwl::Value taken = args[0];
    if (const pwl::Instance fish = Live(taken))
    {
        const pwl::Instance phase = Live(Read(Keeper.index(), obj_phase));
        if (phase && fish[object_index] == phase[object_index] && !fish[inFocus]) return -1;
    }
    for (pwl::Instance& visited : pwl::with(CatSwim))
    {
        pwl::Instance cat = visited; // the visit's self changes under the nested visits below
        DropAnchor(cat);
        cat[collision_cooldown] = 5;
        cat[holding] = taken;
        if (!(taken > 0)) continue;
        pwl::Instance fish = Live(taken);
        if (!fish) continue;
        if (fish[onBoat]) TakeOffBoat(fish);
        if (fish[state] == fs_hooked) pwl::with(Lure, [&] { fish_release(); });
        pwl::with(fish,
                  [&]
                  {
                      fish_kill_path();
                      fish_started_fleeing();
                  });
        cat[holding_big] = false;
        cat[holding_saved_depth] = fish[depth];
        fish[stuck] = false;
        fish[onBoat] = false;
        fish[depth] = cat[base_depth] + 1;
        fish[cached_state] = fish[state] == fs_bombed ? pwl::Value(fs_bombed) : pwl::Value(-1);
        fish[pop_counted] = false;
        show_debug_message(pwl::Value("Picked up with state: ") + state_to_string(fish[state]));
        fish[state] = fs_caught;
        fish[stick_target] = cat[id];
        fish[stick_dist] = 40;
        fish[stick_angle] = 0;
        fish[stick_x_offset] = 0;
        fish[stick_y_offset] = 3;
        cat[hold_flip] = fish[image_yscale];
        cat[snapped] = false;
    }
    return {};
}

PWL_GLOBAL_SCRIPT(catswim_pickup)
{
    return {};
}

// (hat) -> the hat in the cat's mouth, in front of the cat, stuck to it like a carried fish.
PWL_SCRIPT(catswim_pickup_gear)
{
    using namespace game::player;
    for (pwl::Instance& visited : pwl::with(CatSwim))
    {
        pwl::Instance cat = visited; // the visit's self changes under the nested visits below
        DropAnchor(cat);
        cat[holding] = args[0];
        if (!(cat[holding] > 0)) continue;
        pwl::at(cat[holding], state) = 3;
        cat[holding_big] = false;
        cat[holding] = cat[touching];
        if (pwl::Instance hat = Live(cat[holding]))
        {
            cat[holding_saved_depth] = hat[depth];
            hat[stuck] = false;
            hat[onBoat] = false;
            hat[depth] = cat[depth] - 0.1;
            hat[stick_target] = cat[id];
            hat[stick_dist] = 40;
            hat[stick_angle] = 0;
            hat[stick_x_offset] = 0;
            hat[stick_y_offset] = 3;
            cat[hold_flip] = hat[image_yscale];
        }
        cat[snapped] = false;
    }
    return {};
}

PWL_GLOBAL_SCRIPT(catswim_pickup_gear)
{
    return {};
}

// Run as the cat: lets go of the fish in its mouth into the sea. A stunned fish settles again where it is let go, a
// small one flees, a bulbfish slides off with its light, a hurt one dies and floats up (a puff with life left is
// spared), and the Orwellian forms paid for unhurt leave the scene.
PWL_SCRIPT(catswim_release)
{
    using namespace game::player;
    pwl::Instance fish = Live(self[holding]);
    if (!fish) return {};
    const pwl::Value object = fish[object_index];
    show_debug_message(pwl::Value("Released a ") + object_get_name(object) + ".");
    fish[onBoat] = false;
    const pwl::Value cached = fish[cached_state];
    if (!IsNumber(cached) || cached < 0)
        fish[state] = fs_returning;
    else
    {
        fish[state] = cached;
        if (cached == fs_bombed)
        {
            fish[bombed_x] = fish[x];
            fish[bombed_y] = fish[y];
            fish[bombed_settled] = false;
            fish[bombed_angle] = -10000;
        }
    }
    fish[depth] = self[holding_saved_depth];
    if (fish[display_size] < 2) fish[state] = fs_fleeing;
    if (IsA(fish, Bulbfish))
    {
        show_debug_message("Bulbfish entering special state.");
        fish[state] = fs_special;
        fish[lamp_x] = fish[x];
        fish[lamp_y] = fish[y];
        fish[slide_x] = self[swim_x] * 0.5;
        fish[slide_y] = self[swim_y] * 0.5;
    }
    const pwl::Value hp = fish[life], full = fish[MAX_LIFE];
    const bool numbers = IsNumber(hp) && IsNumber(full);
    const bool spared = numbers && hp > 0 && (object == Puff.index() || object == Boom_Puff.index());
    if (Flag(fish[superstunned]) || (numbers && hp < full && !spared)) fish[state] = fs_deadfloat;
    const bool unhurt_and_paid = numbers && hp >= full && Flag(fish[hasGivenExperience]);
    if (object == Orwellian.index() && unhurt_and_paid) orwellian_ascend(fish[id]);
    if (object == Hollow_Orwellian.index() && unhurt_and_paid)
    {
        fish[state] = fs_special;
        fish[x] = -100000;
        fish[y] = -100000;
        call_lightning(1);
    }
    show_debug_message(pwl::Value("Released with state: ") + state_to_string(fish[state]));
    self[holding] = -1;
    return {};
}

PWL_GLOBAL_SCRIPT(catswim_release)
{
    return {};
}

// (object) -> whether the swimming cat carries an instance of exactly that object.
PWL_SCRIPT(is_catswim_holding_species)
{
    using namespace game::player;
    const pwl::Instance cat = First(CatSwim);
    if (!cat || cat[holding] < 0) return false;
    const pwl::Instance held = Live(cat[holding]);
    return held && held[object_index] == args[0];
}

PWL_GLOBAL_SCRIPT(is_catswim_holding_species)
{
    return {};
}

namespace game::player
{
namespace
{
// The offset from a fish's origin to a room point, projected on the fish's body axis.
struct Axis
{
    pwl::Value vx, vy, ux, uy;
};
Axis OnAxis(const pwl::Instance& self, const pwl::Value& gx, const pwl::Value& gy)
{
    const pwl::Value a = self[image_angle] + 180;
    return {gx - self[x], gy - self[y], lengthdir_x(1, a), lengthdir_y(1, a)};
}
} // namespace
} // namespace game::player

// (room x, room y) -> the x part of the point's projection on the fish's axis (mirrored with the fish's flip). Run
// as the fish.
PWL_SCRIPT(fish_from_global_x)
{
    using namespace game::player;
    const Axis a = OnAxis(self, args[0], args[1]);
    const pwl::Value px = vector_project_x(a.vx, a.vy, a.ux, a.uy);
    return self[image_yscale] < 0 ? -px : px;
}

PWL_GLOBAL_SCRIPT(fish_from_global_x)
{
    return {};
}

// (room x, room y) -> the y part of that projection. Run as the fish.
PWL_SCRIPT(fish_from_global_y)
{
    using namespace game::player;
    const Axis a = OnAxis(self, args[0], args[1]);
    return vector_project_y(a.vx, a.vy, a.ux, a.uy);
}

PWL_GLOBAL_SCRIPT(fish_from_global_y)
{
    return {};
}
