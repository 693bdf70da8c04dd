// fish_target_optimized: the nearest and furthest searches that pass over busy fish. The engine's query answers
// with fish in any state, so while it answers with a busy fish (not on its path) that fish is set aside for the
// length of the call, up to `max_temp_deactivated_fish` of them, and the query is asked again. Every fish set aside
// goes back to its exact place before the call returns, also when a run-time error unwinds it; no event runs in
// between, so nothing else ever sees a fish at its temporary place.
#include "fish/behaviour/Behaviour.h"
#include "fish/schools/Nearest.h"

#include "Instance/Instance.h"
#include "Instance/Instance_Main.h"

#include <cmath>
#include <vector>

namespace game::fish::behaviour
{
namespace
{
pwl::Global max_temp_deactivated_fish{"max_temp_deactivated_fish"},
    temporary_deactivated_fish_list{"temporary_deactivated_fish_list"};
pwl::Var cached_x{"cached_x"}, cached_y{"cached_y"};
pwl::Function array_create{"array_create"};

constexpr double kNearReach = 5000;
constexpr double kSearcherAsideX = -100012, kSearcherAsideY = -100048;
constexpr double kNearAsideX = -800000092, kNearAsideY = -500000015;
constexpr double kLateSearcherAside = -10000;
constexpr int64_t kLateAsideX = -7000000035, kLateAsideY = -8000000048;

// The fish set aside by the search in progress, put back (in the order they were set aside) and the searcher with
// them when the search ends by any road.
class SetAside
{
  public:
    SetAside(pwl::Instance searcher, bool moveSearcher, bool log)
        : m_searcher(searcher), m_ox(searcher[x]), m_oy(searcher[y]), m_movedSearcher(moveSearcher), m_log(log)
    {
    }
    ~SetAside() { Restore(); }
    SetAside(const SetAside&) = delete;
    SetAside& operator=(const SetAside&) = delete;

    const pwl::Value& ox() const { return m_ox; }
    const pwl::Value& oy() const { return m_oy; }
    int count() const { return m_count; }

    // Records the fish in the shared list with its place and moves it to (ax, ay).
    void Put(const pwl::Value& found, const pwl::Value& ax, const pwl::Value& ay)
    {
        pwl::Instance fish = Resolve(found);
        temporary_deactivated_fish_list[m_count] = found;
        fish[cached_x] = fish[x];
        fish[cached_y] = fish[y];
        if (m_log)
            show_debug_message("Deactivating fish: " + pwl::Library::string(found) + " at (" +
                               pwl::Library::string(fish[x]) + ", " + pwl::Library::string(fish[y]) + ")");
        m_fish[m_count++] = fish;
        fish[x] = ax;
        fish[y] = ay;
    }

    void Restore()
    {
        for (int n = 0; n < m_count; ++n)
        {
            pwl::Instance& fish = m_fish[n];
            fish[x] = fish[cached_x];
            fish[y] = fish[cached_y];
            if (m_log)
                show_debug_message("Restoring fish: " + pwl::Library::string(fish[id]) + " to (" +
                                   pwl::Library::string(fish[x]) + ", " + pwl::Library::string(fish[y]) + ")");
        }
        m_count = 0;
        if (m_movedSearcher)
        {
            m_searcher[x] = m_ox;
            m_searcher[y] = m_oy;
            m_movedSearcher = false;
        }
    }

    static constexpr int kMostAside = 64;

  private:
    pwl::Instance m_searcher;
    pwl::Value m_ox, m_oy;
    bool m_movedSearcher, m_log;
    pwl::Instance m_fish[kMostAside];
    int m_count = 0;
};

// The limit of one search: the global, never more than the set-aside record holds.
int Limit()
{
    const double limit = pwl::Value(max_temp_deactivated_fish).real();
    return limit < 0 ? 0 : limit > SetAside::kMostAside ? SetAside::kMostAside : static_cast<int>(limit);
}

bool Busy(const pwl::Instance& fish)
{
    return fish[state] != fs_onpath;
}

// The nearest searches of one walk from a single pass over the object's instances: the candidates ranked before
// any fish moves, the n-th search (n fish set aside) answers with the n-th of them while it is strictly nearer than
// the place the fish set aside wait at, so that none of those can win. Past the ranking, or for a target that is
// not an object index, the engine's search is asked.
class NearestRanking
{
  public:
    NearestRanking(const pwl::Value& object, const pwl::Value& ox, const pwl::Value& oy, double asideX, double asideY,
                   int most)
        : m_object(object), m_ox(ox), m_oy(oy)
    {
        const double index = object.is(ValueKind::Real) ? object.real() : -1;
        if (!(index >= 0 && index < INSTANCE_ID_FIRST && index == std::floor(index))) return;
        const float x = float(ox.real()), y = float(oy.real());
        const float dx = float(asideX) - x, dy = float(asideY) - y;
        m_aside = dx * dx + dy * dy;
        m_ranked = game::fish::schools::RankNearest(int32_t(index), x, y, most, Ranks(), m_counted);
    }

    // Whether the object has an instance, as instance_number tells it.
    bool Any() const { return (m_ranked && m_counted) || instance_number(m_object) > 0; }

    pwl::Value Next(int setAside) const
    {
        const std::vector<game::fish::schools::Ranked>& ranks = Ranks();
        if (m_ranked && setAside < int(ranks.size()) && ranks[size_t(setAside)].distance < m_aside)
        {
            pwl::Value found;
            Instance_MakeReference(found.raw(), ranks[size_t(setAside)].id);
            return found;
        }
        return instance_nearest(m_ox, m_oy, m_object);
    }

