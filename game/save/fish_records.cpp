// The records of dead ([Gone]), floating ([Floating]) and stunned ([Stunned]) fish. A save writes one record per such
// fish, numbered from 0 in the order the fish are met, and the section's "count"; a load reads them back from the
// highest number down, matches each to a live fish and puts it back into its state until the saved date-time, or
// leaves it free when that time has passed while the game was closed.
#include "save/Save.h"

namespace game::save
{
namespace
{
using namespace game::fish;
pwl::Var associated{"associated"}, hasPath{"hasPath"}, bombed_x{"bombed_x"}, bombed_y{"bombed_y"}, safe_x{"safe_x"},
    safe_y{"safe_y"}, unbombed_datetime{"unbombed_datetime"};

// The saved fish's three keys that the matching reads.
void WriteIdentity(const char* section, const pwl::Value& n, const pwl::Value& fish)
{
    ini_write_string(section, RecordKey(n, "_spec"), object_get_name(Read(fish, object_index)));
    WriteNumber(section, RecordKey(n, "_tsx"), Read(fish, TRUE_START_X), -1);
    WriteNumber(section, RecordKey(n, "_tsy"), Read(fish, TRUE_START_Y), -1);
}

// Takes the next record number from a counter of the save manager.
pwl::Value NextRecord(const pwl::Var& counter)
{
    const pwl::Value n = SaveManager[counter];
    SaveManager[counter] = n + 1;
    return n;
}

// Lowers a counter of the save manager and gives the record it now names.
pwl::Value LastRecord(const pwl::Var& counter)
{
    const pwl::Value i = SaveManager[counter] - 1;
    SaveManager[counter] = i;
    return i;
}

pwl::Value Name(pwl::Instance& fish)
{
    return object_get_name(fish[object_index]);
}
} // namespace

void WriteFishRecords()
{
    ini_fish_count_initialize();
    for (pwl::Instance& fish : pwl::with(Fish))
    {
        const pwl::Value s = fish[state];
        if (s.undefined()) continue;
        if (s == fs_dead)
        {
            if (!IsSet(fish[hollow])) ini_save_fish_dead(fish[id]);
        }
        else if (s == fs_deadfloat)
        {
            if (!IsSet(fish[hollow])) ini_save_fish_deadfloat(fish[id]);
        }
        else if (s == fs_bombed)
            ini_save_fish_bombed(fish[id]);
    }
    ini_fish_count_save();
}

void LoadFishRecords()
{
    ini_fish_count_load();
    while (SaveManager[n_fish_dead] > 0)
        ini_load_fish_last_dead();
    while (SaveManager[n_fish_deadfloat] > 0)
        ini_load_fish_last_deadfloat();
    while (SaveManager[n_fish_bombed] > 0)
        ini_load_fish_last_bombed();
}

} // namespace game::save

// Reads the three counts of the open file into the save manager's counters and says them.
PWL_SCRIPT(ini_fish_count_load)
{
    using namespace game::save;
    SaveManager[n_fish_dead] = ReadCount("Gone", "count", {"_spec"});
    SaveManager[n_fish_deadfloat] = ReadCount("Floating", "count", {"_spec"});
    SaveManager[n_fish_bombed] = ReadCount("Stunned", "count", {"_spec"});
    game::fish::show_debug_message("Gone fish to load: " + pwl::Library::string(SaveManager[n_fish_dead]));
    game::fish::show_debug_message("Floating fish to load: " + pwl::Library::string(SaveManager[n_fish_deadfloat]));
    game::fish::show_debug_message("Bombed fish to load: " + pwl::Library::string(SaveManager[n_fish_bombed]));
    return {};
}

// (fish): a dead fish and the date-time it respawns.
PWL_SCRIPT(ini_save_fish_dead)
{
    using namespace game::save;
    const pwl::Value n = NextRecord(n_fish_dead);
    WriteIdentity("Gone", n, args[0]);
    WriteNumber("Gone", RecordKey(n, "_dt"), Read(args[0], respawn_datetime), -1);
    return {};
}

