// The lunge decision of a freely swimming fish, its check at the lure and the lunge range: whether the fish goes for
// the lure (fs_lunging) or the swimming cat's catch (fs_following) this step, and the factors that scale its reach.
#include "fish/FishObject.h"
#include "fish/behaviour/Behaviour.h"

PWL_DECLARE_SCRIPT(check_lunge_catswim)

namespace game::fish::record
{
namespace
{
using game::fish::behaviour::CaveRock;
pwl::Object Mudback{"Mudback", 229}, Orwellian{"Orwellian", 218}, CastShield{"CastShield", 42};
pwl::Var gear_attract_scalar{"gear_attract_scalar"}, gear_repel_scalar{"gear_repel_scalar"},
    gear_lunge_scalar{"gear_lunge_scalar"}, gear_target_lunge_scalar{"gear_target_lunge_scalar"};

// Cooldown (in 16-ms units) between two lunge checks at night.
constexpr double kNightCooldown = 10;
// The rod's upgrade entries read here.
constexpr int32_t kCrankbait = 3, kBaitGuard = 4, kAttractFirst = 5, kAttractLast = 7, kRepelFirst = 8, kRepelLast = 10,
                  kGlitterbait = 11, kStealthbait = 12;
// The bait size a bait guard keeps from small fish.
constexpr double kLargeBait = 3;

pwl::Value Upgrade(int32_t i)
{
    return Rod[upgrades][i];
}
} // namespace
} // namespace game::fish::record

// Run as the fish by its swimming behaviour. While lungeCooldown runs it only counts it down by the Keeper's
// delta_fixed; at night each check loads a cooldown of 10. Then: the lunge modifier, the lure check (a lunge ends the
// path, sets fs_lunging and runs user event 11), and, whatever that gave, the swimming cat check (a chase clears
// bumped, ends the path and sets fs_following).
PWL_SCRIPT(fish_lunge)
{
    using namespace game::fish::record;
    if (self[lungeCooldown] > 0)
    {
        self[lungeCooldown] -= Keeper[delta_fixed];
        return {};
    }
    if (Keeper[night]) self[lungeCooldown] = kNightCooldown;
    fish_set_lunge_mod();
    if (check_lunge())
    {
        self[path_endaction] = 0;
        path_end();
        self[state] = fs_lunging;
        event_user(11);
    }
    if (check_lunge_catswim())
    {
        self[bumped] = false;
        self[path_endaction] = 0;
        path_end();
        self[state] = fs_following;
    }
    return {};
}

PWL_GLOBAL_SCRIPT(fish_lunge)
{
    return {};
}

// Run as the fish: true when it lunges at the lure now. Its reach is base_lunge_offset + the Lure's lunge_scale x
// LUNGE_RANGE_START x lunge_mod; the lure must lie strictly within it, hold only something smaller (and smaller than
// a large fish, still alive), offer bait or a bait target, be in the water, not carried off (state 3) nor carry
// equipment, be in sight past the rocks (a Mudback or an Orwellian sees through them), and not be large bait that the
// rod's bait guard keeps from a small fish. Changes nothing.
PWL_SCRIPT(check_lunge)
{
    using namespace game::fish::record;
    const LurePlace lure = ReadLure();
    if (!lure.exists) return false;
    const pwl::Value reach = self[base_lunge_offset] + Lure[lunge_scale] * self[LUNGE_RANGE_START] * self[lunge_mod];
    if (!(point_distance(self[x], self[y], lure.x, lure.y) < reach)) return false;
    const pwl::Value hooked = Lure[hookedFishSize];
    if (!(hooked < self[size]) || !(hooked < 3)) return false;
    if (Lure[size] <= 0 && !(Lure[baitTarget] > 0)) return false;
    if (hooked != 0 && !(pwl::at(Lure[fish_on_hook], life) > 0)) return false;
    if (!Lure[in_the_water] || Lure[state] == 3 || Lure[hasEquipment]) return false;
    const pwl::Value object = self[object_index];
    if (object != Mudback.index() && object != Orwellian.index() &&
        collision_line(self[x], self[y], lure.x, lure.y, CaveRock.index(), true, false))
        return false;
    if (self[size] <= 1 && Lure[size] == kLargeBait && Upgrade(kBaitGuard)) return false;
    return true;
}

PWL_GLOBAL_SCRIPT(check_lunge)
{
    return {};
}

// (fish): the fish's standing reach factors from the rod's upgrades and the worn hat: base_lunge_mod (each Attract
// naming its species x 1.58^attract, +100 px; each Repel x 0.5^repel, -60 px, and out of reach altogether (0,
// -1000) when it is easily repelled; the hat's factor for its size class and for its target species; Glitterbait
// 1.2 and Stealthbait 0.8 per upgrade) and base_lunge_offset.
PWL_SCRIPT(update_fish_lunge_range)
{
    using namespace game::fish::record;
    const pwl::Value fish = args[0];
    const pwl::Value species = pwl::at(fish, object_id);
    pwl::Value mod = 1, offset = 0;
    for (int32_t i = kAttractFirst; i <= kAttractLast; ++i)
        if (Upgrade(i) == species)
        {
            mod = mod * power(1.58, Keeper[gear_attract_scalar]);
            offset = offset + 100;
        }
    for (int32_t i = kRepelFirst; i <= kRepelLast; ++i)
        if (Upgrade(i) == species)
        {
            mod = mod * power(0.5, Keeper[gear_repel_scalar]);
            offset = offset - 60;
            if (pwl::at(fish, easily_repelled))
            {
                mod = 0;
                offset = -1000;
            }
        }
    const pwl::Value scalars = Keeper[gear_lunge_scalar];
    mod = mod * scalars[pwl::at(fish, display_size) - 1];
    if (Keeper[gear_target_fish] == species) mod = mod * Keeper[gear_target_lunge_scalar];
    mod = mod * power(1.2, Upgrade(kGlitterbait));
    mod = mod * power(0.8, Upgrade(kStealthbait));
    pwl::at(fish, base_lunge_mod) = mod;
    pwl::at(fish, base_lunge_offset) = offset;
    return {};
}

PWL_GLOBAL_SCRIPT(update_fish_lunge_range)
{
    return {};
}

// Run as the fish: this step's lunge_mod. With Crankbait on the rod and no reeling, the factor shrinks with the size
// of the hooked catch (half for a small one) or, on an empty hook, with the bait (nothing for small bait, half for
// medium); a cast shield takes every fish's reach factor to 0.
PWL_SCRIPT(fish_set_lunge_mod)
{
    using namespace game::fish::record;
    const pwl::Value base = self[base_lunge_mod];
    if (Upgrade(kCrankbait))
    {
        if (Lure[wasJustReeling])
            self[lunge_mod] = base;
        else if (Lure[hookedFishSize] != 0)
            self[lunge_mod] = base * clamp(Lure[hookedFishSize] / 2, 0, 1);
        else
            self[lunge_mod] = base * clamp((Lure[size] - 1) / 2, 0, 1);
    }
    else
        self[lunge_mod] = base;
    if (instance_exists(CastShield.index())) self[lunge_mod] = 0;
    return {};
}

PWL_GLOBAL_SCRIPT(fish_set_lunge_mod)
{
    return {};
}
