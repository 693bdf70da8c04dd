// SaveManager: the save controller. It keeps itself single, takes the slot from "meta.ini", loads it on its first
// step, saves on a timer that waits while the player is busy, on every room end and on request.
#include "save/Save.h"

#include <string>
#include <vector>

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
    environment_get_variable{"environment_get_variable"}, file_exists{"file_exists"}, file_rename{"file_rename"},
    file_copy{"file_copy"}, file_delete{"file_delete"}, file_attributes{"file_attributes"};
// file_attributes: a folder or a file of any kind.
constexpr double kAnyEntry = 16 | 32;
pwl::Global debug{"debug"};
// Steps the autosave waits after the player was last busy, and between autosaves.
constexpr int32_t kBusyDelay = 300, kAutosaveEvery = 1800;
// The rate-limited request saves at most once in this many milliseconds.
constexpr double kRateLimit = 300000;
// Play that never pauses (cast after cast: the autosave waits all along) is saved at the first moment of rest (the
// button up, the lure back on the rod: after a landing, a sale, a cast reeled in) once this many milliseconds have
// passed since the last save, so that a crash, a power cut or a kill loses at most a few minutes of it.
constexpr double kPlaySaveEvery = 120000;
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

namespace
{
// The most copies kept of one file: the oldest goes when another would be one too many.
constexpr int32_t kMostKept = 5;

pwl::Value KeptName(const pwl::Value& file, int32_t n)
{
    return file + ".kept" + pwl::Library::string(n);
}

// The first "<file>.kept<n>" that is free, n from 1 (the oldest) to kMostKept. When all are taken the oldest is
// deleted and the others move down by one, so that the newest is always the highest number.
pwl::Value FreeKeptName(const pwl::Value& file)
{
    for (int32_t n = 1; n <= kMostKept; ++n)
        if (!file_exists(KeptName(file, n)) && file_attributes(KeptName(file, n), kAnyEntry) == 0)
            return KeptName(file, n);
    file_delete(KeptName(file, 1));
    for (int32_t n = 2; n <= kMostKept; ++n)
        file_rename(KeptName(file, n), KeptName(file, n - 1));
    return KeptName(file, kMostKept);
}
} // namespace

bool KeepCopyAside(const pwl::Value& file, const char* why)
{
    if (!file_exists(file)) return false;
    const pwl::Value kept = FreeKeptName(file);
    if (file_copy(file, kept) >= 0 && file_exists(kept))
    {
        show_debug_message("Save file " + file + " " + why + "; a copy of it is kept as " + kept);
        return true;
    }
    show_debug_message("Save file " + file + " " + why + " and no copy of it could be kept");
    return false;
}

bool KeepAside(const pwl::Value& file, const char* why)
{
    if (!file_exists(file)) return false;
    const pwl::Value kept = FreeKeptName(file);
    if (file_rename(file, kept))
    {
        show_debug_message("Save file " + file + " " + why + "; it is kept as " + kept);
        return true;
    }
    show_debug_message("Save file " + file + " " + why + " and could not be kept aside");
    return false;
}

