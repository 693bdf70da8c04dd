// The compatibility scripts through the real start-up: inherited handlers, creation at the default depth, the
// singleton guard, legacy views and backgrounds, the utility scripts, the error log and the legacy object names.
#include "Compat/CompatWorld.h"

#include "Object/Object_Main.h"
#include "Base/GamePaths.h"
#include "compat/Compat.h"
#include "support/Files.h"

#include <fstream>
#include <regex>
#include <sstream>

using namespace compat_test;

namespace
{

// The handlers below and the test bodies share this one list: a handler appends as it runs, and
// the test then compares the order. It is returned by reference, so both sides see the same
// vector.
std::vector<std::string>& Trace()
{
    static std::vector<std::string> trace;
    return trace;
}

using test_files::ReadBytes;

// Adds one thing to Run: the shared trace is emptied before each test. The vector is static and
// outlives a test, so entries left by one test would otherwise show up in the comparison of the
// next one run in the same process.
class CompatScriptsTest : public Run
{
  protected:
    void SetUp() override
    {
        Run::SetUp();
        Trace().clear();
    }
};

TEST_F(CompatScriptsTest, InheritedClimbsFromTheRunningHandlersOwner)
{
    // TestA <- TestB <- TestC <- Empty (no handlers) <- TestD; Loner's parent has no handlers at all.
    World w;
    // Each call returns the object's index, which the next line passes as the parent, so a parent
    // has to be created before its children. -1 stands for no parent.
    const int32_t a = w.Object("TestA", -1, 0, {"pwl_Object_TestA_Create_0"});
    const int32_t b = w.Object("TestB", a, 0, {"pwl_Object_TestB_Create_0"});
    const int32_t c = w.Object("TestC", b, 0, {"pwl_Object_TestC_Create_0"});
    const int32_t empty = w.Object("Empty", c);
    const int32_t d = w.Object("TestD", empty, 0, {"pwl_Object_TestD_Create_0"});
    const int32_t bare = w.Object("Bare");
    const int32_t loner = w.Object("TestE", bare, 0, {"pwl_Object_TestE_Create_0"});
    On("pwl_Object_TestA_Create_0",
       [](pwl::Instance&)
       {
           Trace().push_back("A");
           action_inherited(); // no parent: nothing
       });
    // The place of action_inherited() differs from handler to handler: first here, in the middle
    // for TestC, last for TestD. The recorded order therefore shows that the parent's handler runs
    // to its end inside the call, not before or after the whole child handler.
    On("pwl_Object_TestB_Create_0",
       [](pwl::Instance&)
       {
           action_inherited(); // first
           Trace().push_back("B");
       });
    On("pwl_Object_TestC_Create_0",
       [](pwl::Instance&)
       {
           Trace().push_back("C<");
           action_inherited(); // in the middle
           Trace().push_back(">C");
       });
    On("pwl_Object_TestD_Create_0",
       [](pwl::Instance&)
       {
           Trace().push_back("D");
           action_inherited(); // last, past the parent that has no Create
       });
    // The push comes after the inherited call, so "E" in the trace also proves that the call
    // returned normally when the parent had nothing to run.
    On("pwl_Object_TestE_Create_0",
       [](pwl::Instance&)
       {
           action_inherited();
           Trace().push_back("E");
       });
    ASSERT_TRUE(Start(w));
    Make(d);
    // Traced: D pushes "D" and climbs past Empty to TestC, which pushes "C<" and calls TestB.
    // TestB calls TestA first, giving "A", then adds "B", and control returns to TestC for ">C". A
    // climb that started from the instance's own object instead of the running handler's owner
    // would find TestC again from inside TestC.
    EXPECT_EQ(Trace(), (std::vector<std::string>{"D", "C<", "A", "B", ">C"}));
    Trace().clear();
    Make(loner);
    EXPECT_EQ(Trace(), std::vector<std::string>{"E"}) << "a parent without the handler runs nothing";
}

TEST_F(CompatScriptsTest, InstanceCreateInsideACreateReturnsFinishedInstancesAtTheirDepth)
{
    World w;
    const int32_t inner = w.Object("TestC", -1, 12, {"pwl_Object_TestC_Create_0"});
    const int32_t made = w.Object("TestB", -1, -7, {"pwl_Object_TestB_Create_0"});
    const int32_t maker = w.Object("TestA", -1, 0, {"pwl_Object_TestA_Create_0"});
    // Being static, these names can be used in the handlers without a capture; only the object
    // indices inner and made need to be captured, and they are taken by value.
    static pwl::Var ready{"ready"}, child{"child"}, seen{"seen"};
    On("pwl_Object_TestC_Create_0", [](pwl::Instance& self) { self[ready] = 1; });
    On("pwl_Object_TestB_Create_0",
       [inner](pwl::Instance& self)
       {
           // Creation nests two deep here: making TestB makes a TestC inside its own Create. The
           // next line reads the child's ready at once and copies it, which works only if TestC's
           // Create has already finished.
           self[child] = instance_create(5, 6, inner);
           self[ready] = pwl::at(self[child], ready);
       });
    On("pwl_Object_TestA_Create_0",
       [made](pwl::Instance& self)
       {
           const pwl::Value it = instance_create(10, 20, made);
           // Adds TestB's copied flag and TestC's own flag, 1 + 1 = 2, so a Create that had been
           // put off at either level would not give the expected sum.
           self[seen] = pwl::at(it, ready) + pwl::at(pwl::at(it, child), ready);
           self[child] = it;
       });
    ASSERT_TRUE(Start(w));
    CInstance* a = Make(maker);
    EXPECT_EQ(Get(a, "seen").real(), 2) << "both Creates have run when instance_create returns";
    // The child field holds an instance id, not a pointer, so it is looked up again, and the null
    // check has to come before any field is read.
    CInstance* b = Instance_Find(Get(a, "child").int32());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(Get(b, "x").real(), 10);
    EXPECT_EQ(Get(b, "y").real(), 20);
    EXPECT_EQ(Get(b, "depth").real(), -7);
    CInstance* c = Instance_Find(Get(b, "child").int32());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(Get(c, "depth").real(), 12);
}

TEST_F(CompatScriptsTest, DepthTableIsTheDataFilesObjectDepths)
{
    ASSERT_TRUE(Start(ReadBytes(PW_DATA_WIN)));
    // The scripts need an instance to run on; which one it is does not matter to the depth
    // lookups.
    CInstance* any = Make(Object_Find("Keeper"));
    ASSERT_NE(any, nullptr);
    const struct
    {
        const char* object;
        double depth;
    } stated[] = {{"Credits", -1000},          {"CreditsShort", -1000}, {"GearBackground", -1}, {"Gear", 0},
                  {"ParallaxBackground", 100}, {"MagmaLight", -20},     {"Rockbed_back", -17},  {"Keeper", 0}};
    for (const auto& row : stated)
    {
        const int32_t index = Object_Find(row.object);
        ASSERT_GE(index, 0) << row.object;
        EXPECT_EQ(Call(pwl_Script_object_get_depth, any, {index}).real(), row.depth) << row.object;
    }
    // Every hat (a child of Gear) has -4.
    int32_t hats = 0;
    // Object_Get may return null for an index, so such slots are skipped. Only direct children of
    // Gear are taken. Gear itself was found by the table above, so its index cannot be the
    // negative "not found" value that would match parentless objects.
    for (int32_t i = 0; i < Object_InternalIndex(); ++i)
        if (const CObject* o = Object_Get(i); o && o->parentIndex == Object_Find("Gear"))
        {
            ++hats;
            EXPECT_EQ(Call(pwl_Script_object_get_depth, any, {i}).real(), -4) << o->name;
        }
    // Without this the loop would pass even if it had matched no object at all.
    EXPECT_GT(hats, 0);
    // Tries the index just below the range, the first one past its end and one far beyond; each
    // has to give depth 0.
    for (double outside : {-1.0, double(Object_InternalIndex()), 100000.0})
        EXPECT_EQ(Call(pwl_Script_object_get_depth, any, {outside}).real(), 0) << outside;
    // instance_create puts a hat at -4.
    const pwl::Value credits = Call(pwl_Script_instance_create, any, {0, 0, Object_Find("Credits")});
    // No depth is passed to instance_create, so the -1000 has to come from the object's own entry,
    // the same value as in the Credits row above.
    EXPECT_EQ(Get(Instance_Find(credits.int32()), "depth").real(), -1000);
}

TEST_F(CompatScriptsTest, LegacyObjectNamesHoldTheMigrationRowsAtTheirPositions)
{
    ASSERT_TRUE(Start(ReadBytes(PW_DATA_WIN)));
    CInstance* any = Make(Object_Find("Keeper"));
    const pwl::Value names = Builtin("variable_global_get", any, {"__objectNames"});
    // Fatal on a mismatch, because the rest of the test indexes into this value.
    ASSERT_TRUE(names.is(ValueKind::Array));
    EXPECT_EQ(Builtin("array_length", any, {names}).real(), 667);
    // Every row of the table names the object now at that old index (102 holds Bo, which the migration maps to
    // Bombat); every other position names no object.
    std::ifstream table(std::string(PW_MANIFEST_DIR) + "/legacy-names.tsv");
    std::map<int32_t, std::string> rows;
    for (std::string line; std::getline(table, line);)
    {
        // Blank lines and # lines carry no index, and std::stoi would throw on them.
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string index, name;
        std::getline(fields, index, '\t');
        std::getline(fields, name, '\t');
        // A repeated index overwrites the earlier row, so the map ends up smaller and the count
        // below fails. A table that cannot be opened leaves the map empty and fails there too.
        rows[std::stoi(index)] = name;
    }
    EXPECT_EQ(rows.size(), 204u) << "the 204 migration rows, with Bo at 102";
    for (int32_t k = 0; k < 667; ++k)
    {
        const std::string name = names[k].text();
        // Tested with count, since rows[k] would insert an empty name for a missing key.
        if (rows.count(k))
        {
            EXPECT_EQ(name, rows[k]) << k;
            EXPECT_GE(Object_Find(name.c_str()), 0) << k << " " << name;
        }
        else
            EXPECT_LT(Object_Find(name.c_str()), 0) << k << " names " << name;
    }
    // These pairs are written out here, so they still hold the array to known positions if the
    // table and the array were to change together.
    const struct
    {
        int32_t k;
        const char* name;
    } spot[] = {{1, "Cuddlefish"}, {69, "Bombat"}, {102, "Bo"}, {218, "Yellow_Carp"}, {237, "Kernel"}};
    for (const auto& s : spot)
        EXPECT_STREQ(names[s.k].text(), s.name) << s.k;
}

TEST_F(CompatScriptsTest, SingletonDestroysOnlyTheDuplicateAndNamesIt)
{
    World w;
    const int32_t solo = w.Object("Lighthouse");
    const int32_t spawner = w.Find("ControlObjectSpawner");
    ASSERT_TRUE(Start(w));
    CInstance* first = Make(solo);
    // The ids are copied out while the instances exist, because the checks after a destroy must go
    // by id and not through a pointer to an instance that may be gone.
    const int32_t firstId = first->m_id;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(Call(pwl_Script_act_like_singleton, first, {}));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "alone: no message";
    CInstance* second = Make(solo);
    const int32_t secondId = second->m_id;
    // Standard error is captured anew around each call, so a message can be tied to the one
    // instance that caused it.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Call(pwl_Script_act_like_singleton, second, {}));
    const std::string shown = testing::internal::GetCapturedStderr();
    EXPECT_NE(shown.find("More than one Lighthouse, so one is getting destroyed."), std::string::npos) << shown;
    EXPECT_FALSE(Alive(secondId));
    EXPECT_TRUE(Alive(firstId)) << "only the caller goes";

    CInstance* s1 = Make(spawner);
    CInstance* s2 = Make(spawner);
    const int32_t s1Id = s1->m_id, s2Id = s2->m_id;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Call(pwl_Script_act_like_singleton, s2, {}));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "ControlObjectSpawner is silent";
    EXPECT_FALSE(Alive(s2Id));
    EXPECT_TRUE(Alive(s1Id));
    // Lets a whole frame pass before counting, so the result covers the state after the destroyed
    // instances have been dealt with. The survivor is looked up by its saved id.
    Frames(1);
    EXPECT_EQ(Builtin("instance_number", Instance_Find(firstId), {solo}).real(), 1);
}

