// Fixture definitions, binding, body types, the category filter, the checks that keep bad shapes away from the
// library, the step's handling of destroyed instances and offsets, and bound bodies against a raw Box2D world.
#include "PhysicsTestFixture.h"

#include <box2d/box2d.h>

#include <cmath>
#include <functional>

namespace
{

// Binds fixture definitions to instances and checks the bodies, collisions and errors that follow.
// A definition gets its shape first, then BindFixture turns it into a fixture on the instance's
// body, creating the body on the first bind; stepping the world then writes the body's place back
// to the instance. Shapes are given in metres and instance positions in pixels, at 0.1 m per
// pixel, and the y axis points down, so instance angles and library angles have opposite signs.
// Refusals show up as a failed result plus, mostly, a line in Errors(), which tests count from
// their start or clear between cases.
constexpr float kPi = 3.1415927f;

TEST_F(PhysicsTest, PolygonPointsStayConvexClockwiseAndAtMostEight)
{
    CPhysicsFixture* f = Definition();
    EXPECT_FALSE(f->AddPoint(0, 0));
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0], "physics_fixture_add_point called without shape having been set");

    f->SetPolygonShape();
    // With y pointing down these three points run clockwise on screen, the order the check
    // accepts.
    for (auto [x, y] : {std::pair{0.0f, 0.0f}, {2.0f, 0.0f}, {2.0f, 2.0f}})
        EXPECT_TRUE(f->AddPoint(x, y));
    // The cross products of successive edges become 4, 1, -2 and 1; the change of sign is what
    // marks the list as concave.
    EXPECT_FALSE(f->AddPoint(1.5f, 0.5f)); // inside the triangle: the list turns concave
    EXPECT_EQ(f->Points().size(), 4u);     // and the point stays
    ASSERT_EQ(Errors().size(), 2u);
    EXPECT_EQ(Errors()[1], "ERROR: The polygon shape for fixture " + std::to_string(f->Id()) +
                               " is concave or ordered anti-clockwise");

    // Setting the shape again empties the point list; otherwise the four old points would leave
    // room for just four of these eight.
    f->SetPolygonShape();
    for (int k = 0; k < 8; ++k) // a clockwise octagon on screen
        EXPECT_TRUE(f->AddPoint(std::cos(k * kPi / 4), std::sin(k * kPi / 4))) << k;
    // The ninth point is refused without a runtime error, as is the extra point on the edge below:
    // the error count is still 2 at the end.
    EXPECT_FALSE(f->AddPoint(0, 0));
    EXPECT_EQ(f->Points().size(), 8u);

    f->SetEdgeShape(0, 0, 1, 1);
    EXPECT_FALSE(f->AddPoint(2, 2));
    EXPECT_EQ(f->Points().size(), 2u);
    f->SetChainShape(false);
    // A chain has neither the limit of eight nor the convexity check, so a zigzag of twenty points
    // passes.
    for (int k = 0; k < 20; ++k)
        EXPECT_TRUE(f->AddPoint(float(k), float(k % 2)));
    EXPECT_EQ(Errors().size(), 2u);
    CPhysicsFixture::Delete(f->Id());
}

