// A room with a physics world run headless through the real start-up: a dynamic box falls onto a static floor,
// both objects' collision handlers run in the same frames with the contact queries answering inside them, and the
// box comes to rest on the floor.
#include "Run/FrameDriver.h"

#include "Instance/Instance_Main.h"
#include "Physics/Physics_World.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"
#include "lib/SpriteAssets.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace frame_test;
using Texts = std::vector<std::string>;

namespace
{

// What a collision handler saw of its contact through the world's queries.
struct Seen
{
    int32_t points = 0;
    float x = 0, y = 0, normalX = 0, normalY = 0;
};
std::vector<Seen> g_seen;

void Look(CInstance* self, const EventRecord&)
{
    const CPhysicsWorld* world = Room_Current ? Room_Current->physicsWorld : nullptr;
    Seen s;
    if (world)
    {
        s.points = world->GetCollisionPointCount(self);
        world->GetCollisionPoint(self, 0, &s.x, &s.y);
        world->GetCollisionNormal(self, 0, &s.normalX, &s.normalY);
    }
    g_seen.push_back(s);
}

using PhysicsRoomTest = FrameRun;

TEST_F(PhysicsRoomTest, ABoxFallsOntoTheFloorThroughItsCollisionEvents)
{
    FixtureGame g;
    gamedata::SpriteDesc sprite;
    sprite.name = "spr_block";
    sprite.width = sprite.height = 16;
    sprite.bboxRight = sprite.bboxBottom = 15;
    sprite.frames = {-1};
    sprite.extended = true;
    g.Writer().sprites = {sprite};
    const int32_t probe = g.Object("Probe", {{4, 1}});   // the falling box; its collision with the floor
    const int32_t walker = g.Object("Walker", {{4, 0}}); // the floor; its collision with the box
    auto physics = [&](int32_t index, float density, std::vector<std::pair<float, float>> vertices)
    {
        gamedata::ObjectDesc& o = *g.Writer().objects[size_t(index)];
        o.sprite = 0;
        o.usesPhysics = true;
        o.shape = 1;
        o.density = density;
        o.restitution = 0;
        o.vertices = std::move(vertices);
    };
    physics(probe, 1.0f, {{0, 0}, {16, 0}, {16, 16}, {0, 16}});
    physics(walker, 0.0f, {{-200, 0}, {200, 0}, {200, 16}, {-200, 16}});
    gamedata::RoomDesc room{.name = "rmTank"};
    room.physics = true;
    room.instances = {Place(probe, 320, 270, 100001), Place(walker, 320, 300, 100002)};
    g.Room(room);
    g_seen.clear();
    game::On("Probe", {4, 1}, &Look);
    game::On("Walker", {4, 0}, &Look);
    ASSERT_TRUE(Start(g));
    ASSERT_NE(Room_Current->physicsWorld, nullptr);
    CInstance* box = Instance_Find(100001);
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->m_pPhysicsObject, nullptr);
    ASSERT_NE(Instance_Find(100002)->m_pPhysicsObject, nullptr);

    // 14 pixels at 10 m/s² and 0.1 m a pixel: about 0.53 s, the 32nd frame at the game's 60 a second.
    int32_t first = -1;
    for (int32_t frame = 1; frame <= 60 && first < 0; ++frame)
    {
        game::ClearLog();
        Frames(1);
        Texts events = game::LogTexts(4);
        if (events.empty())
        {
            EXPECT_LT(box->m_y, 284.5f) << "frame " << frame;
            continue;
        }
        first = frame;
        std::sort(events.begin(), events.end());
        EXPECT_EQ(events, (Texts{"Probe#100001 Collision_1", "Walker#100002 Collision_0"}));
    }
    EXPECT_GE(first, 29);
    EXPECT_LE(first, 34);
    ASSERT_EQ(g_seen.size(), 2u);
    for (const Seen& s : g_seen)
    {
        EXPECT_GE(s.points, 1);
        EXPECT_NEAR(s.y, 300.0f, 1.5f) << "the contact lies on the floor's top";
        EXPECT_NEAR(std::fabs(s.normalY), 1.0f, 1e-3f);
    }

    // Resting: the pair's events go on frame after frame until the box falls asleep; it sits on the floor without
    // turning.
    int32_t framesWithEvents = 0;
    for (int32_t frame = 0; frame < 90; ++frame)
    {
        game::ClearLog();
        Frames(1);
        const Texts events = game::LogTexts(4);
        if (events.empty()) continue;
        ++framesWithEvents;
        EXPECT_EQ(events.size(), 2u);
    }
    EXPECT_GE(framesWithEvents, 20);
    EXPECT_LT(framesWithEvents, 90) << "a body at rest sleeps and stops colliding";
    EXPECT_NEAR(box->m_y, 284.0f, 0.5f);
    EXPECT_NEAR(box->m_x, 320.0f, 0.5f);
    EXPECT_NEAR(box->m_imageAngle, 0.0f, 0.5f);
}

} // namespace
