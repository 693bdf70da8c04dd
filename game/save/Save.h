// The save manager: the slot files and "meta.ini", the save triggers, the main writer and the loader. The objects and
// variables they share and the scripts other files call.
#pragma once

#include "fish/Fish.h"

PWL_DECLARE_SCRIPT(ini_fish_count_initialize)
PWL_DECLARE_SCRIPT(ini_fish_count_save)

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
// [Main] "saveflag" and "loadflag" of a deleted slot.
inline constexpr double kDeletedSlot = -56;

inline pwl::Var room_ending{"room_ending"}, saving_locked{"saving_locked"}, loaded{"loaded"}, loadflag{"loadflag"},
    saveflag{"saveflag"}, loadingFish{"loadingFish"}, time_lastsave{"time_lastsave"},
    usingNewSaveSystem{"usingNewSaveSystem"}, n_fish_dead{"n_fish_dead"}, n_fish_deadfloat{"n_fish_deadfloat"},
    n_fish_bombed{"n_fish_bombed"}, lure_fish{"lure_fish"}, sf{"sf"}, saved_datetime{"saved_datetime"},
    current_datetime{"current_datetime"}, days_elapsed{"days_elapsed"}, same_day{"same_day"}, password{"password"},
    gear_id{"gear_id"}, gear{"gear"}, keeper_time{"time"}, level{"level"}, legacy{"legacy"}, alarm{"alarm"},
    current_time{"current_time"};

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

// Whether the game's debug mode is on (a game that never set it is not debugging).
bool Debugging();
// The debug access code, a setting of the game: the environment's BRINEMOOR_DEBUG_CODE, "QUILLBERG" without it.
pwl::Value DebugAccessCode();
// Moves a file the game cannot use out of the way, as "<name>.kept1" or the next number that is free, saying why in
// the debug output. False when the file is missing or could not be moved.
bool KeepAside(const pwl::Value& file, const char* why);
// The rod upgrades, the found hats and the broken rocks, written into and read from the open slot file.
void WriteGearSections();
void ReadGearSections();
// The loader's worn hat: the saved hat (`gear_id`) made at the save manager and put on.
void PutOnSavedHat(pwl::Instance& self);
// Says once in the debug output that a section of the save files is not written or read yet.
void NotYet(const char* what);

// [Unlocks] (with [Main] "boat"), [Quest2] and [Catalog] into the open main file.
void WriteProgress(pwl::Instance& manager);
// Reading them back at their three places: the icons, rods ("activerod"), lures and boats; the tools; the quests and
// the catalogue (populations aged by the days since the save).
void LoadUnlocks(pwl::Instance& manager);
void LoadTools();
void LoadQuestsAndCatalog(pwl::Instance& manager);

} // namespace game::save
