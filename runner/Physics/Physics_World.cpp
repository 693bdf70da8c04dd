// The physics world over Box2D: creation, the step with its sub-steps, the contact stack and the collision events it
// raises, the collision queries and the collision categories.
#include "Physics/Physics_World.h"

#include "Instance/Instance.h"
#include "Physics/Physics_Fixture.h"
#include "Physics/Physics_Joint.h"
#include "Physics/Physics_Object.h"
#include "Physics/Physics_Particles.h"
#include "Base/FrameState.h"
#include "Base/ProfileMarkers.h"
#include "Base/Pacing.h"
#include "Object/Object_Class.h"
#include "Object/Object_EventLists.h"
#include "Object/Object_Main.h"
#include "Platform/Console.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"
#include "Instance/Instance_Dispatch.h"
#include "Value/Value_Error.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

namespace
{
// Box2D angles are radians with the opposite sign to image angles, so this constant serves both
// directions: BindFixture turns degrees into radians and SyncInstances turns them back, each with
// a minus sign.
constexpr float kPi = 3.1415927f;
// The record stack starts with ten entries and gains ten when full. The vector keeps its size
// between frames, so the depth of the stack is m_contactCount and not m_contacts.size().
constexpr int32_t kContactGrowth = 10;
constexpr int32_t kEventCollision = 4;
constexpr int32_t kEventOther = 7;
constexpr int32_t kEventOtherPathEnd = 8;
} // namespace

// The collision rule over the 32-bit categories kept in each bound fixture's user data; fixtures made without one
// (raw library fixtures) keep the library's own rule.
class CPhysicsWorld::ContactFilter final : public b2ContactFilter
{
  public:
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override
    {
        // BindFixture stores these filters and RefreshFilters updates them in place, so a changed
        // mask is seen here without touching the fixture. The group index still comes from Box2D's
        // own filter data, the one part of it that BindFixture fills in.
        const auto* fa = reinterpret_cast<const PhysicsFixtureFilter*>(a->GetUserData().pointer);
        const auto* fb = reinterpret_cast<const PhysicsFixtureFilter*>(b->GetUserData().pointer);
        if (!fa || !fb) return b2ContactFilter::ShouldCollide(a, b);
        return CPhysicsWorld::ShouldCollide(fa->category, fa->mask, a->GetFilterData().groupIndex, fb->category,
                                            fb->mask, b->GetFilterData().groupIndex);
    }
};

// Contacts go from here to RecordContact while the library is stepping, when the world is locked
// and bodies can't be created or destroyed. The events wait for DispatchCollisions, which runs
// after the last sub-step.
class CPhysicsWorld::ContactListener final : public b2ContactListener
{
  public:
    explicit ContactListener(CPhysicsWorld* world) : m_owner(world) {}
    void BeginContact(b2Contact* contact) override
    {
        // Box2D doesn't solve sensor contacts, so PostSolve is not called for them and the start
        // of the overlap is their one chance to be recorded. Their manifolds have no points.
        if (contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor()) m_owner->RecordContact(contact);
    }
    // Box2D calls this for each solve of a solid contact, so a pair that stays in touch over
    // several sub-steps arrives several times. RecordContact gathers those calls into one record.
    void PostSolve(b2Contact* contact, const b2ContactImpulse*) override { m_owner->RecordContact(contact); }

  private:
    CPhysicsWorld* m_owner;
};

CPhysicsWorld::CPhysicsWorld(float scale, int32_t updateSpeed)
    : m_contacts(kContactGrowth), m_updateSpeed(updateSpeed), m_scale(scale)
{
    m_world = new b2World(b2Vec2(0.0f, 10.0f));
    // Box2D keeps plain pointers to the listener and the filter and doesn't own them, so both stay
    // in members until the destructor deletes them.
    m_listener = new ContactListener(this);
    m_world->SetContactListener(m_listener);
    m_filter = new ContactFilter;
    m_world->SetContactFilter(m_filter);
}

// Delegating gives the copy a library world, listener and filter of its own. It starts without
// bodies, contacts or categories, and not paused.
CPhysicsWorld::CPhysicsWorld(const CPhysicsWorld& other) : CPhysicsWorld(other.m_scale, other.m_updateSpeed)
{
    m_iterations = other.m_iterations;
    m_world->SetGravity(other.m_world->GetGravity());
}