TEST_F(CompatScriptsTest, ViewSelectorsReadAndWriteThroughCameraAndPort)
{
    World w;
    gamedata::RoomDesc& room = w.Room();
    room.viewsEnabled = true;
    room.views.resize(8);
    // The values are all different, so a selector that read the wrong field would show. View 1
    // starts hidden, which gives the later write of selector 10 something to change.
    room.views[0] = gamedata::RoomViewDesc{
        .visible = true, .xview = 100, .yview = 200, .wview = 640, .hview = 360, .xport = 5, .yport = 6};
    room.views[1] = gamedata::RoomViewDesc{.visible = false, .xview = 0, .yview = 0, .wview = 320, .hview = 180};
    const int32_t probe = w.Object("Lighthouse");
    ASSERT_TRUE(Start(w));
    CInstance* self = Make(probe);
    // Selectors 0 to 3 are the view's x, y, width and height, 10 is its visibility, and 11 and 12
    // are the port's position. The last three rows take numbers outside those groups, which answer
    // -1.
    const struct
    {
        int32_t selector;
        double value;
    } initial[] = {{0, 100}, {1, 200}, {2, 640}, {3, 360}, {10, 1}, {11, 5}, {12, 6}, {4, -1}, {9, -1}, {13, -1}};
    for (const auto& row : initial)
        EXPECT_EQ(Call(pwl_Script___view_get, self, {row.selector, 0}).real(), row.value) << row.selector;
    // Each write reads back, and 0 and 1 keep the other coordinate, 2 and 3 the other extent.
    const struct
    {
        int32_t selector;
        double value;
    } writes[] = {{0, 150}, {1, 250}, {2, 800}, {3, 450}, {11, 7}, {12, 8}, {10, 0}};
    for (const auto& row : writes)
        EXPECT_EQ(Call(pwl_Script___view_set, self, {row.selector, 0, row.value}).real(), row.value) << row.selector;
    // Read only after all the writes are done: the loop above checks each value just after it is
    // set, so a later write that disturbed an earlier one, such as y resetting x, is seen only
    // here.
    const double after[] = {150, 250, 800, 450};
    for (int32_t s = 0; s < 4; ++s)
        EXPECT_EQ(Call(pwl_Script___view_get, self, {s, 0}).real(), after[s]) << s;
    EXPECT_EQ(Call(pwl_Script___view_get, self, {10, 0}).real(), 0);
    EXPECT_EQ(Call(pwl_Script___view_set, self, {10, 1, true}).real(), 1) << "view 1 shown";
    EXPECT_EQ(Call(pwl_Script___view_set, self, {5, 0, 99}).real(), -1) << "unknown selector";
    // Neither the write to view 1 nor the one with the unknown selector may have touched view 0,
    // whose x is still 150.
    EXPECT_EQ(Call(pwl_Script___view_get, self, {0, 0}).real(), 150);
}

