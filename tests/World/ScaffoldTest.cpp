// Scaffolds of subsystems not built yet, as the built areas reach them: a room that asks for physics, a path drawn.
// Each default says once which subsystem is missing; an owner that fills the hook gets the call.
#include "WorldFixture.h"

#include "Path/Path_Class.h"
#include "Scaffold/Scaffold.h"
#include "Scaffold/Scaffold_Physics.h"

namespace
{

using gamedata::GameDataWriter;
using gamedata::RoomDesc;

class ScaffoldTest : public WorldTest
{
  protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        Scaffold_ResetReports();
    }
    void TearDown() override
    {
        g_PhysicsScaffold = PhysicsScaffold{};
        Scaffold_ResetReports();
        WorldTest::TearDown();
    }
    static bool Load(const std::vector<RoomDesc>& rooms, int32_t physicsStepsPerSecond = 0)
    {
        GameDataWriter w;
        for (const RoomDesc& r : rooms)
            w.AddRoom(r);
        BuiltFile f(w);
        RoomLoadContext context;
        context.bytecodeVersion = 15;
        context.physicsStepsPerSecond = physicsStepsPerSecond;
        DataError error;
        bool ok = ReadRooms(f, context, error);
        EXPECT_TRUE(ok) << error.Text();
        return ok;
    }
};

TEST_F(ScaffoldTest, ARoomThatAsksForPhysicsGetsNoWorldAndSaysSoOnce)
{
    RoomDesc wet{.name = "rmWet", .speed = 40};
    wet.physics = true;
    RoomDesc dry{.name = "rmDry"};
    ASSERT_TRUE(Load({dry}));
    EXPECT_FALSE(Scaffold_Reported("Physics")) << "a room without physics asks for nothing";
    ASSERT_TRUE(Load({wet, wet}));
    EXPECT_TRUE(Room_Get(0)->hasPhysicsWorld);
    EXPECT_EQ(Room_Get(0)->physicsWorld, nullptr);
    EXPECT_TRUE(Scaffold_Reported("Physics"));

    // The owner of physics fills the hook: it is asked with the room's scale, rate and gravity.
    struct Asked
    {
        std::string room;
        float scale;
        int32_t steps, gravityX, gravityY;
    };
    static std::vector<Asked> asked;
    asked.clear();
    g_PhysicsScaffold.createWorld = [](CRoom* room, float scale, int32_t steps, int32_t gx,
                                       int32_t gy) -> CPhysicsWorld*
    {
        asked.push_back({room->name, scale, steps, gx, gy});
        return nullptr;
    };
    wet.gravityX = 2.7f;
    wet.gravityY = -9.5f;
    wet.pixelsToMetres = 0.25f;
    ASSERT_TRUE(Load({wet}));
    ASSERT_TRUE(Load({wet}, 60)); // games with layers: the game speed
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].room, "rmWet");
    EXPECT_EQ(asked[0].scale, 0.25f);
    EXPECT_EQ(asked[0].steps, 40);
    EXPECT_EQ(asked[0].gravityX, 2);
    EXPECT_EQ(asked[0].gravityY, -9);
    EXPECT_EQ(asked[1].steps, 60);
}

TEST_F(ScaffoldTest, DrawingAPathNamesNoMissingSubsystem)
{
    CPath path;
    path.AddPoint(0, 0, 100);
    path.AddPoint(40, 0, 100);
    path.Draw(10, 20, false);
    EXPECT_FALSE(Scaffold_Reported("Drawing"));
}

} // namespace
