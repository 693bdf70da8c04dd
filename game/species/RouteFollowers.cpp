// The route followers that only trail their pather (or a hand of the cave clock): the ninth run's eight (the Centy
// in single file behind the others), Rodi and Lav (Lav's pather hops on to stay near Rodi's), and the tenth run's
// Swoosher, Yellow_Carp, Elder_Cheesefin, Paladin, Primitive, Minute and the lit Lumos.
#include "species/Routes.h"

#include <vector>

PWL_DECLARE_SCRIPT(is_it_halloween)
namespace game::species::routes
{
namespace
{
// Member names handed to variable_*_exists, made once.
const pwl::Name target_x_name{"target_x"}, target_y_name{"target_y"};
using game::fish::behaviour::instance_nearest;
using game::fish::behaviour::Resolve;
using game::fish::behaviour::target_x;
using game::fish::behaviour::target_y;

pwl::Object Centy{"Centy", 225}, Rodi{"Rodi", 180}, Elder_Cheesefin{"Elder_Cheesefin", 243},
    CaveClockHour{"CaveClockHour", 631}, CaveClockMinute{"CaveClockMinute", 157}, LumosLight{"LumosLight", 526};
pwl::Sprite kChronoHalloween{"spr_Chrono_Halloween", 342, 4};
pwl::Var dist_to_pather{"dist_to_pather"}, big_cheese{"big_cheese"}, loneliness{"loneliness"};

// The rows of the family, bound once.
const Row &kRareFruit = RowOf("Rare_Fruit"), &kLilCheesefin = RowOf("Lil_Cheesefin"), &kChrono = RowOf("Chrono"),
          &kRemi = RowOf("Remi"), &kFeen = RowOf("Feen"), &kNewk = RowOf("Newk"), &kSpec = RowOf("Spec"),
          &kCenty = RowOf("Centy"), &kRodi = RowOf("Rodi"), &kLav = RowOf("Lav"), &kSwoosher = RowOf("Swoosher"),
          &kYellowCarp = RowOf("Yellow_Carp"), &kElderCheesefin = RowOf("Elder_Cheesefin"),
          &kPaladin = RowOf("Paladin"), &kPrimitive = RowOf("Primitive"), &kMinute = RowOf("Minute"),
          &kLumos = RowOf("Lumos");

// Sets the target on the first instance of a clock hand; with none in play the last target stands (where the fish
// was made, before it ever saw one).
void TargetHand(pwl::Instance& self, const pwl::Object& hand)
{
    const Place tip = ReadPlace(hand.index());
    if (tip.x.undefined())
    {
        if (!variable_instance_exists(self[id], target_x_name)) self[target_x] = self[x];
        if (!variable_instance_exists(self[id], target_y_name)) self[target_y] = self[y];
        return;
    }
    self[target_x] = tip.x;
    self[target_y] = tip.y;
}

void ReversePather(pwl::Instance& self)
{
    pwl::Instance p = PatherOf(self);
    if (p) p[path_speed] = p[path_speed] * -1;
}
} // namespace

// The chain pass: every Centy, in the engine's order, follows the one met before it (the first leads); the creating
// instance's `previous` is the cursor. Reversed pathers stay reversed.
void ChainCenty(pwl::Instance& creator)
{
    std::vector<pwl::Value> chain;
    for (pwl::Instance& c : pwl::with(Centy))
        chain.push_back(c[id]);
    creator[previous] = -1;
    for (const pwl::Value& c : chain)
    {
        const pwl::Value ahead = creator[previous];
        for (pwl::Instance& it : pwl::with(c))
        {
            it[leader] = ahead;
            it[follower] = -1;
        }
        if (ahead > 0) Write(ahead, follower, c);
        creator[previous] = c;
    }
}
} // namespace game::species::routes

// Creates, swimming steps (`FollowStep`, or `FollowAndShove` for one that keeps off its schoolmates) and the
// pather's end with the fish, of the followers that do nothing else.
#define PW_ROUTE_FOLLOWER(Species, row, step)                                                                          \
    PWL_EVENT(Species, Create, 0)                                                                                      \
    {                                                                                                                  \
        game::species::routes::CreateFollower(self, game::species::routes::row);                                       \
    }                                                                                                                  \
    PWL_EVENT(Species, User, 0)                                                                                        \
    {                                                                                                                  \
        game::species::routes::step(self, game::species::routes::row);                                                 \
    }                                                                                                                  \
    PWL_EVENT(Species, Destroy, 0)                                                                                     \
    {                                                                                                                  \
        game::species::routes::DestroyPather(self);                                                                    \
        pwl::inherited();                                                                                              \
    }

PW_ROUTE_FOLLOWER(Rare_Fruit, kRareFruit, FollowStep)
PW_ROUTE_FOLLOWER(Remi, kRemi, FollowStep)
PW_ROUTE_FOLLOWER(Feen, kFeen, FollowStep)
PW_ROUTE_FOLLOWER(Newk, kNewk, FollowStep)
PW_ROUTE_FOLLOWER(Rodi, kRodi, FollowStep)
PW_ROUTE_FOLLOWER(Swoosher, kSwoosher, FollowStep)
PW_ROUTE_FOLLOWER(Elder_Cheesefin, kElderCheesefin, FollowStep)
PW_ROUTE_FOLLOWER(Paladin, kPaladin, FollowStep)
PW_ROUTE_FOLLOWER(Primitive, kPrimitive, FollowStep)
PW_ROUTE_FOLLOWER(Yellow_Carp, kYellowCarp, FollowAndShove)

#undef PW_ROUTE_FOLLOWER

// The followers with a Create or a step of their own, and their pathers' end with them.
PW_PATHER_GOES_WITH(Lil_Cheesefin)
PW_PATHER_GOES_WITH(Chrono)
PW_PATHER_GOES_WITH(Spec)
PW_PATHER_GOES_WITH(Centy)
PW_PATHER_GOES_WITH(Lav)
PW_PATHER_GOES_WITH(Lumos)

PWL_EVENT(Lil_Cheesefin, Create, 0)
{
    game::species::routes::CreateFollower(self, game::species::routes::kLilCheesefin);
}

// To the pather beyond 200 pixels; within 500 of it also to the nearest Elder_Cheesefin while that one swims.
PWL_EVENT(Lil_Cheesefin, User, 0)
{
    using namespace game::species::routes;
    TargetPather(self);
    self[dist_to_pather] = point_distance(self[x], self[y], self[target_x], self[target_y]);
    if (self[dist_to_pather] > 200) fish_elast_towards_target(0.015, 0.98);
    if (self[dist_to_pather] < 500)
    {
        self[big_cheese] = instance_nearest(self[x], self[y], Elder_Cheesefin.index());
        const pwl::Instance elder = self[big_cheese] > 0 ? Resolve(self[big_cheese]) : pwl::Instance{};
        if (elder && elder[state] == fs_onpath)
        {
            self[target_x] = elder[x];
            self[target_y] = elder[y];
            fish_elast_towards_target(0.015, 0.98);
        }
    }
    fish_lunge();
}

PWL_EVENT(Chrono, Create, 0)
{
    using namespace game::species::routes;
    CreateFollower(self, kChrono);
    self[previous] = -1;
    ChainCenty(self);
    if (is_it_halloween()) self[sprite_index] = kChronoHalloween.index();
}

// The hour hand of the cave clock, whatever its pather does.
PWL_EVENT(Chrono, User, 0)
{
    using namespace game::species::routes;
    TargetHand(self, CaveClockHour);
    fish_elast_towards_target(0.01, 0.8);
    fish_lunge();
}

PWL_EVENT(Spec, Create, 0)
{
    using namespace game::species::routes;
    CreateFollower(self, kSpec);
    self[translucent] = true;
}

PWL_EVENT(Spec, User, 0)
{
    game::species::routes::FollowAndShove(self, game::species::routes::kSpec);
}

PWL_EVENT(Centy, Create, 0)
{
    using namespace game::species::routes;
    CreateFollower(self, kCenty);
    self[previous] = -1;
    ChainCenty(self);
}

// Single file: after the Centy ahead (or the pather, leading); a leader that leaves the swimming states (or is gone
// or set aside) breaks the link and turns this one about, and one that follows this one turns it too.
PWL_EVENT(Centy, User, 0)
{
    using namespace game::species::routes;
    const pwl::Value ahead = self[leader];
    const bool leads = ahead < 0;
    const pwl::Instance lead = leads ? pwl::Instance{} : Resolve(ahead);
    if (!leads && lead)
    {
        self[target_x] = lead[x];
        self[target_y] = lead[y];
    }
    else
        TargetPather(self);
    const bool swimming = leads || (lead && (lead[state] == fs_onpath || lead[state] == fs_lunging));
    if (!swimming)
    {
        if (lead) lead[follower] = -1;
        ReversePather(self);
        self[leader] = self[follower];
    }
    if (!leads && lead && lead[leader] == self[id])
    {
        lead[follower] = -1;
        ReversePather(self);
        const pwl::Value was = self[leader];
        self[leader] = self[follower];
        self[follower] = was;
    }
    if (point_distance(self[x], self[y], self[target_x], self[target_y]) > 20)
        fish_elast_towards_target(0.01, 0.8);
    else
        self[speed] *= 0.5;
    fish_lunge();
}

PWL_EVENT(Lav, Create, 0)
{
    using namespace game::species::routes;
    CreateFollower(self, kLav);
    self[loneliness] = 0;
}

// As Rodi, and more than 500 pixels from Rodi's pather for over 120 counted steps, the pather hops on.
PWL_EVENT(Lav, User, 0)
{
    using namespace game::species::routes;
    FollowStep(self, kLav);
    if (!instance_exists(Rodi.index())) return;
    pwl::Instance mine = PatherOf(self);
    const Place theirs = ReadPlace(Read(Rodi.index(), pather));
    if (!mine || theirs.x.undefined()) return;
    if (point_distance(mine[x], mine[y], theirs.x, theirs.y) <= 500)
    {
        self[loneliness] = 0;
        return;
    }
    self[loneliness] += 1;
    if (self[loneliness] > 120) mine[path_position] = mine[path_position] + random(1);
}

// No pather: the minute hand of the cave clock.
PWL_EVENT(Minute, Create, 0)
{
    using namespace game::species::routes;
    CreateFollower(self, kMinute);
}

PWL_EVENT(Minute, User, 0)
{
    using namespace game::species::routes;
    TargetHand(self, CaveClockMinute);
    fish_elast_towards_target(kMinute.k, kMinute.d);
    fish_lunge();
}

PWL_EVENT(Lumos, Create, 0)
{
    using namespace game::species::routes;
    CreateFollower(self, kLumos);
    self[light] = instance_create(self[x], self[y], LumosLight.index());
}

PWL_EVENT(Lumos, User, 0)
{
    game::species::routes::FollowStep(self, game::species::routes::kLumos);
}

SPECIES_LIGHT_DRAW_AFTER_PARENT(Lumos)
