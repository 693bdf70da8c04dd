// The physics world over Box2D: creation, the step with its sub-steps, the contact stack and the collision events it
// raises, the collision queries and the collision categories.
#include "Physics/Physics_World.h"

#include "Instance/Instance.h"
#include "Object/Object_Class.h"
#include "Object/Object_EventLists.h"
#include "Object/Object_Main.h"
#include "Platform/Console.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"
#include "Run/Run_Events.h"
#include "Value/Code_Error.h"

#include <box2d/box2d.h>

#include <cmath>

namespace
{
constexpr float kPi = 3.1415927f;
constexpr int32_t kContactGrowth = 10;
constexpr int32_t kEventCollision = 4;
constexpr int32_t kEventOther = 7;
constexpr int32_t kEventOtherPathEnd = 8;
} // namespace

class CPhysicsWorld::ContactListener final : public b2ContactListener
{
  public:
    explicit ContactListener(CPhysicsWorld* world) : m_owner(world) {}
    void BeginContact(b2Contact* contact) override
    {
        if (contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor()) m_owner->RecordContact(contact);
    }
    void PostSolve(b2Contact* contact, const b2ContactImpulse*) override { m_owner->RecordContact(contact); }

  private:
    CPhysicsWorld* m_owner;
};

CPhysicsWorld::CPhysicsWorld(float scale, int32_t updateSpeed)
    : m_contacts(kContactGrowth), m_updateSpeed(updateSpeed), m_scale(scale)
{
    m_world = new b2World(b2Vec2(0.0f, 10.0f));
    m_listener = new ContactListener(this);
    m_world->SetContactListener(m_listener);
}

CPhysicsWorld::CPhysicsWorld(const CPhysicsWorld& other) : CPhysicsWorld(other.m_scale, other.m_updateSpeed)
{
    m_iterations = other.m_iterations;
    m_world->SetGravity(other.m_world->GetGravity());
}

CPhysicsWorld::~CPhysicsWorld()
{
    // Instances of the current room whose bodies live here lose them before the world goes.
    if (Room_Current && Room_Current->physicsWorld == this)
        for (CInstance* i = Room_Current->activeInstances.first; i; i = i->m_pNext)
            for (b2Body* b = m_world->GetBodyList(); b; b = b->GetNext())
                if (BodyInstance(b) == i) i->m_pPhysicsObject = nullptr;
    m_world->SetContactListener(nullptr);
    delete m_listener;
    delete m_world;
}

void CPhysicsWorld::SetGravity(float x, float y)
{
    m_world->SetGravity(b2Vec2(x, y));
    if (x == 0.0f && y == 0.0f) return;
    for (b2Body* b = m_world->GetBodyList(); b; b = b->GetNext())
        if (b->GetType() == b2_dynamicBody) b->SetAwake(true);
}

void CPhysicsWorld::GetGravity(float* x, float* y) const
{
    const b2Vec2 g = m_world->GetGravity();
    *x = g.x;
    *y = g.y;
}

CInstance* CPhysicsWorld::BodyInstance(const b2Body* body)
{
    return reinterpret_cast<CInstance*>(const_cast<b2Body*>(body)->GetUserData().pointer);
}

std::vector<float> CPhysicsWorld::SubSteps(int32_t frameRate) const
{
    std::vector<float> steps;
    if (frameRate <= 0 || m_updateSpeed <= 0) return steps;
    const float speed = float(m_updateSpeed);
    for (float remaining = speed / float(frameRate); remaining > 0.0f; remaining -= 1.0f)
        steps.push_back(remaining > 1.0f ? 1.0f / speed : remaining / speed);
    return steps;
}

void CPhysicsWorld::AdvancePaths()
{
    CRoom* room = Room_Current;
    if (!room) return;
    for (CInstance* i = room->activeInstances.first; i;)
    {
        CInstance* next = i->m_pNext;
        if (i->PathState())
        {
            if (i->AdvancePath()) PerformEventForInstance(i, i, kEventOther, kEventOtherPathEnd);
            for (b2Body* b = m_world->GetBodyList(); b; b = b->GetNext())
                if (BodyInstance(b) == i && b->GetType() != b2_dynamicBody)
                {
                    b->SetTransform(b2Vec2(i->m_x * m_scale, i->m_y * m_scale), b->GetAngle());
                    b->SetAwake(true);
                }
        }
        i = next;
    }
}

