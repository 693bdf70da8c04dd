// Tests of the instance physics body through a recording stand-in of the physics world: radius and offset of
// circles, scaled and reversed polygon points, both errors, and the bodies made again on a change.
#include "Collision/CollisionTestFixture.h"

#include "Physics/Physics_Bodies.h"
#include "Room/Room_Class.h"

#include <string>

namespace
{

// Records every call as a line of text.
class RecordingPhysics final : public PhysicsBodies
{
  public:
    float WorldScale(const CPhysicsWorld*) override { return 0.5f; }
    int32_t CreateFixture() override
    {
        calls.push_back("create");
        return ++fixtures;
    }
    void SetCircle(int32_t, float r) override { calls.push_back("circle " + Text(r)); }
    void SetPolygon(int32_t) override { calls.push_back("polygon"); }
    void AddPoint(int32_t, float x, float y) override { calls.push_back("point " + Text(x) + " " + Text(y)); }
    void SetSettings(int32_t, const PhysicsFixtureSettings& s) override
    {
        calls.push_back("settings " + Text(s.density) + (s.kinematic ? " kinematic" : ""));
    }
    void BindFixture(CPhysicsWorld*, int32_t, CInstance* i, float ox, float oy) override
    {
        calls.push_back("bind " + Text(ox) + " " + Text(oy));
        i->m_pPhysicsObject = this;
    }
    void DeleteFixture(int32_t) override { calls.push_back("delete"); }
    void DestroyBody(CPhysicsWorld*, CInstance*) override { calls.push_back("destroy"); }

    static std::string Text(float v)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%g", double(v));
        return text;
    }
    std::vector<std::string> calls;
    int32_t fixtures = 0;
};

class PhysicsBodyTest : public CollisionTest
{
  protected:
    void SetUp() override
    {
        CollisionTest::SetUp();
        PhysicsBodies_Install(&physics);
        room->physicsWorld = reinterpret_cast<CPhysicsWorld*>(&worldTag);
        sprite = m_nextSprite++;
        AddSprite(sprite, 0, 0, 9, 9, 0, 0);
    }
    void TearDown() override
    {
        room->physicsWorld = nullptr;
        PhysicsBodies_Install(nullptr);
        CollisionTest::TearDown();
    }
    int32_t PhysicsObject(int32_t shape, std::vector<std::pair<float, float>> points)
    {
        const int32_t o = AddObject(sprite);
        Object_Get(o)->usesPhysics = true;
        Object_Get(o)->shape = shape;
        Object_Get(o)->density = 2;
        Object_Get(o)->vertices = std::move(points);
        return o;
    }
    CInstance* Body(int32_t object, float xscale, float yscale)
    {
        // Made without a world, so the only body is the one asked for here.
        CPhysicsWorld* world = room->physicsWorld;
        room->physicsWorld = nullptr;
        CInstance* i = Make(object, 0, 0);
        room->physicsWorld = world;
        i->m_imageXScale = xscale;
        i->m_imageYScale = yscale;
        physics.calls.clear();
        CInstance::CreatePhysicsBody(i, room);
        return i;
    }
    RecordingPhysics physics;
    int worldTag = 0;
    int32_t sprite = -1;
};

std::vector<std::string> Lines(std::initializer_list<const char*> lines)
{
    return std::vector<std::string>(lines.begin(), lines.end());
}

} // namespace

TEST_F(PhysicsBodyTest, CirclesAndPolygonsFollowTheInstanceScale)
{
    const int32_t circle = PhysicsObject(0, {{2, 3}, {8, 0}});
    Body(circle, 2, 2);
    EXPECT_EQ(physics.calls, Lines({"create", "circle 8", "settings 2", "bind -4 -6", "delete"}));

    const int32_t box = PhysicsObject(1, {{0, 0}, {4, 0}, {4, 2}});
    Body(box, 1, 3);
    EXPECT_EQ(physics.calls,
              Lines({"create", "polygon", "point 0 0", "point 2 0", "point 2 3", "settings 2", "bind 0 0", "delete"}));
    Body(box, -1, 1); // mirrored: the points go in reverse order
    EXPECT_EQ(physics.calls, Lines({"create", "polygon", "point -2 1", "point -2 0", "point -0 0", "settings 2",
                                    "bind 0 0", "delete"}));
}

TEST_F(PhysicsBodyTest, BadShapesMakeNoBody)
{
    static std::vector<std::string> s_errors;
    s_errors.clear();
    const ErrorHandler previous = Error_SetHandler([](const char* text) { s_errors.push_back(text); });
    const int32_t circle = PhysicsObject(0, {{2, 3}, {8, 0}});
    Object_Get(circle)->name = "oBall";
    CInstance* i = Body(circle, 2, 1);
    EXPECT_EQ(i->m_pPhysicsObject, nullptr);
    const int32_t corrupt = PhysicsObject(0, {{2, 3}});
    Object_Get(corrupt)->name = "oBad";
    Body(corrupt, 1, 1);
    Error_SetHandler(previous);
    ASSERT_EQ(s_errors.size(), 2u);
    EXPECT_EQ(s_errors[0],
              "Image scale for physics object using circle collision should not vary across axes: oBall\n");
    EXPECT_EQ(s_errors[1], "Corrupt shape data for oBad\n");
    EXPECT_EQ(physics.calls, Lines({"create", "delete"}));

    const int32_t empty = PhysicsObject(1, {});
    Body(empty, 1, 1);
    EXPECT_TRUE(physics.calls.empty());
    EXPECT_EQ(m_main.lines.back(), "Physics data with no vertices found, ignoring\n");
    Object_Get(empty)->sprite = -1;
    CInstance* noSprite = Make(empty, 0, 0);
    physics.calls.clear();
    CInstance::CreatePhysicsBody(noSprite, room);
    EXPECT_TRUE(physics.calls.empty());
}

TEST_F(PhysicsBodyTest, ABodyIsMadeAgainOnRecreation)
{
    const int32_t box = PhysicsObject(1, {{0, 0}, {4, 0}, {4, 2}});
    CInstance* i = Body(box, 1, 1);
    ASSERT_NE(i->m_pPhysicsObject, nullptr);
    physics.calls.clear();
    CInstance::RecreatePhysicsBody(i, room);
    ASSERT_GE(physics.calls.size(), 2u);
    EXPECT_EQ(physics.calls[0], "destroy");
    EXPECT_EQ(physics.calls[1], "create");
}
