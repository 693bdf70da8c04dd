// The fish life-cycle, state and drawing scripts on one small world with the game's object table: deaths (payment,
// nether fish, the Orwellians, Bombat pals, Shaku), respawns (refusals and return points), the stunned, floating,
// not-hungry and disabled steps, the pose, the tint, the sonar image and the state names.
#include "Compat/CompatWorld.h"

#include "Instance/Instance_Main.h"
#include "Object/Object_Main.h"
#include "fish/Fish.h"

using namespace compat_test;

namespace
{

// Calls the fish scripts directly, one at a time, and checks the fields, money, population and
// console lines they leave. SetUp builds a Keeper whose clock stands still, a catalogue and a
// Camera; NewFish fills in a complete fish, and a test changes just the fields its case turns on.
// Handlers of the two test objects report through this trace, which is static and outlives a test,
// so SetUp empties it. Within a test the Keeper, catalogue and Camera are shared, so money, ranks
// and counts carry over from one death to the next unless the test resets them.
std::vector<std::string>& Trace()
{
    static std::vector<std::string> trace;
    return trace;
}

// The world: a Keeper with its clock and gear, the catalogue with one species (Cowfish, medium), the Camera, and a
// fish family member with user events 3 and 6 (TestA, a child of Fish) and an EOH child (TestB).
class FishScriptsTest : public Run
{
  protected:
    void SetUp() override
    {
        Run::SetUp();
        Trace().clear();
        // User event n is bound as Other_(10 + n): Other_16 is event 6 here, and Other_13 below is
        // event 3.
        m_fishChild = m_world.Object("TestA", m_world.Find("Fish"), 0, {"pwl_Object_TestA_Other_16"});
        m_eohChild = m_world.Object("TestB", m_world.Find("EOH"), 0, {"pwl_Object_TestB_Other_13"});
        On("pwl_Object_TestA_Other_16", [](pwl::Instance&) { Trace().push_back("user 6"); });
        On("pwl_Object_TestB_Other_13", [](pwl::Instance&) { Trace().push_back("EOH refresh"); });
        ASSERT_TRUE(Start(m_world));
        m_keeper = Make(Obj("Keeper"), 1000, 0);
        // No test lets time run by itself. The clock moves only when a test writes the Keeper's
        // datetime, so respawn and return times can be compared to within 1e-9.
        m_now = Builtin("date_create_datetime", m_keeper, {2026, 3, 1, 12, 0, 0});
        Set(m_keeper, "datetime", m_now);
        Set(m_keeper, "dollars", 100);
        Set(m_keeper, "dollarsLifetime", 1000);
        // A fish of size 2 takes the 0.5 in slot 1, not the value in slot 2. Slots 0, 2 and 3 are
        // 1, so a wrong slot would leave the delay unhalved.
        Set(m_keeper, "gear_respawn_scalar", Array({1, 0.5, 1, 1}, m_keeper));
        // No object has index -1, so the target scalar stays out of play until a test names a
        // species.
        Set(m_keeper, "gear_target_fish", -1);
        Set(m_keeper, "gear_target_respawn_scalar", 1);
        Set(m_keeper, "orwell_rank", 0);
        // Enough for one Orwellian to raise the rank; a test that needs another rise must set the
        // limit again.
        Set(m_keeper, "orwell_sell_limit", 1);
        Set(m_keeper, "sold_shaku", false);
        Set(m_keeper, "frame_counter", 100);
        m_catalog = Make(Obj("CatalogData"));
        Set(m_catalog, "pop_loaded", true);
        Set(m_catalog, "max_pop_loaded", true);
        // The object and pop tables run in parallel: row 1, column 0 is Cowfish and column 1 is
        // Shaku in both. Change their shapes together, because a death finds its column in the
        // first table and counts down in the second.
        Set(m_catalog, "object",
            Array({Array({-1}, m_keeper), Array({Obj("Cowfish"), Obj("Shaku")}, m_keeper)}, m_keeper));
        Set(m_catalog, "pop", Array({Array({0}, m_keeper), Array({10, 10}, m_keeper)}, m_keeper));
        m_camera = Make(Obj("Camera"), 0, 0);
    }

    int32_t Obj(const char* name) { return Object_Find(name); }

