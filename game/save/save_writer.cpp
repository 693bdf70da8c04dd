// The main writer, SaveManager user event 4: the running game into the main file of slot `saveflag`, section by
// section in a fixed order, then the slot's summary into "meta.ini". The file is updated in place: keys this save
// does not write keep an earlier save's value, and lists of records go by their count key. The engine replaces a file
// only once its new text is whole on the disk.
#include "save/Save.h"

#include <string>
#include <utility>
#include <vector>

namespace game::save
{
namespace
{
using fish::Keeper;
using fish::show_debug_message;
pwl::Var nightfallUnlocked{"nightfallUnlocked"}, torby_are_extinct{"torby_are_extinct"}, n_screenshots{"n_screenshots"},
    RealismMode{"RealismMode"}, experience{"experience"}, obj_king{"obj_king"}, hasBeenSold{"hasBeenSold"},
    rod_id{"rod_id"}, counter{"counter"}, o_boom{"o_boom"}, follow_species{"follow_species"},
    follow_fish{"follow_fish"}, name{"name"};
pwl::Function instance_activate_object{"instance_activate_object"}, array_length_1d{"array_length_1d"},
    object_exists{"object_exists"}, file_exists{"file_exists"}, file_text_open_read{"file_text_open_read"},
    file_text_eof{"file_text_eof"}, file_text_read_string{"file_text_read_string"},
    file_text_readln{"file_text_readln"}, file_text_close{"file_text_close"};
// Every save records the speed the game runs at (nothing reads it back).
constexpr int32_t kSavedRoomSpeed = 30;
constexpr int32_t kMaxSavedRank = 1000;

void Real(const pwl::Value& section, const pwl::Value& key, const pwl::Value& value)
{
    ini_write_real(section, key, value);
}

// [Main], the Keeper's part: its flags, position, mode, money, level, experience, legacies, rod, hat and counters.
void MainKeeperValues()
{
    using fish::x;
    for (pwl::Instance& keeper : pwl::with(Keeper))
    {
        Real("Main", "nightfall", keeper[nightfallUnlocked]);
        Real("Main", "sos", keeper[fish::sold_shaku]);
        Real("Main", "RoomSpeed", kSavedRoomSpeed);
        Real("Main", "xPos", keeper[x]);
        Real("Main", "RealismPlayed", true);
        Real("Main", "torbyextinct", keeper[torby_are_extinct]);
        Real("Main", "nscreens", keeper[n_screenshots]);
        Real("Main", "realism", keeper[RealismMode]);
        Real("Main", "dollars", keeper[fish::dollars]);
        // Without the kingfish or the rod the key keeps what an earlier save wrote.
        const pwl::Value king = keeper[obj_king];
        if (!king.undefined() && fish::instance_exists(king)) Real("Main", "kingsold", pwl::at(king, hasBeenSold));
        Real("Main", "level", keeper[level]);
        Real("Main", "experience", keeper[experience]);
        Real("Main", "leg", keeper[legacy]);
        if (fish::instance_exists(Rod.index())) Real("Main", "activerod", Rod[rod_id]);
        Real("Main", "gear", keeper[gear_id] < 0 ? pwl::Value(-1) : pwl::Value(keeper[gear_id]));
        const pwl::Value n = array_length_1d(keeper[counter]);
        for (pwl::Value i = 0; i < n; ++i)
            Real("Main", "counter" + pwl::Library::string(i), keeper[counter][i]);
    }
}

// [Fac], the followed species and fish (only while debugging).
void FacFollowed()
{
    for (pwl::Instance& fac : pwl::with(FishActivationController))
    {
        if (fac[follow_species] >= 0 && object_exists(fac[follow_species]))
        {
            const pwl::Value species = fish::object_get_name(fac[follow_species]);
            show_debug_message("Follow species string saved: " + species);
            ini_write_string("Fac", "f0_spec", species);
        }
        const pwl::Value followed = fac[follow_fish];
        if (followed >= 0 && fish::instance_exists(followed) && !pwl::at(followed, fish::hollow))
        {
            Real("Fac", "f0_tsx", pwl::at(followed, fish::TRUE_START_X));
            Real("Fac", "f0_tsy", pwl::at(followed, fish::TRUE_START_Y));
        }
        else
        {
            Real("Fac", "f0_tsx", -1);
            Real("Fac", "f0_tsy", -1);
        }
    }
}

// The keys the game writes in "meta.ini": [header] "defaultsave" and the slot summaries, sections "save" + slot.
constexpr const char* kSummaryKeys[] = {"nss", "Used", "Level", "Dollars", "Mode", "Hat"};

bool OwnedSection(const std::string& name)
{
    if (name == "header") return true;
    if (name.size() < 5 || name.size() > 7 || name.compare(0, 4, "save") != 0) return false;
    for (size_t i = 4; i < name.size(); ++i)
        if (name[i] < '0' || name[i] > '9') return false;
    return name.size() == 5 || name[4] != '0';
}

bool OwnedKey(const std::string& section, const std::string& key)
{
    if (section == "header") return key == "defaultsave";
    for (const char* k : kSummaryKeys)
        if (key == k) return true;
    return false;
}

std::string Trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Reads "meta.ini" line by line: the game's keys it holds (the first of each) in `owned` and the names of its
// sections in `sections`; false when it holds anything else (another section or key, a repeated one, a comment, a
// line that is neither).
bool ScanMeta(std::vector<std::pair<std::string, std::string>>& owned, std::vector<std::string>& sections)
{
    sections.push_back(""); // keys before the first section
    const pwl::Value file = file_text_open_read(kMetaFile);
    if (file < 0) return true;
    bool clean = true;
    std::string section;
    bool inSection = false;
    while (!file_text_eof(file))
    {
        const std::string line = Trimmed(file_text_read_string(file).text());
        file_text_readln(file);
        if (line.empty()) continue;
        if (line.front() == '[')
        {
            section = line.back() == ']' ? line.substr(1, line.size() - 2) : std::string();
            sections.push_back(section);
            inSection = OwnedSection(section);
            for (const auto& [s, k] : owned)
                if (s == section && k.empty()) inSection = false; // the section again
            if (inSection) owned.emplace_back(section, "");
            clean = clean && inSection;
            continue;
        }
        const size_t equals = line.find('=');
        const std::string key = equals == std::string::npos ? std::string() : Trimmed(line.substr(0, equals));
        bool mine = inSection && !key.empty() && OwnedKey(section, key);
        for (const auto& [s, k] : owned)
            if (mine && s == section && k == key) mine = false; // the key again
        if (mine) owned.emplace_back(section, key);
        clean = clean && mine;
    }
    file_text_close(file);
    return clean;
}

// A "meta.ini" that holds more than the game's keys is kept aside (a copy: the file itself is never missing) and
// written afresh with those keys alone, in one replacement of the whole file, so that whatever else it held is never
// carried from save to save.
void TidyMeta()
{
    std::vector<std::pair<std::string, std::string>> owned;
    std::vector<std::string> sections;
    if (!file_exists(kMetaFile) || ScanMeta(owned, sections)) return;
    std::vector<pwl::Value> values;
    ini_open(kMetaFile);
    for (const auto& [section, key] : owned)
        values.push_back(key.empty() ? pwl::Value() : ini_read_string(section.c_str(), key.c_str(), ""));
    if (!KeepCopyAside(kMetaFile, "holds more than the game's keys"))
    {
        ini_close();
        return;
    }
    for (const std::string& section : sections)
        while (ini_section_exists(section.c_str()))
            ini_section_delete(section.c_str());
    for (size_t i = 0; i < owned.size(); ++i)
        if (!owned[i].second.empty()) ini_write_string(owned[i].first.c_str(), owned[i].second.c_str(), values[i]);
    ini_close();
}

// The slot's summary in "meta.ini".
void Summary(const pwl::Value& slot)
{
    TidyMeta();
    ini_open(kMetaFile);
    const pwl::Value section = "save" + pwl::Library::string(slot);
    Real(section, "nss", 1);
    Real(section, "Used", true);
    Real(section, "Level", Keeper[level]);
    Real(section, "Dollars", Keeper[fish::dollars]);
    ini_write_string(section, "Mode", Keeper[RealismMode] ? "Realism" : "Classic");
    const pwl::Value hat = Keeper[gear];
    ini_write_string(section, "Hat", hat > 0 ? Read(hat, name) : pwl::Value("No hat."));
    ini_close();
}
} // namespace
} // namespace game::save

