// Tests of motion: friction and gravity, the motion phase, and the movement built-ins' cores (towards a point, snap,
// wrap, random, bounce, contact, outside, move_and_collide) against a wall whose stand-in mask is a predicate.
#include "World/InstanceTestFixture.h"

#include "Value/Value_Array.h"
#include "Motion/Motion_Main.h"

#include <cmath>
#include <functional>

namespace
{

// The collision world of these tests: a predicate on the place an instance would stand. A solid wall covers the
// room; every sprite is precise and the stand-in mask test answers the predicate for the other instance's place
// when the wall takes part (instances other than the wall never meet).
std::function<bool(float x, float y)> g_blocked;
CInstance* g_wall = nullptr;
constexpr int32_t kWallSprite = 90, kMoverSprite = 91;

class MotionTest : public InstanceTest
{
  protected:
    // The wall is solid on the room pixels (x, y) where blocked says so.
    static void Block(std::function<bool(float x, float y)> blocked)
    {
        g_blocked = std::move(blocked);
        TestSprite_Masks(TestSprite(kWallSprite),
                         [](int32_t, int32_t u, int32_t v) { return g_blocked(float(u - 512), float(v - 512)); });
    }
    void SetUp() override
    {
        InstanceTest::SetUp();
        AddSprite(kWallSprite, -100000, -100000, 100000, 100000, 0, 0);
        AddSprite(kMoverSprite, 0, 0, 0, 0, 0, 0);
        // The wall's mask covers room pixels (-512, -512) to (1535, 1023); the mover is one solid pixel.
        CSprite& wall = TestSprite(kWallSprite);
        wall.m_width = 2048;
        wall.m_height = 1536;
        wall.m_xOrigin = wall.m_yOrigin = 512;
        TestSprite(kMoverSprite).m_precise = true;
        Block([](float, float) { return false; });
        // The wall's object comes first: move_and_collide's tests name object 0.
        g_wall = Make(AddObject(kWallSprite, 0, OBJECT_FLAG_VISIBLE | OBJECT_FLAG_SPATIAL | OBJECT_FLAG_SOLID), 0, 0);
        object = AddObject(kMoverSprite, 0, OBJECT_FLAG_VISIBLE | OBJECT_FLAG_SPATIAL);
    }
    void TearDown() override
    {
        g_blocked = nullptr;
        InstanceTest::TearDown();
    }
    int32_t object = -1;
};

TEST_F(MotionTest, FrictionStopsWithoutReversing)
{
    struct
    {
        float speed, friction, after;
    } cases[] = {{0.3f, 0.5f, 0}, {-0.3f, 0.5f, 0}, {3, 1, 2}, {-3, 1, -2}, {2, -1, 3}, {0, 1, 0}};
    for (auto c : cases)
    {
        CInstance* i = Make(object);
        i->SetDirection(0);
        i->SetSpeed(c.speed);
        i->m_friction = c.friction;
        i->ApplyFrictionGravity();
        EXPECT_FLOAT_EQ(i->m_speed, c.after) << c.speed << " with " << c.friction;
        EXPECT_FLOAT_EQ(i->m_hspeed, c.after) << c.speed << " with " << c.friction;
    }
}

TEST_F(MotionTest, GravityPullsAlongItsDirectionAndThePhaseMovesByTheVelocity)
{
    CInstance* i = Make(object, 100, 100);
    i->m_gravity = 1;
    i->m_gravityDirection = 270;
    Motion_StepStart(room);
    Motion_Phase(room);
    EXPECT_FLOAT_EQ(i->m_vspeed, 1);
    EXPECT_EQ(i->Direction(), 270);
    EXPECT_EQ(i->m_speed, 1);
    EXPECT_FLOAT_EQ(i->m_y, 101);
    EXPECT_FLOAT_EQ(i->m_x, 100);
    EXPECT_EQ(i->m_yprevious, 100);
    Motion_StepStart(room);
    EXPECT_FLOAT_EQ(i->m_yprevious, 101);

    // A room with a physics world moves nothing here.
    room->physicsWorld = reinterpret_cast<CPhysicsWorld*>(this);
    Motion_Phase(room);
    EXPECT_FLOAT_EQ(i->m_y, 101);
    room->physicsWorld = nullptr;
}

TEST_F(MotionTest, AddedMotionAndMotionSet)
{
    CInstance* i = Make(object);
    i->AddMotion(0, 3);
    i->AddMotion(90, 4);
    EXPECT_FLOAT_EQ(i->m_hspeed, 3);
    EXPECT_FLOAT_EQ(i->m_vspeed, -4);
    EXPECT_FLOAT_EQ(i->m_speed, 5);
    Motion_Set(i, 180, 2);
    EXPECT_FLOAT_EQ(i->m_hspeed, -2);
    EXPECT_EQ(i->m_vspeed, 0);
}

TEST_F(MotionTest, TowardsAPointFromRestAndOnThePoint)
{
    CInstance* i = Make(object, 10, 10);
    i->MoveTowardsPoint(10, 0, 3);
    EXPECT_EQ(i->Direction(), 90);
    EXPECT_FLOAT_EQ(i->m_vspeed, -3);

    // Standing on the point at rest: the direction stays and the speed goes along it.
    CInstance* still = Make(object, 5, 5);
    still->StoreDirection(180);
    still->MoveTowardsPoint(5, 5, 2);
    EXPECT_EQ(still->Direction(), 180);
    EXPECT_FLOAT_EQ(still->m_hspeed, -2);
    // Moving before: the components become 0 and so does the direction.
    CInstance* moving = Make(object, 5, 5);
    moving->SetDirection(45);
    moving->SetSpeed(4);
    moving->MoveTowardsPoint(5, 5, 2);
    EXPECT_EQ(moving->Direction(), 0);
    EXPECT_FLOAT_EQ(moving->m_hspeed, 2);
}

TEST_F(MotionTest, SnapRoundsToTheGridWithTiesToEven)
{
    struct
    {
        float x, y, hs, vs, ex, ey;
    } cases[] = {{23.9f, 8, 16, 16, 16, 0}, {24, 8, 16, 16, 32, 0}, {40, 24, 16, 16, 32, 32}, {7, 9, 0, 4, 7, 8}};
    for (auto c : cases)
    {
        CInstance* i = Make(object, c.x, c.y);
        CInstance::MoveSnap(i, c.hs, c.vs);
        EXPECT_EQ(i->m_x, c.ex) << c.x;
        EXPECT_EQ(i->m_y, c.ey) << c.y;
    }
    CInstance::MoveSnap(Struct_New(), 16, 16);
    EXPECT_EQ(Reports(), (std::vector<std::string>{"current self is not an instance"}));
}

TEST_F(MotionTest, WrapMovesAcrossTheRoom)
{
    struct
    {
        float x, margin, expected;
    } cases[] = {{-1, 0, 639}, {641, 0, 1}, {-5, 10, -5}, {-11, 10, 649}, {320, 0, 320}};
    for (auto c : cases)
    {
        CInstance* i = Make(object, c.x, 240);
        i->MoveWrap(true, false, c.margin);
        EXPECT_EQ(i->m_x, c.expected) << c.x << " margin " << c.margin;
    }
    CInstance* v = Make(object, 5, 481);
    v->MoveWrap(false, true, 0);
    EXPECT_EQ(v->m_y, 1);
}

TEST_F(MotionTest, RandomPlacesKeepTheBoxInsideTheRoomOnTheGrid)
{
    AddSprite(1, 0, 0, 31, 31, 0, 0);
    TestSprite(1).m_precise = true;
    CInstance* i = Make(AddObject(1), 0, 0);
    for (int k = 0; k < 50; ++k)
    {
        i->MoveRandom(8, 8);
        EXPECT_GE(i->m_x, 0);
        EXPECT_LE(i->m_x + 32, 640);
        EXPECT_GE(i->m_y, 0);
        EXPECT_LE(i->m_y + 32, 480);
        EXPECT_EQ(std::fmod(i->m_x, 8.0f), 0);
    }
    // Never free: it stays after its tries.
    Block([](float, float) { return true; });
    i->SetPosition(3, 3);
    i->MoveRandom(0, 0);
    EXPECT_EQ(i->m_x, 3);
}

TEST_F(MotionTest, BounceReversesTheBlockedComponents)
{
    struct
    {
        const char* name;
        std::function<bool(float, float)> blocked;
        float hspeed, vspeed;
    } cases[] = {
        {"vertical wall", [](float x, float) { return x >= 105; }, -5, 3},
        {"floor", [](float, float y) { return y >= 103; }, 5, -3},
        {"only the diagonal", [](float x, float y) { return x >= 105 && y >= 103; }, -5, -3},
        {"corner", [](float x, float y) { return x >= 105 || y >= 103; }, -5, -3},
        {"open", [](float, float) { return false; }, 5, 3},
    };
    for (auto& c : cases)
    {
        Block(c.blocked);
        CInstance* i = Make(object, 100, 100);
        i->SetHSpeed(5);
        i->SetVSpeed(3);
        CInstance::MoveBounce(i, false, false);
        EXPECT_EQ(i->m_hspeed, c.hspeed) << c.name;
        EXPECT_EQ(i->m_vspeed, c.vspeed) << c.name;
    }
}

TEST_F(MotionTest, AdvancedBounceReflectsOffTheFloorInTenDegreeSteps)
{
    Block([](float, float y) { return y >= 100.5f; });
    CInstance* i = Make(object, 50, 95);
    i->SetDirection(315);
    i->SetSpeed(10);
    CInstance::MoveBounce(i, true, false);
    EXPECT_FLOAT_EQ(i->Direction(), 40);

    // Nothing touched on the way: the direction stays.
    Block([](float, float) { return false; });
    CInstance* free = Make(object, 50, 50);
    free->SetDirection(315);
    free->SetSpeed(10);
    CInstance::MoveBounce(free, true, true);
    EXPECT_FLOAT_EQ(free->Direction(), 315);

    // Standing in a wall: back to the previous position first.
    Block([](float x, float) { return x > 60; });
    CInstance* stuck = Make(object, 70, 0);
    stuck->m_xprevious = 40;
    stuck->SetHSpeed(5);
    CInstance::MoveBounce(stuck, false, false);
    EXPECT_EQ(stuck->m_x, 40);
}

TEST_F(MotionTest, ContactAndOutsideStepUntilTheTestChanges)
{
    Block([](float x, float) { return x > 20; });
    struct
    {
        float start, max, end;
    } contact[] = {{0, 0, 20}, {0, 2.4f, 2}, {0, 2.5f, 2}, {0, 3.5f, 4}, {0, -1, 20}};
    for (auto c : contact)
    {
        CInstance* i = Make(object, c.start, 0);
        CInstance::MoveContact(i, 0, c.max, false);
        EXPECT_FLOAT_EQ(i->m_x, c.end) << c.max;
    }
    Block([](float, float) { return false; });
    CInstance* far = Make(object, 0, 50); // clear of the movers above, which are solid pixels too
    CInstance::MoveContact(far, 0, 0, true);
    EXPECT_FLOAT_EQ(far->m_x, 1000);

    Block([](float x, float) { return x < 10; });
    CInstance* in = Make(object, 5, 0);
    CInstance::MoveOutside(in, 0, 0, true);
    EXPECT_FLOAT_EQ(in->m_x, 10);
    CInstance* clear = Make(object, 50, 0);
    CInstance::MoveOutside(clear, 180, 0, true);
    EXPECT_EQ(clear->m_x, 50);
    CInstance* limited = Make(object, 0, 0);
    CInstance::MoveOutside(limited, 0, 3, false);
    EXPECT_FLOAT_EQ(limited->m_x, 3);
}

RValue MoveAndCollide(CInstance* i, float dx, float dy, MoveAndCollideArgs a = {})
{
    a.dx = dx;
    a.dy = dy;
    if (a.object == -4) a.object = 0;
    RValue result;
    Motion_MoveAndCollide(i, nullptr, a, result);
    return result;
}

TEST_F(MotionTest, MoveAndCollideMovesFreelyOrSlidesAndReportsWhatItMet)
{
    CInstance* i = Make(object, 0, 0);
    RValue none = MoveAndCollide(i, 0, 0);
    ASSERT_TRUE(none.Is(ValueKind::Array));
    EXPECT_EQ(Array_GetLength(none.pArray), 0);
    EXPECT_EQ(i->m_x, 0);

    RValue free = MoveAndCollide(i, 30, 40);
    EXPECT_EQ(Array_GetLength(free.pArray), 0);
    EXPECT_FLOAT_EQ(i->m_x, 30);
    EXPECT_FLOAT_EQ(i->m_y, 40);

    // A wall right of x = 50: the first steps move, then every try is blocked.
    Block([](float x, float) { return x > 50; });
    CInstance* j = Make(object, 0, 0);
    RValue blocked = MoveAndCollide(j, 100, 0);
    ASSERT_EQ(Array_GetLength(blocked.pArray), 1);
    EXPECT_EQ(Array_GetElement(blocked.pArray, 0)->v32, g_wall->m_id);
    EXPECT_FLOAT_EQ(j->m_x, 50);
    EXPECT_FLOAT_EQ(j->m_y, 0);

    // Into a floor at a slant: the side tries glide along it.
    Block([](float, float y) { return y > 50; });
    CInstance* k = Make(object, 0, 0);
    MoveAndCollide(k, 100, 100);
    EXPECT_FLOAT_EQ(k->m_y, 50);
    EXPECT_GT(k->m_x, 50);
    // With a slide direction the tries lean that way.
    MoveAndCollideArgs slide;
    slide.slideY = -1;
    CInstance* s = Make(object, 0, 0);
    MoveAndCollide(s, 100, 100, slide);
    EXPECT_GT(s->m_x, 50);
    EXPECT_LT(s->m_y, 50);

    // Clamped on x to 10 around the start.
    Block([](float, float) { return false; });
    MoveAndCollideArgs clamp;
    clamp.clamp = true;
    clamp.maxX = 10;
    clamp.maxY = -1;
    CInstance* c = Make(object, 0, 0);
    MoveAndCollide(c, 100, 100, clamp);
    EXPECT_FLOAT_EQ(c->m_x, 10);
    EXPECT_FLOAT_EQ(c->m_y, 100);

    RValue unchanged;
    Motion_MoveAndCollide(Struct_New(), nullptr, MoveAndCollideArgs{}, unchanged);
    EXPECT_TRUE(unchanged.Is(ValueKind::Undefined));
    EXPECT_EQ(Reports(), (std::vector<std::string>{"Error:: move_and_collide::current self is not an instance"}));
}

} // namespace