// (fish): a floating corpse: where it floats, its life, which way up and when it respawns.
PWL_SCRIPT(ini_save_fish_deadfloat)
{
    using namespace game::save;
    const pwl::Value n = NextRecord(n_fish_deadfloat), fish = args[0];
    WriteIdentity("Floating", n, fish);
    for (pwl::Instance& f : pwl::with(fish))
    {
        WriteNumber("Floating", RecordKey(n, "_x"), f[x], -1);
        WriteNumber("Floating", RecordKey(n, "_y"), f[y], -1);
        WriteNumber("Floating", RecordKey(n, "_life"), f[life], -1);
        WriteNumber("Floating", RecordKey(n, "_dt"), f[respawn_datetime], -1);
        WriteNumber("Floating", RecordKey(n, "_yscale"), f[image_yscale], 1);
    }
    return {};
}

// (fish): a stunned fish: where it is, the bombed point, its last safe place and when the stun ends.
PWL_SCRIPT(ini_save_fish_bombed)
{
    using namespace game::save;
    const pwl::Value n = NextRecord(n_fish_bombed), fish = args[0];
    WriteIdentity("Stunned", n, fish);
    for (pwl::Instance& f : pwl::with(fish))
    {
        WriteNumber("Stunned", RecordKey(n, "_x"), f[x], -1);
        WriteNumber("Stunned", RecordKey(n, "_y"), f[y], -1);
        WriteNumber("Stunned", RecordKey(n, "_bx"), f[bombed_x], -1);
        WriteNumber("Stunned", RecordKey(n, "_by"), f[bombed_y], -1);
        WriteNumber("Stunned", RecordKey(n, "_sx"), f[safe_x], -1);
        WriteNumber("Stunned", RecordKey(n, "_sy"), f[safe_y], -1);
        WriteNumber("Stunned", RecordKey(n, "_dt"), f[unbombed_datetime], -1);
    }
    return {};
}

// The last unread [Gone] record: the matched fish is dead again until the saved date-time, or free when it is past.
PWL_SCRIPT(ini_load_fish_last_dead)
{
    using namespace game::save;
    const pwl::Value i = LastRecord(n_fish_dead);
    const pwl::Value fish = ini_associate_fish("Gone", i, pwl::Value(), pwl::Value());
    if (fish < 0)
    {
        show_debug_message("Failed to associate dead fish. Skipping.");
        return {};
    }
    for (pwl::Instance& f : pwl::with(fish))
    {
        const pwl::Value rdt = ReadNumber("Gone", KeyText(i, "_dt").text(), f[respawn_datetime]);
        const pwl::Value now = Keeper[datetime];
        if (now > rdt)
        {
            f[associated] = false;
            show_debug_message(Name(f) + " has already respawned.");
            continue;
        }
        f[state] = fs_dead;
        f[respawn_datetime] = rdt;
        show_debug_message(Name(f) + " loaded in dead and will respawn at: " + date_datetime_string(rdt) +
                           ". (It is currently " + date_datetime_string(now) + ".)");
    }
    return {};
}

