// CatalogData's choice of the next catch quest's fish (user event 0): a species seen but never caught, else one whose
// best landed fish was damaged, never one that a running catch quest asks for. About one choice in five is a hard
// quest: the largest classes first, three times the reward. User event 1 (a quest completed) does nothing.
#include "catalog/CatalogData.h"

#include "fish/Fish.h"

#include <algorithm>
#include <cstring>

namespace game::catalog
{
namespace
{
pwl::Object CatchQuestNewNew{"CatchQuestNewNew", 549};
pwl::Var map{"map"}, name{"name"}, count{"count"}, weight{"weight"}, life{"life"}, hide{"hide"}, exotic{"exotic"},
    quest_chosen{"quest_chosen"}, t_size{"t_size"}, t_fish_id{"t_fish_id"}, t_count{"t_count"}, t_value{"t_value"},
    t_hard{"t_hard"}, all_quests_complete{"all_quests_complete"}, pick_hard_quest{"pick_hard_quest"}, turn_of{"i"},
    i_fixed{"i_fixed"}, position_of{"j"}, h_of{"h"}, size{"size"}, fish_id{"fish_id"};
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

// One size class's columns, read once per scan: the element reads below go to the arrays themselves.
struct Columns
{
    Columns(pwl::Instance& self, int32_t c)
        : map(self[game::catalog::map][c]), name(self[game::catalog::name][c]), count(self[game::catalog::count][c]),
          weight(self[game::catalog::weight][c]), life(self[game::catalog::life][c]), hide(self[game::catalog::hide][c])
    {
    }
    pwl::Value map, name, count, weight, life, hide;
};

// Scans class `c` in catalogue order (position p names the slot map[c][p]) for the first slot that passes; true when
// one was chosen. `position` ends where the scan stopped: at the chosen slot's position, or past the last one.
template <class Test> bool Scan(pwl::Instance& self, int32_t c, int32_t& position, Test passes)
{
    const Columns columns(self, c);
    const int32_t n = array_length_2d(self[count], c).int32();
    for (position = 0; position < n; ++position)
    {
        const int32_t k = pwl::Value(columns.map[position]).int32();
        if (!passes(columns, k)) continue;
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
    const int32_t classes = array_height_2d(self[count]).int32();
    // The walk's counters live here and are left in the instance as the walk leaves them.
    int32_t turn = 0, fixed = 0, position = 0, h = 0;
    bool chosen = false;
    for (turn = classes - 1; turn >= 0; --turn)
    {
        fixed = turn;
        if (!self[pick_hard_quest])
        {
            fixed = classes - 1 - turn;
            if (random(1) > 0.6) fixed = std::max(fixed, 1);
            if (random(1) > 0.85) fixed = std::max(fixed, 2);
        }
        if (chosen) continue;
        chosen = Scan(self, fixed, position,
                      [](const Columns& k, int32_t p)
                      { return k.weight[p] > 0 && k.count[p] == 0 && !Excluded(k.name[p]); });
    }
    const bool hard = static_cast<bool>(self[pick_hard_quest]);
    for (h = 0; h <= 2 && !chosen; ++h)
        for (turn = classes - 1; turn >= 0 && !chosen; --turn)
        {
            fixed = hard ? turn : classes - 1 - turn;
            chosen = Scan(self, fixed, position,
                          [h](const Columns& k, int32_t p) { return k.weight[p] > 0 && k.life[p] <= h && !k.hide[p]; });
        }
    self[turn_of] = turn;
    self[i_fixed] = fixed;
    self[position_of] = position;
    self[h_of] = h;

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
