// The ninth run's large fish with the shared turning rule on the line (the Cuddlecanth of limited time, the Twohead,
// the Rodilav guarding Rodi and Lav, the Great_Carver on the route of its holder, the Buffalofish's fight), the route
// holders, and the Maize walking the navigation graph.
#include "species/Rows.h"
#include "species/Routes.h"

#include <array>

PWL_DECLARE_SCRIPT(nav_get_random_connected_node)

// The large fish's shared turning rule on the line.
#define HOOKED_TURN(object)                                                                                            \
    PWL_EVENT(object, User, 3)                                                                                         \
    {                                                                                                                  \
        game::species::routes::HookedTurn(self);                                                                       \
    }

namespace game::species::run_nine
{
namespace
{
// Member names handed to variable_*_exists, made once.
const pwl::Name path_name{"path"};
using namespace game::species::routes;
using game::fish::behaviour::instance_nearest;
using game::fish::behaviour::Resolve;
using game::fish::behaviour::target;
using game::fish::behaviour::target_x;
using game::fish::behaviour::target_y;

pwl::Object Rodi{"Rodi", 180}, Lav{"Lav", 181}, CarverPath{"CarverPath", 201}, NavNode{"NavNode", 665};
pwl::Var achievement_given{"achievement_given"}, count{"count"}, obj_rodi{"obj_rodi"}, obj_lav{"obj_lav"},
    potential{"potential"}, angry{"angry"}, tether_tension{"tether_tension"}, path{"path"}, target_node{"target_node"},
    previous_node{"previous_node"}, lure_node{"lure_node"};
pwl::Function date_create_datetime{"date_create_datetime"}, date_compare_datetime{"date_compare_datetime"};
pwl::Extension steam_set_achievement{"steam_set_achievement"};

constexpr int32_t kCatalogLarge = 2, kCuddlecanthEntry = 40, kCheckAgain = 120;
constexpr double kParkX = -10000, kParkY = 1000000;

using rows::Steps;

using rows::HeavyFight;

// Out at night and deep after the heavy fight (the Cuddlecanth's the other way round).
constexpr Steps OutDeep()
{
    return {{deepfish, true}, {stayOutAtNight, true}};
}

const std::array kRows = {
    rows::Row{"Cuddlecanth", rows::Start::Still,
              rows::Lunge(100, 110, 10) + rows::Path(8, 73, 12, 0.5, 2) + rows::Worth(220000, 15000),
              HeavyFight(14400000) + Steps{{stayOutAtNight, true}, {deepfish, true}}},
    rows::Row{"Twohead", rows::Start::Still,
              rows::Lunge(20, 50, 100) + rows::Path(0, 8, 0, 0, 2) + rows::Worth(100000, 1000),
              HeavyFight(1200000) + OutDeep()},
    // The Rodilav and the Great_Carver share their numbers.
    rows::Row{"Rodilav", rows::Start::Still, rows::PathlessLunge(200, 280, 5.5) + rows::Worth(300000, 5000),
              HeavyFight(1200000) + OutDeep()},
    rows::Row{"Maize", rows::Start::Still, rows::PathlessLunge(30, 80, 5) + rows::Worth(400000, 5000),
              rows::SteadyFight()},
    rows::Row{"CarverPathA", rows::Start::Still, {{path, 106}}, {}},
    rows::Row{"CarverPathB", rows::Start::Still, {{path, 91}}, {}},
    rows::Row{"CarverPathC", rows::Start::Still, {{path, 89}}, {}},
};

const rows::Row& NinthRow(std::string_view species)
{
    return rows::Find(kRows, species);
}

// The catalogue's catch count of the Cuddlecanth; with no catalogue in play none is recorded.
pwl::Value CuddlecanthCatches()
{
    for (pwl::Instance& c : pwl::with(CatalogData))
        return c[count][kCatalogLarge][kCuddlecanthEntry];
    return 0;
}

// A partner that is in play (not destroyed, not set aside), or none.
pwl::Instance Partner(const pwl::Value& partner)
{
    return partner > 0 ? Resolve(partner) : pwl::Instance{};
}

bool Lost(const pwl::Instance& partner)
{
    const pwl::Value s = partner[state];
    return s == fs_caught || s == fs_dead || s == fs_deadfloat || s == fs_netted;
}
} // namespace
} // namespace game::species::run_nine