TEST_F(PhysicsTest, BodyTypesAndFixtureIdsFollowTheBinds)
{
    const int32_t o = AddObject(sprite);
    struct Case
    {
        float density;
        bool kinematic;
        int32_t type;
    };
    // Any density above 0 makes the body dynamic, whatever the kinematic flag says; the flag
    // chooses between static and kinematic at density 0.
    for (const Case c : {Case{0, false, PHYSICS_BODY_STATIC}, Case{0.5f, false, PHYSICS_BODY_DYNAMIC},
                         Case{0, true, PHYSICS_BODY_KINEMATIC}, Case{0.5f, true, PHYSICS_BODY_DYNAMIC}})
    {
        CPhysicsFixture* f = Box(1, 1, c.density);
        f->kinematic = c.kinematic;
        EXPECT_EQ(BodyOf(o, f, 0, 0)->m_pPhysicsObject->State().type, c.type) << c.density << " " << c.kinematic;
    }

    // Two binds: one body, ids 0 and 1; a dense bind keeps a static body static until it has no fixtures left.
    CInstance* i = Make(o, 10, 20);
    CPhysicsFixture* still = Box(1, 1, 0);
    CPhysicsFixture* dense = Box(1, 1, 2);
    EXPECT_EQ(world->BindFixture(*still, i, 0, 0, false), 0);
    // The body was made static by the first bind, and a later dense fixture doesn't change that
    // while fixtures remain.
    EXPECT_EQ(world->BindFixture(*dense, i, 0, 0, false), 1);
    CPhysicsObject* body = i->m_pPhysicsObject;
    EXPECT_EQ(body->State().type, PHYSICS_BODY_STATIC);
    EXPECT_TRUE(body->RemoveFixture(0));
    EXPECT_TRUE(body->RemoveFixture(1));
    EXPECT_FALSE(body->RemoveFixture(1));
    EXPECT_EQ(world->BindFixture(*dense, i, 0, 0, false), 2); // ids are not reused
    // The body outlives its last fixture, so pointers to it stay good, and the next bind to the
    // empty body decides its type afresh.
    EXPECT_EQ(body, i->m_pPhysicsObject);
    EXPECT_EQ(body->State().type, PHYSICS_BODY_DYNAMIC);
    EXPECT_EQ(body->GetFixtureDensity(2), 2.0f);
    // An id that was never given out reads as density 0 and raises no error.
    EXPECT_EQ(body->GetFixtureDensity(7), 0.0f);
    EXPECT_FLOAT_EQ(body->State().mass, 2 * 2 * 2); // a 2 m square at density 2
    // Changing the density recomputes the mass without waiting for a step: 2 * 2 * 1 = 4.
    ASSERT_TRUE(body->SetFixtureDensity(2, 1));
    EXPECT_FLOAT_EQ(body->State().mass, 4); // at once
    EXPECT_FLOAT_EQ(body->State().x, 1.0f); // the body sits at the instance: 10 pixels at 0.1 m
    EXPECT_FLOAT_EQ(body->State().y, 2.0f);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(PhysicsTest, AnOffsetPlacesTheFixtureTurnedWithTheInstance)
{
    const int32_t o = AddObject(sprite);
    CInstance* i = Make(o, 100, 100);
    // Must come before the bind, which takes the body's angle and the turned offset from the
    // instance.
    i->SetImageAngle(90); // the body's angle is -pi/2
    CPhysicsFixture* f = Circle(0.5f, 1);
    ASSERT_EQ(world->BindFixture(*f, i, 10, 0, false), 0);
    PhysicsFixtureShape shape;
    ASSERT_TRUE(i->m_pPhysicsObject->FixtureShape(0, &shape));
    // The offset turned by the body's angle, in metres, in the body's own frame.
    EXPECT_NEAR(shape.centreX, 0.0f, 1e-6f);
    // Ten pixels are 1 m, and (1, 0) turned by -pi/2 is (0, -1).
    EXPECT_NEAR(shape.centreY, -1.0f, 1e-6f);
    // Only the fixture is displaced; the body itself stays at the instance, 100 pixels times 0.1.
    EXPECT_FLOAT_EQ(i->m_pPhysicsObject->State().x, 10.0f);
    EXPECT_FLOAT_EQ(i->m_pPhysicsObject->State().angle, -kPi / 2);
    CPhysicsFixture::Delete(f->Id());
}

TEST_F(PhysicsTest, TheCategoryRuleDecidesByGroupThenByMask)
{
    struct Case
    {
        // Categories and masks are 32 bits wide here, while Box2D's own filter has 16, so this
        // rule has to work without the library's filter.
        uint32_t catA, maskA;
        int16_t groupA;
        uint32_t catB, maskB;
        int16_t groupB;
        bool collide;
    };
    // Without a shared group both sides must agree: in the first row A's mask 2 holds B's category
    // 2 and B's mask 1 holds A's category 1. In the second row B's mask is 0, so A's consent alone
    // is not enough.
    const Case cases[] = {
        {1, 2, 0, 2, 1, 0, true},
        {1, 2, 0, 2, 0, 0, false},                            // one-sided masks do not collide
        {1u << 31, 1u << 20, 0, 1u << 20, 1u << 31, 0, true}, // bits above the library's sixteen
        {1, 0, 3, 2, 0, 3, true},                             // a shared positive group wins over the masks
        {1, 2, -3, 2, 1, -3, false},                          // a shared negative group never collides
        {1, 2, 3, 2, 1, 4, true},                             // different groups: the masks decide
        {0, 0, 0, 0, 0, 0, false},                            // no category: nothing
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(CPhysicsWorld::ShouldCollide(c.catA, c.maskA, c.groupA, c.catB, c.maskB, c.groupB), c.collide)
            << c.catA << "/" << c.maskA << "/" << c.groupA << " vs " << c.catB << "/" << c.maskB << "/" << c.groupB;
        // The same pair swapped: the answer must not depend on which fixture comes first.
        EXPECT_EQ(CPhysicsWorld::ShouldCollide(c.catB, c.maskB, c.groupB, c.catA, c.maskA, c.groupA), c.collide);
    }
}

TEST_F(PhysicsTest, BodiesCollideOnlyWithTheirCollisionPartners)
{
    const std::vector<int32_t> partners = CollidingObjects(2); // ball and floor have events with each other
    const int32_t stranger = AddObject(sprite);
    // The floor reaches 200 pixels to either side, so the ghost at 50 and the member at -50 both
    // start above it, and falling through is down to the filter rather than a miss.
    CInstance* floor = BodyOf(partners[1], Box(20, 0.5f, 0), 0, 100);
    CInstance* ball = BodyOf(partners[0], Circle(0.5f, 1), 0, 0);
    CInstance* ghost = BodyOf(stranger, Circle(0.5f, 1), 50, 0);
    CPhysicsFixture* grouped = Circle(0.5f, 1);
    grouped->group = 5; // no category, but a positive group shared with the floor's second fixture
    CInstance* member = BodyOf(stranger, grouped, -50, 0);
    CPhysicsFixture* floorGroup = Box(20, 0.5f, 0);
    floorGroup->group = 5;
    // Filtering works per fixture: this second box on the same body holds the group member, while
    // the first one, without a group, holds the ball.
    world->BindFixture(*floorGroup, floor, 0, 0, false);
    Frames(120);
    EXPECT_NEAR(ball->m_y, 100 - 5 - 5, 1.0f); // resting on the floor (radius and half height 5 pixels each)
    EXPECT_GT(ghost->m_y, 200);                // fell through
    EXPECT_NEAR(member->m_y, 90, 1.0f);        // held by the group
    PhysicsFixtureShape shape;
    ASSERT_TRUE(ball->m_pPhysicsObject->FixtureShape(0, &shape));
    EXPECT_NE(shape.category, 0u);
    EXPECT_NE(shape.mask & shape.category, 0u) << "the ball's category collides with the floor's";
    CPhysicsFixture::Delete(floorGroup->Id());
}

TEST_F(PhysicsTest, TheThirtyThirdCategoryIsAnErrorNamingTheObject)
{
    const std::vector<int32_t> objects = CollidingObjects(33);
    // Names are set before any body exists, because the category is assigned at binding and the
    // error quotes the object's name.
    for (size_t k = 0; k < objects.size(); ++k)
        Object_Get(objects[k])->name = "o" + std::to_string(k);
    // A mask has 32 bits, so o0 to o31 take slots 0 to 31 and the next object, o32, finds none
    // left.
    for (int32_t o : objects)
        BodyOf(o, Circle(0.5f, 1), 0, 0);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0], "Unable to assign a collision category for object o32.\nConsider using parenting to reduce "
                           "collision overheads where possible.");
}