TEST_F(CompatScriptsTest, NumberToCommaString)
{
    World w;
    const int32_t probe = w.Object("Lighthouse");
    ASSERT_TRUE(Start(w));
    CInstance* self = Make(probe);
    // The rows sit on both sides of each point where a comma appears: 999 has none and 1000 has
    // one, 999999 has one and 1234567 has two. A fraction is cut off, not rounded, so 1234.9 gives
    // 1,234.
    const struct
    {
        double n;
        const char* text;
    } rows[] = {{0, "0"},
                {7, "7"},
                {999, "999"},
                {1000, "1,000"},
                {1234.9, "1,234"},
                {100000, "100,000"},
                {999999, "999,999"},
                {1234567, "1,234,567"},
                {-1234, "-1,234"},
                {-123, "-,123"}};
    for (const auto& row : rows)
        EXPECT_STREQ(Call(pwl_Script_number_to_comma_string, self, {row.n}).text(), row.text) << row.n;
}

TEST_F(CompatScriptsTest, GeometryAndActionScripts)
{
    World w;
    const int32_t probe = w.Object("Lighthouse");
    ASSERT_TRUE(Start(w));
    CInstance* self = Make(probe, 100, 50);
    // From (1, 2) to (4, 6) the steps are 3 and 4, so 9 + 16 = 25, with no square root taken.
    EXPECT_EQ(Call(pwl_Script_distance_squared, self, {1, 2, 4, 6}).real(), 25);
    // The probe stands at (100, 50). Direction 90 points up and y grows downwards, so 10 pixels
    // along it leave x at 100 and bring y to 40; direction 0 brings x to 110.
    Set(self, "direction", 90);
    EXPECT_NEAR(Call(pwl_Script_extended_x, self, {10}).real(), 100, 1e-9);
    EXPECT_NEAR(Call(pwl_Script_extended_y, self, {10}).real(), 40, 1e-9) << "up the screen";
    Set(self, "direction", 0);
    EXPECT_NEAR(Call(pwl_Script_extended_x, self, {10}).real(), 110, 1e-9);
    // (3, 4) onto the diagonal (2, 2): (3.5, 3.5); onto the x axis: (3, 0).
    EXPECT_NEAR(Call(pwl_Script_vector_project_x, self, {3, 4, 2, 2}).real(), 3.5, 1e-5);
    // The dot product 3 * 2 + 4 * 2 = 14 over the squared length 8 is 1.75, and 1.75 * 2 = 3.5.
    // The length of the second vector cancels out: for (5, 0) it is 15 / 25 * 5 = 3.
    EXPECT_NEAR(Call(pwl_Script_vector_project_y, self, {3, 4, 2, 2}).real(), 3.5, 1e-5);
    EXPECT_NEAR(Call(pwl_Script_vector_project_x, self, {3, 4, 5, 0}).real(), 3, 1e-5);
    EXPECT_NEAR(Call(pwl_Script_vector_project_y, self, {3, 4, 5, 0}).real(), 0, 1e-5);
    EXPECT_EQ(Call(pwl_Script_action_if, self, {}).real(), 0);
    EXPECT_STREQ(Call(pwl_Script_action_if, self, {"yes"}).text(), "yes");
    Call(pwl_Script_draw_set_blend_mode, self, {1});
    EXPECT_EQ(Builtin("gpu_get_blendmode", self).real(), 1);
    Call(pwl_Script_draw_set_blend_mode, self, {0});
    EXPECT_EQ(Builtin("gpu_get_blendmode", self).real(), 0);
    // Killing the probe comes last, since every call before it runs on that instance, and the id
    // is saved first for the check.
    const int32_t id = self->m_id;
    Call(pwl_Script_action_kill_object, self, {});
    EXPECT_FALSE(Alive(id));
}

