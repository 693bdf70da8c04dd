// The save sections of the rod upgrades ([Upgrades]: what is offered, what sits in each rod's slots and the species an
// Attract or Repel aims at, by object name), the hat catalogue ([Hatalog]: which hats were found) and the broken rocks
// ([Breakables]), written and read with the slot's file open; and the worn hat put back on after a load.
#include "save/Save.h"

#include <cstdio>

PWL_DECLARE_SCRIPT(fix_fish_index)
PWL_DECLARE_SCRIPT(gear_equip)

namespace game::save
{
namespace
{
pwl::Object UpgradeData{"UpgradeData", 277}, BreakableRockA{"BreakableRockA", 584},
    BreakableRockB{"BreakableRockB", 585}, BreakableRockC{"BreakableRockC", 586},
    CaveRockBigCracked{"CaveRockBigCracked", 29};
pwl::Var nItems{"nItems"}, unlocks{"unlocks"}, upg{"upg"}, object{"object"}, n_gear{"n_gear"}, unlocked{"unlocked"},
    i{"i"}, save_id{"save_id"}, destroyed{"destroyed"}, rockA_destroyed{"rockA_destroyed"},
    rockB_destroyed{"rockB_destroyed"}, rockC_destroyed{"rockC_destroyed"}, x{"x"}, y{"y"};
pwl::Function asset_get_index{"asset_get_index"}, object_is_ancestor{"object_is_ancestor"},
    show_message{"show_message"}, is_string{"is_string"};

constexpr int32_t kRods = 6, kSlots = 8, kHats = 30, kHatOutOfRange = 26;

// The keys are built here rather than through the runtime's string(): a save writes and a load reads a few hundred
// of them.
pwl::Value Key(const char* prefix, int32_t a)
{
    return KeyText(prefix, a).value();
}
pwl::Value Key(const char* prefix, int32_t r, int32_t s)
{
    return KeyText(prefix, r, s).value();
}

// An upgrade slot holds -2 (no such slot), -1 (empty) or an upgrade id 0 to 18.
bool SlotValue(const pwl::Value& v)
{
    const double d = v.real();
    return v.is(ValueKind::Real) && d == std::floor(d) && d >= -2 && d <= 18;
}

// Marks every instance of a breakable rock as broken or not for the save; true when it is gone.
pwl::Value Gone(const pwl::Object& rock)
{
    return pwl::Value(fish::instance_exists(rock.index()) ? 0 : 1);
}
} // namespace

void WriteGearSections()
{
    for (pwl::Instance& data : pwl::with(UpgradeData))
    {
        for (int32_t k = 0; k < data[nItems]; ++k)
            ini_write_real("Upgrades", Key("unlocks", k), data[unlocks][k]);
        for (int32_t r = 0; r < kRods; ++r)
            for (int32_t s = 0; s < kSlots; ++s)
            {
                ini_write_real("Upgrades", Key("upg", r, s), data[upg][r][s]);
                ini_write_real("Upgrades", Key("obj", r, s), -1);
                const pwl::Value species = data[object][r][s];
                ini_write_string("Upgrades", Key("objs", r, s),
                                 species >= 0 ? fish::object_get_name(species) : pwl::Value(""));
            }
    }
    for (pwl::Instance& data : pwl::with(GearData))
        for (data[i] = 0; data[i] < data[n_gear]; data[i] += 1)
            ini_write_real("Hatalog", Key("hat", pwl::Value(data[i]).int32()), data[unlocked][data[i]]);
    const struct
    {
        const pwl::Object& rock;
        const pwl::Var& flag;
        const char* key;
    } rocks[] = {{BreakableRockA, rockA_destroyed, "A"},
                 {BreakableRockB, rockB_destroyed, "B"},
                 {BreakableRockC, rockC_destroyed, "C"}};
    for (const auto& rock : rocks)
    {
        SaveManager[rock.flag] = Gone(rock.rock);
        ini_write_real("Breakables", rock.key, SaveManager[rock.flag]);
    }
    for (pwl::Instance& cave : pwl::with(CaveRockBigCracked))
    {
        if (is_string(cave[save_id]))
        {
            // A rock whose breaking was never set up counts as whole.
            const pwl::Value broken = cave[destroyed];
            ini_write_real("Breakables", "brc_" + cave[save_id], !broken.undefined() && broken ? 1 : 0);
        }
        else
            show_message("Tried to save a cracked cave rock with non-string save_id. Canceled save.");
    }
}

void ReadGearSections()
{
    for (pwl::Instance& data : pwl::with(UpgradeData))
    {
        for (int32_t k = 0; k < data[nItems]; ++k)
            data[unlocks][k] = ReadNumber("Upgrades", KeyText("unlocks", k).text(), data[unlocks][k]);
        for (int32_t r = 0; r < kRods; ++r)
            for (int32_t s = 0; s < kSlots; ++s)
            {
                // The slot's value indexes the upgrade tables every frame: anything but a whole number from -2 to 18
                // keeps what the table holds.
                const pwl::Value slot = ReadNumber("Upgrades", KeyText("upg", r, s).text(), data[upg][r][s]);
                if (SlotValue(slot))
                    data[upg][r][s] = slot;
                else
                    fish::show_debug_message("Rod upgrade slot " + Key("upg", r, s) + " holds " +
                                             pwl::Library::string(slot) + ", not an upgrade: kept as it was.");
                const pwl::Value old = ReadNumber("Upgrades", KeyText("obj", r, s).text(), -1);
                const char* named = ReadText("Upgrades", KeyText("objs", r, s).text());
                if (*named)
                {
                    const pwl::Value name = named;
                    const pwl::Value o = asset_get_index(name);
                    if (o < 0)
                        show_message("Invalid rod upgrade. Object not found for object_string: " + name);
                    else if (object_is_ancestor(o, fish::Fish.index()))
                        data[object][r][s] = o;
                    else
                        show_message("Invalid rod upgrade (object is not a fish).");
                }
                else if (old >= 0)
                {
                    data[object][r][s] = fix_fish_index(old);
                    fish::show_debug_message("Rod upgrade with object_index is in save file and no string provided, "
                                             "interpretted " +
                                             pwl::Library::string(old) + " as " +
                                             fish::object_get_name(data[object][r][s]));
                }
            }
    }
    // An older file without the catalogue keeps the table's values (the starting hat stays found).
    const bool hatalog = SectionExists("Hatalog");
    for (pwl::Instance& data : pwl::with(GearData))
        for (data[i] = 0; data[i] < data[n_gear]; data[i] += 1)
            if (hatalog)
                data[unlocked][data[i]] = ReadNumber("Hatalog", KeyText("hat", pwl::Value(data[i]).int32()).text(), 0);
    const struct
    {
        const pwl::Object& rock;
        const char* key;
    } rocks[] = {{BreakableRockA, "A"}, {BreakableRockB, "B"}, {BreakableRockC, "C"}};
    for (const auto& rock : rocks)
        if (ReadNumber("Breakables", rock.key, 0) > 0.5)
            for (pwl::Instance& it : pwl::with(rock.rock))
            {
                (void)it;
                fish::instance_destroy();
            }
    for (pwl::Instance& cave : pwl::with(CaveRockBigCracked))
        cave[destroyed] = ReadNumber("Breakables", "brc_" + pwl::Library::string(cave[save_id]), 0);
}

void PutOnSavedHat(pwl::Instance& self)
{
    if (!(self[gear_id] >= 0)) return;
    if (self[gear_id] >= kHats) self[gear_id] = kHatOutOfRange;
    self[gear] = instance_create(self[x], self[y], GearData[gear][self[gear_id]]);
    pwl::at(self[gear], gear_id) = self[gear_id];
    pwl::with(self[gear], [] { gear_equip(); });
}

} // namespace game::save
