// The court of the Ancient_Kingfish (the Fumer, Bishop, Caval, Regina and Chook): while the king is dead or still
// hidden behind its rock the court waits in its cave (the king's start point); once the king is alive and out, each
// court fish leaves the cave along a fixed route and goes back to its own swimming. The king is the instance the
// Keeper's `obj_king` names; a king it no longer names (none, or one not in play) counts as dead: a court fish outside
// goes into hiding where it is (its pather then takes it into the cave) and none is told to leave.
#include "fish/behaviour/Behaviour.h"
#include "fish/special/Special.h"

namespace game::fish::special
{
namespace
{
pwl::Var in_king_cave{"in_king_cave"}, should_leave{"should_leave"}, return_state{"return_state"}, obj_king{"obj_king"},
    hidden_by_rock{"hidden_by_rock"};

// The way out of the cave, a waypoint per `return_state` 0 to 4.
constexpr double kExit[][2] = {{52880, 11300}, {53820, 11300}, {54063, 11090}, {54110, 10200}, {54156, 9800}};
constexpr int32_t kOutside = 5;
constexpr double kReached = 100, kPull = 0.01, kDamping = 0.98;

// The king as the court reads it; `exists` false when the Keeper names none in play, which counts as gone.
struct King
{
    bool exists = false, gone = true;
    pwl::Value start_x, start_y;
};
King ReadKing()
{
    if (!instance_exists(Keeper.index())) return {};
    const pwl::Value king = Keeper[obj_king];
    if (king.undefined() || !(king >= 0) || !instance_exists(king)) return {};
    for (pwl::Instance& k : pwl::with(king))
        return {true, k[state] == fs_dead || Flag(k[hidden_by_rock]), k[start_x], k[start_y]};
    return {};
}
} // namespace
} // namespace game::fish::special

// Both flags false: the fish starts outside.
PWL_SCRIPT(fish_king_init)
{
    using namespace game::fish::special;
    self[in_king_cave] = false;
    self[should_leave] = false;
    return {};
}

PWL_GLOBAL_SCRIPT(fish_king_init)
{
    game::fish::behaviour::BindScript("fish_king_init", pwl_Script_fish_king_init);
    return {};
}

// Swimming outside while the king is gone: into the cave at once (the king's start point; with no king, where the
// fish is), waiting there in fs_special.
PWL_SCRIPT(fish_king_hide)
{
    using namespace game::fish::special;
    const King king = ReadKing();
    if (Flag(self[in_king_cave]) || !king.gone) return {};
    if (king.exists)
    {
        self[x] = king.start_x;
        self[y] = king.start_y;
    }
    self[state] = fs_special;
    self[in_king_cave] = true;
    return {};
}

PWL_GLOBAL_SCRIPT(fish_king_hide)
{
    game::fish::behaviour::BindScript("fish_king_hide", pwl_Script_fish_king_hide);
    return {};
}

// Waiting in the cave while the king is back: told to leave, along the route from its first waypoint.
PWL_SCRIPT(fish_king_special)
{
    using namespace game::fish::special;
    const King king = ReadKing();
    if (!Flag(self[in_king_cave]) || king.gone) return {};
    self[should_leave] = true;
    self[state] = fs_returning;
    self[return_state] = 0;
    return {};
}

PWL_GLOBAL_SCRIPT(fish_king_special)
{
    game::fish::behaviour::BindScript("fish_king_special", pwl_Script_fish_king_special);
    return {};
}

// The returning step of a court fish: along the route while leaving (the waypoint counts as reached under 100
// pixels; at 5 the fish is out of the cave); otherwise back to waiting in the cave, or to its swimming outside.
PWL_SCRIPT(fish_king_return)
{
    using namespace game::fish::special;
    if (Flag(self[in_king_cave]) && Flag(self[should_leave]))
    {
        const pwl::Value leg = self[return_state];
        for (int32_t k = 0; k < 5; ++k)
            if (leg == k)
            {
                self[target_x] = kExit[k][0];
                self[target_y] = kExit[k][1];
            }
        if (leg == kOutside) self[in_king_cave] = false;
        fish_elast_towards_target(kPull, kDamping);
        if (point_distance(self[x], self[y], self[target_x], self[target_y]) < kReached) self[return_state] += 1;
        return {};
    }
    self[state] = Flag(self[in_king_cave]) ? fs_special : fs_onpath;
    return {};
}

PWL_GLOBAL_SCRIPT(fish_king_return)
{
    game::fish::behaviour::BindScript("fish_king_return", pwl_Script_fish_king_return);
    return {};
}
