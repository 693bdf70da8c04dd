// The save manager: the slot files and "meta.ini", the save triggers, the main writer and the loader. The objects and
// variables they share and the scripts other files call.
#pragma once

#include "fish/Fish.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>

PWL_DECLARE_SCRIPT(ini_fish_count_initialize)
PWL_DECLARE_SCRIPT(ini_fish_count_save)
PWL_DECLARE_SCRIPT(ini_fish_count_load)
PWL_DECLARE_SCRIPT(ini_associate_fish)
PWL_DECLARE_SCRIPT(create_hollow_fish)
PWL_DECLARE_SCRIPT(ini_save_fish_dead)
PWL_DECLARE_SCRIPT(ini_save_fish_deadfloat)
PWL_DECLARE_SCRIPT(ini_save_fish_bombed)
PWL_DECLARE_SCRIPT(ini_load_fish_last_dead)
PWL_DECLARE_SCRIPT(ini_load_fish_last_deadfloat)
PWL_DECLARE_SCRIPT(ini_load_fish_last_bombed)

namespace game::save
{

using fish::Read;

inline pwl::Object SaveManager{"SaveManager", 265}, Rod{"Rod", 299}, Boat{"Boat", 303}, Analytics{"Analytics", 264},
    FishActivationController{"FishActivationController", 423}, Ancient_Kingfish{"Ancient_Kingfish", 239},
    GearData{"GearData", 278}, GameModeMenu{"GameModeMenu", 335}, Message_NewSave{"Message_NewSave", 404},
    Cowfish{"Cowfish", 33}, FishThinner{"FishThinner", 316};

// The slot index file, its header and the slot summary sections ("save" + slot).
inline constexpr const char* kMetaFile = "meta.ini";
inline constexpr double kDefaultSlot = 7;
// The game's save slots: 7 to 12, the six cards of the slot menu.
inline constexpr double kFirstSlot = 7, kLastSlot = 12;
inline bool IsGameSlot(double n)
{
    return n >= kFirstSlot && n <= kLastSlot && n == std::floor(n);
}
// [Main] "saveflag" and "loadflag" of a deleted slot.
inline constexpr double kDeletedSlot = -56;

inline pwl::Var room_ending{"room_ending"}, saving_locked{"saving_locked"}, loaded{"loaded"}, loadflag{"loadflag"},
    saveflag{"saveflag"}, loadingFish{"loadingFish"}, time_lastsave{"time_lastsave"},
    usingNewSaveSystem{"usingNewSaveSystem"}, n_fish_dead{"n_fish_dead"}, n_fish_deadfloat{"n_fish_deadfloat"},
    n_fish_bombed{"n_fish_bombed"}, lure_fish{"lure_fish"}, sf{"sf"}, saved_datetime{"saved_datetime"},
    current_datetime{"current_datetime"}, days_elapsed{"days_elapsed"}, same_day{"same_day"}, password{"password"},
    gear_id{"gear_id"}, gear{"gear"}, keeper_time{"time"}, level{"level"}, legacy{"legacy"}, alarm{"alarm"},
    current_time{"current_time"}, time_written{"time_written"}, played_unsaved{"played_unsaved"},
    save_in_backup{"save_in_backup"};

inline pwl::Function ini_open{"ini_open"}, ini_close{"ini_close"}, ini_read_real{"ini_read_real"},
    ini_read_string{"ini_read_string"}, ini_write_real{"ini_write_real"}, ini_write_string{"ini_write_string"},
    ini_section_exists{"ini_section_exists"}, ini_section_delete{"ini_section_delete"},
    instance_number{"instance_number"};

// The main file, the legacy file and the backup file of slot n.
inline pwl::Value MainFile(const pwl::Value& slot)
{
    return "sdata" + pwl::Library::string(slot) + "n_beta.ini";
}
inline pwl::Value LegacyFile(const pwl::Value& slot)
{
    return "sdata" + pwl::Library::string(slot) + "n.ini";
}
inline pwl::Value BackupFile(const pwl::Value& slot)
{
    return "sdata" + pwl::Library::string(slot) + "n_backup.ini";
}

// The most records a list of the save files may hold ("count", "n_fish", "n_lamps").
inline constexpr double kMostRecords = 4096;
// A record count read from the open file: a whole number from 0 to kMostRecords; more is cut (with a debug line),
// anything else (negative, fractional, text) is 0. The count goes only as far as its records exist: record n exists
// when the section holds its key "f" + n + one of the `suffixes` (a count that names missing records is cut at the
// first one, with a debug line).
pwl::Value ReadCount(const char* section, const char* key, std::initializer_list<const char*> suffixes);
// The largest number a save of this game holds (money, experience, coordinates, date-times and ids stay far below).
inline constexpr double kLargestNumber = 1e15;
// A number of the open file, as ini_read_real reads it; a value no save of this game holds (not finite, or beyond
// kLargestNumber either way) gives `fallback` instead, with a debug line. A load reads several hundred keys: a
// section and key given as texts are looked up in the open file as they are, without a value made of either.
pwl::Value ReadNumber(const pwl::Value& section, const pwl::Value& key, const pwl::Value& fallback);
pwl::Value ReadNumber(const char* section, const pwl::Value& key, const pwl::Value& fallback);
pwl::Value ReadNumber(const char* section, const char* key, const pwl::Value& fallback);
// ini_read_string of the open file with an empty default, as a text that stays valid until the file changes.
const char* ReadText(const char* section, const char* key);
// ini_key_exists and ini_section_exists of the open file.
bool KeyExists(const char* section, const char* key);
bool SectionExists(const char* section);
// The fish object a species name read from a file names: an object of exactly that name that descends from `Fish`;
// -1 for anything else (no asset, another kind of asset, an object that is no fish).
pwl::Value FishObjectNamed(const pwl::Value& name);
// A fish of the species made at (x, y) for a record of a file, or -1. A species whose own code is not in this game
// yet makes only the base fish's record (no value, no experience, no lunge, nothing of its fight): such a fish is taken
// away again and the record skipped with its log line, so that nothing half made is appraised, hooked or set free.
pwl::Value MakeRecordFish(const pwl::Value& x, const pwl::Value& y, const pwl::Value& species);
// Writes a number into the open file; a value that is no number (a field never set) is written as `fallback`, the
// reader's default for the key, so that no field stops a save.
void WriteNumber(const pwl::Value& section, const pwl::Value& key, const pwl::Value& value, double fallback);
// A flag or state of an instance as the writers test it: a field never set is false, or no state.
inline bool IsSet(const pwl::Value& flag)
{
    return pwl::Flag(flag);
}
inline bool InState(const pwl::Value& state, double s)
{
    return !state.undefined() && state == s;
}
// Record n's key of a saved fish: "f" + n + suffix. A whole record number (every counter's) is written out here in
// one go; anything else takes the game's own number-to-text rule.
inline pwl::Value RecordKey(const pwl::Value& n, const char* suffix)
{
    if (n.is(ValueKind::Real) && n.real() >= 0 && n.real() < 1e9 && n.real() == std::floor(n.real()))
    {
        char key[96];
        std::snprintf(key, sizeof key, "f%lld%s", static_cast<long long>(n.real()), suffix);
        return key;
    }
    return "f" + pwl::Library::string(n) + suffix;
}

// A key of the open file laid out on the caller's stack, for the reads above: `prefix` + a (+ b), or record n's key
// as RecordKey makes it.
class KeyText
{
  public:
    KeyText(const char* prefix, int32_t a) { std::snprintf(m_text, sizeof m_text, "%s%d", prefix, a); }
    KeyText(const char* prefix, int32_t a, int32_t b) { std::snprintf(m_text, sizeof m_text, "%s%d%d", prefix, a, b); }
    KeyText(const pwl::Value& n, const char* suffix)
    {
        if (n.is(ValueKind::Real) && n.real() >= 0 && n.real() < 1e9 && n.real() == std::floor(n.real()))
            std::snprintf(m_text, sizeof m_text, "f%lld%s", static_cast<long long>(n.real()), suffix);
        else
            m_other = RecordKey(n, suffix);
    }
    const char* text() const { return m_other.is(ValueKind::String) ? m_other.text() : m_text; }
    pwl::Value value() const { return text(); }

