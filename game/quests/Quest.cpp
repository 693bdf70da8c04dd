// Quest: what every quest kind shares. Its step completes the quest once its progress reaches the goal, shows its hint
// after too many casts without progress, announces a failure, and turns the removal alarm into a deadline on the real
// clock (4 s after completion, 5 s after failure). Its draw puts the quest's row in the list at the right of the
// screen. quest_complete pays a quest.
#include "quests/Quests.h"

#include "hud/Hud.h"

namespace game::quests
{
namespace
{
// The view being drawn: x, y and width, through the legacy view accessor.
pwl::Value ViewValue(int32_t selector)
{
    return __view_get(selector, pwl::builtin(view_current));
}
} // namespace
} // namespace game::quests

PWL_EVENT(Quest, Create, 0)
{
    using namespace game::quests;
    self[label] = "";
    self[hint] = "";
    self[complete] = false;
    self[failed] = false;
    self[failSet] = false;
    self[progress] = 0;
    self[cast_hint] = 10;
    self[cast_count] = 0;
    self[game::fish::depth] = -22;
    self[delete_time] = -1;
}

PWL_EVENT(Quest, Step, 0)
{
    using namespace game::quests;
    if (self[progress] >= self[goal] && !self[complete] && !self[failed]) quest_complete();
    if (self[cast_count] > self[cast_hint])
    {
        for (pwl::Instance& other_quest : pwl::with(Quest))
            other_quest[cast_count] -= 3;
        self[cast_count] = 0;
        self[m] = instance_create(0, 0, Message_Hint.index());
        pwl::at(self[m], text) = self[hint];
    }
    if (self[failed] && !self[failSet])
    {
        audio_play_sound(snd_quest_failed.index(), 5, false);
        self[failSet] = true;
        self[alarm][0] = 150;
    }
    if (self[alarm][0] > 1)
    {
        self[delete_time] = pwl::builtin(current_time) + self[alarm][0] * (1.0 / 30.0) * 1000;
        self[alarm][0] = 0;
    }
    if (self[delete_time] > 0 && pwl::builtin(current_time) > self[delete_time]) self[alarm][0] = 1;
}

PWL_EVENT(Quest, Alarm, 0)
{
    action_kill_object();
}

// The row: right-aligned 25 pixels in from the view's right edge, the first row drawn 432 pixels below the view's top
// and each further one 20 pixels higher.
PWL_EVENT(Quest, Draw, 0)
{
    using namespace game::quests;
    draw_set_font(fnt_quest.index());
    draw_set_colour(Colors[ui_light]);
    draw_set_halign(2);
    draw_set_valign(1);
    QuestEngine[quest_counter] += 1;
    if (pwl::builtin(view_current) != 0 || Keeper[hide_ui]) return;
    self[draw_x] = round(ViewValue(0) + ViewValue(2) - 25);
    self[draw_y] = round(ViewValue(1) + 452 - 20 * QuestEngine[quest_counter]);
    pwl::Value row = self[label];
    if (self[complete])
        row = pwl::Value("Quest Complete! Reward: ") + number_to_dollar_string(self[cash] * Keeper[gear_quest_scalar]);
    else if (self[failed])
        row = "Quest Failed.";
    // On a tag of its own: the list stands over the horizon's haze, the sky while the view follows a lure up, and
    // the sell hut.
    game::hud::DrawTextTag(self[draw_x], self[draw_y], row, 2, 1, 0.5);
    draw_set_colour(Colors[ui_light]);
    draw_text_transformed(self[draw_x], self[draw_y], string_hash_to_newline(row), 0.5, 0.5, 0);
}

// Pays the quest it runs for: money scaled by the worn hat, half the unscaled reward as experience, the completion
// count and its achievements, and the all-done bonus once every quest of a full day is done.
PWL_SCRIPT(quest_complete)
{
    using namespace game::quests;
    UserEvent(CatalogData.index(), 1);
    steam_inc_stat("quests", 1);
    self[complete] = true;
    self[alarm][0] = 120;
    Keeper[game::fish::dollars] += self[cash] * Keeper[gear_quest_scalar];
    Keeper[experience] += self[cash] * 0.5;
    Keeper[counter][5] += 1;
    audio_play_sound(snd_quest_paid.index(), 0, false);
    const pwl::Value done = Keeper[counter][5];
    const struct
    {
        int32_t at;
        const char* name;
    } kAchievements[] = {{10, "quests_1"}, {25, "quests_2"}, {50, "quests_3"}, {100, "quests_4"}};
    for (const auto& a : kAchievements)
        if (done >= a.at) steam_set_achievement(a.name);
    if (QuestEngine[quests_accepted_today] >= QuestEngine[max_quests])
    {
        bool allDone = true;
        for (pwl::Instance& quest : pwl::with(Quest))
            if (!quest[complete]) allDone = false;
        self[noMoreQuests] = allDone;
        if (allDone)
        {
            Keeper[game::fish::dollars] += 10000;
            instance_create(0, 0, Message_NoMoreQuests.index());
        }
    }
    return {};
}

PWL_GLOBAL_SCRIPT(quest_complete)
{
    return {};
}
