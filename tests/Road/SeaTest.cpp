// The living sea in the game's own data file on the fake clock: the seeded layout against its oracle
// (data/sea_layout.py), the bulbfish field and the species data objects, fish activation around the camera, in the
// sonar's view and at night, the frame-rate culling, night hiding and zones.
#include "Road/RealGame.h"
#include "Compat/CompatWorld.h"

#include "Base/Pacing.h"
#include "Host/Clock/Clock.h"
#include "Object/Object_Main.h"
#include "Platform/Console.h"
#include "pwl/pwl.h"
#include "Run/Run_TestClock.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace compat_test;

PWL_DECLARE_EVENT(FishActivationController, Step, End);
PWL_DECLARE_EVENT(FishThinner, Step, Normal);
PWL_DECLARE_EVENT(FishThinner, User, 0);
PWL_DECLARE_EVENT(Fish, User, 15);
PWL_DECLARE_EVENT(ProceduralSpawner, Step, Normal);
PWL_DECLARE_EVENT(Node, Step, Normal);
PWL_DECLARE_EVENT(Swarm, User, 0);
PWL_DECLARE_SCRIPT(activate_nighthide_fish)

namespace sea_test
{

using road_game::ReadBytes;

// Instances hold their place in single precision: a thousandth of a pixel is well inside it at these distances.
constexpr double kPlace = 1e-3;
constexpr double fs_onpath = 0, fs_hooked = 3, fs_nighthide = 10;

class SeaTest : public Run
{
  protected:
    void SetUp() override
    {
        Run::SetUp();
        ASSERT_TRUE(Start(ReadBytes(PW_DATA_WIN)));
        Builtin("room_goto", nullptr, {Builtin("asset_get_index", nullptr, {"NewWorld"})});
        Frames(1);
        m_keeper = First("Keeper");
        m_camera = First("Camera");
        m_fac = First("FishActivationController");
        m_thinner = First("FishThinner");
        ASSERT_TRUE(m_keeper && m_camera && m_fac && m_thinner);
    }

    static CInstance* First(const char* object, int32_t n = 0)
    {
        const pwl::Value id = Builtin("instance_find", nullptr, {Object_Find(object), n});
        return id.real() > 0 ? Instance_Find(id.int32()) : nullptr;
    }
    static std::vector<CInstance*> All(const char* object)
    {
        std::vector<CInstance*> out;
        for (int32_t n = 0; CInstance* i = First(object, n); ++n)
            out.push_back(i);
        return out;
    }
    static int32_t Count(const char* object)
    {
        return Builtin("instance_number", nullptr, {Object_Find(object)}).int32();
    }
    static double Real(CInstance* i, const char* name) { return Get(i, name).real(); }
    static bool Active(CInstance* i) { return static_cast<bool>(Builtin("instance_exists", nullptr, {Get(i, "id")})); }
    static void Deactivate(CInstance* i) { Builtin("instance_deactivate_object", nullptr, {Get(i, "id")}); }
    static pwl::Value Global(const char* name) { return Builtin("variable_global_get", nullptr, {name}); }
    static double ListSize(const pwl::Value& list) { return Builtin("ds_list_size", nullptr, {list}).real(); }

    void ActivationStep() { pwl_Object_FishActivationController_Step_End(m_fac, m_fac); }
    // The camera point and the Keeper standing still (or moving `dx` sideways) for the next activation step.
    void Place(double cx, double cy, double dx = 0)
    {
        Set(m_camera, "x", cx);
        Set(m_camera, "y", cy);
        Set(m_keeper, "xprevious", Real(m_keeper, "x") - dx);
    }
    // Every fish now in the room leaves the culling alone: only the test's own fish are eligible.
    void ProtectEveryFish()
    {
        Builtin("instance_activate_all", nullptr);
        for (CInstance* f : All("Fish"))
            Set(f, "thin_protected_forever", true);
        Builtin("ds_list_clear", nullptr, {Global("deactivated_fish")});
    }
    CInstance* Gallina(double x, double y) { return Make(Object_Find("Gallina"), x, y); }

