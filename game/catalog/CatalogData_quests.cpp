// CatalogData's choice of the next catch quest's fish (user event 0): a species seen but never caught, else one whose
// best landed fish was damaged, never one that a running catch quest asks for. About one choice in five is a hard
// quest: the largest classes first, three times the reward. User event 1 (a quest completed) does nothing.
#include "catalog/CatalogData.h"

#include "fish/Fish.h"

#include <cstring>

namespace game::catalog
{
namespace
{
pwl::Object CatchQuestNewNew{"CatchQuestNewNew", 549};
pwl::Var map{"map"}, name{"name"}, count{"count"}, weight{"weight"}, life{"life"}, hide{"hide"}, exotic{"exotic"},
    quest_chosen{"quest_chosen"}, t_size{"t_size"}, t_fish_id{"t_fish_id"}, t_count{"t_count"}, t_value{"t_value"},
    t_hard{"t_hard"}, all_quests_complete{"all_quests_complete"}, pick_hard_quest{"pick_hard_quest"}, turn{"i"},
    i_fixed{"i_fixed"}, position{"j"}, h{"h"}, size{"size"}, fish_id{"fish_id"};
pwl::Function array_height_2d{"array_height_2d"}, array_length_2d{"array_length_2d"};

// The names the first pass never offers.
constexpr const char* kExcluded[] = {"Ghost", "Airy", "Maskfish", "Underfin", "Forebearer", "Noxius", "Trick", "Treat"};

bool Excluded(const pwl::Value& n)
{
    const char* t = n.undefined() ? nullptr : n.text();
    if (!t) return false;
    for (const char* e : kExcluded)
        if (std::strcmp(t, e) == 0) return true;
    return false;
}

// Scans class `c` in catalogue order for the first slot that passes; true when one was chosen.
template <class Test> bool Scan(pwl::Instance& self, const pwl::Value& c, Test passes)
{
    const pwl::Value n = array_length_2d(self[count], c);
    for (self[position] = 0; self[position] < n; self[position] += 1)
    {
        const pwl::Value k = self[map][c][self[position]];
        if (!passes(c, k)) continue;
        self[t_size] = c;
        self[t_fish_id] = k;
        self[t_hard] = self[pick_hard_quest];
        self[quest_chosen] = true;
        return true;
    }
    return false;
}
} // namespace
} // namespace game::catalog

PWL_EVENT(CatalogData, User, 0)
{
    using namespace game::catalog;
    self[t_size] = 0;
    self[t_fish_id] = 0;
    self[t_count] = 0;
    self[t_value] = 0;
    for (pwl::Instance& quest : pwl::with(CatchQuestNewNew))
    {
        const pwl::Value s = quest[size], k = quest[fish_id];
        game::fish::CatalogData[weight][s][k] = 0;
    }
    self[quest_chosen] = false;
    self[pick_hard_quest] = true;
    if (random(1) > 0.2) self[pick_hard_quest] = false;
    const pwl::Value classes = array_height_2d(self[count]);

    for (self[turn] = classes - 1; self[turn] >= 0; self[turn] -= 1)
    {
        self[i_fixed] = self[turn];
        if (!self[pick_hard_quest])
        {
            self[i_fixed] = classes - 1 - self[turn];
            if (random(1) > 0.6) self[i_fixed] = max(self[i_fixed], 1);
            if (random(1) > 0.85) self[i_fixed] = max(self[i_fixed], 2);
        }
        if (self[quest_chosen]) continue;
        Scan(self, self[i_fixed],
             [&](const pwl::Value& c, const pwl::Value& k)
             { return !Excluded(self[name][c][k]) && self[weight][c][k] > 0 && self[count][c][k] == 0; });
    }
    for (self[h] = 0; self[h] <= 2 && !self[quest_chosen]; self[h] += 1)
        for (self[turn] = classes - 1; self[turn] >= 0 && !self[quest_chosen]; self[turn] -= 1)
        {
            self[i_fixed] = self[pick_hard_quest] ? pwl::Value(self[turn]) : classes - 1 - self[turn];
            Scan(self, self[i_fixed],
                 [&](const pwl::Value& c, const pwl::Value& k)
                 { return self[weight][c][k] > 0 && self[life][c][k] <= self[h] && !self[hide][c][k]; });
        }

    if (!self[quest_chosen])
    {
        self[all_quests_complete] = true;
        return;
    }
    self[t_count] = 1;
    self[t_value] = 1000;
    if (self[exotic][self[t_size]][self[t_fish_id]])
        self[t_value] = self[t_size] < 3 ? 5000 : 10000;
    else if (self[t_size] < 2)
    {
        self[t_count] += 1;
        if (self[t_size] < 1) self[t_count] += 1;
    }
    else
        self[t_value] = 2000;
    if (self[t_hard]) self[t_value] *= 3;
}

// A quest completed: nothing to do.
PWL_EVENT(CatalogData, User, 1) {}