    // A fish of the object, alive on its path, medium, at full life.
    CInstance* NewFish(int32_t object, double x = 500, double y = 2000)
    {
        CInstance* f = Make(object, x, y);
        // Several values start out different from what the scripts should write, so that a missing
        // write is noticed: start_x and start_y are 1 while the true start is (2000, 2500), and
        // fatigue, delirious, isDragging and superstunned are set so that a respawn has something
        // to clear.
        const struct
        {
            const char* name;
            double v;
        } fields[] = {{"state", 0},
                      {"life", 3},
                      {"MAX_LIFE", 3},
                      {"size", 2},
                      {"display_size", 2},
                      {"value", 50},
                      {"BASE_VALUE", 20},
                      {"netherFish", 0},
                      {"destroyNetherFish", 0},
                      {"hollow", 0},
                      {"deepfish", 0},
                      {"RESPAWN_DELAY", 600000},
                      {"TRUE_START_X", 2000},
                      {"TRUE_START_Y", 2500},
                      {"start_x", 1},
                      {"start_y", 1},
                      {"stamina", 0},
                      {"MAX_STAMINA", 80},
                      {"fatigue", 5},
                      {"delirious", 1},
                      {"isDragging", 1},
                      {"superstunned", 1},
                      {"old_depth", -3},
                      {"pal", -1},
                      {"respawn_datetime", -1}};
        for (const auto& field : fields)
            Set(f, field.name, field.v);
        Set(f, "object_id", double(object));
        return f;
    }

    // Reads row 1 afresh from the catalogue at each call, so it shows what the last script wrote.
    double Pop(int32_t column) { return Get(m_catalog, "pop")[1][column].real(); }
    // Counts from the fixed m_now and not from the Keeper's current datetime, so In(3) names the
    // same moment even after a test has moved the clock.
    double In(double seconds) { return Builtin("date_inc_second", m_keeper, {m_now, seconds}).real(); }

