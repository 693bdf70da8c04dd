// The sea's population at world start: the ProceduralSpawner lays a fan of nineteen nodes out under a fixed seed, lets
// every node populate itself through its tier spawner and every school fill itself, re-seeds the generator from the
// clock and brings up the controllers. While the game runs it tells the nodes whether any watched Cowfish is out on
// its path. The nodes carry their tier, column and links and move between their home and a root near the boat.
#include "fish/FishObject.h"

#include <vector>

namespace game::world
{
namespace
{
using namespace game::fish::record;

pwl::Object ProceduralSpawner{"ProceduralSpawner", 451}, Node{"Node", 452}, Swarm{"Swarm", 462}, Cowfish{"Cowfish", 33},
    ControlObjectSpawner{"ControlObjectSpawner", 6};
pwl::Object TierSpawners[] = {
    {"TierOneSpawner", 454},  {"TierTwoSpawner", 455}, {"TierThreeSpawner", 456}, {"TierFourSpawner", 457},
    {"TierFiveSpawner", 458}, {"TierSixSpawner", 459}, {"TierSevenSpawner", 460}, {"TierEightSpawner", 461},
};

pwl::Var ncows{"ncows"}, cow{"cow"}, COLUMN_BUFFER{"COLUMN_BUFFER"}, grid_start{"grid_start"},
    column_width{"column_width"}, ang_index{"ang_index"}, nmags{"nmags"}, mag_index{"mag_index"},
    skipped_cells{"skipped_cells"}, angheight{"angheight"}, tdir{"tdir"}, column_start{"column_start"}, tdist{"tdist"},
    tx{"tx"}, ty{"ty"}, nodes{"nodes"}, i{"i"}, cows_on_path{"cows_on_path"};
pwl::Var NODE_ROOT_X{"NODE_ROOT_X"}, NODE_ROOT_Y{"NODE_ROOT_Y"}, ROOT_SWAMP{"ROOT_SWAMP"}, c1{"c1"}, c2{"c2"},
    tier{"tier"}, column{"column"}, s{"s"}, node{"node"};
pwl::Function random_set_seed{"random_set_seed"}, randomize{"randomize"}, draw_set_colour{"draw_set_colour"},
    draw_circle{"draw_circle"}, draw_line{"draw_line"};

constexpr int32_t kLayoutSeed = 14;
constexpr double kCowReach = 1000, kCowReturnReach = 500;
// The square-law pull of a node towards its root reaches this far.
constexpr double kRootReach = 5000;
// The unset links of a node.
constexpr double kNoC1 = -1, kNoC2 = -2;
} // namespace
} // namespace game::world

PWL_EVENT(ProceduralSpawner, Create, 0)
{
    using namespace game::world;
    act_like_singleton();
    // The Cowfish near the spawner, most recently created first: only these are watched.
    self[ncows] = 0;
    const pwl::Value sx = self[x], sy = self[y];
    std::vector<pwl::Value> near;
    for (pwl::Instance& c : pwl::with(Cowfish))
        if (point_distance(c[x], c[y], sx, sy) < kCowReach) near.push_back(c[id]);
    for (const pwl::Value& c : near)
    {
        self[cow][self[ncows]] = c;
        self[ncows] += 1;
    }
    self[COLUMN_BUFFER] = 50;
    random_set_seed(kLayoutSeed);
    self[grid_start] = 1000;
    self[column_width] = 600;
    for (self[ang_index] = 0; self[ang_index] < 4; self[ang_index] += 1)
    {
        self[nmags] = 5 + min(0, 2 - self[ang_index]);
        for (self[mag_index] = 0; self[mag_index] < self[nmags]; self[mag_index] += 1)
        {
            self[skipped_cells] = max(0, self[ang_index] - 2);
            self[angheight] = 50 / (3 + self[mag_index] + self[skipped_cells]);
            // Consecutive columns zigzag: the shallow edge of the band on even cells, the steep edge on odd ones.
            self[tdir] = self[angheight] * self[ang_index] + random(self[angheight] * 0.3) +
                         self[angheight] * 0.7 * ((self[mag_index] + self[skipped_cells]) % 2);
            self[column_start] = self[grid_start] + self[column_width] * self[skipped_cells];
            self[tdist] = self[column_start] + self[column_width] * self[mag_index] + self[COLUMN_BUFFER];
            if (self[mag_index] > 0) self[tdist] += random(self[column_width] - self[COLUMN_BUFFER]);
            self[tx] = lengthdir_x(self[tdist], -self[tdir]);
            self[ty] = lengthdir_y(self[tdist], -self[tdir]);
            const pwl::Value a = self[ang_index], m = self[mag_index];
            const pwl::Value n = instance_create(self[x] + self[tx], self[y] + self[ty], Node.index());
            self[nodes][a][m] = n;
            pwl::at(n, tier) = 2 * a + 1;
            pwl::at(n, column) = m + 1;
            if (m > 0) pwl::at(n, c1) = self[nodes][a][m - 1];
            if (m > 1)
            {
                pwl::at(n, c2) = self[nodes][a][m - 2];
                pwl::at(n, tier) += 1;
            }
        }
    }
    // Every node populates itself, the last created first; then every school fills itself from its own seed.
    for (pwl::Instance& n : pwl::with(Node))
    {
        (void)n;
        event_user(0);
    }
    for (pwl::Instance& school : pwl::with(Swarm))
    {
        (void)school;
        event_user(0);
    }
    randomize();
    instance_create(0, 0, ControlObjectSpawner.index());
}

