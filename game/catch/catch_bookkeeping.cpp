// The catch bookkeeping: run as the landed fish.
#include "catalog/Catalog.h"
#include "catch/Catch.h"
#include "fish/Fish.h"
#include "text/Text.h"

namespace game::catching
{
namespace
{
// The catch quests: every quest derived from the abstract catch quest hears of a catch.
pwl::Object Rod{"Rod", 299}, Boat{"Boat", 303}, CatchQuest{"CatchQuestAbstract", 545};
pwl::Var hasGivenExperience{"hasGivenExperience"}, stuck{"stuck"}, fishCaught{"fishCaught"}, name{"name"},
    experience{"experience"}, XP_VALUE{"XP_VALUE"}, counter{"counter"}, catalog_index{"catalog_index"},
    exotic{"exotic"}, isUnique{"isUnique"}, temp_arg{"temp_arg"}, gear_value_scalar{"gear_value_scalar"},
    gear_target_value_scalar{"gear_target_value_scalar"}, gear_bone_enchant{"gear_bone_enchant"},
    fish_uniques{"fish_uniques"}, caught{"caught"};

// The uniqueness test shared by the exotic and unique checks: isUnique stays true unless another fish of the same
// species (or this one) lies caught, when the argument names a boat: an instance of an object derived from Boat, as
// every boat of the player is (a plain Boat instance is none); the Boat object stands for its first instance.
void TestUnique(pwl::Instance& self, const pwl::Value& boat)
{
    using namespace game::fish;
    self[isUnique] = true;
    self[temp_arg] = boat;
    const pwl::Instance tested = self; // the with below makes each fish self; the fish under test is other there
    // Whatever names no instance (undefined, a stale id, an object without instances) is no boat.
    const pwl::Value argObject = !boat.undefined() && instance_exists(boat) ? Read(boat, object_index) : pwl::Value(-1);
    const bool boatGiven = static_cast<bool>(object_is_ancestor(argObject, Boat.index()));
    if (!boatGiven) return;
    // Only fish of the tested one's own object can count, so its instances are walked instead of every fish.
    const pwl::Value species = tested[object_index];
    for (pwl::Instance& fish : pwl::with(species))
    {
        if (fish[object_index] != species || fish[state] != fs_caught) continue;
        tested[isUnique] = false;
    }
}
} // namespace
} // namespace game::catching

using namespace game::catching;
using namespace game::fish;

// A hooked fish counts as landed in the first step the rod is back at rest.
PWL_SCRIPT(fish_check_caught)
{
    if (Rod[game::fish::state] == 0) fish_was_caught();
    return {};
}

PWL_EMPTY_GLOBAL_SCRIPT(fish_check_caught);

// Once per catch (hasGivenExperience): the fish is drawn on top and unstuck, the Keeper counts it, the catalogue
// records its best life and count under its display name, an undamaged fish (life at least MAX_LIFE) gives its
// XP_VALUE, the whole game's catch counter (slot 2) rises, the fish is appraised, its catch hook (user event 9) runs
// and every catch quest hears its name and life (user event 0).
PWL_SCRIPT(fish_was_caught)
{
    if (self[hasGivenExperience]) return {};
    self[depth] = -1.6;
    self[stuck] = false;
    Keeper[fishCaught] += 1;
    self[name] = fish_object_to_name(self[object_index]);
    set_best_life_for_name(self[name], self[life]);
    increment_count_for_name(self[name]);
    self[hasGivenExperience] = true;
    if (self[life] >= self[MAX_LIFE]) Keeper[experience] += self[XP_VALUE];
    for (pwl::Instance& keeper : pwl::with(Keeper))
        keeper[counter][2] += 1;
    fish_appraise();
    event_user(9);
    const pwl::Value fishName = self[name], fishLife = self[life];
    for (pwl::Instance& quest : pwl::with(CatchQuest))
    {
        quest[caught] = fishName;
        quest[life] = fishLife;
        event_user(0);
    }
    return {};
}

PWL_EMPTY_GLOBAL_SCRIPT(fish_was_caught);

// The sale value: a dead fish is worth the hat's bone enchant times its base value; a living one its base value
// halved for every life point missing, times the hat's factor for its size class; the hat's favoured species is worth
// its target factor more either way. Then the catalogue column and the exotic flag (tested against the fish already
// on the boat when there is a boat).
PWL_SCRIPT(fish_appraise)
{
    if (self[life] <= 0)
        self[value] = Keeper[gear_bone_enchant] * self[BASE_VALUE];
    else
    {
        self[value] = self[BASE_VALUE] * power(0.5, self[MAX_LIFE] - self[life]);
        self[value] = self[value] * Read(Keeper.index(), gear_value_scalar)[self[display_size] - 1];
    }
    if (Keeper[gear_target_fish] == self[object_id]) self[value] = self[value] * Keeper[gear_target_value_scalar];
    show_debug_message(object_get_name(self[object_index]) + " appraised for " + number_to_dollar_string(self[value]) +
                       "!");
    const pwl::Value display = fish_object_to_name(self[object_index]);
    self[catalog_index] = get_index_for_name(display);
    self[exotic] = get_exotic_for_name(display);
    if (instance_exists(Boat.index())) fish_check_exotic(Boat.index());
    return {};
}

PWL_EMPTY_GLOBAL_SCRIPT(fish_appraise);

// (boat): exotic only when the catalogue calls the species exotic, the fish has at least 3 life, and no fish of its
// species (itself included) lies caught.
PWL_SCRIPT(fish_check_exotic)
{
    TestUnique(self, args[0]);
    if (!self[exotic]) self[isUnique] = false;
    if (self[life] < 3) self[isUnique] = false;
    self[exotic] = bool(self[isUnique]);
    return {};
}

PWL_EMPTY_GLOBAL_SCRIPT(fish_check_exotic);

// (boat): the uniqueness test alone; a unique fish adds 1 to every boat's fish_uniques.
PWL_SCRIPT(fish_check_unique)
{
    TestUnique(self, args[0]);
    if (self[isUnique])
        for (pwl::Instance& boat : pwl::with(Boat))
            boat[fish_uniques] += 1;
    return {};
}

PWL_EMPTY_GLOBAL_SCRIPT(fish_check_unique);
