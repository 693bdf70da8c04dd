// Test helper for collision: the instance fixture with the collision state reset around every test, box sprites, and
// objects joined by collision events.
#pragma once

#include "Collision/Collision_Main.h"
#include "World/InstanceTestFixture.h"

class CollisionTest : public InstanceTest
{
  protected:
    void SetUp() override
    {
        InstanceTest::SetUp();
        Collision_Init();
    }
    void TearDown() override
    {
        InstanceTest::TearDown();
        Collision_Init();
    }

    // An object whose instances are w x h boxes with the origin at their top-left corner.
    int32_t BoxObject(int32_t w, int32_t h, uint32_t flags = OBJECT_FLAG_VISIBLE | OBJECT_FLAG_SPATIAL,
                      int32_t parent = -1)
    {
        const int32_t sprite = m_nextSprite++;
        AddSprite(sprite, 0, 0, float(w - 1), float(h - 1), 0, 0);
        return AddObject(sprite, 0, flags, parent);
    }
    // The first object has a (recording) collision event with the second; both take part in collision events.
    static void CollisionEvent(int32_t from, int32_t with)
    {
        RecordEvent(from, EVENT_COLLISION, with);
        Object_Get(from)->flags |= OBJECT_FLAG_COLLISION;
        Object_Get(with)->flags |= OBJECT_FLAG_COLLISION;
    }

    int32_t m_nextSprite = 0;
};