// A child with as many partners as its parent shares the parent's category; one with more gets its own; an object
// without collision events gets none. Masks pair the categories of partners both ways.
TEST_F(PhysicsTest, ChildrenWithTheirParentsPartnersShareItsCategory)
{
    const int32_t fish = AddObject(sprite);
    const int32_t cod = AddObject(sprite, 0, OBJECT_FLAG_VISIBLE, fish);
    const int32_t eel = AddObject(sprite, 0, OBJECT_FLAG_VISIBLE, fish);
    const int32_t rock = AddObject(sprite);
    const int32_t weed = AddObject(sprite);
    for (int32_t o : {fish, cod, eel, rock, weed})
        Object_Get(o)->usesPhysics = true;
    CollisionEvent(fish, rock);
    CollisionEvent(cod, rock);
    CollisionEvent(eel, rock);
    CollisionEvent(eel, weed); // two partners: not its parent's one
    // The lists are built after the last event is added, since the categories below are worked out
    // from these partners.
    CreateEventLists();
    // Binds a new body on every call. Slots are handed out in the order objects first ask, so the
    // order of the calls below fixes the expected numbers.
    auto category = [&](int32_t object) { return BodyOf(object, Circle(0.5f, 1), 0, 0)->m_pPhysicsObject->Category(); };
    const int32_t codSlot = category(cod), fishSlot = category(fish), rockSlot = category(rock);
    const int32_t eelSlot = category(eel), weedSlot = category(weed);
    EXPECT_EQ(codSlot, 0) << "the cod asked first: the slot belongs to its parent";
    EXPECT_EQ(fishSlot, codSlot);
    EXPECT_EQ(world->CategorySlot(codSlot).objectIndex, fish);
    EXPECT_EQ(rockSlot, 1);
    EXPECT_EQ(eelSlot, 2);
    EXPECT_EQ(world->CategorySlot(eelSlot).objectIndex, eel);
    EXPECT_EQ(weedSlot, 3);
    EXPECT_EQ(category(AddObject(sprite)), -1) << "no collision events: no category";
    EXPECT_EQ(world->CategorySlot(fishSlot).mask, 1u << rockSlot);
    // Slots are fish 0, rock 1, eel 2 and weed 3, which makes the rock's mask 1 + 4 = 5 and the
    // eel's 2 + 8 = 10.
    EXPECT_EQ(world->CategorySlot(rockSlot).mask, (1u << fishSlot) | (1u << eelSlot));
    EXPECT_EQ(world->CategorySlot(eelSlot).mask, (1u << rockSlot) | (1u << weedSlot));
    EXPECT_TRUE(Errors().empty());
}

// Everything the library would abort on, each refused with a runtime error.
TEST_F(PhysicsTest, ShapesAndValuesTheLibraryWouldRefuseAreErrors)
{
    const int32_t o = AddObject(sprite);
    CInstance* body = BodyOf(o, Box(1, 1, 1), 0, 0);
    CInstance* other = BodyOf(o, Box(1, 1, 1), 50, 0);
    CPhysicsObject& a = *body->m_pPhysicsObject;
    CPhysicsObject& b = *other->m_pPhysicsObject;
    // Tries a shape on a fresh instance and reports whether a fixture came of it. A refused bind
    // returns a negative id, and the definition is deleted either way.
    auto bind = [&](std::function<void(CPhysicsFixture&)> shape)
    {
        CPhysicsFixture* f = Definition(1);
        shape(*f);
        const int32_t id = world->BindFixture(*f, Make(o, 0, 0), 0, 0, false);
        CPhysicsFixture::Delete(f->Id());
        return id >= 0;
    };
    auto points = [](CPhysicsFixture& f, std::initializer_list<std::pair<float, float>> list)
    {
        for (auto [x, y] : list)
            f.AddPoint(x, y);
    };
    const float nan = std::nanf("");
    struct Case
    {
        const char* what;
        std::function<bool()> attempt; // true when accepted
    };
    // Each entry breaks one rule, so that exactly one error is expected. The inertia is taken
    // about the body's origin and must exceed mass times the squared distance of the centre: for
    // mass 1 at (2, 0) that is 4, so 3 is too little.
    const Case cases[] = {
        {"no shape", [&] { return bind([](CPhysicsFixture&) {}); }},
        {"polygon of two points",
         [&] {
             return bind([&](CPhysicsFixture& f) { f.SetPolygonShape(), points(f, {{0, 0}, {1, 0}}); });
         }},
        {"collinear polygon",
         [&] {
             return bind([&](CPhysicsFixture& f) { f.SetPolygonShape(), points(f, {{0, 0}, {1, 0}, {2, 0}}); });
         }},
        {"polygon of welded points",
         [&] {
             return bind(
                 [&](CPhysicsFixture& f) {
                     // A thousandth of a metre is below the distance at which Box2D merges polygon
                     // vertices, so the three points collapse and no polygon is left.
                     f.SetPolygonShape(), points(f, {{0, 0}, {0.001f, 0}, {0.001f, 0.001f}});
                 });
         }},
        {"chain of one point",
         [&] {
             return bind([&](CPhysicsFixture& f) { f.SetChainShape(false), points(f, {{0, 0}}); });
         }},
        {"loop of two points",
         [&] {
             // A closed loop needs three points, whereas two are enough for an open chain.
             return bind([&](CPhysicsFixture& f) { f.SetChainShape(true), points(f, {{0, 0}, {1, 0}}); });
         }},
        {"chain points within the slop",
         [&] {
             // Box2D asserts that neighbouring chain vertices lie further apart than its linear
             // slop; here the first two don't.
             return bind([&](CPhysicsFixture& f) { f.SetChainShape(false), points(f, {{0, 0}, {0.001f, 0}, {1, 0}}); });
         }},
        {"dense circle of radius 0", [&] { return bind([](CPhysicsFixture& f) { f.SetCircleShape(0); }); }},
        {"box of width 0", [&] { return bind([](CPhysicsFixture& f) { f.SetBoxShape(0, 1); }); }},
        {"box of negative size", [&] { return bind([](CPhysicsFixture& f) { f.SetBoxShape(-1, -1); }); }},
        {"point not a number", [&] { return bind([&](CPhysicsFixture& f) { f.SetEdgeShape(0, 0, nan, 1); }); }},
        {"negative damping",
         [&] { return bind([](CPhysicsFixture& f) { f.SetCircleShape(1), f.linearDamping = -1; }); }},
        {"force not a number", [&] { return a.ApplyForce(0, 0, nan, 0); }},
        {"torque not a number", [&] { return a.ApplyTorque(nan); }},
        {"inertia of 0", [&] { return a.SetMassData(1, 0, 0, 0); }},
        {"inertia below the centre's share", [&] { return a.SetMassData(1, 2, 0, 3); }},
        {"density on a zero-area polygon", [&] { return a.SetFixtureDensity(0, nan); }},
        {"revolute limits reversed",
         [&] { return world->CreateRevoluteJoint(a, b, 0, 0, 10, -10, true, 0, 0, false, false) >= 0; }},
        {"prismatic axis of zero",
         [&] { return world->CreatePrismaticJoint(a, b, 0, 0, 0, 0, 0, 1, false, 0, 0, false, false) >= 0; }},
        {"pulley ratio of zero",
         [&] { return world->CreatePulleyJoint(a, b, 0, -100, 50, -100, 0, 0, 0, 0, 0, false) >= 0; }},
        {"negative friction force", [&] { return world->CreateFrictionJoint(a, b, 0, 0, -1, 1, false) >= 0; }},
        {"a joint on one body", [&] { return world->CreateWeldJoint(a, a, 0, 0, 0, 0, 0, false) >= 0; }},
        {"joint anchor not a number", [&] { return world->CreateDistanceJoint(a, b, nan, 0, 50, 0, false) >= 0; }},
    };
    for (const Case& c : cases)
    {
        // Cleared per case, so an error from one attempt can't stand in for a missing one in the
        // next.
        Errors().clear();
        EXPECT_FALSE(c.attempt()) << c.what;
        EXPECT_EQ(Errors().size(), 1u) << c.what;
    }
    // The world still steps.
    Frames(2);
    // This body was offered the force and torque that are not numbers; one of them getting through
    // would have spread into its position.
    EXPECT_TRUE(std::isfinite(body->m_y));
}