    World m_world;
    int32_t m_fishChild = -1, m_eohChild = -1;
    CInstance* m_keeper = nullptr;
    CInstance* m_catalog = nullptr;
    CInstance* m_camera = nullptr;
    pwl::Value m_now;
};

TEST_F(FishScriptsTest, DeathParksTheFishWithItsRespawnTimeAndLeavesThePopulation)
{
    CInstance* fish = NewFish(Obj("Cowfish"));
    EXPECT_EQ(Call(pwl_Script_fish_die, fish).real(), -4);
    EXPECT_EQ(Get(fish, "state").real(), game::fish::fs_dead);
    // RESPAWN_DELAY is in milliseconds: 600000 * 0.5 = 300000, which is the 300 seconds added to
    // the clock in the next check.
    EXPECT_EQ(Get(fish, "respawn_delay").real(), 300000) << "the hat halves the medium class's delay";
    EXPECT_NEAR(Get(fish, "respawn_datetime").real(), In(300), 1e-9) << "from the Keeper's clock";
    // Only a bound is checked here. A dead fish is parked much farther out than a nether fish,
    // which goes to exactly -10000000, so the two spots must not be merged.
    EXPECT_LT(Get(fish, "x").real(), -1e9);
    EXPECT_LT(Get(fish, "y").real(), -1e9);
    // Death copies the true start over the 1 that NewFish put here, so a path start changed during
    // play does not survive it.
    EXPECT_EQ(Get(fish, "start_x").real(), 2000);
    EXPECT_EQ(Get(fish, "start_y").real(), 2500);
    EXPECT_EQ(Get(fish, "speed").real(), 0);
    EXPECT_EQ(Get(fish, "life").real(), 3) << "life is not touched";
    EXPECT_EQ(Pop(0), 9) << "a fish at full life leaves the population";
    EXPECT_EQ(Get(m_keeper, "dollars").real(), 100) << "a fish on its path pays nothing";

    CInstance* hurt = NewFish(Obj("Cowfish"));
    // Life 1 of 3 marks the fish as hurt. The count was already lowered to 9 by the first death
    // and has to stay there.
    Set(hurt, "life", 1);
    Set(m_keeper, "gear_target_fish", Obj("Cowfish"));
    Set(m_keeper, "gear_target_respawn_scalar", 3);
    Call(pwl_Script_fish_die, hurt);
    EXPECT_EQ(Pop(0), 9) << "a hurt fish leaves the population alone";
    // Both scalars multiply: 600000 * 0.5 * 3 = 900000.
    EXPECT_EQ(Get(hurt, "respawn_delay").real(), 900000) << "the hat's target species waits longer";

    // A Camera does not descend from Fish, so the script must leave its state and position alone.
    // It returns -4 just as a real death does, so the result does not tell a caller whether
    // anything died.
    CInstance* notFish = Make(Obj("Camera"), 7, 8);
    Set(notFish, "state", 0);
    EXPECT_EQ(Call(pwl_Script_fish_die, notFish).real(), -4);
    EXPECT_EQ(Get(notFish, "state").real(), 0) << "only fish die";
    EXPECT_EQ(Get(notFish, "x").real(), 7);
}

TEST_F(FishScriptsTest, DeathPaysForCaughtAndNettedFishUnlessTheCatHoldsThem)
{
    const struct
    {
        double state;
        bool held;
        // Starting from 100, a caught fish adds its value of 50 and a netted one its BASE_VALUE of
        // 20. A hooked fish adds nothing, and neither does a caught one that the cat is holding.
        double dollars;
    } rows[] = {{game::fish::fs_caught, false, 150},
                {game::fish::fs_netted, false, 120},
                {game::fish::fs_hooked, false, 100},
                {game::fish::fs_caught, true, 100}};
    CInstance* cat = Make(Obj("CatSwim"));
    Set(cat, "holding_saved_depth", 0); // the cat's Create sets it; this fixture's cat has no events
    for (const auto& row : rows)
    {
        // The rows share one Keeper, so both totals go back to their start or the payments would
        // add up from row to row.
        Set(m_keeper, "dollars", 100);
        Set(m_keeper, "dollarsLifetime", 1000);
        CInstance* fish = NewFish(Obj("Cowfish"));
        Set(fish, "state", row.state);
        // The cat refers to its fish by instance id, with -1 for empty paws. After the death it
        // must read -1 in the unheld rows as well.
        Set(cat, "holding", row.held ? double(fish->m_id) : -1.0);
        Call(pwl_Script_fish_die, fish);
        EXPECT_EQ(Get(m_keeper, "dollars").real(), row.dollars) << row.state << " held " << row.held;
        // The lifetime total starts 900 above the purse and must grow by the same amount: 150 in
        // hand goes with 1050 earned.
        EXPECT_EQ(Get(m_keeper, "dollarsLifetime").real(), row.dollars + 900) << row.state;
        EXPECT_EQ(Get(cat, "holding").real(), -1) << "the cat lets go";
        EXPECT_EQ(Get(fish, "state").real(), game::fish::fs_dead);
    }
}

TEST_F(FishScriptsTest, NetherFishAreDestroyedOrParkedForGood)
{
    CInstance* doomed = NewFish(Obj("Cowfish"));
    Set(doomed, "netherFish", true);
    Set(doomed, "destroyNetherFish", true);
    // The id is taken before the call because the instance is destroyed in it, and the pointer
    // must not be used afterwards.
    const int32_t doomedId = doomed->m_id;
    Call(pwl_Script_fish_die, doomed);
    EXPECT_FALSE(Alive(doomedId));

    CInstance* parked = NewFish(Obj("Cowfish"));
    // destroyNetherFish stays 0 from NewFish, so this fish is kept but goes to fs_nullstate,
    // hidden and with no respawn time.
    Set(parked, "netherFish", true);
    Call(pwl_Script_fish_die, parked);
    EXPECT_EQ(Get(parked, "state").real(), game::fish::fs_nullstate);
    EXPECT_FALSE(Get(parked, "visible"));
    EXPECT_EQ(Get(parked, "x").real(), -10000000);
    EXPECT_EQ(Get(parked, "respawn_datetime").real(), -1) << "no respawn";
    // Both nether fish died at full life, which would cost an ordinary fish one each, yet the
    // count is still 10.
    EXPECT_EQ(Pop(0), 10);
}

TEST_F(FishScriptsTest, SpecialDeathsOrwelliansBombatPalsAndShaku)
{
    // Object 218: the Orwell rank rises while the sell limit lasts, and every EOH refreshes.
    CInstance* orwell = NewFish(Obj("Orwellian"));
    // Ties the name to the number that the special case goes by. If the object table shifts, the
    // test stops here instead of checking an ordinary death.
    ASSERT_EQ(orwell->m_objectIndex, 218);
    // The refresh must reach children of EOH too; TestB is one, and its handler leaves the trace
    // line.
    Make(m_eohChild);
    Call(pwl_Script_fish_die, orwell);
    EXPECT_EQ(Get(m_keeper, "orwell_rank").real(), 1);
    EXPECT_EQ(Get(m_keeper, "orwell_sell_limit").real(), 0);
    EXPECT_EQ(Trace(), std::vector<std::string>{"EOH refresh"});
    Trace().clear();
    CInstance* second = NewFish(Obj("Orwellian"));
    Call(pwl_Script_fish_die, second);
    EXPECT_EQ(Get(m_keeper, "orwell_rank").real(), 1) << "the limit is spent";
    EXPECT_TRUE(Trace().empty());

    // Object 667: the Elder goes dormant and its cached Orwellian dies in its place.
    Set(m_keeper, "orwell_sell_limit", 1);
    CInstance* cached = NewFish(Obj("Orwellian"));
    CInstance* elder = NewFish(Obj("Elder_Orwellian"));
    ASSERT_EQ(elder->m_objectIndex, 667);
    Set(elder, "cached_orwell", double(cached->m_id));
    // GoogleTest allows one stdout capture at a time, so each one is closed by GetCapturedStdout
    // before the next begins.
    testing::internal::CaptureStdout();
    Call(pwl_Script_fish_die, elder);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Attempting to kill Elder Orwellian..."), std::string::npos);
    EXPECT_EQ(Get(elder, "state").real(), game::fish::fs_nullstate);
    EXPECT_EQ(Get(elder, "respawn_datetime").real(), -1);
    EXPECT_EQ(Get(cached, "state").real(), game::fish::fs_dead);
    // Two fish are involved but the rank rises by one, from 1 to 2.
    EXPECT_EQ(Get(m_keeper, "orwell_rank").real(), 2);

    // Object 88: both Bombat pals are unlinked.
    CInstance* a = NewFish(Obj("Bombat"));
    CInstance* b = NewFish(Obj("Bombat"));
    ASSERT_EQ(a->m_objectIndex, 88);
    Set(a, "pal", double(b->m_id));
    Set(b, "pal", double(a->m_id));
    // Only one of the pair dies, but the link is held on both sides, so the survivor's must be
    // cleared too or it would keep the id of a dead fish.
    Call(pwl_Script_fish_die, a);
    EXPECT_EQ(Get(a, "pal").real(), -1);
    EXPECT_EQ(Get(b, "pal").real(), -1);

    CInstance* shaku = NewFish(Obj("Shaku"));
    Call(pwl_Script_fish_die, shaku);
    EXPECT_TRUE(Get(m_keeper, "sold_shaku"));
    // Shaku sits in column 1, so its count drops from 10 to 9 there.
    EXPECT_EQ(Get(m_catalog, "pop")[1][1].real(), 9) << "the catalogue column found by object";
}

TEST_F(FishScriptsTest, RespawnRefusalsLeaveTheFishDead)
{
    const struct
    {
        const char* what;
        // Runs after the fish has died and before the respawn is tried, so the death itself is an
        // ordinary one and only the respawn meets the obstacle.
        std::function<void(CInstance*)> arrange;
        const char* line;
    } rows[] = {
        {"pop not loaded", [this](CInstance*) { Set(m_catalog, "max_pop_loaded", false); },
         "Respawn failed because pop wasn't loaded, apparently?"},
        {"hollow", [](CInstance* f) { Set(f, "hollow", true); }, "Respawn failed because fish is hollow."},
        {"deep fish returning near the camera",
         [this](CInstance* f)
         {
             Set(f, "deepfish", true);
             Set(m_camera, "x", 2000 + 2000);
             Set(m_camera, "y", 2500 + 2000); // about 2828 from its true start
         },
         "Respawn failed because deepfish is near camera."},
    };
    for (const auto& row : rows)
    {
        // The first row switches this flag off on the shared catalogue. Left off, it would make
        // the later rows fail for that reason and print the wrong line.
        Set(m_catalog, "max_pop_loaded", true);
        CInstance* fish = NewFish(Obj("Cowfish"));
        Call(pwl_Script_fish_die, fish);
        row.arrange(fish);
        testing::internal::CaptureStdout();
        // A refusal returns -4, while a successful respawn returns the fish's id. The printed line
        // is what tells one refusal from another.
        EXPECT_EQ(Call(pwl_Script_fish_respawn, fish).real(), -4) << row.what;
        EXPECT_NE(testing::internal::GetCapturedStdout().find(row.line), std::string::npos) << row.what;
        EXPECT_EQ(Get(fish, "state").real(), game::fish::fs_dead) << row.what;
        EXPECT_LT(Get(fish, "x").real(), -1e9) << row.what;
    }
}

TEST_F(FishScriptsTest, RespawnPointsAndWhatARespawnResets)
{
    const struct
    {
        const char* what;
        bool deep;
        double startX, startY, keeperX;
        // The deep fish returns to its true start, about 9220 pixels from the Camera at the
        // origin. A far start to the right of the Keeper keeps its x and has its y brought down to
        // at least 3294: 2500 becomes 3294, 4000 stays. The last two rows come in at x -500 with
        // their own y, since the start lies left of the Keeper (6000 against 7000) or is near.
        double x, y;
    } rows[] = {
        {"deep fish far from the camera", true, 2000, 9000, 1000, 2000, 9000},
        {"far start right of the Keeper", false, 6000, 2500, 1000, 6000, 3294},
        {"far start deep enough", false, 6000, 4000, 1000, 6000, 4000},
        {"far start left of the Keeper", false, 6000, 2500, 7000, -500, 2500},
        {"near start", false, 2000, 2500, 1000, -500, 2500},
    };
    for (const auto& row : rows)
    {
        Set(m_keeper, "x", row.keeperX);
        CInstance* fish = NewFish(Obj("Cowfish"));
        Set(fish, "deepfish", row.deep);
        Set(fish, "TRUE_START_X", row.startX);
        Set(fish, "TRUE_START_Y", row.startY);
        Set(fish, "hasGivenExperience", true); // landed and sold before it died
        Call(pwl_Script_fish_die, fish);
        // Set after the death, because dying stops the fish and would wipe the motion. Life goes
        // to 0 here since death leaves it at 3, and the refill could not be seen otherwise.
        Set(fish, "hspeed", 1.5);
        Set(fish, "life", 0);
        // The clock still stands 300 seconds before the respawn time, yet the call succeeds: the
        // script does not check whether the time has come, so that is up to its caller.
        EXPECT_EQ(Call(pwl_Script_fish_respawn, fish).real(), fish->m_id) << row.what;
        EXPECT_FALSE(Get(fish, "hasGivenExperience")) << "a new catch again: landed, it is counted and pays";
        EXPECT_EQ(Get(fish, "x").real(), row.x) << row.what;
        EXPECT_EQ(Get(fish, "y").real(), row.y) << row.what;
        EXPECT_EQ(Get(fish, "state").real(), game::fish::fs_returning) << row.what;
        EXPECT_EQ(Get(fish, "life").real(), 3);
        EXPECT_EQ(Get(fish, "stamina").real(), 80);
        EXPECT_EQ(Get(fish, "fatigue").real(), 0);
        EXPECT_FALSE(Get(fish, "delirious"));
        EXPECT_FALSE(Get(fish, "isDragging"));
        EXPECT_FALSE(Get(fish, "superstunned"));
        EXPECT_EQ(Get(fish, "image_index").real(), 0);
        // The value comes from old_depth, which NewFish sets to -3.
        EXPECT_EQ(Get(fish, "depth").real(), -3) << "back to its own depth";
        EXPECT_EQ(Get(fish, "hspeed").real(), 1.5) << "its motion is left alone";
    }
}

TEST_F(FishScriptsTest, BombedFishLieDownAndReturnOnTheKeepersClock)
{
    CInstance* fish = NewFish(Obj("Cowfish"), 500, 1000);
    Set(fish, "state", game::fish::fs_bombed);
    // -1 means that no return time has been fixed. The first step then works it out from alarm 0
    // and uses the alarm up: 60 steps at 30 a second put it at In(2).
    Set(fish, "unbombed_datetime", -1);
    Set(fish, "bombed_x", 500);
    Set(fish, "bombed_y", 1000);
    Set(fish, "bombed_settled", false);
    Builtin("variable_instance_set", fish, {fish->m_id, "bombed_angle", -10000});
    fish->SetAlarm(0, 60);
    Call(pwl_Script_fish_bombed_step, fish);
    EXPECT_NEAR(Get(fish, "unbombed_datetime").real(), In(2), 1e-9) << "60 steps are two seconds";
    EXPECT_LE(fish->GetAlarm(0), 0) << "the alarm is spent";
    // One step moves the rest point from 1000 to 1100. y grows downwards, so the fish, still at
    // 1000, heads for it in direction 270.
    EXPECT_EQ(Get(fish, "bombed_y").real(), 1100) << "the rest point sinks";
    EXPECT_EQ(Get(fish, "direction").real(), 270);
    EXPECT_EQ(Get(fish, "state").real(), game::fish::fs_bombed);
    // One second past the return time of In(2), so this step ends the spell.
    Set(m_keeper, "datetime", In(3));
    testing::internal::CaptureStdout();
    Call(pwl_Script_fish_bombed_step, fish);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Cowfish returning from bombed state."), std::string::npos);
    EXPECT_EQ(Get(fish, "state").real(), game::fish::fs_returning);
    // The step that ends the spell must leave this value behind, the same one the pose test starts
    // from.
    EXPECT_EQ(Get(fish, "bombed_angle").real(), -10000);

    // The species a bomb treats in their own way.
    CInstance* buffalo = NewFish(Obj("Buffalofish"));
    Set(buffalo, "state", game::fish::fs_bombed);
    // A Buffalofish leaves fs_bombed on its first step, with no return time or rest point set up
    // for it here.
    EXPECT_EQ(Call(pwl_Script_fish_bombed_step, buffalo).real(), -4);
    EXPECT_EQ(Get(buffalo, "state").real(), game::fish::fs_special);
    EXPECT_FALSE(Get(buffalo, "stunned"));
    CInstance* dunkan = NewFish(Obj("Dunkan"), 300, 400);
    Set(dunkan, "state", game::fish::fs_bombed);
    Set(dunkan, "hasMask", true);
    Set(dunkan, "mask_damage", 0);
    Set(dunkan, "image_angle", 30);
    Set(dunkan, "unbombed_datetime", -1);
    Set(dunkan, "bombed_settled", true);
    Set(dunkan, "bombed_x", 300);
    Set(dunkan, "bombed_y", 400);
    // Without frames (no sprite yet) the mask is spent at the first blast: the jaws fly off; the fish had its mask
    // on at the blast, so it is not stunned but swims again.
    const double most = Get(dunkan, "image_number").real() - 1;
    Call(pwl_Script_fish_bombed_step, dunkan);
    EXPECT_EQ(Get(dunkan, "mask_damage").real(), std::min(0.5, most)) << "never past the last frame";
    EXPECT_FALSE(Get(dunkan, "hasMask"));
    EXPECT_EQ(Get(dunkan, "state").real(), game::fish::fs_onpath);
    // The fish keeps the ids of the two jaws in tj and bj. They are looked up and checked for null
    // before their fields are read.
    CInstance* top = Instance_Find(Get(dunkan, "tj").int32());
    CInstance* bottom = Instance_Find(Get(dunkan, "bj").int32());
    ASSERT_NE(top, nullptr);
    ASSERT_NE(bottom, nullptr);
    EXPECT_EQ(top->m_objectIndex, Obj("DunkanTJ"));
    // The jaws part 45 degrees to either side of the fish's angle of 30: 30 + 45 = 75, and 30 - 45
    // = -15, which wraps to 345.
    EXPECT_EQ(Get(top, "direction").real(), 75);
    EXPECT_EQ(Get(bottom, "direction").real(), 345);
    EXPECT_EQ(Get(top, "speed").real(), 5);
    EXPECT_EQ(Get(top, "image_angle").real(), 30);
}

TEST_F(FishScriptsTest, FloatingCorpsesRiseAndScheduleTheirRespawnUnlessHollow)
{
    // TestA is used instead of a Cowfish because its user event 6 writes to the trace, which is
    // how the scheduling of a respawn is seen.
    CInstance* corpse = NewFish(m_fishChild, 500, 3000);
    Set(corpse, "state", game::fish::fs_deadfloat);
    Set(corpse, "superstunned", false);
    Set(corpse, "image_yscale", 1);
    Call(pwl_Script_fish_dead_float, corpse);
    EXPECT_TRUE(Get(corpse, "superstunned")) << "a corpse at full life";
    // y grows downwards, so a negative vspeed is upward motion.
    EXPECT_LT(Get(corpse, "vspeed").real(), 0) << "it rises";
    EXPECT_EQ(Trace(), std::vector<std::string>{"user 6"});
    Trace().clear();
    Set(corpse, "hollow", true);
    Call(pwl_Script_fish_dead_float, corpse);
    EXPECT_TRUE(Trace().empty()) << "a hollow corpse never comes back";
    Set(corpse, "y", game::fish::kWaterLine);
    Call(pwl_Script_fish_dead_float, corpse);
    EXPECT_EQ(Get(corpse, "vspeed").real(), 0) << "at the surface it bobs";
    // The bob may carry the corpse up to 4 pixels from the water line; the small excess in the
    // tolerance allows for rounding.
    EXPECT_NEAR(Get(corpse, "y").real(), game::fish::kWaterLine, 4.0001);
}

TEST_F(FishScriptsTest, NotHungryDisabledAndTheDeactivatedList)
{
    CInstance* fish = NewFish(Obj("Cowfish"), 100, 100);
    Set(fish, "state", game::fish::fs_nothungry);
    // The point lies 50 pixels straight above the fish, hence direction 90. The speed is the
    // smaller of spd and the distance left: 4 of 50 now, then 1 once the fish is placed at y 51.
    Set(fish, "nothungry_x", 100);
    Set(fish, "nothungry_y", 50);
    Set(fish, "spd", 4);
    Set(fish, "bumped", true);
    Call(pwl_Script_fish_not_hungry, fish);
    EXPECT_EQ(Get(fish, "state").real(), game::fish::fs_nothungry) << "the alarm ends the spell, not the step";
    EXPECT_EQ(Get(fish, "direction").real(), 90);
    EXPECT_EQ(Get(fish, "speed").real(), 4);
    EXPECT_FALSE(Get(fish, "bumped"));
    // Moved by hand, since the script only sets direction and speed and no world step runs between
    // the calls.
    Set(fish, "y", 51);
    Call(pwl_Script_fish_not_hungry, fish);
    EXPECT_EQ(Get(fish, "speed").real(), 1) << "never past the point";

    Set(fish, "speed", 3);
    Call(pwl_Script_fish_disabled, fish);
    EXPECT_EQ(Get(fish, "speed").real(), 0);

    const pwl::Value list = Builtin("ds_list_create", fish);
    Builtin("variable_global_set", fish, {"deactivated_fish", list});
    CInstance* other = NewFish(Obj("Cowfish"));
    // The caller is listed twice, so removing one entry can be told from removing them all: three
    // entries become two.
    for (double id : {double(other->m_id), double(fish->m_id), double(fish->m_id)})
        Builtin("ds_list_add", fish, {list, id});
    // -1 stands for the calling fish; the next call names another fish by its id.
    Call(pwl_Script_fish_remove_from_deactivated_list, fish, {-1});
    EXPECT_EQ(Builtin("ds_list_size", fish, {list}).real(), 2) << "the first entry of the caller only";
    Call(pwl_Script_fish_remove_from_deactivated_list, fish, {other->m_id});
    EXPECT_EQ(Builtin("ds_list_size", fish, {list}).real(), 1);

    EXPECT_TRUE(Call(pwl_Script_is_instance_active, fish, {fish->m_id}));
    Builtin("instance_deactivate_object", fish, {other->m_id});
    // A deactivated instance still exists but must not count as active. The -4 below is noone,
    // which must give false as well.
    EXPECT_FALSE(Call(pwl_Script_is_instance_active, fish, {other->m_id})) << "deactivated";
    EXPECT_FALSE(Call(pwl_Script_is_instance_active, fish, {-4}));
}

TEST_F(FishScriptsTest, StateNamesTintAndSonarImage)
{
    CInstance* fish = NewFish(Obj("Cowfish"));
    // The position in the array is the state's number, from 0 for fs_onpath to 15 for fs_netted. A
    // state added in the middle would shift the names after it.
    const char* names[] = {"fs_onpath",   "fs_lunging",   "fs_returning", "fs_hooked",  "fs_caught",    "fs_nothungry",
                           "fs_dead",     "fs_special",   "fs_bombed",    "fs_fleeing", "fs_nighthide", "fs_nullstate",
                           "fs_disabled", "fs_following", "fs_deadfloat", "fs_netted"};
    for (int32_t s = 0; s < 16; ++s)
        EXPECT_STREQ(Call(pwl_Script_state_to_string, fish, {s}).text(), names[s]);
    // Just outside the range on both sides, a fraction that must not be rounded to a state, and a
    // text that is itself a state's name.
    for (const pwl::Value& other : {pwl::Value(16), pwl::Value(-1), pwl::Value(2.5), pwl::Value("fs_dead")})
        EXPECT_STREQ(Call(pwl_Script_state_to_string, fish, {other}).text(), "unknown");

    // Spreads of 0 show the folds: a hue below 0 is mirrored, one above 255 wraps; the others are clamped.
    const struct
    {
        double hue, sat, val;
        // Hue -10 mirrors to 10 and 260 wraps to 260 - 255 = 5, while saturation 300 stops at 255
        // and value -5 at 0. The last row is in range and passes unchanged.
        double h, s, v;
    } tints[] = {{-10, 300, -5, 10, 255, 0}, {260, 100, 100, 5, 100, 100}, {128, 20, 30, 128, 20, 30}};
    for (const auto& t : tints)
    {
        // The arguments come in pairs, a spread and then its base, for hue, saturation and value.
        // With each spread at 0 the random part drops out and the colour is exact.
        Call(pwl_Script_randomize_color, fish, {0, t.hue, 0, t.sat, 0, t.val});
        EXPECT_EQ(Get(fish, "image_blend").real(), Builtin("make_color_hsv", fish, {t.h, t.s, t.v}).real()) << t.hue;
    }

    // Called before the test makes a SonarPanel, so these are the values used when there is no
    // cave sonar.
    Call(pwl_Script_fish_fix_sonar, fish);
    EXPECT_EQ(Get(fish, "s1").real(), 435);
    EXPECT_EQ(Get(fish, "s2").real(), 1);
    EXPECT_EQ(Get(fish, "s3").real(), 15);
    EXPECT_EQ(Get(fish, "s4").real(), 13);
    EXPECT_NEAR(Get(fish, "s5").real(), 2.5 / 3.5, 1e-12);
    CInstance* panel = Make(Obj("SonarPanel"));
    Set(panel, "cave_sonar", true);
    // With cave_sonar on, s1 is the fish's own sprite and s3 its image_xscale. A scale of 2 can be
    // told from the 15 seen before and from a default of 1.
    Set(fish, "image_xscale", 2);
    Call(pwl_Script_fish_fix_sonar, fish);
    EXPECT_EQ(Get(fish, "s1").real(), Get(fish, "sprite_index").real());
    EXPECT_EQ(Get(fish, "s3").real(), 2);
    EXPECT_EQ(Get(fish, "s5").real(), 1);
}

TEST_F(FishScriptsTest, PoseOnceAFrameFacingTheWayItSwims)
{
    CInstance* fish = NewFish(Obj("Cowfish"), 100, 100);
    const struct
    {
        const char* name;
        // The fish stands at x 100 and was at 110, so it moved left, which is 180 degrees. The 40
        // frames since the last flip are more than the 30 it must wait, so image_yscale may turn
        // from -1 to 1.
        double v;
    } fields[] = {{"done_predraw", 0}, {"frames_since_last_flip", 40}, {"autoflip", 1},     {"set_angle", 1},
                  {"cheeky", 0},       {"bombed_angle", -10000},       {"xprevious_", 110}, {"yprevious_", 100},
                  {"image_xscale", 1}, {"image_yscale", -1},           {"angle", 0}};
    for (const auto& f : fields)
        Set(fish, f.name, f.v);
    Call(pwl_Script_fish_predraw_switchcase, fish);
    EXPECT_EQ(Get(fish, "angle").real(), 180) << "it swam left";
    EXPECT_EQ(Get(fish, "image_angle").real(), 0);
    EXPECT_EQ(Get(fish, "image_yscale").real(), 1) << "flipped to face its travel";
    EXPECT_EQ(Get(fish, "frames_since_last_flip").real(), 0);
    EXPECT_TRUE(Get(fish, "done_predraw"));
    // Now the fish seems to have moved right, which would give angle 0. The angle stays at 180
    // because done_predraw is still set from the first call.
    Set(fish, "xprevious_", 90);
    Call(pwl_Script_fish_predraw_switchcase, fish);
    EXPECT_EQ(Get(fish, "angle").real(), 180) << "a second call in the frame does nothing";
    // Clearing the flag stands for a new frame. The angle follows the new direction at once, but
    // the flip waits, because the first call set the count of frames since the last flip to 0.
    Set(fish, "done_predraw", false);
    Call(pwl_Script_fish_predraw_switchcase, fish);
    EXPECT_EQ(Get(fish, "angle").real(), 0);
    EXPECT_EQ(Get(fish, "image_yscale").real(), 1) << "no flip within 30 frames of the last";
}

} // namespace