PWL_EVENT(Cuddlecanth, Create, 0)
{
    using namespace game::species::run_nine;
    rows::CreateFromRow(self, NinthRow("Cuddlecanth"));
    self[pwl::Library::alarm][8] = 30;
    self[achievement_given] = false;
    self[thin_protected_forever] = true;
}

// From its release (08:00 on 19 January 2015) it swims only for a player who has caught one: parked far off on its
// path otherwise, back at its start once a catch is recorded or the clock reads earlier; the achievement once.
PWL_EVENT(Cuddlecanth, Alarm, 8)
{
    using namespace game::species::run_nine;
    const pwl::Value release = date_create_datetime(2015, 1, 19, 8, 0, 0);
    const bool passed = !static_cast<bool>(date_compare_datetime(release, date_current_datetime()));
    const pwl::Value catches = CuddlecanthCatches();
    if (self[state] == fs_onpath && passed && catches <= 0)
    {
        self[path_endaction] = 0;
        path_end();
        self[state] = fs_nullstate;
        self[x] = kParkX;
        self[y] = kParkY;
    }
    if (self[state] == fs_nullstate && (!passed || catches > 0))
    {
        self[x] = self[start_x];
        self[y] = self[start_y];
        path_init();
    }
    if (!self[achievement_given] && catches > 0)
    {
        self[achievement_given] = true;
        steam_set_achievement("cuddlecanth");
    }
    self[pwl::Library::alarm][8] = kCheckAgain;
}

HOOKED_TURN(Cuddlecanth)

HOOKED_TURN(Buffalofish)

SPECIES_ROW_CREATE(Twohead, game::species::run_nine::NinthRow("Twohead"))

HOOKED_TURN(Twohead)

// Its partners are the first Rodi and the first Lav; one that is not there when it is made is none (watched by no
// step).
PWL_EVENT(Rodilav, Create, 0)
{
    using namespace game::species::run_nine;
    rows::CreateFromRow(self, NinthRow("Rodilav"));
    const bool rodi = static_cast<bool>(instance_exists(Rodi.index()));
    self[target] = rodi ? pwl::Value(Rodi.index()) : pwl::Value(-1);
    self[target_x] = rodi ? Read(Rodi.index(), x) : pwl::Value(self[x]);
    self[target_y] = rodi ? Read(Rodi.index(), y) : pwl::Value(self[y]);
    self[obj_rodi] = rodi ? Read(Rodi.index(), id) : pwl::Value(-1);
    self[obj_lav] = instance_exists(Lav.index()) ? Read(Lav.index(), id) : pwl::Value(-1);
}

// On its round: a partner within 1000 pixels may become its target (at once when it lunges); one hooked sends it at
// the line. Angry while a partner is lost, it goes for the lure while nothing is hooked.
PWL_EVENT(Rodilav, User, 0)
{
    using namespace game::species::run_nine;
    for (const pwl::Var* partner : {&obj_lav, &obj_rodi})
    {
        self[potential] = self[*partner];
        const pwl::Instance p = Partner(self[potential]);
        if (!p || !(point_distance(self[x], self[y], p[x], p[y]) < 1000)) continue;
        if (random(1) > 0.995) self[target] = self[potential];
        if (p[state] == fs_lunging) self[target] = self[potential];
        if (p[state] == fs_hooked) self[state] = fs_special;
    }
    if (self[target] >= 0)
    {
        const Place followed = ReadPlace(self[target]);
        if (!followed.x.undefined())
        {
            self[target_x] = followed.x;
            self[target_y] = followed.y;
        }
    }
    fish_elast_towards_target(0.02, 1);
    self[angry] = false;
    for (const pwl::Var* partner : {&obj_rodi, &obj_lav})
    {
        const pwl::Instance p = Partner(self[*partner]);
        if (p && Lost(p)) self[angry] = true;
    }
    if (self[angry] && instance_exists(Lure.index()) && Lure[fish_on_hook] <= 0) fish_lunge();
}