TEST_F(PhysicsTest, DestroyedInstancesLoseTheirBodiesAtTheNextStep)
{
    const std::vector<int32_t> objects = CollidingObjects(2);
    CInstance* a = BodyOf(objects[0], Circle(0.5f, 1), 0, 0);
    CInstance* b = BodyOf(objects[1], Circle(0.5f, 1), 5, 0); // overlapping
    // A joint ties the two bodies, so the step also has to cope with removing a body that still
    // has a joint attached.
    world->CreateDistanceJoint(*a->m_pPhysicsObject, *b->m_pPhysicsObject, 0, 0, 5, 0, false);
    // Sets only the flag, leaving the body in the world for the step to find and remove.
    a->m_instanceFlags |= INSTANCE_FLAG_DESTROYED;
    // Drops what the setup recorded, so that an empty list speaks for the one frame below.
    Instance_RecordedEvents().clear();
    Frames(1);
    EXPECT_EQ(a->m_pPhysicsObject, nullptr);
    EXPECT_EQ(world->BodyCount(), 1);
    EXPECT_TRUE(Events().empty()) << "no collision for a destroyed instance";
}

TEST_F(PhysicsTest, TheStepPlacesInstancesByTheTurnedOffsetAndKeepsThePreviousPosition)
{
    const int32_t o = AddObject(sprite);
    CInstance* i = Make(o, 100, 100);
    // Density 0 makes the body static, so gravity can't disturb the exact positions checked below.
    CPhysicsFixture* f = Circle(0.5f, 0);
    world->BindFixture(*f, i, 10, 0, true); // an object's own shape: the body moves instead of the fixture
    CPhysicsFixture::Delete(f->Id());
    CPhysicsObject* body = i->m_pPhysicsObject;
    // The body is put 10 pixels left of the instance: (100 - 10) * 0.1 = 9.
    EXPECT_FLOAT_EQ(body->State().x, 9.0f);
    body->SetPosition(5, 5);
    body->SetRotation(90); // a library angle of +pi/2
    Frames(1);
    // The body at (5, 5) m is at (50, 50) pixels, and the offset (10, 0) turned by +pi/2 is (0,
    // 10), which puts the instance at (50, 60).
    EXPECT_NEAR(i->m_x, 50, 1e-4);
    EXPECT_NEAR(i->m_y, 60, 1e-4); // ten pixels below the body origin
    EXPECT_NEAR(i->m_imageAngle, -90, 1e-4);
    EXPECT_FLOAT_EQ(body->State().previousX, 5.0f);
}