  private:
    char m_text[96] = {};
    pwl::Value m_other;
};

// Whether the game's debug mode is on (a game that never set it is not debugging).
bool Debugging();
// The debug access code, a setting of the game: the environment's BRINEMOOR_DEBUG_CODE, "QUILLBERG" without it.
pwl::Value DebugAccessCode();
// Moves a file the game cannot use out of the way, as "<name>.kept1" or the next number that is free, saying why in
// the debug output. False when the file is missing or could not be moved.
bool KeepAside(const pwl::Value& file, const char* why);
// As KeepAside, but the file stays where it is: a copy of it is kept, so that the file is never missing.
bool KeepCopyAside(const pwl::Value& file, const char* why);
// The rod upgrades, the found hats and the broken rocks, written into and read from the open slot file.
void WriteGearSections();
void ReadGearSections();
// The loader's worn hat: the saved hat (`gear_id`) made at the save manager and put on.
void PutOnSavedHat(pwl::Instance& self);
// The sea as saved: the catch on the boat, the lamps, the fish on the lure, the dead, floating and stunned fish and
// the Elder Orwellian, written into the open file and read back at the loader's places. LoadElderOrwellian gives
// the saved "active", which the boat and lure readers use again.
void WriteBoatCatch();
void WriteLampsAndLure();
void WriteFishRecords();
void WriteElderOrwellian();
bool LoadElderOrwellian();
void LoadFishRecords();
void LoadBoatCatch(bool elderActive);
void LoadLampsAndLure(bool elderActive);
// Saved instance ids below this are no instance of any run.
inline constexpr double kFirstInstanceId = 100000;
// Whether a saved instance id names an existing instance (not an object) of exactly that object.
bool InstanceOf(const pwl::Value& id, const pwl::Value& object);
// The Elder Orwellian's cached Orwellian when it is still an Orwellian of this run; -1 otherwise.
pwl::Value GoodOrwellianCache();
// A saved Elder Orwellian on the boat or the lure stands for what the ascent left: the Elder itself while it is
// still up, the cached Orwellian once its time is past, else a Hollow Orwellian (the saved value then no longer
// holds). `zeroCounts` says whether a descend time of 0 counts as set (the boat's rule) or not (the lure's).
void ElderOrwellianRule(bool elderActive, bool zeroCounts, pwl::Value& species, pwl::Value& savedId, bool& keepValue);

// [Unlocks] (with [Main] "boat"), [Quest2] and [Catalog] into the open main file.
void WriteProgress(pwl::Instance& manager);
// Reading them back at their three places: the icons, rods ("activerod"), lures and boats; the tools; the quests and
// the catalogue (populations aged by the days since the save).
void LoadUnlocks(pwl::Instance& manager);
void LoadTools();
void LoadQuestsAndCatalog(pwl::Instance& manager);

} // namespace game::save
