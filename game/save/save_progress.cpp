// The player's progress outside the sea in the main file: [Unlocks] (the HUD icons and the rods, boats, lures and
// tools owned, with [Main] "boat"), [Quest2] (the day's quest count and the open quests by kind, identity and
// progress) and [Catalog] (catch count, best life and population of every species). A file written before these
// sections existed keeps the tables' own values: a section that is missing is not read.
#include "save/Save.h"

PWL_DECLARE_SCRIPT(start_quest)

namespace game::save
{
namespace
{
using fish::Keeper;
pwl::Object Icons{"Icons", 318}, Wallet{"Wallet", 348}, RodData{"RodData", 270}, LureData{"LureData", 271},
    ToolData{"ToolData", 273}, QuestEngine{"QuestEngine", 542}, Quest{"Quest", 544};
pwl::Var unlocked{"unlocked"}, nItems{"nItems"}, boat_index{"boat_index"},
    quests_accepted_today{"quests_accepted_today"}, complete{"complete"}, type{"type"}, index{"index"},
    progress{"progress"}, TRUE_MAX_QUESTS{"TRUE_MAX_QUESTS"}, qc{"qc"}, name{"name"}, count{"count"}, life{"life"},
    rod_id{"rod_id"}, bestRod{"bestRod"}, bestBoat{"bestBoat"}, active_rod{"active_rod"}, item{"item"},
    active{"active"}, questType{"questType"}, questID{"questID"}, questProgress{"questProgress"}, q{"q"},
    default_life{"default_life"}, object{"object"};
pwl::Function date_get_day_of_year{"date_get_day_of_year"}, array_height_2d{"array_height_2d"},
    array_length_2d{"array_length_2d"}, is_array_{"is_array"};
pwl::Extension steam_set_achievement{"steam_set_achievement"};
pwl::Object BoatDataObject{"BoatData", 272};

using pwl::Library;

// A value to write: one not set yet is written as the reader's default for it.
pwl::Value Or(const pwl::Value& v, double fallback)
{
    return v.undefined() ? pwl::Value(fallback) : v;
}

// An entry of a catalogue table, unset while the table is not made yet (the populations come with its first step).
pwl::Value Entry(pwl::Instance& c, const pwl::Var& table, const pwl::Value& s, const pwl::Value& p)
{
    if (!is_array_(c[table])) return {};
    return c[table][s][p];
}

// The quest slots the file always covers (5 unless the Keeper says otherwise).
pwl::Value QuestSlots()
{
    return Or(Read(Keeper.index(), TRUE_MAX_QUESTS), 5);
}

// An item table's unlock states under "<prefix><i>".
void WriteTable(const pwl::Object& table, const char* prefix)
{
    for (pwl::Instance& t : pwl::with(table))
        for (pwl::Value i = 0; i < Or(t[nItems], 0); i += 1)
            ini_write_real("Unlocks", prefix + Library::string(i), Or(t[unlocked][i], -1));
}

// Reads an item table back; `owned` runs for every entry that counts as unlocked.
template <class Owned> void ReadTable(const pwl::Object& table, const char* prefix, Owned owned)
{
    for (pwl::Instance& t : pwl::with(table))
        for (pwl::Value i = 0; i < Or(t[nItems], 0); i += 1)
        {
            t[unlocked][i] = ReadNumber("Unlocks", KeyText(prefix, i.int32()).text(), -1);
            if (t[unlocked][i] > 0.5) owned(t, i);
        }
}

// Every entry of the catalogue, highest class and highest position first.
template <class Entry> void EachCatalogEntry(Entry entry)
{
    for (pwl::Instance& c : pwl::with(fish::CatalogData))
    {
        const pwl::Value classes = array_height_2d(c[name]);
        for (pwl::Value s = classes - 1; s >= 0; s -= 1)
            for (pwl::Value p = array_length_2d(c[name], s) - 1; p >= 0; p -= 1)
                entry(c, s, p);
    }
}
} // namespace

void WriteProgress(pwl::Instance& manager)
{
    for (pwl::Instance& icon : pwl::with(Icons))
        ini_write_real("Unlocks", fish::object_get_name(icon[fish::object_index]), Or(icon[unlocked], -1));
    WriteTable(RodData, "rod");
    WriteTable(BoatDataObject, "boat");
    ini_write_real("Main", "boat", fish::instance_exists(Boat.index()) ? pwl::Value(Boat[boat_index]) : pwl::Value(-1));
    WriteTable(LureData, "lure");
    WriteTable(ToolData, "tool");

    ini_write_real("Quest2", "accepted", Or(Read(QuestEngine.index(), quests_accepted_today), 0));
    ini_write_real("Quest2", "today", date_get_day_of_year(fish::date_current_datetime()));
    // Inside the walk over the quests self is each quest: the slot count is kept here and stored after it.
    pwl::Value slots = 0;
    for (pwl::Instance& quest : pwl::with(Quest))
    {
        slots += 1;
        const pwl::Value n = Library::string(slots);
        const bool done = static_cast<bool>(pwl::Value(quest[complete]));
        ini_write_real("Quest2", "type" + n, done ? pwl::Value(-1) : Or(quest[type], -1));
        ini_write_real("Quest2", "id" + n, done ? pwl::Value(-1) : Or(quest[index], -1));
        ini_write_real("Quest2", "progress" + n, done ? pwl::Value(0) : Or(quest[progress], 0));
    }
    manager[qc] = slots;
    for (pwl::Value i = manager[qc] + 1; i <= QuestSlots(); i += 1)
    {
        const pwl::Value n = Library::string(i);
        ini_write_real("Quest2", "type" + n, -1);
        ini_write_real("Quest2", "id" + n, -1);
        ini_write_real("Quest2", "progress" + n, 0);
    }

    EachCatalogEntry(
        [](pwl::Instance& c, const pwl::Value& s, const pwl::Value& p)
        {
            const pwl::Value key = Library::string(s) + Library::string(p);
            ini_write_real("Catalog", "f" + key, Or(Entry(c, count, s, p), -1));
            ini_write_real("Catalog", "li" + key, Or(Entry(c, life, s, p), -1));
            ini_write_real("Catalog", "pop" + key, Or(Entry(c, fish::pop, s, p), -1));
        });
}

void LoadUnlocks(pwl::Instance& manager)
{
    const bool present = SectionExists("Unlocks");
    for (pwl::Instance& icon : pwl::with(Icons))
    {
        // The wallet is unlocked by the first sale after each start: its shown amount starts at $0 and rolls up to
        // the balance in the first frames, which a wallet shown from the load would show as money coming in.
        if (icon[fish::object_index] == Wallet.index()) continue;
        const pwl::Value v = ReadNumber("Unlocks", fish::object_get_name(icon[fish::object_index]), -1);
        if (v != -1) icon[unlocked] = v;
    }
    if (present)
    {
        ReadTable(RodData, "rod",
                  [](pwl::Instance&, const pwl::Value& i)
                  {
                      Rod[rod_id] = i;
                      Keeper[bestRod] = i;
                      steam_set_achievement("rod_" + Library::string(i));
                  });
        pwl::with(Rod, [] { fish::event_user(0); });
    }
    manager[active_rod] = ReadNumber("Main", "activerod", -1);
    if (manager[active_rod] >= 0) Rod[rod_id] = manager[active_rod];
    if (!present) return;
    ReadTable(LureData, "lure", [](pwl::Instance&, const pwl::Value&) {});
    ReadTable(BoatDataObject, "boat",
              [](pwl::Instance&, const pwl::Value& i)
              {
                  Keeper[bestBoat] = i;
                  steam_set_achievement("boat_" + Library::string(i));
              });
}

void LoadTools()
{
    if (!SectionExists("Unlocks")) return;
    ReadTable(ToolData, "tool",
              [](pwl::Instance& t, const pwl::Value& i)
              {
                  const pwl::Value tool = t[item][i];
                  for (pwl::Instance& it : pwl::with(tool))
                      it[active] = true;
                  steam_set_achievement("tool_" + Library::string(i + 1));
              });
}

void LoadQuestsAndCatalog(pwl::Instance& manager)
{
    if (manager[same_day]) fish::Write(QuestEngine.index(), quests_accepted_today, ReadNumber("Quest2", "accepted", 0));
    for (pwl::Value i = 0; i <= QuestSlots(); i += 1)
    {
        manager[questType] = ReadNumber("Quest2", KeyText("type", i.int32()).text(), -1);
        manager[questID] = ReadNumber("Quest2", KeyText("id", i.int32()).text(), -1);
        manager[questProgress] = ReadNumber("Quest2", KeyText("progress", i.int32()).text(), 0);
        if (!(manager[questID] > 0)) continue;
        manager[q] = start_quest(manager[questType], manager[questID]);
        const pwl::Value started = manager[q];
        // Only a quest the builder made takes the progress (a kind or identity it cannot build makes none).
        if (!started.undefined() && started >= 0 && fish::instance_exists(started) &&
            fish::object_is_ancestor(Read(started, fish::object_index), Quest.index()))
            pwl::at(started, progress) = manager[questProgress];
    }

    if (!SectionExists("Catalog")) return;
    const bool aged = static_cast<bool>(manager[days_elapsed] >= 3);
    EachCatalogEntry(
        [aged](pwl::Instance& c, const pwl::Value& s, const pwl::Value& p)
        {
            c[count][s][p] = ReadNumber("Catalog", KeyText("f", s.int32(), p.int32()).text(), -1);
            c[default_life] = c[count][s][p] > 0 ? 3 : -1;
            c[life][s][p] = ReadNumber("Catalog", KeyText("li", s.int32(), p.int32()).text(), c[default_life]);
            c[fish::pop][s][p] = ReadNumber("Catalog", KeyText("pop", s.int32(), p.int32()).text(), -1);
            if (aged)
            {
                if (c[fish::pop][s][p] <= 0) c[fish::pop][s][p] = 0;
                if (c[fish::pop][s][p] > 0) c[fish::pop][s][p] = 1000;
            }
            if (c[fish::pop][s][p] >= 0) c[fish::pop_loaded] = true;
        });
}

} // namespace game::save
