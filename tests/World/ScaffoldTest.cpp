// What the built areas reach of neighbouring subsystems: a room that asks for physics gets its world; a path drawn
// names no missing subsystem.
#include "WorldFixture.h"

#include "Path/Path_Class.h"
#include "Scaffold/Scaffold.h"
#include "Physics/Physics_World.h"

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

TEST_F(ScaffoldTest, ARoomThatAsksForPhysicsGetsItsWorld)
{
    RoomDesc wet{.name = "rmWet", .speed = 40};
    wet.physics = true;
    wet.gravityX = 2.7f;
    wet.gravityY = -9.5f;
    wet.pixelsToMetres = 0.25f;
    RoomDesc dry{.name = "rmDry"};
    ASSERT_TRUE(Load({dry, wet}));
    EXPECT_EQ(Room_Get(0)->physicsWorld, nullptr);
    const CPhysicsWorld* world = Room_Get(1)->physicsWorld;
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->Scale(), 0.25f);
    EXPECT_EQ(world->UpdateSpeed(), 40);
    float gx = 0, gy = 0;
    world->GetGravity(&gx, &gy);
    EXPECT_EQ(gx, 2.0f); // the room's gravity is read as whole numbers
    EXPECT_EQ(gy, -9.0f);
    EXPECT_FALSE(Scaffold_Reported("Physics"));

    ASSERT_TRUE(Load({wet}, 60)); // games with layers: the game speed
    EXPECT_EQ(Room_Get(0)->physicsWorld->UpdateSpeed(), 60);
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