void CPhysicsWorld::Step(int32_t frameRate, bool anyPath)
{
    if (frameRate <= 0) return;
    if (anyPath) AdvancePaths();
    if (m_paused) return;
    for (float dt : SubSteps(frameRate))
        m_world->Step(dt, m_iterations, m_iterations);
    m_world->ClearForces();
    SyncInstances();
    DispatchCollisions();
}

void CPhysicsWorld::SyncInstances()
{
    for (b2Body* b = m_world->GetBodyList(); b; b = b->GetNext())
    {
        CInstance* i = BodyInstance(b);
        if (!i) continue;
        const b2Vec2 p = b->GetPosition();
        i->m_x = p.x / m_scale;
        i->m_y = p.y / m_scale;
        i->SetImageAngle(-b->GetAngle() * 180.0f / kPi);
        i->m_instanceFlags |= INSTANCE_FLAG_BBOX_STALE;
        i->MarkCollisionDirty();
    }
}

void CPhysicsWorld::DispatchCollisions()
{
    while (PhysicsContact* c = PopContact())
    {
        // Copied: an event may record nothing, but it may clear fixtures from the records below.
        const PhysicsContact record = *c;
        if (!record.fixtureA || !record.fixtureB) continue;
        CInstance* a = BodyInstance(record.fixtureA->GetBody());
        CInstance* b = BodyInstance(record.fixtureB->GetBody());
        if (!a || !b) continue;
        m_currentContact = &record;
        constexpr uint32_t gone = INSTANCE_FLAG_DESTROYED | INSTANCE_FLAG_DESTROY_PENDING_ROLLBACK;
        if (!(a->m_instanceFlags & gone) && !(b->m_instanceFlags & gone))
        {
            PerformEventForInstance(a, b, kEventCollision, b->m_objectIndex);
            PerformEventForInstance(b, a, kEventCollision, a->m_objectIndex);
        }
        m_currentContact = nullptr;
    }
}

void CPhysicsWorld::RecordContact(b2Contact* contact)
{
    b2WorldManifold wm;
    contact->GetWorldManifold(&wm);
    const b2Manifold* local = contact->GetManifold();
    PhysicsContact::WorldManifold entry;
    entry.normalX = wm.normal.x;
    entry.normalY = wm.normal.y;
    entry.pointCount = local->pointCount;
    for (int32_t k = 0; k < local->pointCount && k < 2; ++k)
    {
        entry.pointX[k] = wm.points[k].x;
        entry.pointY[k] = wm.points[k].y;
    }
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    for (int32_t n = 0; n < m_contactCount; ++n)
    {
        PhysicsContact& c = m_contacts[size_t(n)];
        if ((c.fixtureA == fa && c.fixtureB == fb) || (c.fixtureA == fb && c.fixtureB == fa))
        {
            if (c.manifoldCount >= PhysicsContact::kMaxManifolds)
                g_MainConsole->Output("WARNING: Too many manifolds in collision\n");
            else
                c.manifolds[c.manifoldCount++] = entry;
            return;
        }
    }
    if (m_contactCount == int32_t(m_contacts.size())) m_contacts.resize(m_contacts.size() + kContactGrowth);
    PhysicsContact& c = m_contacts[size_t(m_contactCount++)];
    c = PhysicsContact{};
    c.fixtureA = fa;
    c.fixtureB = fb;
    c.manifoldCount = 1;
    c.manifolds[0] = entry;
}

PhysicsContact* CPhysicsWorld::PopContact()
{
    if (m_contactCount == 0) return nullptr;
    return &m_contacts[size_t(--m_contactCount)];
}

void CPhysicsWorld::ClearFixtureFromContacts(const b2Fixture* fixture)
{
    for (int32_t n = 0; n < m_contactCount; ++n)
    {
        PhysicsContact& c = m_contacts[size_t(n)];
        if (c.fixtureA == fixture) c.fixtureA = nullptr;
        if (c.fixtureB == fixture) c.fixtureB = nullptr;
    }
}