// Bound bodies behave as the same bodies made directly in a raw world stepped the same way.
TEST_F(PhysicsTest, BoundBodiesMatchARawWorldBitForBit)
{
    // Floor, boxes and balls all use this one object, so its collision with itself must be enabled
    // for them to touch as they do in the raw world.
    const std::vector<int32_t> objects = CollidingObjects(1);
    b2World raw(b2Vec2(0, 10));
    auto rawBody = [&](b2BodyType type, float x, float y, const b2Shape& shape, float density)
    {
        b2BodyDef def;
        def.type = type;
        def.position.Set(x, y);
        b2Body* b = raw.CreateBody(&def);
        b2FixtureDef fd;
        fd.shape = &shape;
        fd.density = density;
        // Has to equal the friction of the fixture definitions; any difference would show up in
        // the exact comparison.
        fd.friction = 0.2f;
        b->CreateFixture(&fd);
        return b;
    };
    b2PolygonShape ground;
    ground.SetAsBox(20, 0.5f);
    // The ground goes first in both worlds. Creation order affects the order in which contacts are
    // solved, so it must be the same on both sides for the results to agree to the last bit.
    rawBody(b2_staticBody, 0, 100.0f * 0.1f, ground, 0);
    BodyOf(objects[0], Box(20, 0.5f, 0), 0, 100);
    std::vector<std::pair<CInstance*, b2Body*>> pairs;
    for (int k = 0; k < 6; ++k)
    {
        // Placed where the instance puts the body: pixels times the scale, in floats.
        const float px = float(k % 2) * 3.0f, py = 85.0f - 11.0f * float(k);
        const float x = px * 0.1f, y = py * 0.1f;
        b2PolygonShape box;
        box.SetAsBox(0.5f, 0.5f);
        b2CircleShape ball;
        ball.m_radius = 0.5f;
        // Balls at k = 0 and 3, boxes otherwise. The cast gives both branches the common base
        // type, and CreateFixture clones the shape, so these locals may end with the loop pass.
        b2Body* theirs = rawBody(b2_dynamicBody, x, y, k % 3 ? static_cast<const b2Shape&>(box) : ball, 1.5f);
        CInstance* ours = BodyOf(objects[0], k % 3 ? Box(0.5f, 0.5f, 1.5f) : Circle(0.5f, 1.5f), px, py);
        pairs.emplace_back(ours, theirs);
    }
    for (int frame = 0; frame < 240; ++frame)
    {
        world->Step(30, false); // two sub-steps of 1/60 s
        // Time step and iteration counts have to match the sub-steps of the bound world, because
        // the solver's result depends on all three.
        raw.Step(1 / 60.0f, 10, 10);
        raw.Step(1 / 60.0f, 10, 10);
        raw.ClearForces();
    }
    for (auto [ours, theirs] : pairs)
    {
        // Compared with exact equality on purpose: a tolerance would hide a difference in the
        // order of operations.
        const PhysicsBodyState s = ours->m_pPhysicsObject->State();
        EXPECT_EQ(s.x, theirs->GetPosition().x);
        EXPECT_EQ(s.y, theirs->GetPosition().y);
        EXPECT_EQ(s.angle, theirs->GetAngle());
        // Pixels come from dividing by the scale; multiplying by 10 could round differently in the
        // last bit.
        EXPECT_EQ(ours->m_y, theirs->GetPosition().y / 0.1f);
    }
}

} // namespace