TEST_F(CompatScriptsTest, BackgroundColourLivesOnTheCompatibilityLayer)
{
    World w;
    const int32_t probe = w.Object("Lighthouse");
    ASSERT_TRUE(Start(w));
    CInstance* self = Make(probe);
    EXPECT_EQ(Call(pwl_Script___background_get_colour, self, {}).real(), 0) << "no colour layer yet";
    Call(pwl_Script___background_set_colour, self, {0x336699});
    EXPECT_EQ(Call(pwl_Script___background_get_colour, self, {}).real(), 0x336699);
    const pwl::Value layer = Builtin("layer_get_id", self, {"Compatibility_Colour"});
    EXPECT_NE(layer.real(), -1);
    Call(pwl_Script___background_set_colour, self, {0x112233});
    EXPECT_EQ(Builtin("layer_get_id", self, {"Compatibility_Colour"}).real(), layer.real()) << "found, not made again";
    EXPECT_EQ(Call(pwl_Script___background_get_colour, self, {}).real(), 0x112233);
    // The element the scripts remember goes: the next set makes another, and so after the layer goes.
    const pwl::Value elements = Builtin("layer_get_all_elements", self, {layer});
    // Fatal, because elements[0] is used next; it also shows that the second colour changed the
    // existing background and did not add another.
    ASSERT_EQ(Builtin("array_length", self, {elements}).real(), 1);
    Builtin("layer_background_destroy", self, {elements[0]});
    EXPECT_EQ(Call(pwl_Script___background_get_colour, self, {}).real(), 0) << "no background on the layer";
    // Here the layer still exists but its background is gone, so the setter has to notice that the
    // element it remembers is no longer there. After the layer_destroy below, both have to be made
    // again.
    Call(pwl_Script___background_set_colour, self, {0x445566});
    EXPECT_EQ(Call(pwl_Script___background_get_colour, self, {}).real(), 0x445566);
    Builtin("layer_destroy", self, {layer});
    EXPECT_EQ(Call(pwl_Script___background_get_colour, self, {}).real(), 0) << "no colour layer";
    Call(pwl_Script___background_set_colour, self, {0x778899});
    EXPECT_EQ(Call(pwl_Script___background_get_colour, self, {}).real(), 0x778899);
}

