// Physics tests with instances: a current room with a world, objects joined by collision events (so their bodies get
// collision categories), fixture definitions and bodies bound to instances, and errors captured as text.
#pragma once

#include "Collision/CollisionTestFixture.h"

#include "Object/Object_EventLists.h"
#include "Physics/Physics_Fixture.h"
#include "Physics/Physics_Object.h"
#include "Physics/Physics_World.h"
#include "Room/Room_Class.h"
#include "Value/Value_Error.h"

#include <string>
#include <vector>

class PhysicsTest : public CollisionTest
{
  protected:
    void SetUp() override
    {
        CollisionTest::SetUp();
        Errors().clear();
        m_previousHandler = Error_SetHandler([](const char* text) { Errors().push_back(text); });
        world = new CPhysicsWorld(0.1f, 60);
        room->physicsWorld = world;
        room->speed = 60;
        sprite = m_nextSprite++;
        AddSprite(sprite, 0, 0, 9, 9, 0, 0);
    }
    void TearDown() override
    {
        EventLists_Free();
        Error_SetHandler(m_previousHandler);
        CollisionTest::TearDown();
    }
    static std::vector<std::string>& Errors()
    {
        static std::vector<std::string> errors;
        return errors;
    }

    // Objects that all have collision events with each other (so their bodies collide), made at once.
    std::vector<int32_t> CollidingObjects(int32_t count)
    {
        std::vector<int32_t> objects;
        for (int32_t k = 0; k < count; ++k)
            objects.push_back(AddObject(sprite));
        for (int32_t a : objects)
        {
            Object_Get(a)->usesPhysics = true;
            for (int32_t b : objects)
                CollisionEvent(a, b);
        }
        CreateEventLists();
        return objects;
    }
    // A definition; the caller shapes it.
    static CPhysicsFixture* Definition(float density = 0)
    {
        CPhysicsFixture* f = CPhysicsFixture::Create();
        f->density = density;
        return f;
    }
    static CPhysicsFixture* Box(float halfWidth, float halfHeight, float density)
    {
        CPhysicsFixture* f = Definition(density);
        f->SetBoxShape(halfWidth, halfHeight);
        return f;
    }
    static CPhysicsFixture* Circle(float radius, float density)
    {
        CPhysicsFixture* f = Definition(density);
        f->SetCircleShape(radius);
        return f;
    }
    // An instance of the object at (x, y) pixels with the definition bound (and the definition deleted after).
    CInstance* BodyOf(int32_t object, CPhysicsFixture* f, float x, float y, float ox = 0, float oy = 0)
    {
        CInstance* i = Make(object, x, y);
        world->BindFixture(*f, i, ox, oy, false);
        CPhysicsFixture::Delete(f->Id());
        return i;
    }
    void Frames(int32_t count, int32_t frameRate = 60)
    {
        for (int32_t k = 0; k < count; ++k)
            world->Step(frameRate, false);
    }

    CPhysicsWorld* world = nullptr; // freed with the room
    int32_t sprite = -1;
    ErrorHandler m_previousHandler = nullptr;
};
