// The quest offer: the "New Quest" button, shown while a quest may be taken, and new_quest, which draws the kind of
// the next quest by weights that follow the player's progress and starts it. start_quest, the dispatch from a quest
// type to its builder, serves the offer and the loader alike: (type, index) is a quest's whole identity.
#include "quests/Quests.h"

namespace game::quests
{
namespace
{
pwl::Var catalog_checked_this_cast{"catalog_checked_this_cast"}, hidden{"hidden"}, hidden_x{"hidden_x"},
    hidden_y{"hidden_y"}, font{"font"}, image_blend{"image_blend"}, room_width{"room_width"},
    questWeights{"questWeights"}, progressToNextRod{"progressToNextRod"}, sum{"sum"}, i_{"i"}, roll{"roll"}, bin{"bin"};
pwl::Function is_array{"is_array"};
constexpr int32_t kTypes = 8;
// The lure's state once it lies in the water after a cast.
constexpr int32_t kLureLanded = 2;

// The cap on quests that exist at once: the Keeper's own and its hat's, at most the hard ceiling.
pwl::Value ActiveCap()
{
    return pwl::Library::min(Keeper[quest_max] + Keeper[gear_quest_max], Keeper[TRUE_MAX_QUESTS]);
}

bool Exists(const pwl::Object& object)
{
    return static_cast<bool>(game::fish::instance_exists(object.index()));
}

// The builder of each quest type, and whether it is handed the index (type 0 always chooses afresh).
using Builder = pwl::Value (*)(const pwl::Value&);
struct Dispatch
{
    Builder build;
    bool passIndex;
};
template <const auto& script> pwl::Value Build(const pwl::Value& i)
{
    return script(i);
}
const Dispatch kDispatch[kTypes] = {{Build<start_quest_fish_new_new>, false}, {Build<start_quest_lure>, true},
                                    {Build<start_quest_rods>, true},          {Build<start_quest_dist>, true},
                                    {Build<start_quest_gear>, true},          {Build<start_quest_upgr>, true},
                                    {Build<start_quest_fish_new>, true},      {Build<start_quest_fish_new_new>, true}};
} // namespace
} // namespace game::quests

namespace
{
// The HUD icon's label image: the empty one (the icon's own picture says what it does; image 0 is the sell coin).
pwl::Var img_label{"img_label"};
constexpr int32_t kNoLabelImage = 6;
} // namespace

PWL_EVENT(icon_NewQuest, Create, 0)
{
    using namespace game::quests;
    action_inherited();
    self[hidden_x] = 300;
    self[hidden_y] = 0;
    self[unlocked] = false;
    self[game::fish::x] = pwl::builtin(room_width);
    // Its line break made once here: the HUD draws every icon's label through string_hash_to_newline each frame,
    // which makes a new text of one with a # in it.
    self[label] = string_hash_to_newline("New#Quest");
    self[img_label] = kNoLabelImage;
    self[font] = fnt_small.index();
    self[catalog_checked_this_cast] = false;
}

// Hidden also at the cap, after the day's limit, with the basic rod while a quest runs, and away from the start. Once
// a cast, while shown, it asks the catalogue for a quest fish; when the catalogue finds none the button stays hidden
// until it is asked again, so that no click counts a quest that cannot be made.
PWL_EVENT(icon_NewQuest, User, 1)
{
    using namespace game::quests;
    action_inherited();
    self[max_quests] = ActiveCap();
    const pwl::Value running = instance_number(Quest.index());
    if (running >= self[max_quests]) self[hidden] = true;
    if (QuestEngine[quests_accepted_today] >= QuestEngine[max_quests]) self[hidden] = true;
    if (Keeper[bestRod] == 0 && running > 0) self[hidden] = true;
    if (!Keeper[atOrigin]) self[hidden] = true;
    if (!self[hidden] && !self[catalog_checked_this_cast])
    {
        self[catalog_checked_this_cast] = true;
        UserEvent(CatalogData.index(), 0);
        if (CatalogData[all_quests_complete])
            for (pwl::Value t = 0; t < ToolData[nItems]; t += 1)
                ToolData[quests][t] = 0;
    }
    if (self[catalog_checked_this_cast] && game::fish::instance_exists(CatalogData.index()) &&
        !CatalogData[quest_chosen])
        self[hidden] = true;
    if (Read(Lure.index(), game::fish::state) == kLureLanded) self[catalog_checked_this_cast] = false;
}