CPhysicsWorld::~CPhysicsWorld()
{
    // Every instance with a body here loses it, whichever room it is in; then the joints left (between bodies
    // without instances) leave the table, so no id outlives its world.
    for (b2Body* b = m_world->GetBodyList(); b;)
    {
        // The next body is read first because DestroyBody may take this one out of the list.
        b2Body* next = b->GetNext();
        if (CInstance* i = BodyInstance(b)) DestroyBody(i);
        b = next;
    }
    while (CPhysicsJoint* j = CPhysicsJoint::FindInWorld(this))
        DeleteJoint(j->Id());
    // BindFixture allocates these filters, and Box2D holds them as plain integers that it won't
    // free. They have to go while the fixture lists can still be walked. A raw fixture has a null
    // pointer here, which delete accepts.
    for (b2Body* b = m_world->GetBodyList(); b; b = b->GetNext())
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext())
            delete reinterpret_cast<PhysicsFixtureFilter*>(f->GetUserData().pointer);
    DeleteDebugRender();
    DeleteParticles();
    // Both are detached before they are deleted, so the library world doesn't hold pointers to
    // freed objects while it is torn down.
    m_world->SetContactListener(nullptr);
    m_world->SetContactFilter(nullptr);
    delete m_listener;
    delete m_filter;
    delete m_world;
}

void CPhysicsWorld::SetGravity(float x, float y)
{
    m_world->SetGravity(b2Vec2(x, y));
    // Sleeping bodies are not simulated, so a new pull would leave resting bodies hanging until
    // something else woke them. Zero gravity adds no pull and lets them sleep on.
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

// Splits one frame into library steps of at most 1 / m_updateSpeed seconds that add up to 1 /
// frameRate. With speed 60 at 40 frames per second, remaining starts at 1.5: the first step is
// 1/60 s, the second 0.5/60 = 1/120 s, together 1/40 s. At 120 frames per second there is a single
// step of 0.5/60 s.
std::vector<float> CPhysicsWorld::SubSteps(int32_t frameRate) const
{
    std::vector<float> steps;
    // An empty list also avoids the divisions by zero. Step then runs no library step but still
    // syncs the instances and dispatches waiting contacts.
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
        // The path end event runs game code that may unlink this instance, so its successor is
        // taken beforehand.
        CInstance* next = i->m_pNext;
        if (i->PathState())
        {
            if (i->AdvancePath()) PerformEventForInstance(i, i, kEventOther, kEventOtherPathEnd);
            // Walking this world's bodies makes sure that the instance has a body here. Static and
            // kinematic bodies are put on the path position, in metres; dynamic bodies are left to
            // the simulation, and SyncInstances later writes their position back over the path's.
            for (b2Body* b = m_world->GetBodyList(); b; b = b->GetNext())
                if (BodyInstance(b) == i && b->GetType() != b2_dynamicBody && i->m_pPhysicsObject)
                    i->m_pPhysicsObject->SetPosition(i->m_x * m_scale, i->m_y * m_scale);
        }
        i = next;
    }
}