namespace game::save
{
namespace
{
// The sections of the slot, in their fixed order, into `file`. The backup differs from the main file only in what
// belongs to the main file alone: [Fac], [Main] "orank" and "obm", the debug lines and the slot summary.
void WriteSlot(pwl::Instance& self, const pwl::Value& file, bool backup)
{
    const pwl::Value slot = self[saveflag];
    ini_open(file);
    Real("Main", "saveflag", slot);
    Real("Main", "datetime", game::fish::date_current_datetime());
    MainKeeperValues();
    if (!backup && Debugging()) FacFollowed();
    WriteBoatCatch();
    WriteLampsAndLure();
    WriteFishRecords();
    WriteProgress(self);
    if (!backup)
    {
        Real("Main", "orank", pwl::Library::min(Keeper[game::fish::orwell_rank], kMaxSavedRank));
        Real("Main", "obm", Keeper[o_boom]);
        show_debug_message("Saving occured.");
    }
    WriteGearSections();
    WriteElderOrwellian();
    if (!backup)
    {
        if (Debugging())
            ini_write_string("Fac", "password", DebugAccessCode());
        else
            ini_section_delete("Fac");
    }
    ini_close();
}
} // namespace
} // namespace game::save

PWL_EVENT(SaveManager, User, 4)
{
    using namespace game::save;
    if (self[room_ending])
    {
        show_debug_message("WARNING: Woke all!");
        instance_activate_object(game::fish::Fish.index());
    }
    if (self[saving_locked]) return;
    // A main file that is a link the game does not follow stays as it is: the slot's game goes into its backup.
    const bool inBackup = IsSet(self[save_in_backup]) && self[saveflag] == self[loadflag];
    WriteSlot(self, inBackup ? BackupFile(self[saveflag]) : MainFile(self[saveflag]), false);
    Summary(self[saveflag]);
    // The play since the last save is in the slot now (a copy into another slot leaves the played one unsaved).
    if (self[saveflag] != self[loadflag]) return;
    self[time_written] = pwl::builtin(game::save::current_time);
    self[played_unsaved] = false;
}

// The backup of the slot, written when a room ends above level 10: the main file's sections but [Fac]. The loader
// turns to it when the main file turns out unreadable.
PWL_EVENT(SaveManager, User, 5)
{
    using namespace game::save;
    if (self[saving_locked]) return;
    WriteSlot(self, BackupFile(self[saveflag]), true);
}