TEST_F(CompatScriptsTest, ErrorLogAppendsTimeStampedLinesInTheSaveArea)
{
    World w;
    const int32_t probe = w.Object("Lighthouse");
    ASSERT_TRUE(Start(w));
    CInstance* self = Make(probe);
    Call(pwl_Script_error_log, self, {"first fault"});
    Call(pwl_Script_error_log, self, {"second fault"});
    std::ifstream in(Run_GetSavePrePend() + "error_log.txt");
    ASSERT_TRUE(in) << Run_GetSavePrePend();
    // The whole file is read into one string, because the pattern has to match it from first
    // character to last. Both lines must be there in call order with nothing around them, so a log
    // left over from an earlier run would fail the test.
    std::stringstream s;
    s << in.rdbuf();
    // Lines end as the engine's text files end them.
    const std::regex expected(R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] first fault\r\n)"
                              R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] second fault\r\n)");
    EXPECT_TRUE(std::regex_match(s.str(), expected)) << s.str();
}

TEST_F(CompatScriptsTest, SquareDistanceBenchmarkWritesItsTwoLines)
{
    World w;
    const int32_t probe = w.Object("Lighthouse");
    ASSERT_TRUE(Start(w));
    CInstance* self = Make(probe);
    // The script reports through standard output. Its timings differ from run to run, so only the
    // two labels are looked for, not the numbers.
    testing::internal::CaptureStdout();
    Call(pwl_Script_square_distance_benchmark, self, {});
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("True distance time: "), std::string::npos) << out;
    EXPECT_NE(out.find("Square distance time: "), std::string::npos) << out;
}

} // namespace