    CInstance* m_keeper = nullptr;
    CInstance* m_camera = nullptr;
    CInstance* m_fac = nullptr;
    CInstance* m_thinner = nullptr;
};

struct Row
{
    std::string kind, object;
    std::vector<std::string> cells;
};

std::vector<Row> ReadOracle()
{
    std::ifstream in(std::string(PW_ROAD_DATA_DIR) + "/sea-layout.tsv");
    std::vector<Row> rows;
    std::string line;
    while (std::getline(in, line))
    {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream cells(line);
        Row row;
        std::string cell;
        std::getline(cells, row.kind, '\t');
        while (std::getline(cells, cell, '\t'))
            row.cells.push_back(cell);
        rows.push_back(row);
    }
    return rows;
}

// The layout as the game made it: every node (in creation order) with its home, tier, column and links.
struct NodeRecord
{
    double x, y, tier, column, c1, c2; // links as creation numbers, -1 for none
    bool operator==(const NodeRecord&) const = default;
};
std::vector<NodeRecord> Nodes()
{
    Builtin("instance_activate_all", nullptr);
    std::vector<CInstance*> found;
    for (int32_t n = 0;; ++n)
    {
        const pwl::Value id = Builtin("instance_find", nullptr, {Object_Find("Node"), n});
        if (id.real() <= 0) break;
        found.push_back(Instance_Find(id.int32()));
    }
    auto idOf = [](CInstance* i) { return Get(i, "id").real(); };
    std::sort(found.begin(), found.end(), [&](CInstance* a, CInstance* b) { return idOf(a) < idOf(b); });
    auto number = [&](double link)
    {
        for (size_t k = 0; k < found.size(); ++k)
            if (idOf(found[k]) == link) return double(k);
        return -1.0;
    };
    std::vector<NodeRecord> nodes;
    for (CInstance* i : found)
        nodes.push_back({Get(i, "start_x").real(), Get(i, "start_y").real(), Get(i, "tier").real(),
                         Get(i, "column").real(), number(Get(i, "c1").real()), number(Get(i, "c2").real())});
    return nodes;
}

// The node numbers of a fish's route, as "a,b,c".
std::string Route(CInstance* fish)
{
    std::vector<CInstance*> found;
    for (int32_t n = 0;; ++n)
    {
        const pwl::Value id = Builtin("instance_find", nullptr, {Object_Find("Node"), n});
        if (id.real() <= 0) break;
        found.push_back(Instance_Find(id.int32()));
    }
    std::vector<double> ids;
    for (CInstance* i : found)
        ids.push_back(Get(i, "id").real());
    std::sort(ids.begin(), ids.end());
    std::string route;
    const pwl::Value nodes = Get(fish, "nodes");
    const int32_t length = Builtin("array_length", nullptr, {nodes}).int32();
    for (int32_t k = 0; k < length; ++k)
    {
        const double link = Builtin("array_get", nullptr, {nodes, k}).real();
        const auto at = std::find(ids.begin(), ids.end(), link);
        route += (k ? "," : "") + std::to_string(at == ids.end() ? -1 : int(at - ids.begin()));
    }
    return route;
}

TEST_F(SeaTest, WorldStartLaysTheSeaOutAsTheOracleDoesEveryTime)
{
    const std::vector<Row> oracle = ReadOracle();
    const std::vector<NodeRecord> nodes = Nodes();
    ASSERT_EQ(nodes.size(), 19u);
    size_t checkedNodes = 0, checkedPlaces = 0, checkedSchools = 0;
    for (const Row& row : oracle)
    {
        if (row.kind == "node")
        {
            const NodeRecord& n = nodes.at(std::stoul(row.cells[0]));
            EXPECT_NEAR(n.x, std::stod(row.cells[3]), kPlace) << "node " << row.cells[0];
            EXPECT_NEAR(n.y, std::stod(row.cells[4]), kPlace) << "node " << row.cells[0];
            EXPECT_EQ(n.column, std::stod(row.cells[2]));
            EXPECT_EQ(n.tier, std::stod(row.cells[5])) << "node " << row.cells[0];
            EXPECT_EQ(n.c1, std::stod(row.cells[6])) << "node " << row.cells[0];
            EXPECT_EQ(n.c2, std::stod(row.cells[7])) << "node " << row.cells[0];
            ++checkedNodes;
        }
        else if (row.kind == "place")
        {
            // The object placed there: a school marker at its spot, a fish created there (with its route).
            const std::string& object = row.cells[0];
            const double px = std::stod(row.cells[1]), py = std::stod(row.cells[2]);
            const bool school = object.find("Swarm") != std::string::npos;
            CInstance* found = nullptr;
            for (CInstance* i : All(object.c_str()))
            {
                const double ix = Real(i, school ? "x" : "TRUE_START_X"), iy = Real(i, school ? "y" : "TRUE_START_Y");
                if (std::abs(ix - px) < kPlace && std::abs(iy - py) < kPlace) found = i;
            }
            ASSERT_NE(found, nullptr) << object << " at " << px << ", " << py;
            if (row.cells[3] != "-")
            {
                EXPECT_EQ(Route(found), row.cells[3]) << object;
            }
            ++checkedPlaces;
        }
        else if (row.kind == "school")
        {
            // The school's first fish lies where the school's own seed puts it.
            const double px = std::stod(row.cells[1]), py = std::stod(row.cells[2]);
            bool found = false;
            for (CInstance* i : All(row.cells[0].c_str()))
                found = found || (std::abs(Real(i, "TRUE_START_X") - px) < kPlace &&
                                  std::abs(Real(i, "TRUE_START_Y") - py) < kPlace);
            EXPECT_TRUE(found) << row.cells[0] << " at " << px << ", " << py;
            ++checkedSchools;
        }
    }
    EXPECT_EQ(checkedNodes, 19u);
    EXPECT_EQ(checkedPlaces, 22u);
    EXPECT_EQ(checkedSchools, 8u);

    // The schools' sizes, every fish close round its marker; the queen; nothing placed by the seventh tier. The room
    // places nine schools of its own under the jetty's end, where the rods' casts sink (four of Cuddlefish, four of
    // Gallinas, one of Tangfins), which the layout fills with its own.
    EXPECT_EQ(Count("Cuddlefish"), 20 + 40);
    EXPECT_EQ(Count("Gallina"), 40 + 40);
    EXPECT_EQ(Count("Tangfin"), 10 + 5);
    EXPECT_EQ(Count("Queenfish"), 1);
    EXPECT_EQ(Count("TierSevenSpawner"), 2);
    for (const char* marker : {"CuddlefishSwarm", "ScatterfishSwarm", "SnugglefishSwarm"})
        for (CInstance* m : All(marker))
        {
            const char* species = std::string(marker) == "CuddlefishSwarm"    ? "Cuddlefish"
                                  : std::string(marker) == "ScatterfishSwarm" ? "Gallina"
                                                                              : "Tangfin";
            int32_t near = 0;
            for (CInstance* f : All(species))
                near += std::hypot(Real(f, "TRUE_START_X") - Real(m, "x"), Real(f, "TRUE_START_Y") - Real(m, "y")) < 16;
            EXPECT_EQ(near, Real(m, "reps")) << marker;
        }

    // A second start lays out the very same sea, and the generator no longer runs from the layout's seed.
    Builtin("room_restart", nullptr);
    Frames(1);
    EXPECT_EQ(Nodes(), nodes);
}

TEST_F(SeaTest, NodesGatherAtTheRootWhileNoWatchedCowIsOut)
{
    Builtin("instance_activate_all", nullptr);
    CInstance* spawner = First("ProceduralSpawner");
    ASSERT_NE(spawner, nullptr);
    EXPECT_EQ(Real(spawner, "ncows"), 2) << "both placed Cowfish are watched";
    CInstance* node = First("Node");
    EXPECT_FALSE(bool(Get(node, "visible"))) << "the grid's circles and links are no part of the sea's picture";
    const double rootX = Real(node, "NODE_ROOT_X"), rootY = Real(node, "NODE_ROOT_Y");
    EXPECT_EQ(rootX, 1100); // 100 right of and below the cat on the bank
    EXPECT_EQ(rootY, 1344);
    // A home 2500 right of and 1000 below the root stands 1250 and 200 from it while pulled; at home otherwise.
    Set(node, "start_x", rootX + 2500);
    Set(node, "start_y", rootY + 1000);
    const struct
    {
        double cowState, cowDistance;
        bool rooted;
    } cases[] = {{0, 5000, false}, {1, 5000, false}, {2, 400, false}, {2, 600, true}, {3, 0, true}, {10, 0, true}};
    for (const auto& c : cases)
    {
        for (CInstance* cow : All("Cowfish"))
        {
            Set(cow, "state", c.cowState);
            Set(cow, "x", Real(cow, "start_x") + c.cowDistance);
            Set(cow, "y", Real(cow, "start_y"));
        }
        pwl_Object_ProceduralSpawner_Step_Normal(spawner, spawner);
        pwl_Object_Node_Step_Normal(node, node);
        EXPECT_EQ(static_cast<bool>(Get(node, "ROOT_SWAMP")), c.rooted) << "cow state " << c.cowState;
        EXPECT_NEAR(Real(node, "x"), c.rooted ? rootX + 1250 : rootX + 2500, kPlace);
        EXPECT_NEAR(Real(node, "y"), c.rooted ? rootY + 200 : rootY + 1000, kPlace);
    }
}

TEST_F(SeaTest, ASchoolFillsItselfWithTheWholeOfItsRepsEveryTimeItIsAsked)
{
    const struct
    {
        const char* marker;
        const char* species;
        double reps; // -1: the marker's own
        int32_t made;
    } table[] = {{"SnugglefishSwarm", "Tangfin", -1, 5},
                 {"GoldfinSwarm", "Snobfish", -1, 10},
                 {"CuddlefishSwarm", "Cuddlefish", 2.9, 2},
                 {"ScatterfishSwarm", "Gallina", 0, 0},
                 {"ScatterfishSwarm", "Gallina", -3, 0}};
    for (const auto& row : table)
    {
        CInstance* marker = Make(Object_Find(row.marker), 40000, 9000);
        if (row.reps != -1) Set(marker, "reps", row.reps);
        const int32_t before = Count(row.species);
        pwl_Object_Swarm_User_0(marker, marker);
        EXPECT_EQ(Count(row.species) - before, row.made) << row.marker << " " << row.reps;
        // No guard: asked again, it places a second school.
        pwl_Object_Swarm_User_0(marker, marker);
        EXPECT_EQ(Count(row.species) - before, 2 * row.made) << row.marker << " " << row.reps;
    }
}

TEST_F(SeaTest, ANodeWithoutAKeeperRootsWhereItStands)
{
    Builtin("instance_destroy", nullptr, {Object_Find("Keeper")});
    DebugOutput out;
    CInstance* node = Make(Object_Find("Node"), 7000, 5000);
    EXPECT_EQ(Real(node, "NODE_ROOT_X"), 7000);
    EXPECT_EQ(Real(node, "NODE_ROOT_Y"), 5000);
    EXPECT_NE(out.text.find("Node created without a Keeper"), std::string::npos);
}

TEST_F(SeaTest, TheBulbfishFieldAndTheSpeciesDataAreAsSet)
{
    Builtin("instance_activate_all", nullptr);
    std::map<double, std::vector<CInstance*>> rows;
    for (CInstance* b : All("Bulbfish"))
        rows[Real(b, "TRUE_START_Y")].push_back(b);
    ASSERT_EQ(rows.size(), 3u);
    const double expectedOffset[] = {-1200, -600, 0}, firstX[] = {1150, 950, 1150};
    int r = 0;
    for (auto& [rowY, fish] : rows)
    {
        EXPECT_EQ(rowY, 3500 + 400 * r);
        ASSERT_EQ(fish.size(), 33u);
        double least = 1e9;
        for (CInstance* b : fish)
        {
            EXPECT_EQ(Real(b, "night_y_offset"), expectedOffset[r]);
            least = std::min(least, Real(b, "TRUE_START_X"));
        }
        EXPECT_EQ(least, firstX[r]);
        ++r;
    }

    const struct
    {
        const char* object;
        double push0, push1, pull, cutoff, min, homeMax, homeCutoff;
    } flocking[] = {{"CuddlefishData", 4000, 8000, 3e-6, 220, 20, 1000, 10},
                    {"CardinoData", 6000, 1000, 0.00025, 120, 10, 100, 10},
                    {"CardinaData", 4000, 8000, 2e-6, 220, 20, 1000, 500},
                    {"KingfishData", 4000, 8000, 2e-5, 220, 20, 1000, 50},
                    {"SwisherData", 5000, 10000, 1e-8, 200, 20, 5000, 5},
                    {"GoldfinData", 8000, 12000, 1e-8, 200, 5, 5000, 100},
                    {"RoundfinData", 5000, 10000, 1e-8, 200, 20, 5000, 800},
                    {"BulbfishData", 4000, 8000, 2e-6, 150, 50, 1000, 120}};
    for (const auto& d : flocking)
    {
        ASSERT_EQ(Count(d.object), 1) << d.object;
        CInstance* i = First(d.object);
        const pwl::Value force = Get(i, "forceScalar");
        EXPECT_EQ(Builtin("array_get", nullptr, {force, 0}).real(), d.push0) << d.object;
        EXPECT_EQ(Builtin("array_get", nullptr, {force, 1}).real(), d.push1) << d.object;
        EXPECT_EQ(Builtin("array_get", nullptr, {force, 2}).real(), d.pull) << d.object;
        EXPECT_EQ(Real(i, "fish_distance_cutoff"), d.cutoff) << d.object;
        EXPECT_EQ(Real(i, "fish_distance_min"), d.min) << d.object;
        EXPECT_EQ(Real(i, "home_distance_max"), d.homeMax) << d.object;
        EXPECT_EQ(Real(i, "home_distance_cutoff"), d.homeCutoff) << d.object;
    }
    const struct
    {
        const char* object;
        double maxSpeed, minSpeed, charm, returnForce, turnForce, wander, deadzone, leaderDistance, leaderLead;
    } schooling[] = {{"SwisherData", 10, 8, 1000, 150, 0, 300, 298, 100, 100},
                     {"GoldfinData", 8, 3, 0, 800, 0, 2500, 2400, 400, 100},
                     {"RoundfinData", 8, 3, 1000000, 100, 1.2, 800, 790, 150, 1000}};
    for (const auto& d : schooling)
    {
        CInstance* i = First(d.object);
        EXPECT_EQ(Real(i, "minimum_depth"), 1294);
        EXPECT_EQ(Real(i, "max_speed"), d.maxSpeed) << d.object;
        EXPECT_EQ(Real(i, "min_speed"), d.minSpeed) << d.object;
        EXPECT_EQ(Real(i, "charm"), d.charm) << d.object;
        EXPECT_EQ(Real(i, "return_force"), d.returnForce) << d.object;
        EXPECT_EQ(Real(i, "turn_force"), d.turnForce) << d.object;
        EXPECT_EQ(Real(i, "turn_angle"), 90);
        EXPECT_EQ(Real(i, "wander_range"), d.wander) << d.object;
        EXPECT_EQ(Real(i, "start_point_distance_deadzone"), d.deadzone) << d.object;
        EXPECT_EQ(Real(i, "leader_distance"), d.leaderDistance) << d.object;
        EXPECT_EQ(Real(i, "leader_lead"), d.leaderLead) << d.object;
    }
    EXPECT_EQ(Real(First("RoundfinData"), "leader_dir_bias"), -1);
    EXPECT_TRUE(Get(First("GoldfinData"), "leader_dir_bias").undefined());
    // A second data object is destroyed at once; the first keeps its values.
    Make(Object_Find("KingfishData"));
    Frames(1);
    EXPECT_EQ(Count("KingfishData"), 1);
    EXPECT_EQ(Real(First("KingfishData"), "home_distance_cutoff"), 50);
}

TEST_F(SeaTest, TheCameraSquareAndTheSonarViewBringCulledFishBack)
{
    Set(m_keeper, "night", false);
    // Far from the sonar's view (the first 8000 of the map): only the camera square reaches these.
    Place(20000, 1300);
    CInstance* near = Gallina(21000, 2000);
    CInstance* far = Gallina(23000, 2000);
    Deactivate(near);
    Deactivate(far);
    ActivationStep();
    EXPECT_TRUE(Active(near));
    EXPECT_FALSE(Active(far));

    // The sonar view grows from its top-left corner with the steps the Keeper stands still: half after 30, whole
    // after 60. Moving exactly 0.25 counts as standing still; 0.26 starts the count again.
    CInstance* upperLeft = Gallina(4040, 4040);
    CInstance* lowerRight = Gallina(6000, 6000);
    Set(m_fac, "idle_frames", 0);
    for (int step = 1; step <= 60; ++step)
    {
        Deactivate(upperLeft);
        Deactivate(lowerRight);
        Place(20000, 1300, step % 2 ? 0.25 : 0);
        ActivationStep();
        if (step == 29)
        {
            EXPECT_FALSE(Active(upperLeft)) << "29 still steps reach less than half the view";
        }
        if (step == 30)
        {
            EXPECT_TRUE(Active(upperLeft));
            EXPECT_FALSE(Active(lowerRight));
        }
    }
    EXPECT_TRUE(Active(lowerRight));
    EXPECT_EQ(Real(m_fac, "idle_frames"), 60);
    Place(20000, 1300, 0.26);
    ActivationStep();
    EXPECT_EQ(Real(m_fac, "idle_frames"), 0);
    // At the depth line and below, the sonar rule does nothing at all.
    Place(20000, 4800);
    ActivationStep();
    EXPECT_EQ(Real(m_fac, "idle_frames"), 0);
    Place(20000, 4799.9);
    ActivationStep();
    EXPECT_EQ(Real(m_fac, "idle_frames"), 1);
    // With debug off the developer view is never on after the step.
    Set(m_fac, "follow_on", true);
    ActivationStep();
    EXPECT_FALSE(static_cast<bool>(Get(m_fac, "follow_on")));
}

TEST_F(SeaTest, NightfallWakesNightFishOnceAndReleasesCulledFishIntoHidingInBatches)
{
    ProtectEveryFish();
    Place(20000, 1300);
    g_FrameLoop.fps = 60;
    // 120 culled fish far out of view, culled by the thinning itself.
    std::vector<CInstance*> culled;
    for (int k = 0; k < 120; ++k)
        culled.push_back(Gallina(60000 + 10 * k, 9000));
    Set(m_thinner, "thin_ratio", 1);
    pwl_Object_FishThinner_User_0(m_thinner, m_thinner);
    const pwl::Value deactivated = Global("deactivated_fish");
    ASSERT_EQ(ListSize(deactivated), 120);
    CInstance* nightfish = Make(Object_Find("Nightfish"), 30000, 3000);

    Set(m_keeper, "night", true);
    Set(m_keeper, "delta_fixed", 1);
    ActivationStep();
    EXPECT_EQ(Real(nightfish, "thin_protected_timer"), 1800);
    for (CInstance* b : All("Bulbfish"))
        EXPECT_EQ(Real(b, "thin_protected_timer"), 5000);
    const pwl::Value list = Get(m_fac, "nighthide_fish_list");
    auto hiding = [&]
    {
        int n = 0;
        for (CInstance* f : culled)
            n += Active(f) && Real(f, "state") == fs_nighthide;
        return n;
    };
    EXPECT_EQ(ListSize(list), 70);
    EXPECT_EQ(hiding(), 50);
    // Not again on the second night step; the release waits while the frame rate is at half the room speed.
    Set(nightfish, "thin_protected_timer", 7);
    g_FrameLoop.fps = 30;
    ActivationStep();
    EXPECT_EQ(Real(nightfish, "thin_protected_timer"), 7);
    EXPECT_EQ(ListSize(list), 70);
    g_FrameLoop.fps = 31;
    ActivationStep();
    EXPECT_EQ(ListSize(list), 20);
    ActivationStep();
    EXPECT_EQ(ListSize(list), 1);
    EXPECT_EQ(hiding(), 119);
    ActivationStep();
    EXPECT_EQ(ListSize(list), 1) << "one fish always stays";

    // Day destroys the list; the next night starts over (a longer frame gives the bulbfish fewer steps).
    Set(m_keeper, "night", false);
    ActivationStep();
    EXPECT_TRUE(Get(m_fac, "nighthide_fish_list").undefined());
    EXPECT_FALSE(static_cast<bool>(Get(m_fac, "activated_nightfish")));
    Set(m_keeper, "night", true);
    Set(m_keeper, "delta_fixed", 2);
    ActivationStep();
    EXPECT_EQ(Real(First("Bulbfish"), "thin_protected_timer"), 2500);
    EXPECT_EQ(Real(nightfish, "thin_protected_timer"), 1800);
}

TEST_F(SeaTest, ANightListSkipsFishThatAreGoneOrHeld)
{
    // A list of a destroyed fish, a hooked one and a free culled one, released in one go (size - 1 = 2 taken).
    for (int round = 0; round < 8; ++round)
    {
        CInstance* gone = Gallina(60000, 9000);
        CInstance* hooked = Gallina(60100, 9000);
        CInstance* free = Gallina(60200, 9000);
        const double goneId = Real(gone, "id");
        Set(hooked, "state", fs_hooked);
        Deactivate(free);
        Builtin("instance_destroy", nullptr, {goneId});
        const pwl::Value list = Builtin("ds_list_create", nullptr);
        for (CInstance* f : {gone, hooked, free})
            Builtin("ds_list_add", nullptr, {list, f == gone ? pwl::Value(goneId) : Get(f, "id")});
        Call(pwl_Script_activate_nighthide_fish, m_keeper, {list});
        EXPECT_EQ(ListSize(list), 1);
        EXPECT_FALSE(Alive(int32_t(goneId)));
        EXPECT_EQ(Real(hooked, "state"), fs_hooked) << "a hooked fish stays on the line";
        const bool freeTaken = Builtin("ds_list_find_index", nullptr, {list, Get(free, "id")}).real() < 0;
        if (freeTaken)
        {
            EXPECT_TRUE(Active(free) && Real(free, "state") == fs_nighthide);
        }
        Builtin("ds_list_destroy", nullptr, {list});
    }
}

// The thinning answers the game's real speed as the frame loop counts it: ten seconds at the room's speed from the
// room's first step thin nothing (the count of the first second, made before the room had run a whole second, is no
// measure of it), nor does a room whose load held one frame for a second and a half; a run at 15 frames a second
// still thins, and again and again. The loader's own thinning of a loaded game, in the room's first frames, is left
// out of the count.
TEST_F(SeaTest, TheThinningSeesTheGamesRealSpeed)
{
    auto thinnings = [](const std::string& text)
    {
        size_t n = 0;
        for (size_t at = text.find("Thinning."); at != std::string::npos; at = text.find("Thinning.", at + 1))
            ++n;
        return n;
    };
    Frames(10);
    {
        ConsoleCapture console(g_MainConsole);
        Frames(590);
        EXPECT_EQ(thinnings(console.text), 0u) << "a steady run from the start";
    }
    Builtin("room_goto", nullptr, {Builtin("asset_get_index", nullptr, {"NewWorld"})});
    Frames(1);
    Driver().Clock().Advance(1500000); // the room's load
    Frames(10);
    {
        ConsoleCapture console(g_MainConsole);
        Frames(590);
        EXPECT_EQ(thinnings(console.text), 0u) << "a steady run after a long load";
    }
    ConsoleCapture console(g_MainConsole);
    for (int k = 0; k < 150; ++k)
    {
        Driver().Clock().Advance(66667);
        Frames(1);
    }
    EXPECT_GE(thinnings(console.text), 3u) << "ten seconds at 15 frames a second";
}

TEST_F(SeaTest, ShortFramesBuildPressureThatThinsAShareOfTheEligibleFish)
{
    ProtectEveryFish();
    Set(m_thinner, "measure_from", 0); // the frame loop's count is of the room's own running
    Set(First("CatalogData"), "max_pop_loaded", true);
    // Nothing is measured until the catalogue's population tables are ready; NewWorld runs at 60 steps a second.
    Set(First("CatalogData"), "max_pop_loaded", false);
    Set(m_thinner, "cull_trigger", 10);
    g_FrameLoop.fps = 1;
    pwl_Object_FishThinner_Step_Normal(m_thinner, m_thinner);
    EXPECT_EQ(Real(m_thinner, "cull_trigger"), 10);
    Set(First("CatalogData"), "max_pop_loaded", true);
    // Each shortfall's pressure, one step at a time; a full-rate step clears it.
    const struct
    {
        int fps;
        double pressure;
    } table[] = {{50, 5}, {55, 1}, {59, 0.5}, {60, 0}, {45, 5}};
    for (const auto& row : table)
    {
        Set(m_thinner, "cull_trigger", 10);
        g_FrameLoop.fps = row.fps;
        pwl_Object_FishThinner_Step_Normal(m_thinner, m_thinner);
        EXPECT_EQ(Real(m_thinner, "cull_trigger"), row.pressure ? 10 + row.pressure : 0) << row.fps;
    }

    // Ten eligible fish: 24 steps at +5 reach 120 and do not thin; the 25th thins three of them in that step.
    std::vector<CInstance*> fish;
    for (int k = 0; k < 10; ++k)
        fish.push_back(Gallina(60000 + 100 * k, 9000));
    CInstance* lamp = Make(Object_Find("Light"), 60000, 9000);
    Set(fish[0], "light", Get(lamp, "id"));
    Set(m_thinner, "cull_trigger", 0);
    g_FrameLoop.fps = 50;
    for (int step = 0; step < 24; ++step)
        pwl_Object_FishThinner_Step_Normal(m_thinner, m_thinner);
    EXPECT_EQ(Real(m_thinner, "cull_trigger"), 120);
    EXPECT_EQ(ListSize(Global("deactivated_fish")), 0);
    pwl_Object_FishThinner_Step_Normal(m_thinner, m_thinner);
    EXPECT_EQ(Real(m_thinner, "cull_trigger"), 0);
    EXPECT_EQ(ListSize(Global("deactivated_fish")), 3);
    int thinned = 0;
    for (CInstance* f : fish)
    {
        if (Active(f)) continue;
        ++thinned;
        EXPECT_TRUE(static_cast<bool>(Get(f, "deactivated")));
        EXPECT_GE(Real(f, "thin_protected_timer"), 90);
        EXPECT_LT(Real(f, "thin_protected_timer"), 300);
        if (f == fish[0])
        {
            EXPECT_FALSE(Active(lamp)) << "the light goes with its fish";
        }
    }
    EXPECT_EQ(thinned, 3);
    // A second thinner is destroyed at once and leaves the list of culled fish as it was.
    const pwl::Value list = Global("deactivated_fish");
    Make(Object_Find("FishThinner"));
    EXPECT_EQ(Count("FishThinner"), 1);
    EXPECT_EQ(Global("deactivated_fish").real(), list.real());
    EXPECT_EQ(ListSize(list), 3);
    // Four eligible fish give one; the save loader's share of 1 takes them all and the share is back after.
    Builtin("instance_activate_all", nullptr);
    for (int k = 4; k < 10; ++k)
        Set(fish[k], "thin_protected_forever", true);
    for (int k = 0; k < 4; ++k)
        Set(fish[k], "thin_protected_timer", 0);
    Builtin("ds_list_clear", nullptr, {Global("deactivated_fish")});
    pwl_Object_FishThinner_User_0(m_thinner, m_thinner);
    EXPECT_EQ(ListSize(Global("deactivated_fish")), 1);
}

TEST_F(SeaTest, AHidingFishSwimsDownTheChasmIntoThePocket)
{
    Frames(2);
    CInstance* fish = Gallina(20000, 2000);
    const double roomHeight = 16000; // NewWorld's height
    const struct
    {
        double x, y;
        bool sleeps;
        double lungeSpeed, size, hspeed, h, v;
    } table[] = {
        {14000, 13200, true, 5, 1, 5, 5.1, 0.48 - 0.0199}, // in the mouth, west of the shaft
        {14800, 12000, true, 5, 3, 5, 5, 0.075},           // in the shaft above the mouth
        {15600, 14000, true, 5, 1, 5, 5, 0.035},           // asleep in the pocket
        {15600, 14600, false, 5, 1, 5, 5, -0.05 - 0.0199}, // awake in the resting band
        {16000, 14000, true, 5, 1, 5, 4.8, -0.0199},       // east of the pocket
        {16000, 14000, false, 5, 1, 5, 4.835, -0.0199},    // east, awake
        {15600, 14000, true, 12, 1, 12, 11.5, 0.035},      // a fast fish slows to 8 below the mouth
        {41000, 2000, true, 5, 1, 5, -5.1, 0},             // far east: back west
        {20000, roomHeight + 600, true, 5, 1, 10, 8, 0},   // below the room: it only slows
    };
    for (const auto& row : table)
    {
        Set(fish, "x", row.x);
        Set(fish, "y", row.y);
        Set(fish, "sleepUnderChasm", row.sleeps);
        Set(fish, "LUNGE_SPEED", row.lungeSpeed);
        Set(fish, "size", row.size);
        Set(fish, "vspeed", 0);
        Set(fish, "hspeed", row.hspeed);
        pwl_Object_Fish_User_15(fish, fish);
        EXPECT_NEAR(Real(fish, "hspeed"), row.h, 1e-6) << row.x << ", " << row.y;
        EXPECT_NEAR(Real(fish, "vspeed"), row.v, 1e-6) << row.x << ", " << row.y;
    }
}

TEST_F(SeaTest, AZoneRecordsTheFishOfItsStripOnce)
{
    Builtin("instance_activate_all", nullptr);
    // The world's own two zones are set aside: the cases below make their zones in an empty strip.
    for (CInstance* z : All("Zoner"))
        Builtin("instance_destroy", nullptr, {Get(z, "id")});
    ASSERT_EQ(Count("Zoner"), 0);
    int notHuge = 0;
    for (CInstance* f : All("Fish"))
        notHuge += Real(f, "x") >= 0 && // the dormant Elder Orwellian waits left of the room
                   !static_cast<bool>(
                       Builtin("object_is_ancestor", nullptr, {Get(f, "object_index"), Object_Find("FishHuge")})) &&
                   Real(f, "object_index") != Object_Find("FishHuge");
    CInstance* whole = Make(Object_Find("Zoner"), 0, 0);
    EXPECT_EQ(Real(whole, "n_fish"), notHuge);
    Builtin("instance_destroy", nullptr, {Get(whole, "id")});
    // Made left to right, the first spans to the room's edge; made right to left, the left one ends at the other.
    CInstance* a = Make(Object_Find("ZonerDeactivator"), 100, 0);
    CInstance* b = Make(Object_Find("Zoner"), 500, 0);
    EXPECT_EQ(Real(a, "zone_end"), 66000);
    EXPECT_EQ(Real(b, "zone_end"), 66000);
    CInstance* c = Make(Object_Find("Zoner"), 50, 0);
    EXPECT_EQ(Real(c, "zone_start"), 50);
    EXPECT_EQ(Real(c, "zone_end"), 100);
    // A fish exactly at a zone's start is its; one exactly at its end is not.
    CInstance* edge = Gallina(99.5, 9000);
    CInstance* e = Make(Object_Find("Zoner"), 99.5, 0);
    CInstance* d = Make(Object_Find("Zoner"), 90, 0);
    EXPECT_EQ(Real(d, "zone_end"), 99.5);
    auto records = [&](CInstance* zone)
    {
        const pwl::Value list = Get(zone, "fish");
        for (int32_t k = 0; k < int32_t(Real(zone, "n_fish")); ++k)
            if (Builtin("array_get", nullptr, {list, k}).real() == Real(edge, "id")) return true;
        return false;
    };
    EXPECT_TRUE(records(e));
    EXPECT_FALSE(records(d));
}

int64_t g_utc = 0;
struct HeldClock
{
    explicit HeldClock(const char* instant) { Set(instant); }
    ~HeldClock() { Host::SetWallClock(nullptr); }
    void Set(const char* instant)
    {
        g_utc = Run_ParseUtcInstant(instant).value_or(0);
        Host::SetWallClock([] { return g_utc; });
    }
};

TEST_F(SeaTest, TheNightFishOfTheWorldKeepTheirNightAndTheirDay)
{
    HeldClock clock("2026-03-10T12:55:00Z");
    Set(m_keeper, "level", 16); // the level from which the night falls
    Builtin("instance_activate_all", nullptr);
    const struct
    {
        const char* object;
        size_t count;
        double deepest; // the deepest of the placed start points
    } placed[] = {{"Lumina", 2, 3500},     {"Felish", 2, 3700}, {"Spotter", 1, 3900},  {"Nightfish", 2, 4700},
                  {"Anglerfish", 1, 6400}, {"Tim", 1, 8800},    {"Bulbeater", 1, 9200}};
    std::vector<CInstance*> night;
    for (const auto& p : placed)
    {
        const std::vector<CInstance*> fish = All(p.object);
        ASSERT_EQ(fish.size(), p.count) << p.object;
        double deepest = 0;
        for (CInstance* f : fish)
        {
            deepest = std::max(deepest, Real(f, "TRUE_START_Y"));
            Set(f, "thin_protected_forever", true);
            night.push_back(f);
        }
        EXPECT_EQ(deepest, p.deepest) << p.object;
    }
    const std::vector<CInstance*> luminas = All("Lumina");
    const std::vector<CInstance*> sleepers = {First("Felish"), First("Felish", 1), First("Spotter")};
    auto claimed = [&]
    {
        int n = 0;
        for (CInstance* l : luminas)
            n += static_cast<bool>(Get(l, "hasFelish"));
        return n;
    };

    // At night the two Luminas are claimed, each by one sleeper, while the sleepers hide by their lights.
    for (int frames = 0; frames < 3600 && claimed() < 2; frames += 60)
        Frames(60);
    ASSERT_EQ(claimed(), 2);
    std::vector<double> targets;
    for (CInstance* s : sleepers)
    {
        EXPECT_EQ(Real(s, "state"), fs_nighthide) << Get(s, "object_index").real();
        if (Real(s, "target") > 0) targets.push_back(Real(s, "target"));
    }
    ASSERT_EQ(targets.size(), 2u) << "one sleeper goes without a light";
    EXPECT_NE(targets[0], targets[1]);
    for (CInstance* f : night)
        EXPECT_TRUE(Active(f)) << Get(f, "object_index").real();
    for (CInstance* n : All("Nightfish"))
        EXPECT_EQ(Real(n, "state"), fs_onpath) << "a Nightfish swims its lap at night";
    for (const char* carrier : {"Anglerfish", "Tim", "Lumina"})
        EXPECT_GT(Real(First(carrier), "light"), 0) << carrier;
    CInstance* eater = First("Bulbeater");
    EXPECT_LT(std::hypot(Real(eater, "x") - 9600, Real(eater, "y") - 9200), 600) << "it swings about its place";

    // By day the Nightfish leave their lap for the deep and the sleepers give their lights up as they wake.
    clock.Set("2026-03-10T13:10:00Z");
    for (int frames = 0; frames < 6000 && claimed() > 0; frames += 60)
        Frames(60);
    EXPECT_EQ(claimed(), 0);
    for (CInstance* s : sleepers)
        EXPECT_LT(Real(s, "target"), 0);
    for (CInstance* n : All("Nightfish"))
        EXPECT_EQ(Real(n, "state"), 7) << "fs_special: down the day route";
}

} // namespace sea_test