namespace
{
pwl::Function file_find_first{"file_find_first"}, file_find_next{"file_find_next"}, file_find_close{"file_find_close"};

// The slot number of a main file's or backup's name ("sdata" + slot + suffix); 0 for any other name.
double SlotOf(const std::string& name, const std::string& suffix)
{
    if (name.size() <= 5 + suffix.size() || name.compare(0, 5, "sdata") != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return 0;
    const std::string digits = name.substr(5, name.size() - 5 - suffix.size());
    if (digits.size() > 6 || digits.find_first_not_of("0123456789") != std::string::npos || digits[0] == '0') return 0;
    const double slot = std::stod(digits);
    return IsGameSlot(slot) ? slot : 0;
}

// One slot's game as its file holds it.
struct SlotGame
{
    double slot = 0, when = 0;
    pwl::Value level, dollars, realism, hat;
};

// The games the slots hold: from the main files, from the backup of a slot whose main file holds none.
std::vector<SlotGame> SavedGames()
{
    std::vector<SlotGame> games;
    std::vector<double> seen; // slots with a main file: a deleted one's backup stays unread
    for (const char* suffix : {"n_beta.ini", "n_backup.ini"})
    {
        std::vector<std::string> names;
        for (pwl::Value name = file_find_first(pwl::Value("sdata*") + suffix, 0); name != ""; name = file_find_next())
            names.push_back(name.text());
        file_find_close();
        for (const std::string& name : names)
        {
            const double slot = SlotOf(name, suffix);
            bool known = slot <= 0;
            for (double s : seen)
                known = known || s == slot;
            if (known) continue;
            seen.push_back(slot);
            ini_open(name.c_str());
            if (ReadNumber("Main", "saveflag", kDeletedSlot) > 0)
                games.push_back({slot, ReadNumber("Main", "datetime", 0).real(), ReadNumber("Main", "level", 0),
                                 ReadNumber("Main", "dollars", 0), ReadNumber("Main", "realism", false),
                                 ReadNumber("Main", "gear", -1)});
            ini_close();
        }
    }
    return games;
}

// The game saved last (by its [Main] "datetime"); null when no slot holds one.
const SlotGame* LatestGame(const std::vector<SlotGame>& games)
{
    const SlotGame* last = games.empty() ? nullptr : &games.front();
    for (const SlotGame& g : games)
        if (g.when > last->when) last = &g;
    return last;
}

// A start without "meta.ini" (never written, or lost) makes it again from the slots that hold a game, so that the
// game goes on in the slot saved last and the slot menu shows every saved game: the summaries from the slots, the
// slot of the latest game as the default.
void RebuildMeta()
{
    if (file_exists(kMetaFile)) return;
    const std::vector<SlotGame> games = SavedGames();
    const SlotGame* last = LatestGame(games);
    if (!last) return;
    ini_open(kMetaFile);
    ini_write_real("header", "defaultsave", last->slot);
    for (const SlotGame& g : games)
    {
        const pwl::Value section = "save" + pwl::Library::string(g.slot);
        ini_write_real(section, "nss", 1);
        ini_write_real(section, "Used", true);
        ini_write_real(section, "Level", g.level);
        ini_write_real(section, "Dollars", g.dollars);
        ini_write_string(section, "Mode", g.realism ? "Realism" : "Classic");
        // A worn hat's name is known only once the hat is made: the next save writes it.
        if (!(g.hat >= 0)) ini_write_string(section, "Hat", "No hat.");
    }
    ini_close();
    show_debug_message("meta.ini was missing: made again from the saved slots; slot " +
                       pwl::Library::string(last->slot) + ", saved last, is loaded.");
}

// The slot the game opens: "meta.ini"'s [header] "defaultsave" when it names a slot of the game. Anything else (a
// number beyond the slots, a fraction, text) would open a new empty game in a slot no card shows, under a file name
// such as "sdata7.50n_beta.ini", while the player's game stays unread: the slot saved last is opened instead (the
// first slot when none holds a game), and the log says so. "meta.ini" must be open.
double StartSlot()
{
    const pwl::Value named = ReadNumber("header", "defaultsave", kDefaultSlot);
    if (named.is(ValueKind::Real) && IsGameSlot(named.real())) return named.real();
    const pwl::Value text = ini_read_string("header", "defaultsave", "");
    ini_close();
    const std::vector<SlotGame> games = SavedGames();
    const SlotGame* last = LatestGame(games);
    const double slot = last ? last->slot : kDefaultSlot;
    const std::string said = "meta.ini names \"" + std::string(text.text()).substr(0, 64) + "\" as the slot to open";
    show_debug_message(pwl::Value(said.c_str()) + ", which is no slot of the game; slot " + pwl::Library::string(slot) +
                       (last ? ", saved last, is opened." : ", the first, is opened."));
    ini_open(kMetaFile);
    return slot;
}
} // namespace

} // namespace game::save

PWL_EVENT(SaveManager, Create, 0)
{
    using namespace game::save;
    SaveManager[room_ending] = false;
    Keeper[keeper_time] = pwl::builtin(current_time);
    if (instance_number(SaveManager.index()) > 1) game::fish::instance_destroy();
    // Nothing is written before the slot has been read: a room that ends before the first step (a quit as the world
    // opens) must not save the empty game of the objects' Create events over the slot. The loader unlocks saving.
    self[saving_locked] = true;
    self[loaded] = false;
    RebuildMeta();
    ini_open(kMetaFile);
    self[loadflag] = StartSlot();
    self[saveflag] = self[loadflag];
    self[usingNewSaveSystem] = ReadNumber("save" + string(self[loadflag]), "nss", 1);
    self[usingNewSaveSystem] = 1;
    ini_close();
    self[time_lastsave] = pwl::builtin(current_time);
    self[time_written] = pwl::builtin(current_time);
    self[played_unsaved] = false;
    self[save_in_backup] = false;
    self[loadingFish] = false;
}

// Holds the autosave back while the left button is held or the lure is out; loads on the first step.
PWL_EVENT(SaveManager, Step, 0)
{
    using namespace game::save;
    const bool busy = mouse_check_button(1) || Lure[state] != 0;
    if (busy)
    {
        self[alarm][8] = max(self[alarm][8], kBusyDelay);
        self[played_unsaved] = true;
    }
    else if (IsSet(self[played_unsaved]) && !IsSet(self[saving_locked]) &&
             pwl::builtin(current_time) - self[time_written] >= kPlaySaveEvery)
        event_user(1);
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
