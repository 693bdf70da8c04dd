// Tests of the instance physics body in a real world: radius and offset of circles, scaled and reversed polygon
// points, both errors, and the bodies made again on a change.
#include "Collision/CollisionTestFixture.h"

#include "Physics/Physics_Fixture.h"
#include "Physics/Physics_Object.h"
#include "Physics/Physics_World.h"
#include "Room/Room_Class.h"

#include <algorithm>
#include <string>

namespace
{

class PhysicsBodyTest : public CollisionTest
{
  protected:
    void SetUp() override
    {
        CollisionTest::SetUp();
        world = new CPhysicsWorld(0.5f, 30);
        room->physicsWorld = world;
        sprite = m_nextSprite++;
        AddSprite(sprite, 0, 0, 9, 9, 0, 0);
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
        room->physicsWorld = nullptr;
        CInstance* i = Make(object, 0, 0);
        room->physicsWorld = world;
        i->m_imageXScale = xscale;
        i->m_imageYScale = yscale;
        CInstance::CreatePhysicsBody(i, room);
        return i;
    }
    static PhysicsFixtureShape Shape(CInstance* i)
    {
        PhysicsFixtureShape shape;
        EXPECT_TRUE(i->m_pPhysicsObject && i->m_pPhysicsObject->FixtureShape(0, &shape));
        return shape;
    }
    static std::vector<std::pair<float, float>> Sorted(const std::vector<CPhysicsFixture::Point>& points)
    {
        std::vector<std::pair<float, float>> out;
        for (const CPhysicsFixture::Point& p : points)
            out.emplace_back(p.x + 0.0f, p.y + 0.0f);
        std::sort(out.begin(), out.end());
        return out;
    }
    // True when no fixture definition is left behind: the next id follows the last one freed.
    static bool NoDefinitionLeft()
    {
        CPhysicsFixture* probe = CPhysicsFixture::Create();
        const int32_t id = probe->Id();
        CPhysicsFixture::Delete(id);
        return CPhysicsFixture::Find(id - 1) == nullptr;
    }
    CPhysicsWorld* world = nullptr; // freed with the room
    int32_t sprite = -1;
};

using Points = std::vector<std::pair<float, float>>;

} // namespace

TEST_F(PhysicsBodyTest, CirclesAndPolygonsFollowTheInstanceScale)
{
    const int32_t circle = PhysicsObject(0, {{2, 3}, {8, 0}});
    CInstance* c = Body(circle, 2, 2);
    PhysicsFixtureShape shape = Shape(c);
    EXPECT_EQ(shape.kind, PhysicsShapeKind::Circle);
    EXPECT_EQ(shape.radius, 8.0f); // 8 pixels x 2 x 0.5 m
    EXPECT_EQ(c->m_pPhysicsObject->OffsetX(), -4.0f);
    EXPECT_EQ(c->m_pPhysicsObject->OffsetY(), -6.0f);
    // The object's own shape shifts the body, not the fixture.
    EXPECT_EQ(shape.centreX, 0.0f);
    EXPECT_EQ(c->m_pPhysicsObject->State().x, 2.0f);
    EXPECT_EQ(c->m_pPhysicsObject->State().y, 3.0f);
    EXPECT_EQ(c->m_pPhysicsObject->State().type, PHYSICS_BODY_DYNAMIC);

    const int32_t box = PhysicsObject(1, {{0, 0}, {4, 0}, {4, 2}});
    EXPECT_EQ(Sorted(Shape(Body(box, 1, 3)).points), (Points{{0, 0}, {2, 0}, {2, 3}}));
    // Mirrored: the points go in reverse order, so the list stays clockwise and is accepted.
    EXPECT_EQ(Sorted(Shape(Body(box, -1, 1)).points), (Points{{-2, 0}, {-2, 1}, {0, 0}}));
    EXPECT_TRUE(NoDefinitionLeft());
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
    EXPECT_TRUE(NoDefinitionLeft());
    EXPECT_EQ(world->BodyCount(), 0);

    const int32_t empty = PhysicsObject(1, {});
    Body(empty, 1, 1);
    EXPECT_EQ(world->BodyCount(), 0);
    EXPECT_EQ(m_main.lines.back(), "Physics data with no vertices found, ignoring\n");
    Object_Get(empty)->sprite = -1;
    CInstance* noSprite = Make(empty, 0, 0);
    CInstance::CreatePhysicsBody(noSprite, room);
    EXPECT_EQ(world->BodyCount(), 0);
}

TEST_F(PhysicsBodyTest, ABodyIsMadeAgainOnRecreation)
{
    const int32_t box = PhysicsObject(1, {{0, 0}, {4, 0}, {4, 2}});
    CInstance* i = Body(box, 1, 1);
    ASSERT_NE(i->m_pPhysicsObject, nullptr);
    i->m_pPhysicsObject->SetPosition(7, 7);
    CInstance::RecreatePhysicsBody(i, room);
    ASSERT_NE(i->m_pPhysicsObject, nullptr);
    EXPECT_EQ(world->BodyCount(), 1);
    EXPECT_EQ(i->m_pPhysicsObject->FixtureCount(), 1);
    EXPECT_EQ(i->m_pPhysicsObject->State().x, 0.0f); // a new body at the instance
}