PWL_EVENT(icon_NewQuest, User, 0)
{
    using namespace game::quests;
    action_inherited();
    if (!self[hidden])
    {
        QuestEngine[quests_accepted_today] += 1;
        new_quest(0);
        audio_play_sound(snd_quest_new.index(), 0, false);
    }
    self[image_blend] = kWhite;
}

// Draws the kind of the next quest and starts it, then asks for a save. Below level 15 the weights favour the shops
// and the cast; from level 15 every quest is a catch quest.
PWL_SCRIPT(new_quest)
{
    using namespace game::quests;
    for (pwl::Instance& engine : pwl::with(QuestEngine))
    {
        if (!is_array(engine[questWeights])) engine[questWeights] = array_create(kTypes, 0);
        for (int32_t t : {0, 2, 3, 1, 4, 5, 6})
            engine[questWeights][t] = 0;
        engine[questWeights][7] = 10;
        if (Keeper[counter][8] < 8)
        {
            engine[questWeights][6] = 10;
            engine[questWeights][7] = 0;
        }
        if (Keeper[level] < 15)
        {
            if (Keeper[bestRod] > 0)
            {
                if (Read(Rod.index(), n_upgrades) == 0 && !Exists(UpgradeQuest) && Keeper[counter][6] < 3)
                    engine[questWeights][5] = 200;
                if (Keeper[bestRod] < 2 && CatalogData[count][2][0] >= 1 && Read(icon_Rods.index(), unlocked) &&
                    !Exists(RodQuest))
                {
                    engine[progressToNextRod] = Keeper[game::fish::dollars] / RodData[cost][Keeper[bestRod] + 1];
                    engine[questWeights][2] = 100 * power(max(0, engine[progressToNextRod] - 0.5), 3);
                }
                if (!Exists(LureQuest) && Read(icon_Lures.index(), unlocked))
                    engine[questWeights][1] = max(0, Keeper[castsSinceLastLure] - 12);
                if (!Exists(DistQuest) && !Exists(DepthQuest))
                {
                    engine[questWeights][3] = 1;
                    if (Keeper[furthest_cast] > 3) engine[questWeights][3] = 0;
                }
            }
            else if (Keeper[counter][5] > 0)
            {
                engine[questWeights][7] = 0;
                engine[questWeights][6] = 0;
                if (Exists(RodQuest))
                {
                    engine[questWeights][3] = 0;
                    engine[questWeights][5] = 10;
                }
                else
                    engine[questWeights][2] = 10;
            }
        }
        engine[sum] = 0;
        for (int32_t t = 0; t < kTypes; ++t)
            engine[sum] += engine[questWeights][t];
        engine[roll] = random(engine[sum]);
        pwl::Value total = 0;
        for (engine[bin] = 0; engine[bin] < kTypes; engine[bin] += 1)
        {
            total += engine[questWeights][engine[bin]];
            if (engine[roll] < total) break;
        }
        start_quest(engine[bin], 0);
    }
    UserEvent(SaveManager.index(), 1);
    return {};
}

PWL_GLOBAL_SCRIPT(new_quest)
{
    return {};
}

// (type, index) -> the quest its builder made, or -4 for a type no builder has. The arguments and the result are kept
// on the caller as `type`, `index` and `q`.
PWL_SCRIPT(start_quest)
{
    using namespace game::quests;
    self[type] = args[0];
    self[qindex] = args[1];
    for (int32_t t = 0; !pwl::Value(self[type]).undefined() && t < kTypes; ++t)
    {
        if (!(self[type] == t)) continue;
        const Dispatch& d = kDispatch[t];
        self[q] = d.build(d.passIndex ? pwl::Value(self[qindex]) : pwl::Value(0));
        return self[q];
    }
    show_message("ERROR: start_quest() - Quest type not found.");
    self[q] = kNoone;
    return kNoone;
}

PWL_GLOBAL_SCRIPT(start_quest)
{
    return {};
}