bool CPhysicsWorld::Locate(const CInstance* instance, int32_t n, int32_t* manifold, int32_t* point) const
{
    const PhysicsContact* c = m_currentContact;
    if (!c || n < 0 || !instance) return false;
    const bool part = (c->fixtureA && BodyInstance(c->fixtureA->GetBody()) == instance) ||
                      (c->fixtureB && BodyInstance(c->fixtureB->GetBody()) == instance);
    if (!part) return false;
    int32_t before = 0;
    for (int32_t m = 0; m < c->manifoldCount; ++m)
    {
        const int32_t count = c->manifolds[m].pointCount;
        if (before + count > n)
        {
            *manifold = m;
            *point = n - before;
            return true;
        }
        before += count;
    }
    return false;
}

int32_t CPhysicsWorld::GetCollisionPointCount(const CInstance* instance) const
{
    const PhysicsContact* c = m_currentContact;
    if (!c || !instance) return 0;
    const bool part = (c->fixtureA && BodyInstance(c->fixtureA->GetBody()) == instance) ||
                      (c->fixtureB && BodyInstance(c->fixtureB->GetBody()) == instance);
    if (!part) return 0;
    int32_t total = 0;
    for (int32_t k = 0; k < c->manifoldCount; ++k)
        total += c->manifolds[k].pointCount;
    return total;
}

bool CPhysicsWorld::GetCollisionPoint(const CInstance* instance, int32_t n, float* x, float* y) const
{
    int32_t m = 0, p = 0;
    if (!Locate(instance, n, &m, &p)) return false;
    *x = m_currentContact->manifolds[m].pointX[p] / m_scale;
    *y = m_currentContact->manifolds[m].pointY[p] / m_scale;
    return true;
}

bool CPhysicsWorld::GetCollisionNormal(const CInstance* instance, int32_t n, float* x, float* y) const
{
    int32_t m = 0, p = 0;
    if (!Locate(instance, n, &m, &p)) return false;
    *x = m_currentContact->manifolds[m].normalX;
    *y = m_currentContact->manifolds[m].normalY;
    return true;
}

int32_t CPhysicsWorld::AssignCollisionCategory(int32_t objectIndex)
{
    // Partners in ascending object order, so the slots come out the same in every run.
    const int32_t objects = Object_Count();
    std::vector<int32_t> partners;
    for (int32_t o = 0; o < objects; ++o)
        if (EventLists_HasColPair(objectIndex, o)) partners.push_back(o);
    if (partners.empty()) return -1;

    int32_t owner = objectIndex;
    for (;;)
    {
        const CObject* current = Object_Get(owner);
        const int32_t parent = current ? current->parentIndex : -1;
        if (parent < 0 || !Object_Exists(parent)) break;
        int32_t count = 0;
        for (int32_t o = 0; o < objects; ++o)
            if (EventLists_HasColPair(parent, o)) ++count;
        if (count != int32_t(partners.size())) break;
        owner = parent;
    }

    int32_t slot = -1;
    for (int32_t s = 0; s < kCategorySlots && slot < 0; ++s)
        if (m_categories[s].objectIndex == owner) slot = s;
    for (int32_t s = 0; s < kCategorySlots && slot < 0; ++s)
        if (m_categories[s].objectIndex == -1)
        {
            slot = s;
            m_categories[s] = PhysicsCategorySlot{owner, 1u << s, 0};
        }
    if (slot < 0)
    {
        const char* name = Object_GetName(owner);
        Error_Report("Unable to assign a collision category for object %s.\nConsider using parenting to reduce "
                     "collision overheads where possible.",
                     name ? name : "");
        return -1;
    }
    for (int32_t p : partners)
        for (int32_t s = 0; s < kCategorySlots; ++s)
            if (m_categories[s].objectIndex == p)
            {
                m_categories[slot].mask |= m_categories[s].bit;
                m_categories[s].mask |= m_categories[slot].bit;
            }
    return slot;
}
