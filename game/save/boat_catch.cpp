// [OnBoat]: the catch lying on the boat, one record per fish with its species and true start (to find it again), its
// instance id (to take it directly within one run), its pose on the deck, life, value and exotic flag. The load lays
// each fish back on the boat and books it into the boat's and the Keeper's totals.
#include "catch/Catch.h"
#include "save/Save.h"
#include "text/Text.h"

// Saving walks the live fish, numbers those stuck to a boat from 0 and writes the count after the
// last record. Loading settles a record's species first, where an Elder Orwellian may be exchanged
// for another fish, then looks for a live fish to stand for it and makes one only when none is
// found. The fish is then appraised, given its saved values, added to the totals and marked as
// caught, which keeps the search for later records from picking it again. Both directions work on
// the slot file that is already open, and the load needs the boat to exist and the save manager's
// current_datetime to be set.
PWL_DECLARE_SCRIPT(fix_fish_index)

namespace game::save
{
namespace
{
using namespace game::fish;
pwl::Object Orwellian{"Orwellian", 218}, Elder_Orwellian{"Elder_Orwellian", 667},
    Hollow_Orwellian{"Hollow_Orwellian", 668};
pwl::Var n_fish_in_boat{"n_fish_in_boat"}, onBoat{"onBoat"}, stuck{"stuck"}, stick_target{"stick_target"},
    stick_dist{"stick_dist"}, stick_angle{"stick_angle"}, stick_x_offset{"stick_x_offset"},
    stick_y_offset{"stick_y_offset"}, exotic{"exotic"}, associated{"associated"},
    hasGivenExperience{"hasGivenExperience"}, name{"name"}, fish_count{"fish_count"}, fish_value{"fish_value"},
    fish_uniques{"fish_uniques"}, nFishToSell{"nFishToSell"}, gear_bane{"gear_bane"}, descend_time{"descend_time"},
    i_{"i"};
pwl::Function instance_find{"instance_find"}, instance_activate_object{"instance_activate_object"},
    show_message{"show_message"};

const char* const S = "OnBoat";

// Record 3 with "_spec" gives "f3_spec". The loader's KeyText reads build the same text, so a
// suffix changed here must change there too.
pwl::Value Key(const pwl::Value& n, const char* suffix)
{
    return RecordKey(n, suffix);
}

// Whether the fish lies stuck on a boat.
bool OnTheBoat(pwl::Instance& fish)
{
    if (!InState(fish[state], fs_caught) || !IsSet(fish[onBoat]) || !IsSet(fish[stuck])) return false;
    // The target may never have been set or may be gone by now, so both are ruled out before its
    // object is read.
    const pwl::Value target = fish[stick_target];
    if (target.undefined() || !instance_exists(target)) return false;
    const pwl::Value object = Read(target, object_index);
    return object == Boat.index() || object_is_ancestor(object, Boat.index());
}
} // namespace

bool InstanceOf(const pwl::Value& id, const pwl::Value& object)
{
    // instance_exists also accepts an object index such as the boat's 303, so the lower bound has
    // to rule those out. The object must be equal: an instance of a descendant does not match.
    return !id.undefined() && id >= kFirstInstanceId && instance_exists(id) && Read(id, object_index) == object;
}

pwl::Value GoodOrwellianCache()
{
    const pwl::Value cached = Read(Elder_Orwellian.index(), cached_orwell);
    // The -1 fails the "cache >= 0" test in ElderOrwellianRule, so a stale id leads to the hollow
    // fish.
    return InstanceOf(cached, Orwellian.index()) ? cached : pwl::Value(-1);
}

void ElderOrwellianRule(bool elderActive, bool zeroCounts, pwl::Value& species, pwl::Value& savedId, bool& keepValue)
{
    show_debug_message("There's an Elder Orwellian on the boat...");
    const pwl::Value cache = GoodOrwellianCache();
    const pwl::Value descend = Read(Elder_Orwellian.index(), descend_time);
    // With a descend time of 0, the boat's rule finds it set and the lure's does not. A negative
    // or undefined time is unset under both.
    const bool hasDescend = !descend.undefined() && (zeroCounts ? descend >= 0 : descend > 0);
    if (elderActive && hasDescend && cache >= 0)
    {
        show_debug_message("It's active, has a descend time, and a cache.");
        // Once the descend time is past, species, id and value change together, since the saved
        // value belonged to the Elder. With a time equal to now or still ahead, all three stay as
        // read from the record.
        if (descend < SaveManager[current_datetime])
        {
            species = Orwellian.index();
            savedId = cache;
            keepValue = false;
        }
        return;
    }
    show_debug_message("Swapping for Hollow Orwellian instead!");
    keepValue = false;
    species = Hollow_Orwellian.index();
    // An id of -1 can match no instance, so ChooseFish goes on to its other searches instead of
    // taking the saved Elder.
    savedId = -1;
}

void WriteBoatCatch()
{
    SaveManager[n_fish_in_boat] = 0;
    for (pwl::Instance& fish : pwl::with(Fish))
    {
        if (!OnTheBoat(fish)) continue;
        const pwl::Value n = SaveManager[n_fish_in_boat];
        // The loader turns to this number only when "_spec" is empty, so -1 is enough beside a
        // species name. The key still counts as proof that the record exists.
        ini_write_real(S, Key(n, "ind"), -1);
        ini_write_string(S, Key(n, "_spec"), object_get_name(fish[object_index]));
        const bool hollowFish = IsSet(fish[hollow]);
        // A hollow fish is saved with -1 for both start coordinates, whatever its own fields hold.
        WriteNumber(S, Key(n, "_tsx"), hollowFish ? pwl::Value(-1) : pwl::Value(fish[TRUE_START_X]), -1);
        WriteNumber(S, Key(n, "_tsy"), hollowFish ? pwl::Value(-1) : pwl::Value(fish[TRUE_START_Y]), -1);
        ini_write_real(S, Key(n, "id"), fish[id]);
        WriteNumber(S, Key(n, "sdist"), fish[stick_dist], 0);
        WriteNumber(S, Key(n, "sang"), fish[stick_angle], 0);
        WriteNumber(S, Key(n, "iang"), fish[image_angle], 180);
        WriteNumber(S, Key(n, "ysca"), fish[image_yscale], -1);
        WriteNumber(S, Key(n, "sxo"), fish[stick_x_offset], 0);
        WriteNumber(S, Key(n, "sxy"), fish[stick_y_offset], 0);
        WriteNumber(S, Key(n, "sl"), fish[life], 0);
        WriteNumber(S, Key(n, "value"), fish[value], -1);
        WriteNumber(S, Key(n, "exo"), fish[exotic], -1);
        // The number moves on only after a full record, so fish that are passed over leave no gap
        // at which ReadCount would cut the list.
        SaveManager[n_fish_in_boat] = n + 1;
    }
    // Written for an empty catch too: the 0 keeps records left from an earlier save from being
    // read.
    ini_write_real(S, "n_fish", SaveManager[n_fish_in_boat]);
}

namespace
{
// The live fish that stands for record i of species `species`: the saved instance, the matched (or hollow) one, the
// first of the species not caught, or -1.
pwl::Value ChooseFish(const pwl::Value& i, const pwl::Value& species, const pwl::Value& savedId)
{
    // A saved id can belong to a different fish in another run, so it is trusted only when the
    // species agrees as well.
    if (InstanceOf(savedId, species))
    {
        show_debug_message("We found a match in the sea! (Correct index and object.)");
        Write(savedId, associated, true);
        return savedId;
    }
    show_debug_message("Fish association failed... must be migrating saves. Using legacy system.");
    const pwl::Value matched = ini_associate_fish(S, i, pwl::Value(), pwl::Value());
    if (matched >= 0) return matched;
    show_debug_message("Couldn't find that exact fish... Finding a new one.");
    for (pwl::Value k = 0;; k += 1)
    {
        const pwl::Value candidate = instance_find(species, k);
        if (!(candidate >= 0) || !instance_exists(candidate))
        {
            show_message("Some fish on boat may be hollow.");
            show_debug_message("Some fish on boat may be hollow.");
            return -1;
        }
        // Fish already laid on the boat are caught by now. If record 0 took the first of a species
        // here, record 1 of the same species passes it and tries k = 1.
        if (Read(candidate, state) != fs_caught)
        {
            show_message("Found a fish to pluck!");
            return candidate;
        }
        show_debug_message("That's not a good one...");
    }
}
} // namespace

void LoadBoatCatch(bool elderActive)
{
    if (!instance_exists(Boat.index())) return;
    SaveManager[n_fish_in_boat] = ReadCount(S, "n_fish", {"_spec", "ind", "id"});
    for (SaveManager[i_] = 0; SaveManager[i_] < SaveManager[n_fish_in_boat]; SaveManager[i_] += 1)
    {
        const pwl::Value i = SaveManager[i_];
        pwl::Value savedId = ReadNumber(S, KeyText(i, "id").text(), -1);
        const pwl::Value text = ini_read_string(S, Key(i, "_spec"), "");
        pwl::Value species = -1;
        show_debug_message("Attempting to load fish in boat... (" + text + ")");
        // An empty name falls back to the numeric "ind", passed through fix_fish_index. "None"
        // leaves the species at -1, so the record is skipped below.
        if (text == "")
            species = fix_fish_index(ReadNumber(S, KeyText(i, "ind").text(), -1));
        else if (text != "None")
        {
            species = FishObjectNamed(text);
            if (species < 0) show_debug_message(text + " is not a fish: the record is skipped.");
        }
        bool keepValue = true;
        // This must come before the search, because it can replace both the species and the id
        // that ChooseFish looks for.
        if (species == Elder_Orwellian.index()) ElderOrwellianRule(elderActive, true, species, savedId, keepValue);
        show_debug_message("Obj: " + pwl::Library::string(species));
        if (species < 0) continue;

        pwl::Value chosen = ChooseFish(i, species, savedId);
        bool created = false;
        if (!(chosen >= 0) || !instance_exists(chosen))
        {
            show_debug_message("Could not find a " + object_get_name(species) + " (fish on boat), so creating one...");
            chosen = MakeRecordFish(10000, 10000, species);
            created = true;
            if (chosen < 0) continue;
        }
        // An object is not its own ancestor, so an instance of the plain base Fish is turned away
        // here too.
        if (!object_is_ancestor(Read(chosen, object_index), Fish.index()))
        {
            show_debug_message("That's not a fish...");
            show_message("That's not a fish...");
            instance_destroy(chosen);
            continue;
        }
        show_debug_message("That's a " + object_get_name(Read(chosen, object_index)) + ", alright!");
        instance_activate_object(chosen);
        // The record holds no stick target, so the fish is tied to the boat instance of this run.
        const pwl::Value boat = Read(Boat.index(), id);
        for (pwl::Instance& fish : pwl::with(chosen))
        {
            fish[hasGivenExperience] = true;
            fish[name] = fish_object_to_name(fish[object_index]);
            fish_appraise();
            if (keepValue)
            {
                const pwl::Value v = ReadNumber(S, KeyText(i, "value").text(), -1);
                // The saved value replaces the appraised one before the boat's total is raised: a
                // saved 120 adds 120, while -1 leaves the appraisal to be added.
                if (v >= 0) fish[value] = v;
            }
            Boat[fish_count] += 1;
            // With gear_bane, a fish of size 1 takes its count back but still adds its value and
            // its place in nFishToSell. Three fish, one of them size 1, give a fish_count of 2 and
            // 3 to sell.
            if (Keeper[gear_bane] && fish[size] == 1) Boat[fish_count] -= 1;
            Boat[fish_value] += fish[value];
            Keeper[nFishToSell] += 1;
            fish_kill_path();
            const pwl::Value exo = ReadNumber(S, KeyText(i, "exo").text(), -1);
            // A saved -1 keeps the flag the fish already has, 0 clears it and 1 sets it. This
            // comes before fish_uniques is raised, so the tally follows the restored flag.
            if (exo >= 0) fish[exotic] = exo > 0;
            if (fish[exotic]) Boat[fish_uniques] += 1;
            fish[stuck] = true;
            fish[onBoat] = true;
            fish[hasGivenExperience] = true;
            fish[stick_target] = boat;
            fish[stick_dist] = ReadNumber(S, KeyText(i, "sdist").text(), 0);
            fish[life] = ReadNumber(S, KeyText(i, "sl").text(), 0);
            fish[stick_angle] = ReadNumber(S, KeyText(i, "sang").text(), 0);
            fish[image_angle] = ReadNumber(S, KeyText(i, "iang").text(), 180);
            fish[image_yscale] = ReadNumber(S, KeyText(i, "ysca").text(), -1);
            fish[stick_x_offset] = ReadNumber(S, KeyText(i, "sxo").text(), 0);
            fish[stick_y_offset] = ReadNumber(S, KeyText(i, "sxy").text(), 0);
            fish[depth] = 0;
            fish[netherFish] = created;
            // Together with onBoat, stuck and the stick target, this state is what OnTheBoat
            // tests, so the next save writes the fish again.
            fish[state] = fs_caught;
        }
    }
}

} // namespace game::save