// At the line while a Rodi or a Lav hangs on it: within 40 pixels of the lure it strains the line by 25 a step.
PWL_EVENT(Rodilav, User, 8)
{
    using namespace game::species::run_nine;
    const LurePlace lure = ReadLure();
    if (!lure.exists)
    {
        self[state] = fs_returning;
        return;
    }
    const pwl::Value hooked = Read(Lure[fish_on_hook], object_index);
    if (hooked != Rodi.index() && hooked != Lav.index()) self[state] = fs_returning;
    self[target_x] = lure.x;
    self[target_y] = lure.y;
    fish_elast_towards_target(0.3, 0.8);
    if (point_distance(self[x], self[y], self[target_x], self[target_y]) < 40) Lure[tether_tension] += 25;
}

HOOKED_TURN(Rodilav)

// The route holder nearest to where it is made, for good.
PWL_EVENT(Great_Carver, Create, 0)
{
    using namespace game::species::run_nine;
    rows::CreateFromRow(self, NinthRow("Rodilav"));
    self[target] = instance_nearest(self[x], self[y], CarverPath.index());
}

// Along its holder's route; with no holder in play it steers home.
PWL_EVENT(Great_Carver, User, 0)
{
    using namespace game::species::run_nine;
    const pwl::Instance holder = Partner(self[target]);
    self[target_x] = holder ? pwl::Value(holder[x]) : pwl::Value(self[start_x]);
    self[target_y] = holder ? pwl::Value(holder[y]) : pwl::Value(self[start_y]);
    fish_elast_towards_target(0.02, 0.9);
    fish_lunge();
}

HOOKED_TURN(Great_Carver)

// A holder travels its child's path for ever, in room coordinates; a bare holder has no path and stays put.
PWL_EVENT(CarverPath, Create, 0)
{
    using namespace game::species::run_nine;
    if (!variable_instance_exists(self[id], path_name)) return;
    path_start(self[path], 5, game::kPathContinue, true);
}

SPECIES_ROW_CREATE(CarverPathA, game::species::run_nine::NinthRow("CarverPathA"))

SPECIES_ROW_CREATE(CarverPathB, game::species::run_nine::NinthRow("CarverPathB"))

SPECIES_ROW_CREATE(CarverPathC, game::species::run_nine::NinthRow("CarverPathC"))

PWL_EVENT(Maize, Create, 0)
{
    using namespace game::species::run_nine;
    rows::CreateFromRow(self, NinthRow("Maize"));
    self[target_node] = instance_nearest(self[x], self[y], NavNode.index());
    self[previous_node] = -1;
}

// From node to a random neighbour, never straight back, and back the way it came rather than to the node nearest the
// lure; at a dead end it goes back, and with no node at all it holds its start.
PWL_EVENT(Maize, User, 0)
{
    using namespace game::species::run_nine;
    const pwl::Instance node = Partner(self[target_node]);
    self[target_x] = node ? pwl::Value(node[x]) : pwl::Value(self[start_x]);
    self[target_y] = node ? pwl::Value(node[y]) : pwl::Value(self[start_y]);
    fish_elast_towards_target(0.012, 0.95);
    if (self[speed] > 10) self[speed] = 10;
    if (self[speed] < 1) self[speed] = 1;
    if (node && point_distance(self[x], self[y], self[target_x], self[target_y]) < 50)
    {
        const pwl::Value reached = self[target_node];
        self[target_node] = nav_get_random_connected_node(reached, self[previous_node]);
        const LurePlace lure = ReadLure();
        self[lure_node] = lure.exists ? instance_nearest(lure.x, lure.y, NavNode.index()) : pwl::Value(-4);
        if (self[target_node] == self[lure_node]) self[target_node] = self[previous_node];
        if (self[target_node] < 0) self[target_node] = self[previous_node] >= 0 ? self[previous_node] : reached;
        self[previous_node] = reached;
    }
    fish_lunge();
}

PWL_EVENT(Maize, User, 2)
{
    using namespace game::species::run_nine;
    self[target_node] = instance_nearest(self[x], self[y], NavNode.index());
    self[previous_node] = self[target_node];
    self[state] = fs_onpath;
}
