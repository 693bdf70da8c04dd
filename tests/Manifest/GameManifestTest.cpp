// The game's own manifest (game/data/): the measured object table's stated indices, parents and depths hold, and the
// choices made where it is open or clashes follow the rules the game code relies on.
#include "Manifest.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

using namespace manifest;

namespace
{

// The function-local static is loaded on the first call and then shared by the tests here, so the
// game's files are read once. It is const and lives to the end of the run, which keeps the row
// pointers from Object usable without copying.
const Manifest& Game()
{
    static const Manifest m = LoadManifest(PW_MANIFEST_DIR);
    return m;
}

const ObjectRow* Object(const std::string& name)
{
    int32_t i = Game().FindObject(name);
    return i < 0 ? nullptr : &*Game().objects[size_t(i)];
}

// The search starts at the parent, so an object does not count as its own ancestor: Fish does not
// descend from Fish. FishMedium reaches Fish in two steps, through FishNotSmall.
bool DescendsFrom(const std::string& name, const std::string& ancestor)
{
    const ObjectRow* o = Object(name);
    // Counting steps against the number of slots ends the walk even if the parents form a cycle.
    for (size_t steps = 0; o && !o->parent.empty() && steps < Game().objects.size(); ++steps)
    {
        if (o->parent == ancestor) return true;
        o = Object(o->parent);
    }
    return false;
}

// An index past the end and an empty slot both give "", so callers can compare names without
// checking the slot first.
std::string ObjectAt(size_t i)
{
    return i < Game().objects.size() && Game().objects[i] ? Game().objects[i]->name : "";
}

} // namespace

TEST(GameManifest, MeasuredIndicesParentsAndDepthsHold)
{
    std::ifstream in(PW_MEASURED_TABLE);
    ASSERT_TRUE(in) << PW_MEASURED_TABLE;
    std::string line;
    int rows = 0;
    while (std::getline(in, line))
    {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream s(line);
        // Declared inside the loop, so a row with fewer columns leaves the remaining strings empty
        // instead of holding the previous row's values. An empty parent or depth means no check
        // below.
        std::string index, name, parent, depth;
        std::getline(s, index, '\t');
        std::getline(s, name, '\t');
        std::getline(s, parent, '\t');
        std::getline(s, depth, '\t');
        SCOPED_TRACE(line);
        ++rows;
        const ObjectRow* o = Object(name);
        ASSERT_NE(o, nullptr);
        if (index != "?")
        {
            EXPECT_EQ(o->index, std::stoi(index));
        }
        // The size classes keep Fish above them through FishNotSmall (both family rules hold).
        bool viaNotSmall = name == "FishMedium" || name == "FishLarge" || name == "FishHuge";
        // The parent column has a leading mark: "-" means no parent, "=Fish" means exactly Fish as
        // the direct parent, and another mark before the name accepts Fish at any height.
        // substr(1) drops the mark. FishMedium with "=Fish" takes the looser branch, because its
        // direct parent is FishNotSmall.
        if (parent == "-")
        {
            EXPECT_EQ(o->parent, "");
        }
        else if (!parent.empty() && parent[0] == '=' && !viaNotSmall)
        {
            EXPECT_EQ(o->parent, parent.substr(1));
        }
        else if (!parent.empty())
        {
            EXPECT_TRUE(DescendsFrom(name, parent.substr(1)));
        }
        if (!depth.empty())
        {
            EXPECT_EQ(o->depth, std::stoi(depth));
        }
    }
    // Guards against a truncated or empty table, which would otherwise pass with few rows
    // compared.
    EXPECT_GT(rows, 600);
}

TEST(GameManifest, ChoicesTheGameCodeReliesOn)
{
    // One name per clashing slot, and the slots the code uses without a measured name.
    const std::pair<size_t, const char*> slots[] = {{302, "Wall"},
                                                    {572, "CaveRock"},
                                                    {574, "CaveRockBig"},
                                                    {545, "CatchQuestAbstract"},
                                                    {546, "CatchQuest"},
                                                    {32, "FishLargePather"},
                                                    {44, "FishHugeEarly"},
                                                    {153, "SonarOutline"},
                                                    {164, "MidCusper"},
                                                    {165, "MidLowrider"},
                                                    {169, "Cusper"},
                                                    {301, "LureWall"},
                                                    {428, "Message_HugeHookUnlocked"},
                                                    {430, "Message_LightbulbUnlocked"},
                                                    {431, "Message_BulbfishDamaged"},
                                                    {451, "ProceduralSpawner"},
                                                    {6, "ControlObjectSpawner"},
                                                    {275, "Colors"}};
    for (auto [index, name] : slots)
        EXPECT_EQ(ObjectAt(index), name) << index;
    for (size_t index : {size_t(18), size_t(587), size_t(595)})
        EXPECT_NE(ObjectAt(index), "") << index;
    for (const char* gone : {"SolidWall", "RockCollider", "DeepRock"})
        EXPECT_EQ(Object(gone), nullptr) << gone;

    EXPECT_EQ(Object("FishNotSmall")->parent, "Fish");
    for (const char* size : {"FishMedium", "FishLarge", "FishHuge"})
        EXPECT_EQ(Object(size)->parent, "FishNotSmall") << size;
    EXPECT_EQ(Object("FishSmall")->parent, "Fish");

    for (const auto& o : Game().objects)
    {
        if (!o) continue;
        // Comparing two truth values checks both directions: Colors must be persistent, and an
        // object of another name must not be.
        EXPECT_EQ(o->persistent, o->name == "Colors") << o->name;
        // Messages live in 370-446; every slot is below 669.
        if (o->name.rfind("Message_", 0) == 0)
        {
            EXPECT_TRUE(o->index >= 370 && o->index <= 446) << o->name;
        }
        EXPECT_LT(o->index, 669) << o->name;
    }
    const std::pair<const char*, int32_t> depths[] = {
        {"Tophat", -4},          {"GearBackground", -1},  {"ParallaxBackground", 100},  {"MagmaLight", -20},
        {"GlowplantLight", -20}, {"BulbPlantLight", -20}, {"BulbPlantShortLight", -20}, {"BulbPlantLongLight", -20},
        {"Rockbed_back", -17},   {"Credits", -1000},      {"CreditsShort", -1000},      {"Fish", 0}};
    for (auto [name, depth] : depths)
        EXPECT_EQ(Object(name)->depth, depth) << name;
    // Terrain is solid with precise collision.
    for (const char* rock : {"Wall", "CaveRock", "CaveRockBig", "CaveRockBigCracked"})
    {
        const ObjectRow* o = Object(rock);
        EXPECT_TRUE(o->solid) << rock;
        // Wall is exempt from the precise check, though it must still be solid. rock is a char
        // pointer, so one side is made a std::string to compare text rather than addresses.
        if (!o->sprite.empty() && rock != std::string("Wall"))
        {
            EXPECT_EQ(Game().sprites[size_t(Game().FindSprite(o->sprite))]->collision, "precise") << rock;
        }
    }
}

