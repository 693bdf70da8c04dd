// The lure struck in flight: a cast let go on the back swing flies back into the boat or the cliff, bounces off, slows
// with every strike and comes to rest at the rod tip, landing the fish it carries on what it struck. A full boat
// throws the lure up and away instead.
#include "catch/Catch.h"
#include "lure/Lure.h"

namespace game::lure
{
namespace
{
pwl::Var collision_with{"collision_with"}, delta{"delta"}, fish_count{"fish_count"}, fish_limit{"fish_limit"},
    fish_uniques{"fish_uniques"}, exotic{"exotic"}, hasGivenExperience{"hasGivenExperience"};
pwl::Object Message_ReleasedTooSoon{"Message_ReleasedTooSoon", 411};
constexpr int32_t kThudSound = 5;

// The bounce of a lure in flight off whatever it struck.
void BounceInFlight(pwl::Instance& self)
{
    if (action_if(self[state] == lure_flying)) action_bounce(0, 1);
}
} // namespace
} // namespace game::lure

PWL_EVENT(Lure, Collision, Boat)
{
    using namespace game::lure;
    BounceInFlight(self);
    if (self[state] != lure_flying) return;
    if (Boat[fish_count] < Boat[fish_limit])
    {
        if (self[hookedFishSize] > 0) Write(self[fish_on_hook], depth, -1.6);
        self[collision_with] = other[id];
        event_user(10);
    }
    else
    {
        self[vspeed] = -3 - abs(self[vspeed]);
        self[hspeed] = abs(self[hspeed]) + 3;
    }
}

PWL_EVENT(Lure, Collision, Cliff)
{
    using namespace game::lure;
    BounceInFlight(self);
    if (self[state] == lure_flying)
    {
        if (self[hookedFishSize] > 0) Write(self[fish_on_hook], depth, Read(Cliff.index(), depth) - 0.1);
        self[collision_with] = other[id];
        event_user(10);
    }
    self[touched_cliff] = true;
}

// A strike: slower by 0.3 each time; at rest (slow enough, or the sixth strike) at the rod tip, the cast over, and the
// fish on the hook landed on what was struck (a worm or a bird stays on). A trip with a catch thuds once.
PWL_EVENT(Lure, User, 10)
{
    using namespace game::lure;
    audio_stop_sound(kLineSound);
    audio_stop_sound(kReelSound);
    self[spd] *= 0.3;
    self[bounces] += 1;
    // The threshold is about 0.96 at 60 frames a second; without a frame time the strikes alone decide.
    const pwl::Value frameTime = Keeper[delta];
    const bool slow = frameTime > 0 && self[speed] < 16000 / frameTime;
    if (slow || self[bounces] > 5)
    {
        self[touched_cliff] = false;
        self[bounces] = 0;
        self[x] = self[tether_x];
        self[y] = self[tether_y];
        self[state] = lure_on_rod;
        Rod[state] = rod_rest;
        self[canBite] = true;
        if (self[hookedFishSize] > 0 && !is_worm_hooked() && !is_bird_hooked())
        {
            const pwl::Value f = self[fish_on_hook], struck = self[collision_with];
            // A fish that took the lure as it flew back through the water was never landed at the rod: it is landed
            // now (counted, appraised, told to the quests), keeping the depth the strike gave it.
            if (!Read(f, hasGivenExperience))
            {
                const pwl::Value struckDepth = Read(f, depth);
                pwl::with(f, [&] { fish_was_caught(); });
                Write(f, depth, struckDepth);
            }
            show_debug_message(object_get_name(Read(f, object_index)));
            if (object_is_ancestor(Read(struck, object_index), Boat.index()))
            {
                pwl::with(f, [&] { fish_check_exotic(struck); });
                if (Read(f, exotic)) Write(struck, fish_uniques, Read(struck, fish_uniques) + 1);
            }
            Write(f, pal, -1);
            fish_stick(struck);
            fish_release();
        }
        self[playedThudSound] = false;
    }
    if (!self[playedThudSound] && self[hookedFishSize] > 0)
    {
        self[playedThudSound] = true;
        audio_play_sound(kThudSound, 0, false);
    }
    if (Keeper[level] == 0 && self[showReleasedTooSoon])
    {
        self[showReleasedTooSoon] = false;
        instance_create(0, 0, Message_ReleasedTooSoon.index());
    }
    for (pwl::Instance& bomb : pwl::with(Bomb))
        bomb[pal] = -1;
    if (self[hasRock]) Write(self[rock], pal, -1);
}
