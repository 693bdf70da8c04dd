// [Lamp]: the bulbfish the swimming cat has let go, resting and glowing where they were left; the load makes them anew.
// [LF]: the fish on the lure; the load finds it again (or makes a stand-in for it) and hooks it, so that a fight saved
// half-way goes on.
#include "catch/Catch.h"
#include "save/Save.h"
#include "text/Text.h"

// Records the resting lamps and the fish on the lure in the open save document, and rebuilds both
// from it on a load. Writing and loading go through fields of SaveManager: n_lamps serves as
// record index and then as count, and lure_fish holds the instance the load settles on. The lure's
// fish is sought in three steps, by its saved id, by a matching record, and last by making a new
// one, and whichever is found goes through Hook. The document must be open throughout.
PWL_DECLARE_SCRIPT(fix_fish_index)

namespace game::save
{
namespace
{
using namespace game::fish;
pwl::Object Bulbfish{"Bulbfish", 38}, Light{"Light", 514}, Worm{"Worm", 175}, Bird{"Bird", 262},
    Elder_Orwellian{"Elder_Orwellian", 667};
pwl::Var n_lamps{"n_lamps"}, lamp_x{"lamp_x"}, lamp_y{"lamp_y"}, slide_x{"slide_x"}, slide_y{"slide_y"},
    light2{"light2"}, fish_on_hook{"fish"}, associated{"associated"}, hasGivenExperience{"hasGivenExperience"},
    name{"name"}, alarm_{"alarm"}, i_{"i"};
pwl::Function instance_activate_object{"instance_activate_object"}, show_message{"show_message"};

// A lamp rests in the bulbfish's special state; a restored one draws its lit frame just below the HUD's depth.
constexpr double kLampDepth = -19, kLitFrame = 4, kHookedDepth = -1.6;
// Where a lamp is made before it takes its saved place.
constexpr double kLampMadeAt = -1000;

// The instance on the lure while it rests on the rod; -1 when none.
pwl::Value FishOnLure()
{
    for (pwl::Instance& lure : pwl::with(Lure))
    {
        const pwl::Value f = lure[fish_on_hook];
        // A fish counts only while the lure is in state 0 and the instance still exists; in any
        // other case the save records an empty lure.
        if (!f.undefined() && f > 0 && InState(lure[state], 0) && instance_exists(f)) return f;
        return -1;
    }
    return -1;
}
} // namespace

void WriteLampsAndLure()
{
    SaveManager[n_lamps] = 0;
    for (pwl::Instance& bulb : pwl::with(Bulbfish))
    {
        // Skipped bulbs use no index, so the records have no gaps: with three bulbs of which the
        // second is not resting, records 0 and 1 are written and the count is 2.
        if (!InState(bulb[state], fs_special)) continue;
        WriteNumber("Lamp", RecordKey(SaveManager[n_lamps], "x"), bulb[x], -1000);
        WriteNumber("Lamp", RecordKey(SaveManager[n_lamps], "y"), bulb[y], -1000);
        SaveManager[n_lamps] += 1;
    }
    ini_write_real("Lamp", "n_lamps", SaveManager[n_lamps]);

    const pwl::Value lureSize = Read(Lure.index(), size);
    const pwl::Value f = FishOnLure();
    // LoadLure can still take a species number from this key, so one left by an earlier save must
    // be overwritten.
    ini_write_real("LF", "f", -1);
    if (f > 0)
        for (pwl::Instance& fish : pwl::with(f))
        {
            ini_write_string("LF", "f0_spec", object_get_name(fish[object_index]));
            const bool hollowFish = IsSet(fish[hollow]);
            WriteNumber("LF", "f0_tsx", hollowFish ? pwl::Value(-1) : pwl::Value(fish[TRUE_START_X]), -1);
            WriteNumber("LF", "f0_tsy", hollowFish ? pwl::Value(-1) : pwl::Value(fish[TRUE_START_Y]), -1);
            ini_write_real("LF", "fid", fish[id]);
            if (!lureSize.undefined()) ini_write_real("LF", "size", lureSize);
            WriteNumber("LF", "fl", fish[life], 3);
            WriteNumber("LF", "fvalue", fish[value], -1);
        }
    else
    {
        ini_write_string("LF", "f0_spec", "");
        if (!lureSize.undefined()) ini_write_real("LF", "size", lureSize);
    }
}

namespace
{
void LoadLamps()
{
    SaveManager[n_lamps] = ReadCount("Lamp", "n_lamps", {"x", "y"});
    for (SaveManager[i_] = 0; SaveManager[i_] < SaveManager[n_lamps]; SaveManager[i_] += 1)
    {
        const pwl::Value i = SaveManager[i_];
        const pwl::Value lamp = instance_create(kLampMadeAt, kLampMadeAt, Bulbfish.index());
        for (pwl::Instance& bulb : pwl::with(lamp))
        {
            // A missing coordinate falls back to the place the lamp was made at, -1000.
            bulb[x] = ReadNumber("Lamp", KeyText(i, "x").text(), bulb[x]);
            bulb[y] = ReadNumber("Lamp", KeyText(i, "y").text(), bulb[y]);
            bulb[depth] = kLampDepth;
            bulb[image_index] = kLitFrame;
            bulb[netherFish] = true;
            bulb[hollow] = true;
            bulb[state] = fs_special;
            // Copied only after x and y are read; earlier they would hold the place of making. The
            // light below needs the same order.
            bulb[lamp_x] = bulb[x];
            bulb[lamp_y] = bulb[y];
            bulb[slide_x] = 0;
            bulb[slide_y] = 0;
            if (!(bulb[light2] >= 0)) bulb[light2] = instance_create(bulb[x], bulb[y], Light.index());
        }
    }
}

// Hooks the restored fish: the bite event runs with the save manager's loadingFish set, so it takes no bait.
void Hook(pwl::Instance& fish, bool keepValue)
{
    fish[hasGivenExperience] = true;
    fish[image_yscale] = 0.5;
    fish[name] = fish_object_to_name(fish[object_index]);
    fish[life] = ReadNumber("LF", "fl", 3);
    // The appraisal comes before the saved value, so a saved 40 has the last word, while -1 or a
    // missing key leaves the appraisal's result.
    fish_appraise();
    if (keepValue)
    {
        const pwl::Value v = ReadNumber("LF", "fvalue", -1);
        if (v >= 0) fish[value] = v;
    }
    fish[state] = fs_hooked;
    fish[depth] = kHookedDepth;
    SaveManager[loadingFish] = true;
    event_user(7);
    fish[alarm_][0] = 0;
    SaveManager[loadingFish] = false;
    // Set again because the event may have changed the state; the fish must end up hooked.
    fish[state] = fs_hooked;
}

void LoadLure(bool elderActive)
{
    const pwl::Value spec = ini_read_string("LF", "f0_spec", "");
    pwl::Value species = -1;
    if (spec == "")
        species = fix_fish_index(ReadNumber("LF", "f", -1));
    else if (spec != "None")
    {
        species = FishObjectNamed(spec);
        if (species < 0) show_debug_message(spec + " is not a fish: no fish is put back on the lure.");
    }
    pwl::Value fid = ReadNumber("LF", "fid", -1);
    // Done before the return for a missing species, so the lure's size comes back even with no
    // fish on it.
    for (pwl::Instance& lure : pwl::with(Lure))
        if (!pwl::Value(lure[size]).undefined()) lure[size] = ReadNumber("LF", "size", lure[size]);
    bool keepValue = true;
    if (species == Elder_Orwellian.index()) ElderOrwellianRule(elderActive, false, species, fid, keepValue);
    if (species < 0) return;

    if (InstanceOf(fid, species))
    {
        show_debug_message("Lurefish (" + object_get_name(species) + ") perfect match found.");
        SaveManager[lure_fish] = fid;
        Write(fid, associated, true);
    }
    else
    {
        show_debug_message("Couldn't find that exact Lure fish. Finding a new one like it...");
        SaveManager[lure_fish] = ini_associate_fish("LF", 0, pwl::Value(), pwl::Value());
    }
    if (!(SaveManager[lure_fish] >= 0) || !instance_exists(SaveManager[lure_fish]))
    {
        if (species != Bird.index() && species != Worm.index()) show_message("Fish on lure is hollow.");
        SaveManager[lure_fish] = MakeRecordFish(-1, -1, species);
        if (SaveManager[lure_fish] < 0) return;
        Write(SaveManager[lure_fish], netherFish, true);
        Write(SaveManager[lure_fish], hollow, true);
    }
    const pwl::Value caught = SaveManager[lure_fish];
    if (!object_is_ancestor(Read(caught, object_index), Fish.index())) return;
    // The loop below passes over deactivated instances, so the fish must be active before it can
    // be hooked.
    instance_activate_object(caught);
    for (pwl::Instance& fish : pwl::with(caught))
        Hook(fish, keepValue);
}
} // namespace

void LoadLampsAndLure(bool elderActive)
{
    LoadLamps();
    LoadLure(elderActive);
    // Stores the count the load went by, so the document agrees with the lamps made.
    ini_write_real("Lamp", "n_lamps", SaveManager[n_lamps]);
}

} // namespace game::save
