// Test helper for collision: the instance fixture with the collision state reset around every test, box sprites, and
// objects joined by collision events.
#pragma once

#include "Collision/Collision_Main.h"
#include "World/InstanceTestFixture.h"

#include <cmath>
#include <map>
#include <random>
#include <vector>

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

    // A crowd: four kinds of box (the last solid), each with a collision event for the next and the first one for the
    // third too, and 120 instances of them in turn, scattered over a square of side 160 and moving at up to 3 a step
    // either way; the same crowd every time, each instance named by the order it was made in.
    struct Crowd
    {
        int32_t kinds[4];
        std::vector<CInstance*> instances;
        std::map<const CInstance*, uint64_t> order;
    };
    void MakeCrowdKinds(Crowd& crowd)
    {
        const int32_t kinds[] = {BoxObject(6, 6), BoxObject(10, 10), BoxObject(16, 8),
                                 BoxObject(12, 12, OBJECT_FLAG_VISIBLE | OBJECT_FLAG_SPATIAL | OBJECT_FLAG_SOLID)};
        for (int k = 0; k < 4; ++k)
        {
            crowd.kinds[k] = kinds[k];
            CollisionEvent(kinds[k], kinds[(k + 1) % 4]);
        }
        CollisionEvent(kinds[0], kinds[2]);
    }
    void ScatterCrowd(Crowd& crowd)
    {
        crowd.order.clear();
        std::mt19937 rng(4242);
        std::uniform_real_distribution<float> at(0.0f, 160.0f), speed(-3.0f, 3.0f);
        crowd.instances = Scatter(rng, at, speed, 120, crowd.order,
                                  [&](int k, float x, float y) { return Make(crowd.kinds[k % 4], x, y); });
    }
    // `count` instances, the k-th made by `make` (k, x, y) at a whole place drawn from `at`, then given speeds drawn
    // from `speed`, and named by k in `order`.
    template <class MakeOne>
    std::vector<CInstance*> Scatter(std::mt19937& rng, std::uniform_real_distribution<float>& at,
                                    std::uniform_real_distribution<float>& speed, int count,
                                    std::map<const CInstance*, uint64_t>& order, MakeOne make)
    {
        std::vector<CInstance*> made;
        for (int k = 0; k < count; ++k)
        {
            // One draw per statement: the order of a call's arguments differs between compilers.
            const float x = std::floor(at(rng));
            const float y = std::floor(at(rng));
            CInstance* i = make(k, x, y);
            const float hspeed = speed(rng);
            i->SetHSpeed(hspeed);
            i->SetVSpeed(speed(rng));
            order[i] = uint64_t(k);
            made.push_back(i);
        }
        return made;
    }

    int32_t m_nextSprite = 0;
};