// The last unread [Floating] record: the matched fish floats again where it was saved until the saved date-time.
PWL_SCRIPT(ini_load_fish_last_deadfloat)
{
    using namespace game::save;
    const pwl::Value i = LastRecord(n_fish_deadfloat);
    const pwl::Value fish = ini_associate_fish("Floating", i, pwl::Value(), pwl::Value());
    if (fish < 0)
    {
        show_debug_message("Failed to associate floating fish. Skipping.");
        return {};
    }
    for (pwl::Instance& f : pwl::with(fish))
    {
        const pwl::Value rdt = ReadNumber("Floating", KeyText(i, "_dt").text(), f[respawn_datetime]);
        if (Keeper[datetime] > rdt)
        {
            f[associated] = false;
            show_debug_message(Name(f) + " has already respawned. (From deadfloat.)");
            continue;
        }
        if (f[hasPath]) fish_kill_path();
        f[x] = ReadNumber("Floating", KeyText(i, "_x").text(), f[x]);
        f[y] = ReadNumber("Floating", KeyText(i, "_y").text(), f[y]);
        f[life] = ReadNumber("Floating", KeyText(i, "_life").text(), f[life]);
        if (f[life] >= f[MAX_LIFE]) f[superstunned] = true;
        f[image_yscale] = ReadNumber("Floating", KeyText(i, "_yscale").text(), 1);
        f[respawn_datetime] = rdt;
        f[state] = fs_deadfloat;
        f[image_angle] = f[image_yscale] < 0 ? 180 : 0;
        show_debug_message(Name(f) + " loaded in floating at: x:" + pwl::Library::string(f[x]) +
                           ", y:" + pwl::Library::string(f[y]) + " with " + pwl::Library::string(f[life]) + " life.");
    }
    return {};
}

// The last unread [Stunned] record: the matched fish is stunned again at its saved place until the saved date-time.
PWL_SCRIPT(ini_load_fish_last_bombed)
{
    using namespace game::save;
    const pwl::Value n = LastRecord(n_fish_bombed);
    const pwl::Value fish = ini_associate_fish("Stunned", n, pwl::Value(), pwl::Value());
    if (fish < 0)
    {
        show_debug_message("Failed to associate bombed fish. Skipping.");
        return {};
    }
    for (pwl::Instance& f : pwl::with(fish))
    {
        const pwl::Value end = ReadNumber("Stunned", KeyText(n, "_dt").text(), f[unbombed_datetime]);
        const bool cow = f[object_index] == Cowfish.index();
        auto traceCow = [&]
        {
            if (cow)
                show_debug_message("Loading bombed Cowfish... (x=" + pwl::Library::string(f[x]) +
                                   ", y=" + pwl::Library::string(f[y]) + ")");
        };
        if (Keeper[datetime] > end)
        {
            f[associated] = false;
            show_debug_message(Name(f) + "'s stun has already worn off.");
            continue;
        }
        traceCow();
        f[state] = fs_bombed;
        f[x] = ReadNumber("Stunned", KeyText(n, "_x").text(), f[x]);
        f[y] = ReadNumber("Stunned", KeyText(n, "_y").text(), f[y]);
        f[bombed_x] = ReadNumber("Stunned", KeyText(n, "_bx").text(), f[bombed_x]);
        f[bombed_y] = ReadNumber("Stunned", KeyText(n, "_by").text(), f[bombed_y]);
        f[safe_x] = ReadNumber("Stunned", KeyText(n, "_sx").text(), f[safe_x]);
        f[safe_y] = ReadNumber("Stunned", KeyText(n, "_sy").text(), f[safe_y]);
        f[unbombed_datetime] = end;
        traceCow();
        show_debug_message(Name(f) + " loaded in bombed and will return at: " + date_datetime_string(end) +
                           ". (It is currently " + date_datetime_string(Keeper[datetime]) + ".)");
    }
    return {};
}

PWL_GLOBAL_SCRIPT(ini_fish_count_load)
{
    return {};
}
PWL_GLOBAL_SCRIPT(ini_save_fish_dead)
{
    return {};
}
PWL_GLOBAL_SCRIPT(ini_save_fish_deadfloat)
{
    return {};
}
PWL_GLOBAL_SCRIPT(ini_save_fish_bombed)
{
    return {};
}
PWL_GLOBAL_SCRIPT(ini_load_fish_last_dead)
{
    return {};
}
PWL_GLOBAL_SCRIPT(ini_load_fish_last_deadfloat)
{
    return {};
}
PWL_GLOBAL_SCRIPT(ini_load_fish_last_bombed)
{
    return {};
}