PWL_EVENT(ProceduralSpawner, Step, Normal)
{
    using namespace game::world;
    self[cows_on_path] = 0;
    for (self[i] = 0; self[i] < self[ncows]; self[i] += 1)
    {
        bool out = false;
        for (pwl::Instance& c : pwl::with(self[cow][self[i]]))
        {
            const pwl::Value st = c[state];
            out = st == fs_onpath || st == fs_lunging ||
                  (st == fs_returning && point_distance(c[x], c[y], c[start_x], c[start_y]) < kCowReturnReach);
        }
        if (out) self[cows_on_path] += 1;
    }
    const bool rooted = self[cows_on_path] == 0;
    for (pwl::Instance& n : pwl::with(Node))
        n[ROOT_SWAMP] = rooted;
}

PWL_EVENT(Node, Create, 0)
{
    using namespace game::world;
    if (instance_exists(Keeper.index()))
    {
        self[NODE_ROOT_X] = Read(Keeper.index(), x) + 100;
        self[NODE_ROOT_Y] = Read(Keeper.index(), y) + 100;
    }
    else
    {
        // Without a Keeper there is no boat to gather towards: the node roots where it stands.
        show_debug_message("Node created without a Keeper: rooted at its own position.");
        self[NODE_ROOT_X] = self[x];
        self[NODE_ROOT_Y] = self[y];
    }
    self[ROOT_SWAMP] = true;
    self[start_x] = self[x];
    self[start_y] = self[y];
    self[c1] = kNoC1;
    self[c2] = kNoC2;
}

PWL_EVENT(Node, Step, Normal)
{
    using namespace game::world;
    if (!self[ROOT_SWAMP])
    {
        self[x] = self[start_x];
        self[y] = self[start_y];
        return;
    }
    const pwl::Value rx = self[NODE_ROOT_X], ry = self[NODE_ROOT_Y];
    self[x] = rx + kRootReach * sqr(clamp(self[start_x] - rx, 0, kRootReach) / kRootReach);
    self[y] = ry + kRootReach * sqr(clamp(self[start_y] - ry, 0, kRootReach) / kRootReach);
}

// Populates the node: the tier spawner of its tier, at the node, places what belongs to the tier around it.
PWL_EVENT(Node, User, 0)
{
    using namespace game::world;
    const int32_t t = pwl::Value(self[tier]).int32();
    if (t < 1 || t > 8) return;
    self[s] = instance_create(self[x], self[y], TierSpawners[t - 1].index());
    pwl::at(self[s], node) = self[id];
    for (pwl::Instance& spawner : pwl::with(self[s]))
    {
        (void)spawner;
        event_user(0);
    }
}

PWL_EVENT(Node, Draw, 0)
{
    using namespace game::world;
    draw_set_colour(self[image_blend]);
    draw_circle(self[x], self[y], 15, false);
    if (self[c1] != kNoC1)
    {
        const Place p = ReadPlace(self[c1]);
        if (!p.x.undefined()) draw_line(self[x], self[y], p.x, p.y);
    }
    if (self[c2] != kNoC2)
    {
        const Place p = ReadPlace(self[c2]);
        if (!p.x.undefined()) draw_line(self[x], self[y], p.x, p.y);
    }
}