TEST(GameManifest, SpritesMeetWhatTheCodeNeeds)
{
    // at() throws on an index past the end and value() on an empty slot, so a missing sprite fails
    // the test instead of reading invalid memory.
    auto sprite = [](int32_t index) { return Game().sprites.at(size_t(index)).value(); };
    EXPECT_EQ(sprite(433).frames, 20); // upgrade icons: the empty slot, then one per upgrade
    EXPECT_EQ(sprite(453).frames, 5);  // backdrop layers: one frame per layer, at most five
    EXPECT_EQ(sprite(435).frames, 4);  // sonar blips per display size
    EXPECT_GE(sprite(362).frames, 10); // stack digits
    for (const char* name : {"Rod"})
        EXPECT_EQ(Game().sprites[size_t(Game().FindSprite(Object(name)->sprite))]->frames, 6);
    for (const auto& o : Game().objects)
    {
        if (!o || o->sprite.empty()) continue;
        const SpriteRow& s = *Game().sprites[size_t(Game().FindSprite(o->sprite))];
        // The multi-part giants' heads draw their bodies through their parts: a head is one picture.
        const bool head = o->name == "Abyssal" || o->name == "Dragon" || o->name == "Problematicus";
        // Fish itself is not covered, since DescendsFrom needs a true ancestor. Two frames are the
        // least that leave a picture besides the bones frame.
        if (DescendsFrom(o->name, "Fish") && !head)
        {
            EXPECT_GE(s.frames, 2) << o->name << ": bones frame last";
        }
        if (DescendsFrom(o->name, "Gear"))
        {
            EXPECT_EQ(s.frames, 2) << o->name;
        }
    }
}

TEST(GameManifest, RoomsPlaceWhatTheWorldStartNeeds)
{
    // Fatal, because rooms 0 and 1 are indexed directly below.
    ASSERT_GE(Game().rooms.size(), 3u);
    const RoomFile& start = Game().rooms[0];
    ASSERT_FALSE(start.instances.empty());
    EXPECT_EQ(start.instances[0].object, "Skip_Room");
    const RoomFile& world = Game().rooms[1];
    EXPECT_EQ(world.name, "NewWorld");
    EXPECT_EQ(world.width, 66000);
    EXPECT_EQ(world.height, 16000);
    EXPECT_EQ(world.speed, 60);
    EXPECT_TRUE(world.viewsEnabled);
    std::vector<int32_t> views;
    for (const RoomView& v : world.views)
        views.push_back(v.view);
    EXPECT_EQ(views, (std::vector<int32_t>{0, 1, 3}));
    // Instance 0 carries the "chasm" creation code; the Keeper and the watched Cowfish come before the spawner.
    EXPECT_EQ(world.instances[0].object, "CaveRockBigCracked");
    // Zero stands for "not found", which works because instance 0 is expected to be a
    // CaveRockBigCracked. If the spawner is missing, its 0 makes both order checks fail.
    size_t spawner = 0, keeper = 0, cowfish = 0;
    for (size_t i = 0; i < world.instances.size(); ++i)
    {
        const std::string& o = world.instances[i].object;
        if (o == "ProceduralSpawner") spawner = i;
        if (o == "Keeper") keeper = i;
        // Keeps the first Cowfish, while the two lines above keep the last match.
        if (o == "Cowfish" && !cowfish) cowfish = i;
    }
    EXPECT_LT(keeper, spawner);
    EXPECT_LT(cowfish, spawner);
    EXPECT_GT(cowfish, 0u);
    // Paths lie in open water: below the water line and inside the room (the relative ones sit around 0).
    for (const auto& p : Game().paths)
    {
        if (!p) continue;
        for (const PathPoint& pt : p->points)
        {
            // The first point decides for the whole path: one starting at (0, 0) is skipped
            // entirely, while one starting at (500, 2000) is checked as room coordinates, because
            // both values must be below 1000 to count as relative.
            bool relative = p->points[0].x < 1000 && p->points[0].y < 1000;
            if (relative) continue;
            // y grows downwards, so a point below the water line has the larger value.
            EXPECT_GT(pt.y, 1294) << p->name;
            EXPECT_TRUE(pt.x > 0 && pt.x < 66000 && pt.y < 16000) << p->name;
        }
    }
}