void CPhysicsWorld::Step(int32_t frameRate, bool anyPath)
{
    ProfileMarker marker(PROFILE_ENGINE, 6);
    if (frameRate <= 0) return;
    // Paths advance before the pause check, so instances keep following them while the physics is
    // paused.
    if (anyPath) AdvancePaths();
    if (m_paused) return;
    // Bodies of instances destroyed since the last step go; the others remember where they were.
    for (b2Body* b = m_world->GetBodyList(); b;)
    {
        // DestroyBody below may remove this body from the list, so the link is saved first.
        b2Body* next = b->GetNext();
        if (CInstance* i = BodyInstance(b))
        {
            if (i->m_instanceFlags & INSTANCE_FLAG_DESTROYED)
                DestroyBody(i);
            else if (i->m_pPhysicsObject)
                i->m_pPhysicsObject->RememberPosition();
        }
        b = next;
    }
    // Read once, so the particles get the same gravity in every sub-step of the frame.
    const b2Vec2 gravity = m_world->GetGravity();
    for (float dt : SubSteps(frameRate))
    {
        // The same count serves as both velocity and position iterations. The particles advance by
        // the same dt straight afterwards, which keeps them in step with the bodies.
        m_world->Step(dt, m_iterations, m_iterations);
        if (m_particles) m_particles->Step(dt, {gravity.x, gravity.y});
    }
    // Forces applied by game code act for this frame and must not carry over into the next.
    m_world->ClearForces();
    // Instances move before the events run, so collision code sees the positions after the step.
    // Both calls come after the library steps, when the world is unlocked and events may bind or
    // destroy bodies.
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
        const float a = b->GetAngle();
        float rx = 0, ry = 0;
        // The body origin differs from the instance position by the offset given at the first
        // bind, turned with the body. With offset (10, 0) and an angle of 90 degrees, (rx, ry) is
        // (0, 10), which is added to the body position in pixels.
        if (const CPhysicsObject* o = i->m_pPhysicsObject; o && (o->OffsetX() != 0.0f || o->OffsetY() != 0.0f))
        {
            const float c = std::cos(a), s = std::sin(a);
            rx = o->OffsetX() * c - o->OffsetY() * s;
            ry = o->OffsetX() * s + o->OffsetY() * c;
        }
        i->m_x = p.x / m_scale + rx;
        i->m_y = p.y / m_scale + ry;
        // The inverse of the conversion in BindFixture: a body angle of pi / 2 becomes an image
        // angle of -90.
        i->SetImageAngle(-a * 180.0f / kPi);
        // m_x and m_y are written directly, so the cached bounding box and the collision state
        // have to be marked out of date by hand.
        i->m_instanceFlags |= INSTANCE_FLAG_BBOX_STALE;
        i->MarkCollisionDirty();
    }
}

