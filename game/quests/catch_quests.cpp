// The catch quests: catch so many undamaged fish of one species. What the kinds share is their parent's,
// CatchQuestAbstract. CatchQuestNewNew is the kind that runs; its whole identity is one packed number (size class,
// species slot, count and reward in hundreds), so a saved quest is rebuilt from it. CatchQuestNew, made by the species
// table, turns itself into one at once; CatchQuest, the oldest kind, leaves in its own Create.
#include "quests/Quests.h"

#include "catalog/CatalogData.h"

#include <string>

namespace game::quests
{
namespace
{
pwl::Var display_size{"display_size"};
constexpr int32_t kMaxSizeIndex = 3;
// The catalogue entry of the Torby, whose quests end while the species is extinct.
constexpr int32_t kTorbySize = 2, kTorbySlot = 10;

// Whether a value names an object of which an instance lives.
bool IsInstanceOfObject(const pwl::Value& object)
{
    return !object.undefined() && object >= 0 && game::fish::instance_exists(object);
}

// The size class that the catalogue's roster gives a display name (the rows from the last down), -1 for none.
pwl::Value RosterSizeClass(const pwl::Value& species)
{
    const char* t = species.undefined() ? nullptr : species.text();
    const std::string n = t ? t : "";
    for (int32_t s = catalog::kSizeClasses - 1; s >= 0; --s)
        for (int32_t k = 0; k < catalog::kRoster[s].count; ++k)
            if (n == catalog::kRoster[s].entries[k].name) return s;
    return -1;
}

// A catch of the quest's species: every quest's cast count goes down by one and this one's starts again; an undamaged
// fish counts, the first damaged one tells the player once that it does not.
void CountCatch(pwl::Instance& self)
{
    if (!(self[caught] == self[fish_name])) return;
    for (pwl::Instance& quest : pwl::with(Quest))
        quest[cast_count] -= 1;
    self[cast_count] = 0;
    if (self[life] >= 3)
    {
        audio_play_sound(snd_quest_catch.index(), 0, false);
        self[progress] += 1;
        return;
    }
    if (!QuestEngine[damage_hint_shown])
    {
        QuestEngine[damage_hint_shown] = true;
        instance_create(0, 0, Message_DamagedFish.index());
    }
}

// The row of the list: "<prefix><goal> <fish>! [<progress>/<goal>]".
void CatchLabel(pwl::Instance& self, const char* prefix)
{
    using pwl::Library;
    self[label] = pwl::Value(prefix) + Library::string(self[goal]) + " " + self[fish_name] + "! [" +
                  Library::string(self[progress]) + "/" + Library::string(self[goal]) + "]";
}

// While complete, the controller remembers the quest.
void RememberCompleted(pwl::Instance& self)
{
    if (self[complete]) QuestEngine[lastCatchQuest] = self[qindex];
}
} // namespace

// The packed identity of a catch quest and its four values.
pwl::Value PackCatchQuest(const pwl::Value& sizeClass, const pwl::Value& slot, const pwl::Value& n,
                          const pwl::Value& reward)
{
    return sizeClass * 10000000 + slot * 100000 + n * 1000 + reward / 100;
}
} // namespace game::quests

// (id) -> a new CatchQuestNewNew, or -5 when none was made. Without an id above 0 the catalogue chooses the species,
// count and reward; with one the quest it names is rebuilt.
PWL_SCRIPT(start_quest_fish_new_new)
{
    using namespace game::quests;
    using pwl::Library;
    if (ChooseAfresh(args[0]))
    {
        UserEvent(CatalogData.index(), 0);
        if (game::fish::instance_exists(CatalogData.index()) && CatalogData[quest_chosen])
        {
            self[size] = CatalogData[t_size];
            self[fish_id] = CatalogData[t_fish_id];
            self[count] = CatalogData[t_count];
            self[value] = CatalogData[t_value];
            self[qindex] = PackCatchQuest(self[size], self[fish_id], self[count], self[value]);
        }
        else
            self[qindex] = kNoQuest;
    }
    else
    {
        self[qindex] = args[0];
        const pwl::Value id = self[qindex];
        self[size] = Library::floor(id / 10000000);
        self[fish_id] = pwl::Value(Library::floor(id / 100000)) % 100;
        self[count] = pwl::Value(Library::floor(id / 1000)) % 100;
        self[value] = (id % 1000) * 100;
    }
    if (!(self[qindex] > 0)) return kNoQuest;
    self[q] = instance_create(0, 0, CatchQuestNewNew.index());
    const pwl::Value quest = self[q];
    pwl::at(quest, qindex) = self[qindex];
    pwl::at(quest, size) = self[size];
    pwl::at(quest, fish_id) = self[fish_id];
    pwl::at(quest, count) = self[count];
    pwl::at(quest, value) = self[value];
    pwl::at(quest, type) = 7;
    UserEvent(quest, 1);
    return quest;
}

