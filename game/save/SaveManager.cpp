// SaveManager: the save controller. It keeps itself single, takes the slot from "meta.ini", loads it on its first
// step, saves on a timer that waits while the player is busy, on every room end and on request.
#include "save/Save.h"

namespace game::save
{
namespace
{
using fish::event_user;
using fish::Keeper;
using fish::Lure;
using fish::show_debug_message;
using fish::state;
pwl::Function mouse_check_button{"mouse_check_button"}, variable_global_exists{"variable_global_exists"},
    environment_get_variable{"environment_get_variable"}, file_exists{"file_exists"}, file_rename{"file_rename"};
pwl::Global debug{"debug"};
// Steps the autosave waits after the player was last busy, and between autosaves.
constexpr int32_t kBusyDelay = 300, kAutosaveEvery = 1800;
// The rate-limited request saves at most once in this many milliseconds.
constexpr double kRateLimit = 300000;
} // namespace

bool Debugging()
{
    return variable_global_exists("debug") && static_cast<bool>(debug);
}

pwl::Value DebugAccessCode()
{
    const pwl::Value code = environment_get_variable("BRINEMOOR_DEBUG_CODE");
    return code == "" ? pwl::Value("QUILLBERG") : code;
}

bool KeepAside(const pwl::Value& file, const char* why)
{
    if (!file_exists(file)) return false;
    pwl::Value kept;
    for (pwl::Value n = 1;; ++n)
    {
        kept = file + ".kept" + pwl::Library::string(n);
        if (!file_exists(kept)) break;
    }
    if (file_rename(file, kept))
    {
        show_debug_message("Save file " + file + " " + why + "; it is kept as " + kept);
        return true;
    }
    show_debug_message("Save file " + file + " " + why + " and could not be kept aside");
    return false;
}

} // namespace game::save

PWL_EVENT(SaveManager, Create, 0)
{
    using namespace game::save;
    SaveManager[room_ending] = false;
    Keeper[keeper_time] = pwl::builtin(current_time);
    if (instance_number(SaveManager.index()) > 1) game::fish::instance_destroy();
    self[saving_locked] = false;
    self[loaded] = false;
    ini_open(kMetaFile);
    self[loadflag] = ini_read_real("header", "defaultsave", kDefaultSlot);
    self[saveflag] = self[loadflag];
    self[usingNewSaveSystem] = ini_read_real("save" + string(self[loadflag]), "nss", 1);
    self[usingNewSaveSystem] = 1;
    ini_close();
    self[time_lastsave] = pwl::builtin(current_time);
    self[loadingFish] = false;
}

// Holds the autosave back while the left button is held or the lure is out; loads on the first step.
PWL_EVENT(SaveManager, Step, 0)
{
    using namespace game::save;
    if (mouse_check_button(1) || Lure[state] != 0) self[alarm][8] = max(self[alarm][8], kBusyDelay);
    Keeper[keeper_time] = pwl::builtin(current_time);
    if (!self[loaded])
    {
        self[loaded] = true;
        event_user(0);
    }
}

// The autosave.
PWL_EVENT(SaveManager, Alarm, 8)
{
    using namespace game::save;
    self[alarm][8] = kAutosaveEvery;
    event_user(1);
}

// Load request: go on saving into the slot that is loaded.
PWL_EVENT(SaveManager, User, 0)
{
    using namespace game::save;
    self[saveflag] = self[loadflag];
    event_user(3);
}

// Save request: the main writer decides whether anything is written.
PWL_EVENT(SaveManager, User, 1)
{
    game::save::event_user(4);
}

// Rate-limited save request: at most once in five minutes.
PWL_EVENT(SaveManager, User, 2)
{
    using namespace game::save;
    if (pwl::builtin(current_time) - self[time_lastsave] > kRateLimit)
    {
        self[time_lastsave] = pwl::builtin(current_time);
        event_user(1);
    }
}

PWL_EVENT(SaveManager, User, 6) {}

// Every room end saves (waking the deactivated fish first) and, above level 10, writes the backup.
PWL_EVENT(SaveManager, Other, 5)
{
    using namespace game::save;
    SaveManager[room_ending] = true;
    event_user(1);
    SaveManager[room_ending] = false;
    if (Keeper[level] > 10) event_user(5);
}