void CPhysicsWorld::DispatchCollisions()
{
    // Records come off the top, so the pair first recorded last in the frame gets its events
    // first.
    while (PhysicsContact* c = PopContact())
    {
        // Copied: an event may record nothing, but it may clear fixtures from the records below.
        const PhysicsContact record = *c;
        // ClearFixtureFromContacts nulls a side when its fixture is removed, for example by an
        // earlier event in this loop. Such a pair raises no events.
        if (!record.fixtureA || !record.fixtureB) continue;
        CInstance* a = BodyInstance(record.fixtureA->GetBody());
        CInstance* b = BodyInstance(record.fixtureB->GetBody());
        if (!a || !b) continue;
        // The collision queries read this pointer. It refers to the local copy, so it must be null
        // again before the copy goes out of scope.
        m_currentContact = &record;
        constexpr uint32_t gone = INSTANCE_FLAG_DESTROYED | INSTANCE_FLAG_DESTROY_PENDING_ROLLBACK;
        // Both instances are tested once, before the pair of events. If the first event marks one
        // of them destroyed, the second event still runs.
        if (!(a->m_instanceFlags & gone) && !(b->m_instanceFlags & gone))
        {
            // The event number is the object index of the other instance, and each side gets its
            // own event with the roles swapped.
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
    // The world points are filled in up to the manifold's point count, and the arrays of an entry
    // hold two.
    for (int32_t k = 0; k < local->pointCount && k < 2; ++k)
    {
        entry.pointX[k] = wm.points[k].x;
        entry.pointY[k] = wm.points[k].y;
    }
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    // The slot points into m_pairSlots, so it stays valid when m_contacts grows below. Another
    // FindPairSlot call could move it.
    int32_t* slot = FindPairSlot(fa, fb);
    // A positive slot means that the pair already has a record this frame, so the new manifold
    // joins it and the pair still gets one pair of events. A ninth manifold is dropped with a
    // warning.
    if (*slot > 0)
    {
        PhysicsContact& c = m_contacts[size_t(*slot - 1)];
        if (c.manifoldCount >= PhysicsContact::kMaxManifolds)
            g_MainConsole->Output("WARNING: Too many manifolds in collision\n");
        else
            c.manifolds[c.manifoldCount++] = entry;
        return;
    }
    // The vector must grow before a reference into it is taken, because resize may move the
    // records.
    if (m_contactCount == int32_t(m_contacts.size())) m_contacts.resize(m_contacts.size() + kContactGrowth);
    PhysicsContact& c = m_contacts[size_t(m_contactCount++)];
    // The entry may still hold a popped record with its old manifolds, so it is reset before use.
    c = PhysicsContact{};
    c.fixtureA = fa;
    c.fixtureB = fb;
    c.manifoldCount = 1;
    c.manifolds[0] = entry;
    *slot = m_contactCount;
    // Counts filled slots, including those whose records are popped later. FindPairSlot uses it to
    // decide when the index must grow.
    ++m_pairUsed;
}

namespace
{
uint64_t PairHash(const b2Fixture* a, const b2Fixture* b)
{
    uint64_t x = uint64_t(reinterpret_cast<uintptr_t>(a)), y = uint64_t(reinterpret_cast<uintptr_t>(b));
    // Ordering the two addresses gives (a, b) and (b, a) the same hash, since Box2D may report a
    // pair either way round.
    if (x > y) std::swap(x, y);
    uint64_t h = (x ^ (y * 0x9E3779B97F4A7C15ull)) * 0xBF58476D1CE4E5B9ull;
    // The mask in FindPairSlot keeps just the low bits, so the high bits are folded down into
    // them.
    return h ^ (h >> 31);
}
} // namespace

// The pair index: open addressing from a fixture pair to its record (record index + 1; 0 empty). It only finds
// records, the stack keeps their order. Entries of records popped or cleared since are skipped (each hit is checked
// against the record), and the index starts empty whenever the stack is.
int32_t* CPhysicsWorld::FindPairSlot(const b2Fixture* a, const b2Fixture* b)
{
    // With no records left, each entry is stale. Clearing them keeps the index from filling up and
    // growing frame after frame.
    if (m_contactCount == 0 && m_pairUsed > 0)
    {
        std::fill(m_pairSlots.begin(), m_pairSlots.end(), 0);
        m_pairUsed = 0;
    }
    // At most half of the slots are in use, so the probe loop below is sure to reach an empty one.
    // The first call allocates 64 slots; once 32 are used, (32 + 1) * 2 = 66 exceeds 64 and the
    // next call goes to 128. The size stays a power of two, which the masking needs.
    if (size_t(m_pairUsed + 1) * 2 > m_pairSlots.size())
    {
        // Twice as many slots, refilled from the live records.
        m_pairSlots.assign(std::max<size_t>(64, m_pairSlots.size() * 2), 0);
        m_pairUsed = 0;
        const size_t mask = m_pairSlots.size() - 1;
        // Just the records on the stack are entered again, so entries of popped records disappear
        // here.
        for (int32_t n = 0; n < m_contactCount; ++n)
        {
            const PhysicsContact& c = m_contacts[size_t(n)];
            size_t k = size_t(PairHash(c.fixtureA, c.fixtureB)) & mask;
            while (m_pairSlots[k] != 0)
                k = (k + 1) & mask;
            m_pairSlots[k] = n + 1;
            ++m_pairUsed;
        }
    }
    const size_t mask = m_pairSlots.size() - 1;
    size_t k = size_t(PairHash(a, b)) & mask;
    for (;; k = (k + 1) & mask)
    {
        const int32_t at = m_pairSlots[k];
        if (at == 0) return &m_pairSlots[k];
        // The record was popped, but a live pair may have been placed further along when this slot
        // was already taken. The search must therefore go on and not stop here.
        if (at > m_contactCount) continue;
        const PhysicsContact& c = m_contacts[size_t(at - 1)];
        if ((c.fixtureA == a && c.fixtureB == b) || (c.fixtureA == b && c.fixtureB == a)) return &m_pairSlots[k];
    }
}

// Only the count drops; the record stays in place, which is why the returned pointer works until
// the next push reuses the entry.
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

// Turns a point number that runs through all manifolds of the current contact into a manifold and
// a point within it. With manifolds of 2 and 1 points, n = 2 passes the first (0 + 2 is not above
// 2) and gives manifold 1, point 0. An n past the last point gives false and leaves the outputs
// alone.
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

// The valid point numbers for GetCollisionPoint and GetCollisionNormal run from 0 to this total
// minus one.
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

// The normal belongs to the manifold, so both of its points give the same one. Box2D directs it
// from fixture A to fixture B, whichever instance asks, and as a direction it isn't divided by the
// scale.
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
    // Climbs the parents while each has as many partners as the object itself, so that relatives
    // can share one of the 32 slots. With 3 partners here, 3 for the parent and 5 for the
    // grandparent, the parent becomes the owner.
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
    // A slot the owner already has is looked for first; taking a free one straight away could give
    // the same owner two categories.
    for (int32_t s = 0; s < kCategorySlots && slot < 0; ++s)
        if (m_categories[s].objectIndex == owner) slot = s;
    for (int32_t s = 0; s < kCategorySlots && slot < 0; ++s)
        if (m_categories[s].objectIndex == -1)
        {
            slot = s;
            // The bit follows from the slot number, so slot 3 has bit 8. The mask starts empty and
            // is filled below.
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
    // The bits are set on both sides because ShouldCollide needs both masks to agree. A partner
    // without a slot adds nothing yet. If the owner is its own partner, its bit goes into its own
    // mask and its instances collide with one another. Fixtures see the new masks after
    // RefreshFilters.
    for (int32_t p : partners)
        for (int32_t s = 0; s < kCategorySlots; ++s)
            if (m_categories[s].objectIndex == p)
            {
                m_categories[slot].mask |= m_categories[s].bit;
                m_categories[s].mask |= m_categories[slot].bit;
            }
    return slot;
}

int32_t CPhysicsWorld::BodyCount() const
{
    return m_world->GetBodyCount();
}

bool CPhysicsWorld::Locked() const
{
    return m_world->IsLocked();
}

bool CPhysicsWorld::ShouldCollide(uint32_t categoryA, uint32_t maskA, int16_t groupA, uint32_t categoryB,
                                  uint32_t maskB, int16_t groupB)
{
    // Two fixtures in group 3 collide and two in group -2 don't, whatever their masks. Groups 3
    // and 4, or a zero group, fall through to the masks.
    if (groupA == groupB && groupA != 0) return groupA > 0;
    return (maskA & categoryB) != 0 && (maskB & categoryA) != 0;
}

namespace
{

// A definition's shape as the library takes it, moved by (sx, sy) metres. Everything the library would abort on is
// refused first, with a runtime error.
struct LibraryShape
{
    // One of these four is filled in, and shape then points to it inside this same struct. The
    // struct must therefore stay where it is, uncopied, until the fixture has been created.
    b2CircleShape circle;
    b2PolygonShape polygon;
    b2EdgeShape edge;
    b2ChainShape chain;
    b2Shape* shape = nullptr;
};

bool Finite(float v)
{
    return std::isfinite(v);
}

// Points closer than half the slop are one point to the library's polygon builder.
bool PolygonPointsOk(const std::vector<b2Vec2>& points)
{
    std::vector<b2Vec2> unique;
    for (const b2Vec2& p : points)
    {
        bool near = false;
        for (const b2Vec2& u : unique)
            near |= b2DistanceSquared(p, u) < 0.25f * b2_linearSlop * b2_linearSlop;
        if (!near) unique.push_back(p);
    }
    if (unique.size() < 3) return false;
    float area = 0;
    // Adds up the signed triangles of a fan around the first point. A unit square gives 0.5 + 0.5
    // = 1; the opposite winding gives -1, hence the absolute value below.
    for (size_t k = 1; k + 1 < unique.size(); ++k)
        area += 0.5f * b2Cross(unique[k] - unique[0], unique[k + 1] - unique[0]);
    return std::fabs(area) > 16.0f * b2_epsilon;
}

bool BuildShape(const CPhysicsFixture& d, float sx, float sy, const char* objectName, LibraryShape* out)
{
    const std::vector<CPhysicsFixture::Point>& pts = d.Points();
    std::vector<b2Vec2> moved;
    for (const CPhysicsFixture::Point& p : pts)
    {
        if (!Finite(p.x) || !Finite(p.y))
        {
            Error_Report("The shape of fixture %d has a point that is not a finite number", d.Id());
            return false;
        }
        moved.emplace_back(p.x + sx, p.y + sy);
    }
    // A density needs an area to give mass. A circle of radius zero is therefore refused for a
    // dense fixture but accepted for one without density. Writing the test as !(radius > 0) also
    // catches NaN.
    const bool dense = d.density > 0.0f;
    switch (d.Kind())
    {
    case PhysicsShapeKind::Circle:
        if (!Finite(d.Radius()) || (dense && !(d.Radius() > 0.0f)))
        {
            Error_Report("The circle of fixture %d has no area to carry a density", d.Id());
            return false;
        }
        out->circle.m_radius = d.Radius();
        out->circle.m_p.Set(sx, sy);
        out->shape = &out->circle;
        return true;
    case PhysicsShapeKind::Box:
        if (!Finite(d.HalfWidth()) || !Finite(d.HalfHeight()) || !(d.HalfWidth() > 0.0f) || !(d.HalfHeight() > 0.0f))
        {
            Error_Report("The box of fixture %d needs half sizes above zero", d.Id());
            return false;
        }
        out->polygon.SetAsBox(d.HalfWidth(), d.HalfHeight(), b2Vec2(sx, sy), 0.0f);
        out->shape = &out->polygon;
        return true;
    case PhysicsShapeKind::Edge:
        out->edge.SetTwoSided(moved[0], moved[1]);
        out->shape = &out->edge;
        return true;
    case PhysicsShapeKind::Polygon:
        if (moved.size() < 3)
        {
            Error_Report("Too few vertices in polygon shape fixture for %s", objectName);
            return false;
        }
        if (!PolygonPointsOk(moved))
        {
            Error_Report("The polygon shape for fixture %d encloses no area", d.Id());
            return false;
        }
        out->polygon.Set(moved.data(), int32(moved.size()));
        out->shape = &out->polygon;
        return true;
    case PhysicsShapeKind::Chain:
    {
        const size_t n = moved.size();
        if (n < (d.Loop() ? 3u : 2u))
        {
            Error_Report("Too few vertices in chain shape fixture for %s", objectName);
            return false;
        }
        for (size_t k = 0; k < n; ++k)
        {
            // An open chain has no segment from its last point back to the first. In a loop of
            // four points, k = 3 is checked against point 0.
            if (k + 1 == n && !d.Loop()) break;
            if (b2DistanceSquared(moved[k], moved[(k + 1) % n]) <= b2_linearSlop * b2_linearSlop)
            {
                Error_Report("The chain shape of fixture %d has points closer than the physics slop", d.Id());
                return false;
            }
        }
        // An open chain needs a neighbour beyond each end for smooth collisions there. Each end
        // segment is mirrored outwards: points (0, 0) and (10, 0) give (-10, 0) before the start,
        // so the chain appears to go straight on.
        if (d.Loop())
            out->chain.CreateLoop(moved.data(), int32(n));
        else
            out->chain.CreateChain(moved.data(), int32(n), 2.0f * moved[0] - moved[1],
                                   2.0f * moved[n - 1] - moved[n - 2]);
        out->shape = &out->chain;
        return true;
    }
    default:
        return false;
    }
}

} // namespace

int32_t CPhysicsWorld::BindFixture(const CPhysicsFixture& d, CInstance* instance, float offsetX, float offsetY,
                                   bool objectShape)
{
    const char* name = Object_GetName(instance->m_objectIndex);
    if (!name) name = "<undefined>";
    if (d.Kind() == PhysicsShapeKind::None)
    {
        Error_Report("No fixture shape data present for %s\n", name);
        return -1;
    }
    // Box2D doesn't allow bodies or fixtures to be created inside a step, so the bind is refused
    // before anything changes.
    if (Locked())
    {
        Error_Report("A fixture can not be bound while the physics world is stepping");
        return -1;
    }
    const int32_t slot = AssignCollisionCategory(instance->m_objectIndex);
    // Density decides first: a fixture with mass makes the body dynamic even if the definition is
    // marked kinematic.
    const b2BodyType type = d.density > 0.0f ? b2_dynamicBody : d.kinematic ? b2_kinematicBody : b2_staticBody;
    const float angle = -instance->m_imageAngle * kPi / 180.0f;
    float rx = 0, ry = 0;
    if (offsetX != 0.0f || offsetY != 0.0f)
    {
        const float c = std::cos(angle), s = std::sin(angle);
        rx = offsetX * c - offsetY * s;
        ry = offsetX * s + offsetY * c;
    }
    CPhysicsObject* object = instance->m_pPhysicsObject;
    // A built-in bind places the fixture at the offset; an object's own shape keeps it on the body origin.
    const bool shifted = object || !objectShape;
    LibraryShape shape;
    // The shape is checked before the body is created, so a refused shape doesn't leave an
    // instance with an empty body.
    if (!BuildShape(d, shifted ? rx * m_scale : 0.0f, shifted ? ry * m_scale : 0.0f, name, &shape)) return -1;

    b2Body* body = nullptr;
    if (object)
    {
        body = object->Body();
        // The first fixture sets the body type, and later binds leave it alone.
        if (object->FixtureCount() == 0) body->SetType(type);
    }
    else
    {
        // For an object's own shape the body origin lies at the instance position minus the turned
        // offset, and SyncInstances adds it back. With x = 100, offset 10, angle 0 and scale 0.1
        // the body is at 9 metres, and 9 / 0.1 + 10 is 100 again.
        const float x = objectShape ? (instance->m_x - rx) * m_scale : instance->m_x * m_scale;
        const float y = objectShape ? (instance->m_y - ry) * m_scale : instance->m_y * m_scale;
        if (!Finite(x) || !Finite(y) || !Finite(angle) || !(d.linearDamping >= 0.0f) || !(d.angularDamping >= 0.0f))
        {
            Error_Report("A body for %s needs a finite position and angle and dampings of zero or more", name);
            return -1;
        }
        b2BodyDef def;
        def.type = type;
        def.position.Set(x, y);
        def.angle = angle;
        def.linearDamping = d.linearDamping;
        def.angularDamping = d.angularDamping;
        def.awake = d.awake;
        // This link back to the instance is what BodyInstance reads for syncing, events and
        // clean-up.
        def.userData.pointer = reinterpret_cast<uintptr_t>(instance);
        body = m_world->CreateBody(&def);
        object = new CPhysicsObject(this, body, slot, objectShape ? offsetX : 0.0f, objectShape ? offsetY : 0.0f);
        object->SetStaticAwake(d.awake);
        instance->m_pPhysicsObject = object;
    }
    b2FixtureDef fd;
    fd.shape = shape.shape;
    fd.friction = d.friction;
    fd.restitution = d.restitution;
    fd.density = d.density;
    fd.isSensor = d.sensor;
    fd.filter.groupIndex = d.group;
    auto* filter = new PhysicsFixtureFilter;
    // Without a category slot the filter keeps its default values.
    if (slot >= 0) *filter = PhysicsFixtureFilter{m_categories[slot].bit, m_categories[slot].mask};
    fd.userData.pointer = reinterpret_cast<uintptr_t>(filter);
    // CreateFixture clones the shape and copies the definition, so both can be locals here. The
    // filter is kept by pointer and has to outlive the fixture.
    const int32_t id = object->AddFixture(body->CreateFixture(&fd));
    // Assigning the category may have added bits to the masks of other objects, whose existing
    // fixtures need them too.
    RefreshFilters();
    return id;
}

void CPhysicsWorld::RefreshFilters()
{
    for (b2Body* b = m_world->GetBodyList(); b; b = b->GetNext())
    {
        const CInstance* i = BodyInstance(b);
        const CPhysicsObject* o = i ? i->m_pPhysicsObject : nullptr;
        if (!o || o->Category() < 0) continue;
        const PhysicsCategorySlot& slot = m_categories[o->Category()];
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext())
        {
            auto* filter = reinterpret_cast<PhysicsFixtureFilter*>(f->GetUserData().pointer);
            // Refilter makes the library look at the fixture's contacts again, so fixtures whose
            // values are already right are skipped.
            if (!filter || (filter->category == slot.bit && filter->mask == slot.mask)) continue;
            *filter = PhysicsFixtureFilter{slot.bit, slot.mask};
            // Box2D asks the filter when a contact is created. Without this call, pairs already in
            // contact would keep the old answer.
            f->Refilter();
        }
    }
}

void CPhysicsWorld::DestroyBody(CInstance* instance)
{
    if (!instance || !instance->m_pPhysicsObject) return;
    CPhysicsObject* object = instance->m_pPhysicsObject;
    // The pointer is cleared before the delete, so code that runs during the destruction doesn't
    // find a half-destroyed object through the instance. A second call then returns early.
    instance->m_pPhysicsObject = nullptr;
    delete object;
}

CPhysicsWorld* Physics_RoomWorld()
{
    return Room_Current ? Room_Current->physicsWorld : nullptr;
}

double Physics_GameSpeed()
{
    if (g_RoomLayersEnabled) return g_FrameRateTimer.GetFPS();
    return Room_Current ? double(Room_Current->speed) : 30.0;
}
