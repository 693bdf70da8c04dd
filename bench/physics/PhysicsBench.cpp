// The physics step: mixed dynamic bodies (boxes and balls) bound to instances through the wrapper, against the same
// bodies in a raw Box2D world stepped alike; and the particle layer with water particles in a box.
#include "Collector/GC_OwnersAndBarrier.h"
#include "Collision/Collision_Main.h"
#include "Instance/Instance_Main.h"
#include "Object/Object_EventLists.h"
#include "Object/Object_Main.h"
#include "Physics/Physics_Fixture.h"
#include "Physics/Physics_Particles.h"
#include "Physics/Physics_World.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

namespace
{

constexpr float kScale = 0.1f; // metres per pixel
// Frames stepped before timing: the bodies have landed and touch. Sleeping is off in both worlds so that every
// timed step solves the whole pile.
constexpr int kSettle = 120;

// The sum of the bodies' heights: equal in both worlds when they step the same pile.
double Heights(b2World* world)
{
    double sum = 0;
    for (b2Body* b = world->GetBodyList(); b; b = b->GetNext())
        sum += b->GetPosition().y;
    return sum;
}

int Awake(b2World* world)
{
    int n = 0;
    for (b2Body* b = world->GetBodyList(); b; b = b->GetNext())
        n += b->IsAwake();
    return n;
}

// Body k of a scene: rows of 100, 1.5 m apart, over a floor at 60 m; odd ones are boxes.
float BodyX(int k)
{
    return float(k % 100) * 1.5f - 75;
}
float BodyY(int k)
{
    return 55 - float(k / 100) * 1.5f;
}

// A current room with a world, one object whose instances have collision events with each other (so every pair
// collides and is recorded), events that do nothing.
struct Room
{
    CRoom* room = nullptr;
    CPhysicsWorld* world = nullptr;
    int32_t object = -1;

    explicit Room(int bodies)
    {
        Object_Init();
        object = Object_Add();
        CObject* o = Object_Get(object);
        o->usesPhysics = true;
        o->flags |= OBJECT_FLAG_COLLISION;
        o->AddOwnEvent(EVENT_COLLISION, object, 0);
        CreateEventLists();
        room = new CRoom();
        Room_Current = room;
        world = new CPhysicsWorld(kScale, 60);
        room->physicsWorld = world;
        world->World()->SetAllowSleeping(false);
        Bind(CPhysicsFixture::Create(), 0, 0, 60 / kScale, 400, 1);
        for (int k = 0; k < bodies; ++k)
            Bind(CPhysicsFixture::Create(), k % 2 ? 1 : 2, BodyX(k) / kScale, BodyY(k) / kScale, 0.4f, 0.4f);
    }
    ~Room()
    {
        Room_Current = nullptr;
        delete room;
        EventLists_Free();
        Instance_IdMapClear();
        Object_Shutdown();
        GC_ReleaseAllObjects();
    }
    // kind 0: static box, 1: dynamic box, 2: dynamic ball; sizes in metres.
    void Bind(CPhysicsFixture* f, int kind, float x, float y, float halfWidth, float halfHeight)
    {
        if (kind == 2)
            f->SetCircleShape(halfWidth);
        else
            f->SetBoxShape(halfWidth, halfHeight);
        f->density = kind == 0 ? 0.0f : 1.0f;
        world->BindFixture(*f, room->CreateInstanceAtDepth(x, y, 0, object), 0, 0, false);
        CPhysicsFixture::Delete(f->Id());
    }
};

void BM_WrapperStep(benchmark::State& state)
{
    Room scene(int(state.range(0)));
    for (int k = 0; k < kSettle; ++k)
        scene.world->Step(60, false);
    state.counters["settled"] = Heights(scene.world->World());
    for (auto _ : state)
        scene.world->Step(60, false);
    state.counters["bodies"] = double(scene.world->BodyCount());
    state.counters["awake"] = Awake(scene.world->World());
}
// Both worlds step the same frames of the same pile: the same number of steps each (the pile's cost changes as it
// settles).
#define PW_PHYSICS_STEPS(bench)                                                                                        \
    BENCHMARK(bench)->Arg(100)->Iterations(3000)->Unit(benchmark::kMillisecond);                                       \
    BENCHMARK(bench)->Arg(1000)->Iterations(600)->Unit(benchmark::kMillisecond);                                       \
    BENCHMARK(bench)->Arg(5000)->Iterations(60)->Unit(benchmark::kMillisecond)
PW_PHYSICS_STEPS(BM_WrapperStep);

// Where the wrapper puts a body given in pixels (the instance keeps pixels, the body metres), so that both worlds
// start bit-equal and step the same pile.
float Placed(float metres)
{
    return metres / kScale * kScale;
}

void BM_RawStep(benchmark::State& state)
{
    b2World world(b2Vec2(0, 10));
    world.SetAllowSleeping(false);
    b2BodyDef groundDef;
    groundDef.position.Set(0, Placed(60));
    groundDef.angle = -0.0f; // as the wrapper turns an image angle of 0
    b2PolygonShape ground;
    ground.SetAsBox(400, 1);
    world.CreateBody(&groundDef)->CreateFixture(&ground, 0);
    b2PolygonShape box;
    box.SetAsBox(0.4f, 0.4f);
    b2CircleShape ball;
    ball.m_radius = 0.4f;
    for (int k = 0; k < int(state.range(0)); ++k)
    {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position.Set(Placed(BodyX(k)), Placed(BodyY(k)));
        def.angle = -0.0f;
        world.CreateBody(&def)->CreateFixture(k % 2 ? static_cast<const b2Shape*>(&box) : &ball, 1);
    }
    for (int k = 0; k < kSettle; ++k)
    {
        world.Step(1 / 60.0f, 10, 10);
        world.ClearForces();
    }
    state.counters["settled"] = Heights(&world);
    for (auto _ : state)
    {
        world.Step(1 / 60.0f, 10, 10);
        world.ClearForces();
    }
    state.counters["bodies"] = double(world.GetBodyCount());
    state.counters["awake"] = Awake(&world);
}
PW_PHYSICS_STEPS(BM_RawStep);

// Water particles poured into a box 40 m wide as a block 0.5 m apart, settled, then stepped.
void BM_ParticleStep(benchmark::State& state)
{
    CPhysicsWorld world(kScale, 60);
    b2BodyDef def;
    b2Body* box = world.World()->CreateBody(&def);
    b2ChainShape walls;
    const b2Vec2 corners[4] = {{-20, -200}, {-20, 10}, {20, 10}, {20, -200}};
    walls.CreateChain(corners, 4, b2Vec2(-20, -210), b2Vec2(20, -210));
    box->CreateFixture(&walls, 0);
    PhysicsParticleSystem& p = world.Particles();
    p.radius = 0.25f;
    const int n = int(state.range(0));
    for (int k = 0; k < n; ++k)
        p.Create(0, {float(k % 76) * 0.5f - 19, 9.5f - float(k / 76) * 0.5f}, {}, 0xFFFF0000u, 0);
    for (int k = 0; k < kSettle; ++k)
        p.Step(1 / 60.0f, {0, 10});
    for (auto _ : state)
        p.Step(1 / 60.0f, {0, 10});
    state.counters["particles"] = double(p.Count());
}
BENCHMARK(BM_ParticleStep)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace
