// The ascent: a fully grown Orwellian let go by the swimming cat becomes the Elder Orwellian for 15 minutes of the real
// clock. Lightning strikes and the sky darkens, every ordinary fish within 2500 pixels is left floating dead, a Ghost
// close by gives way to the Torby, the Keeper's Orwell rank grows and the rank props refresh, and the Orwellian waits
// off the map in the Elder's one-slot cache.
#include "fish/special/Special.h"

#include <vector>

namespace game::fish::special
{
namespace
{
pwl::Object Airy{"Airy", 179}, Ghost{"Ghost", 149}, Pellow{"Pellow", 106}, Bulbfish{"Bulbfish", 38}, Torby{"Torby", 59};
pwl::Var o_boom{"o_boom"}, torby_are_extinct{"torby_are_extinct"};
pwl::Function int64{"int64"};
const pwl::Function& max = pwl::Library::max;
const pwl::Function& min = pwl::Library::min;

constexpr double kStrikeRadius = 2500;
// Off the map while the Elder is out.
constexpr double kCacheX = -10000000001.0, kCacheY = -10000000003.0;

// A flag argument that defaults to true when absent or undefined.
bool FlagOrTrue(const pwl::Value& v)
{
    return v.undefined() || static_cast<bool>(v);
}

// Where a turned Ghost was: every active Torby floats dead there.
struct GhostPlace
{
    pwl::Value x, y, hspeed, vspeed, angle, yscale;
};

void PutTorbyAt(const GhostPlace& g)
{
    const pwl::Value respawn = date_inc_minute(Read(Keeper.index(), datetime), 5);
    for (pwl::Instance& torby : pwl::with(Torby))
    {
        torby[state] = fs_deadfloat;
        torby[x] = g.x;
        torby[y] = g.y;
        torby[hspeed] = g.hspeed;
        torby[vspeed] = g.vspeed;
        torby[image_angle] = g.angle;
        torby[image_yscale] = g.yscale;
        torby[respawn_datetime] = respawn;
    }
    Write(Keeper.index(), torby_are_extinct, false);
}

// The strike over the active fish around (ox, oy); returns how many were struck.
double Strike(const pwl::Value& orwellian, const pwl::Value& ox, const pwl::Value& oy)
{
    const pwl::Value R = kStrikeRadius;
    instance_activate_region(ox - R, oy - R, R * 2, R * 2, true);
    const pwl::Value respawn = date_inc_minute(Read(Keeper.index(), datetime), 10);
    double c = 0;
    std::vector<GhostPlace> turned;
    for (pwl::Instance& fish : pwl::with(Fish))
    {
        const pwl::Value st = fish[state];
        if (st == fs_caught || st == fs_hooked) continue;
        const pwl::Value d = point_distance(fish[x], fish[y], ox, oy);
        if (d > R) continue;
        const pwl::Value object = fish[object_index];
        if (object == Airy.index()) continue;
        if (object == Ghost.index())
        {
            if (d < R * 0.25)
            {
                // The Torby take its place once the strike is over (`with` does not nest).
                turned.push_back({fish[x], fish[y], fish[hspeed], fish[vspeed], fish[image_angle], fish[image_yscale]});
                fish[state] = fs_dead;
            }
            continue;
        }
        if (object == Orwellian.index() && !(d <= R * 0.8)) continue;
        if (object == Pellow.index() && !(d <= R * 0.333)) continue;
        if (fish[id] == orwellian) continue;
        if (Flag(fish[hasPath])) fish_kill_path();
        if (object != Bulbfish.index()) fish[respawn_datetime] = respawn;
        c += 1;
        fish[state] = fs_deadfloat;
        fish[superstunned] = true;
    }
    for (const GhostPlace& g : turned)
        PutTorbyAt(g);
    return c;
}

// The Orwell rank after an ascent that struck c fish with the Orwellian at x.
void RaiseRank(double c, const pwl::Value& ox)
{
    for (pwl::Instance& keeper : pwl::with(Keeper))
    {
        if (c > 100 || ox < 20000)
        {
            if (!Flag(keeper[o_boom])) keeper[o_boom] = true;
            if (keeper[orwell_rank] >= 25) keeper[orwell_rank] = max(90, keeper[orwell_rank]);
            keeper[orwell_rank] = keeper[orwell_rank] + min(100, keeper[orwell_rank]);
            keeper[orwell_rank] = keeper[orwell_rank] + min(10, c / 20);
        }
        if (ox < 40000) keeper[orwell_rank] = keeper[orwell_rank] + 2;
        break;
    }
}
} // namespace
} // namespace game::fish::special

// (orwellian, lightning = true, darken = true): no result.
PWL_SCRIPT(orwellian_ascend)
{
    using namespace game::fish::special;
    const pwl::Value orwellian = args[0];
    const bool lightning = FlagOrTrue(args[1]), darken = FlagOrTrue(args[2]);
    if (orwellian.undefined() || !static_cast<bool>(instance_exists(orwellian)))
    {
        show_message("Attempted to ascend an Orwellian that does not exist.");
        return {};
    }
    if (Read(orwellian, object_index) != Orwellian.index())
    {
        show_message("Attempted to ascend something that was not an Orwellian.");
        return {};
    }
    if (Read(Elder_Orwellian.index(), state) != fs_nullstate) orwellian_descend(false, pwl::Value());
    if (lightning) call_lightning(1, true);
    if (darken)
    {
        show_debug_message("Make the sky dark!");
        Write(LightingSystem.index(), overcast_coefficient,
              min(0.7, Read(LightingSystem.index(), overcast_coefficient)));
        Write(AmbianceController.index(), maximumOvercast,
              min(0.7, Read(LightingSystem.index(), overcast_coefficient)));
    }
    if (Flag(debug) && Read(FishActivationController.index(), follow_fish) == orwellian)
        pwl::with(Elder_Orwellian, [&] { fish_register_follow(pwl::Value()); });

    const Place at = ReadPlace(orwellian);
    const double c = Strike(orwellian, at.x, at.y);
    RaiseRank(c, at.x);
    pwl::with(EOH, [&] { event_user(3); });

    // The take-over (one `with` at a time: they do not nest).
    const pwl::Value risen = Read(orwellian, state);
    const Place from = ReadPlace(orwellian);
    for (pwl::Instance& elder : pwl::with(Elder_Orwellian))
    {
        elder[state] = risen;
        elder[x] = from.x;
        elder[y] = from.y;
        elder[hasGivenExperience] = false;
    }
    for (pwl::Instance& orw : pwl::with(orwellian))
    {
        orw[state] = fs_special;
        orw[x] = int64(kCacheX);
        orw[y] = int64(kCacheY);
    }
    const pwl::Value due = date_inc_minute(date_current_datetime(), 15);
    for (pwl::Instance& elder : pwl::with(Elder_Orwellian))
    {
        elder[descend_time] = due;
        elder[cached_orwell] = orwellian;
        elder[has_exited_map] = false;
    }
    return {};
}

PWL_GLOBAL_SCRIPT(orwellian_ascend)
{
    game::fish::behaviour::BindScript("orwellian_ascend", pwl_Script_orwellian_ascend);
    return {};
}