PWL_GLOBAL_SCRIPT(start_quest_fish_new_new)
{
    return {};
}

// What every catch quest shares: a new one starts at no progress with no hint, its step remembers it once it is done,
// a catch of its species counts (user event 0) and its row reads "Quest: Catch " and the count.
PWL_EVENT(CatchQuestAbstract, Create, 0)
{
    using namespace game::quests;
    action_inherited();
    self[progress] = 0;
    self[hint] = "";
}

PWL_EVENT(CatchQuestAbstract, Step, 0)
{
    action_inherited();
    game::quests::RememberCompleted(self);
}

PWL_EVENT(CatchQuestAbstract, User, 0)
{
    game::quests::CountCatch(self);
}

PWL_EVENT(CatchQuestAbstract, Draw, GUI)
{
    game::quests::CatchLabel(self, "Quest: Catch ");
}

PWL_EVENT(CatchQuestNewNew, Step, 0)
{
    action_inherited();
    if (self[game::quests::fish_name] == "Ghost") game::fish::instance_destroy();
}

// The set-up: the species object and name from the catalogue, or the quest leaves when the catalogue has no such
// entry.
PWL_EVENT(CatchQuestNewNew, User, 1)
{
    using namespace game::quests;
    if (self[size] >= 0 && self[size] <= kMaxSizeIndex)
    {
        if (!(array_length_2d(CatalogData[object], self[size]) > self[fish_id]))
        {
            game::fish::show_debug_message(
                "Error: Quest for unrecognizable fish! Have you been modding? Attempting to destroy bad quest.");
            self[fish_object_1] = kNoone;
        }
        else
            self[fish_object_1] = CatalogData[object][self[size]][self[fish_id]];
    }
    else
    {
        game::fish::show_debug_message(
            "Error: Quest for fish with size out of bounds. If you are attempting to mod the game to add Colossal "
            "fish, "
            "check CatchQuestNewNew user event 1 and change the literal value assigned to max_size_index there.");
        self[fish_object_1] = kNoone;
    }
    if (self[fish_object_1] < 0)
    {
        game::fish::instance_destroy();
        return;
    }
    self[fish_object_2] = kNoone;
    self[fish_name] = fish_object_to_name(self[fish_object_1]);
    self[goal] = self[count];
    self[cash] = self[value];
}

PWL_EVENT(CatchQuestNewNew, Draw, GUI)
{
    game::quests::CatchLabel(self, "Catch ");
}

// The oldest catch quest: it leaves in its own Create, so nothing below runs in play.
PWL_EVENT(CatchQuest, Create, 0)
{
    action_inherited();
    action_kill_object();
}

// A species that a CatchQuestNew already asks for gives way to another offer; otherwise the table's walk goes on.
PWL_EVENT(CatchQuest, User, 1)
{
    using namespace game::quests;
    self[duplicate] = false;
    const pwl::Value me = self[game::fish::id], species = self[fish_name];
    for (pwl::Instance& quest : pwl::with(CatchQuestNew))
        if (quest[fish_name] == species && quest[game::fish::id] != me) pwl::at(me, duplicate) = true;
    if (self[duplicate])
    {
        game::fish::instance_destroy();
        new_quest();
        return;
    }
    Keeper[counter][8] += 1;
}

// Turns into the running kind: the size class from the species' first instance (from the catalogue's roster when no
// instance lives), the slot by name, the count and the reward (whole hundreds, at most 10000).
PWL_EVENT(CatchQuestNew, User, 1)
{
    using namespace game::quests;
    const pwl::Value species = self[fish_object_1];
    pwl::Value shown = IsInstanceOfObject(species) ? Read(species, display_size) : pwl::Value();
    if (shown.undefined()) shown = RosterSizeClass(self[fish_name]) + 1;
    self[size] = shown - 1;
    self[fish_id] = get_index_for_name(self[fish_name]);
    self[value] = self[cash];
    self[count] = self[goal];
    self[qindex] = self[size] * 10000000 + self[fish_id] * 100000 + self[count] * 1000 +
                   min(100, pwl::Library::floor(self[value] / 100));
    const pwl::Value id = self[qindex];
    game::fish::instance_destroy();
    start_quest_fish_new_new(id);
}
