// The loader, SaveManager user event 3: slot `loadflag` back into the running game. It chooses the file (the main
// file, else the backup, else the legacy file), starts a new game for a new or deleted slot, otherwise restores the
// sections in a fixed order, and ends with the same closing work on both roads. A main file that exists but holds no
// whole game ([Main] missing, or its "saveflag") cannot be a save of the game's writer: it is kept aside under a name
// of its own before anything can overwrite it, and the slot's backup, when it holds a game, is read in its place.
#include "save/Save.h"

#include "IO/Ini.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

PWL_DECLARE_SCRIPT(is_it_night)
PWL_DECLARE_SCRIPT(set_night)

namespace game::save
{
namespace
{
using fish::event_user;
using fish::Keeper;
using fish::show_debug_message;
using fish::x;
using fish::y;
pwl::Object GameModeMenu_{"GameModeMenu", 335}, BoatData{"BoatData", 272};
pwl::Var ORIGIN_X{"ORIGIN_X"}, nightfallUnlocked{"nightfallUnlocked"}, torby_are_extinct{"torby_are_extinct"},
    n_screenshots{"n_screenshots"}, RealismMode{"RealismMode"}, experience{"experience"}, hasBeenSold{"hasBeenSold"},
    counter{"counter"}, wasRealismPlayed{"wasRealismPlayed"}, follow_species{"follow_species"},
    follow_fish{"follow_fish"}, ABGroup{"ABGroup"}, ABGroupName{"ABGroupName"}, nGroups{"nGroups"}, o_boom{"o_boom"},
    count{"count"}, object{"object"}, stayOutAtNight{"stayOutAtNight"}, thin_protected_timer{"thin_protected_timer"},
    thin_ratio{"thin_ratio"};
pwl::Function date_day_span{"date_day_span"}, date_get_day_of_year{"date_get_day_of_year"},
    string_upper{"string_upper"}, asset_get_index{"asset_get_index"}, array_length_1d{"array_length_1d"},
    irandom{"irandom"}, file_exists{"file_exists"}, file_attributes{"file_attributes"},
    ini_key_delete{"ini_key_delete"}, file_text_open_read{"file_text_open_read"}, file_text_eof{"file_text_eof"},
    file_text_read_string{"file_text_read_string"}, file_text_readln{"file_text_readln"},
    file_text_close{"file_text_close"};
// file_attributes: a folder or a file of any kind; a symbolic link.
constexpr double kAnyEntry = 16 | 32, kLink = 1024;
pwl::Extension steam_set_achievement{"steam_set_achievement"};
pwl::Global debug{"debug"};
// A save of an older version counts at most this many catch quests given.
constexpr int32_t kOldQuestCount = 31;

pwl::Value Real(const char* section, const char* key, const pwl::Value& fallback)
{
    return ReadNumber(section, key, fallback);
}

// Runs a user event of every instance of an object.
void UserEvent(const pwl::Object& object, int32_t n)
{
    pwl::with(object, [&] { event_user(n); });
}

// Falls back to the legacy file of the slot, which grants a legacy.
pwl::Value FallBackToLegacy(const pwl::Value& slot)
{
    ini_close();
    ini_open(LegacyFile(slot));
    instance_create(0, 0, Message_NewSave.index());
    Keeper[legacy] += 1;
    return LegacyFile(slot);
}

// When the main file cannot be used: the slot's backup, when it holds a game, is read in its place (no legacy is
// granted for it). False, with the document as it was, when there is none.
bool RecoverFromBackup(const pwl::Value& slot)
{
    const pwl::Value backup = BackupFile(slot);
    if (!file_exists(backup)) return false;
    ini_close();
    ini_open(backup);
    if (SectionExists("Main") && Real("Main", "saveflag", kDeletedSlot) > 0)
    {
        show_debug_message("The main save file of slot " + pwl::Library::string(slot) +
                           " could not be read; loading its backup " + backup + " instead.");
        return true;
    }
    show_debug_message("The backup " + backup + " holds no game either.");
    ini_close();
    ini_open(MainFile(slot));
    return false;
}

// Opens the file the slot is read from and gives its name: the main file, else (when the main file is missing,
// holds no [Main] or has lost its "saveflag", the first key its writer writes) the backup when it holds a game, else
// the legacy file. A main file that holds something but no whole game is kept aside before anything can overwrite
// it. `blocked` is set when something that cannot be read stands in the main file's place (a folder, a pipe, a file
// this user may not read) and no backup stands in for it: nothing may then be written over it. A main file that is a
// symbolic link to a file inside the save folder is read and saved through (the link stays); any other link is kept
// as it is, never followed, and the game is saved in the slot's backup instead (`inBackup`).
pwl::Value OpenSlot(const pwl::Value& slot, bool& blocked, bool& inBackup)
{
    const pwl::Value main = MainFile(slot);
    blocked = false;
    inBackup = false;
    const bool link = file_attributes(main, kLink) != 0;
    if (link && file_exists(main))
        show_debug_message("Save file " + main +
                           " is a symbolic link to a file inside the save folder: the game is read and saved through "
                           "it, and the link stays.");
    else if (link)
    {
        show_debug_message("Save file " + main +
                           " is a symbolic link that leads to no file inside the save folder: it is not followed and "
                           "stays as it is; the game is saved in the slot's backup " +
                           BackupFile(slot) + " instead.");
        inBackup = true;
        return RecoverFromBackup(slot) ? BackupFile(slot) : FallBackToLegacy(slot);
    }
    if (!file_exists(main) && file_attributes(main, kAnyEntry) != 0)
    {
        show_debug_message("Save file " + main +
                           " cannot be read: it is a folder, a pipe or a file this user may not read.");
        if (RecoverFromBackup(slot)) return BackupFile(slot);
        show_debug_message("Nothing is saved over " + main + " in this game.");
        blocked = true;
        return FallBackToLegacy(slot);
    }
    ini_open(main);
    if (SectionExists("Main") && KeyExists("Main", "saveflag")) return main;
    if (!file_exists(main)) return RecoverFromBackup(slot) ? BackupFile(slot) : FallBackToLegacy(slot);
    const char* why = SectionExists("Main") ? "has lost its [Main] \"saveflag\"" : "holds no game";
    if (KeepAside(main, why) && RecoverFromBackup(slot)) return BackupFile(slot);
    return FallBackToLegacy(slot);
}

// Lines longer than this are no save of this game's writer (its longest are names of a few dozen letters).
constexpr size_t kLongestLine = 4096;

// The lines of megabytes a damaged or tampered file holds are taken out of the open document (the file is kept aside
// whole first), so that no save carries them on; every other key, the game's or not, stays.
void DropLongLines(const pwl::Value& file)
{
    // The open document is the file, read whole when it was opened: a file no longer than a line may be holds none.
    const IniFile* open = Ini_Current();
    if (open && file.is(ValueKind::String) && file.text() && open->FileName() == file.text() &&
        open->SourceLength() >= 0 && open->SourceLength() <= int64_t(kLongestLine))
        return;
    const pwl::Value text = file_text_open_read(file);
    if (text < 0) return;
    std::vector<std::pair<std::string, std::string>> drop; // (section, key); an empty key drops the section
    std::string section;
    while (!file_text_eof(text))
    {
        const std::string line = file_text_read_string(text).text();
        file_text_readln(text);
        const size_t first = line.find_first_not_of(" \t"), close = line.find(']');
        const bool header = first != std::string::npos && line[first] == '[';
        if (header) section = line.substr(first + 1, close == std::string::npos ? close : close - first - 1);
        if (line.size() <= kLongestLine) continue;
        if (header)
        {
            drop.emplace_back(section, "");
            continue;
        }
        std::string key = line.substr(0, line.find('='));
        key.erase(key.find_last_not_of(" \t") + 1);
        key.erase(0, key.find_first_not_of(" \t"));
        drop.emplace_back(section, key);
    }
    file_text_close(text);
    if (drop.empty()) return;
    KeepCopyAside(file, "holds lines longer than any save of this game");
    for (const auto& [s, k] : drop)
    {
        show_debug_message("A line of " + file + " in [" + pwl::Value(s.substr(0, 64).c_str()) +
                           "] is longer than any save of this game: it is left out.");
        if (k.empty())
            ini_section_delete(s.c_str());
        else
            ini_key_delete(s.c_str(), k.c_str());
    }
}

// The values of an INI file as its lines hold them, by section and key (the first of each), quotes taken off.
std::map<std::pair<std::string, std::string>, std::string> FileValues(const pwl::Value& file)
{
    std::map<std::pair<std::string, std::string>, std::string> values;
    const pwl::Value text = file_text_open_read(file);
    if (text < 0) return values;
    std::string section;
    while (!file_text_eof(text))
    {
        std::string line = file_text_read_string(text).text();
        file_text_readln(text);
        if (line.size() > kLongestLine) continue;
        const auto trim = [](std::string t)
        {
            t.erase(t.find_last_not_of(" \t\r") + 1);
            t.erase(0, t.find_first_not_of(" \t"));
            return t;
        };
        line = trim(line);
        if (!line.empty() && line.front() == '[')
        {
            section = line.substr(1, line.find(']') == std::string::npos ? std::string::npos : line.find(']') - 1);
            continue;
        }
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        std::string value = trim(line.substr(equals + 1));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        values.emplace(std::make_pair(section, trim(line.substr(0, equals))), value);
    }
    file_text_close(text);
    return values;
}

// A number as the game's writer writes one: the whole text a finite number no larger than any save holds.
bool GoodNumber(const std::string& text)
{
    if (text.empty()) return false;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    return end && *end == 0 && std::isfinite(v) && std::abs(v) <= kLargestNumber;
}

// A main file whose numbers are damaged (no number, not finite, beyond any save) would have them read as their keys'
// defaults, and the next save would write those defaults over the good values of the backup as well: where the
// slot's backup holds a good number under the same key, the backup's value is taken into the open document instead,
// and the log says so.
void TakeDamagedNumbersFromBackup(const pwl::Value& file, const pwl::Value& slot)
{
    if (file != MainFile(slot) || !file_exists(BackupFile(slot))) return;
    const auto backup = FileValues(BackupFile(slot));
    for (const auto& [where, value] : FileValues(file))
    {
        if (GoodNumber(value)) continue;
        const auto good = backup.find(where);
        if (good == backup.end() || !GoodNumber(good->second)) continue;
        const pwl::Value section = where.first.c_str(), key = where.second.c_str();
        show_debug_message("[" + section + "] \"" + key + "\" of " + file + " holds " +
                           pwl::Value(value.substr(0, 64).c_str()) +
                           ", which no save of this game holds; the backup's " + pwl::Value(good->second.c_str()) +
                           " is read in its place.");
        ini_write_string(section, key, good->second.c_str());
    }
}

// The date of the save and the debug state.
void DateAndDebug(pwl::Instance& self)
{
    self[saved_datetime] = Real("Main", "datetime", fish::date_current_datetime());
    self[current_datetime] = fish::date_current_datetime();
    self[days_elapsed] = date_day_span(self[saved_datetime], self[current_datetime]);
    self[same_day] = date_get_day_of_year(self[current_datetime]) == date_get_day_of_year(self[saved_datetime]);
    self[password] = string_upper(ini_read_string("Fac", "password", ""));
    if (self[password] == DebugAccessCode()) debug = true;
    if (!Debugging()) return;
    for (pwl::Instance& fac : pwl::with(FishActivationController))
    {
        show_debug_message("Loading Fish Activation Controler...");
        const pwl::Value species = ini_read_string("Fac", "f0_spec", "");
        if (species == "") continue;
        show_debug_message("Follow species string loaded: " + species);
        fac[follow_species] = asset_get_index(species);
        fac[follow_fish] = ini_associate_fish("Fac", 0, false, false);
    }
}

// The Keeper's values.
void KeeperValues()
{
    for (pwl::Instance& keeper : pwl::with(Keeper))
    {
        keeper[x] = Real("Main", "xPos", keeper[x]);
        keeper[nightfallUnlocked] = Real("Main", "nightfall", false);
        keeper[fish::sold_shaku] = Real("Main", "sos", keeper[fish::sold_shaku]);
        keeper[torby_are_extinct] = Real("Main", "torbyextinct", false);
        if (keeper[torby_are_extinct]) steam_set_achievement("extinction");
        keeper[RealismMode] = Real("Main", "realism", false);
        keeper[n_screenshots] = Real("Main", "nscreens", 0);
        keeper[fish::dollars] = Real("Main", "dollars", 0);
        const pwl::Value sold = Real("Main", "kingsold", false);
        for (pwl::Instance& king : pwl::with(Ancient_Kingfish))
            king[hasBeenSold] = sold;
        keeper[level] = Real("Main", "level", 0);
        keeper[experience] = Real("Main", "experience", 0);
        keeper[legacy] = keeper[legacy] + Real("Main", "leg", 0);
        const pwl::Value n = array_length_1d(keeper[counter]);
        for (pwl::Value i = 0; i < n; ++i)
            keeper[counter][i] = Real("Main", KeyText("counter", i.int32()).text(), 0);
        keeper[wasRealismPlayed] = Real("Main", "RealismPlayed", false);
        if (!keeper[wasRealismPlayed] && n > 8 && keeper[counter][8] > kOldQuestCount)
            keeper[counter][8] = kOldQuestCount;
    }
}

// The boat in use: the model of the saved entry, when the entry has one ("No Boat", entry 0, and -1 make none).
void BoatInUse()
{
    const pwl::Value b = Real("Main", "boat", -1);
    if (!(b > 0) || !fish::instance_exists(BoatData.index())) return;
    if (!(b < array_length_1d(BoatData[object]))) return;
    const pwl::Value model = BoatData[object][b];
    if (model > 0) instance_create(0, 0, model);
}

// Without a boat nothing moves the cat from the jetty, and the shop's icons wait for it there: a slot whose cat
// stands elsewhere with no boat (a damaged or hand-edited one; "xPos" far out at sea, "boat" -1) would leave the player
// no way on. It is loaded with the cat at the jetty, and the log says so.
void CatAtTheJettyWithoutABoat(const pwl::Value& file)
{
    if (fish::instance_exists(Boat.index())) return;
    for (pwl::Instance& keeper : pwl::with(Keeper))
    {
        const pwl::Value jetty = keeper[ORIGIN_X];
        if (jetty.undefined() || keeper[x] == jetty) continue;
        show_debug_message("Save file " + file + " holds the cat at x " + pwl::Library::string(keeper[x]) +
                           " without a boat, where it could never move: the game is loaded with the cat at the "
                           "jetty.");
        keeper[x] = jetty;
    }
}

// The analytics group's name (nothing of this game writes it).
void AnalyticsGroup()
{
    for (pwl::Instance& analytics : pwl::with(Analytics))
    {
        const pwl::Value groups = analytics[nGroups];
        for (pwl::Value i = 0; !groups.undefined() && i < groups; ++i)
            analytics[ABGroup][i] = 0;
        analytics[ABGroupName] = ini_read_string("ABGroups", "name", "DEFAULT_ERROR");
    }
}

// The Orwell rank; a file without one takes it from the Orwellians caught.
void OrwellRank()
{
    using fish::CatalogData;
    using fish::orwell_rank;
    Keeper[orwell_rank] = Real("Main", "orank", -1);
    Keeper[o_boom] = Real("Main", "obm", false);
    if (Keeper[orwell_rank] < 0)
    {
        Keeper[orwell_rank] = 0;
        if (fish::instance_exists(CatalogData.index()))
        {
            CatalogData[count][3][16] = -1;
            if (CatalogData[count][0][53] > 0) Keeper[orwell_rank] = 1;
            if (CatalogData[count][0][53] >= 5) Keeper[orwell_rank] = 2;
        }
    }
    UserEvent(fish::EOH, 3);
}

void TraceCowfish(const char* when)
{
    for (pwl::Instance& cow : pwl::with(Cowfish))
        show_debug_message(pwl::Value(when) + " Cowfish state and x: " + state_to_string(cow[fish::state]) + " " +
                           pwl::Library::string(cow[x]));
}

// The closing work of both roads.
void Close(pwl::Instance& self)
{
    ini_close();
    UserEvent(Analytics, 1);
    self[saving_locked] = false;
    TraceCowfish("[SAVEMANAGER USER 3 END]");
    if (is_it_night())
    {
        show_debug_message("Thin protected all sleepy fish.");
        for (pwl::Instance& f : pwl::with(fish::Fish))
            if (!f[stayOutAtNight]) f[thin_protected_timer] = irandom(120) + 30;
    }
    UserEvent(fish::CatalogData, 3);
    for (pwl::Instance& f : pwl::with(fish::Fish))
        f[fish::image_yscale] = pwl::Library::sign(f[fish::image_yscale]) * pwl::Library::abs(f[fish::image_xscale]);
    for (pwl::Instance& thinner : pwl::with(FishThinner))
    {
        const pwl::Value ratio = thinner[thin_ratio];
        thinner[thin_ratio] = 1;
        event_user(0);
        thinner[thin_ratio] = ratio;
    }
    TraceCowfish("[AFTER THINNING]");
    set_night();
}
} // namespace
} // namespace game::save

PWL_EVENT(SaveManager, User, 3)
{
    using namespace game::save;
    self[lure_fish] = -1;
    UserEvent(Analytics, 15);
    const pwl::Value slot = self[loadflag];
    bool blocked = false, inBackup = false;
    pwl::Value file = OpenSlot(slot, blocked, inBackup);
    self[save_in_backup] = inBackup;
    if (Real("Main", "saveflag", 1) == kDeletedSlot) file = FallBackToLegacy(slot);
    const pwl::Value lf = Real("Main", "loadflag", kDeletedSlot);
    self[sf] = Real("Main", "saveflag", kDeletedSlot);
    if (!(self[sf] > 0) && !(lf > 0))
    {
        UserEvent(Analytics, 0);
        instance_create(0, 0, GameModeMenu_.index());
        Close(self);
        self[saving_locked] = blocked;
        return;
    }
    DropLongLines(file);
    TakeDamagedNumbersFromBackup(file, slot);
    DateAndDebug(self);
    KeeperValues();
    self[gear_id] = Real("Main", "gear", -1);
    PutOnSavedHat(self);
    const bool elderActive = LoadElderOrwellian();
    LoadFishRecords();
    ini_section_delete("Fishes");
    LoadUnlocks(self);
    BoatInUse();
    CatAtTheJettyWithoutABoat(file);
    LoadBoatCatch(elderActive);
    LoadLampsAndLure(elderActive);
    LoadTools();
    AnalyticsGroup();
    LoadQuestsAndCatalog(self);
    OrwellRank();
    ReadGearSections();
    Close(self);
    self[saving_locked] = blocked;
}