  private:
    // One ranking at a time: the searches do not nest.
    static std::vector<game::fish::schools::Ranked>& Ranks()
    {
        thread_local std::vector<game::fish::schools::Ranked> ranks;
        return ranks;
    }

    const pwl::Value& m_object;
    const pwl::Value &m_ox, &m_oy;
    float m_aside = 0;
    bool m_ranked = false, m_counted = false;
};

// The walk every search shares: next() finds the candidate from the searcher's own place; while the candidate is a busy
// fish that setAside() moves out of the way (it returns false to stop), the walk asks again, at most the limit's
// number of times, and only while the object has an instance (`any`: their number does not change during the search,
// nothing is made or destroyed). A search that ends on a busy fish finds -1; the fish set aside are put back in every
// case.
template <class Next, class SetAsideFish> pwl::Value Walk(SetAside& aside, bool any, Next next, SetAsideFish setAside)
{
    const int limit = Limit();
    pwl::Value found = next();
    while (any && found > 0 && aside.count() < limit)
    {
        const pwl::Instance fish = Resolve(found);
        if (!fish || !Busy(fish) || !setAside(found, fish)) break;
        found = next();
    }
    if (found > 0)
    {
        const pwl::Instance fish = Resolve(found);
        if (fish && Busy(fish)) found = -1;
    }
    aside.Restore();
    return found;
}

} // namespace
} // namespace game::fish::behaviour

// (object) -> the nearest instance of the object on its path, never the caller: busy fish within 5000 pixels are set
// aside at (-800000092, -500000015) while the caller waits at (-100012, -100048); -1 when the search ends on a busy
// fish, noone when the object has no instance.
PWL_SCRIPT(fish_target_nearest_fish_optimized)
{
    using namespace game::fish::behaviour;
    const pwl::Value object = args[0];
    SetAside aside(self, true, false);
    self[x] = kSearcherAsideX;
    self[y] = kSearcherAsideY;
    const NearestRanking ranking(object, aside.ox(), aside.oy(), kNearAsideX, kNearAsideY, Limit() + 1);
    return Walk(
        aside, ranking.Any(), [&] { return ranking.Next(aside.count()); },
        [&](const pwl::Value& found, const pwl::Instance& fish)
        {
            if (point_distance(aside.ox(), aside.oy(), fish[x], fish[y]) > kNearReach) return false;
            aside.Put(found, kNearAsideX, kNearAsideY);
            return true;
        });
}

// (object) -> as the nearest search, for the FishLargeLate family: a busy fish is set aside (at -7000000035,
// -8000000048, the caller at -10000, -10000) only while its `target` does not designate the caller (a target of -1
// does; a target that no longer exists designates nobody) and it lies at positive x and y. Each fish set
// aside and put back is logged.
PWL_SCRIPT(fish_target_nearest_fish_late_optimized)
{
    using namespace game::fish::behaviour;
    const pwl::Value object = args[0];
    const pwl::Instance searcher = self;
    SetAside aside(self, true, true);
    self[x] = kLateSearcherAside;
    self[y] = kLateSearcherAside;
    const NearestRanking ranking(object, aside.ox(), aside.oy(), double(kLateAsideX), double(kLateAsideY), Limit() + 1);
    return Walk(
        aside, ranking.Any(), [&] { return ranking.Next(aside.count()); },
        [&](const pwl::Value& found, const pwl::Instance& fish)
        {
            const pwl::Value chased = fish[target];
            if (chased == -1) return false;
            const pwl::Instance prey = chased >= 0 ? Resolve(chased) : pwl::Instance{};
            if (prey && prey.object == searcher.object) return false;
            if (!(fish[x] > 0) || !(fish[y] > 0)) return false;
            aside.Put(found, pwl::Value(static_cast<double>(kLateAsideX)),
                      pwl::Value(static_cast<double>(kLateAsideY)));
            return true;
        });
}

// (object) -> the furthest instance of the object on its path: a busy fish is set aside onto the caller's own place
// (where it cannot be the furthest again while anything else is left); -1 when the search ends on a busy fish, noone
// when the object has no instance.
PWL_SCRIPT(fish_target_furthest_fish_optimized)
{
    using namespace game::fish::behaviour;
    const pwl::Value object = args[0];
    SetAside aside(self, false, false);
    return Walk(
        aside, instance_number(object) > 0, [&] { return instance_furthest(aside.ox(), aside.oy(), object); },
        [&](const pwl::Value& found, const pwl::Instance& fish)
        {
            if (!((abs(fish[x] - aside.ox()) + abs(fish[y] - aside.oy())).real() > 0.00001)) return false;
            aside.Put(found, aside.ox(), aside.oy());
            return true;
        });
}

// The two globals of the searches: the most fish one search sets aside, and the shared list of them.
PWL_GLOBAL_SCRIPT(fish_target_optimized)
{
    game::fish::behaviour::BindScript("fish_target_nearest_fish_optimized",
                                      pwl_Script_fish_target_nearest_fish_optimized);
    game::fish::behaviour::BindScript("fish_target_nearest_fish_late_optimized",
                                      pwl_Script_fish_target_nearest_fish_late_optimized);
    game::fish::behaviour::BindScript("fish_target_furthest_fish_optimized",
                                      pwl_Script_fish_target_furthest_fish_optimized);
    using namespace game::fish::behaviour;
    max_temp_deactivated_fish = 10;
    temporary_deactivated_fish_list = array_create(max_temp_deactivated_fish);
    return {};
}
