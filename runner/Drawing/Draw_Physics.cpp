// Debug drawing of a world (through the library's drawing interface) and of one body, with the runner's primitives.
#include "Physics/Physics_Joint.h"
#include "Physics/Physics_Object.h"
#include "Physics/Physics_World.h"

#include "Drawing/Draw_State.h"

#include <box2d/box2d.h>

#include <cmath>

namespace
{

int32_t LibraryColour(const b2Color& c)
{
    return Colour_MakeRGBBytes(int32_t(c.r * 256.0f) & 255, int32_t(c.g * 256.0f) & 255, int32_t(c.b * 256.0f) & 255);
}

// Saves the draw colour, sets one, and restores the saved one at the end of the scope.
class ColourScope
{
  public:
    explicit ColourScope(int32_t colour) : m_saved(Draw_GetColour()) { Draw_SetColour(colour); }
    ~ColourScope() { Draw_SetColourWord(m_saved); }
    ColourScope(const ColourScope&) = delete;
    ColourScope& operator=(const ColourScope&) = delete;

  private:
    uint32_t m_saved;
};

} // namespace

class CPhysicsWorld::DebugRender final : public b2Draw
{
  public:
    explicit DebugRender(const CPhysicsWorld* world) : m_world(world) {}

    void DrawPolygon(const b2Vec2* v, int32 count, const b2Color& colour) override
    {
        ColourScope scope(LibraryColour(colour));
        const float k = 1.0f / m_world->Scale();
        for (int32 i = 0; i < count; ++i)
        {
            const b2Vec2& a = v[i];
            const b2Vec2& b = v[(i + 1) % count];
            Draw_Line(a.x * k, a.y * k, b.x * k, b.y * k);
        }
    }
    void DrawSolidPolygon(const b2Vec2* v, int32 count, const b2Color& colour) override
    {
        ColourScope scope(LibraryColour(colour));
        const float k = 1.0f / m_world->Scale();
        for (int32 i = 1; i + 1 < count; ++i)
            Draw_Triangle(v[0].x * k, v[0].y * k, v[i].x * k, v[i].y * k, v[i + 1].x * k, v[i + 1].y * k, false);
    }
    void DrawCircle(const b2Vec2& c, float r, const b2Color& colour) override
    {
        ColourScope scope(LibraryColour(colour));
        const float k = 1.0f / m_world->Scale();
        Draw_Ellipse((c.x - r) * k, (c.y - r) * k, (c.x + r) * k, (c.y + r) * k, true);
    }
    void DrawSolidCircle(const b2Vec2& c, float r, const b2Vec2&, const b2Color& colour) override
    {
        ColourScope scope(LibraryColour(colour));
        const float k = 1.0f / m_world->Scale();
        Draw_Ellipse((c.x - r) * k, (c.y - r) * k, (c.x + r) * k, (c.y + r) * k, false);
    }
    void DrawSegment(const b2Vec2& a, const b2Vec2& b, const b2Color& colour) override
    {
        ColourScope scope(LibraryColour(colour));
        const float k = 1.0f / m_world->Scale();
        Draw_Line(a.x * k, a.y * k, b.x * k, b.y * k);
    }
    void DrawTransform(const b2Transform& xf) override
    {
        const float k = 1.0f / m_world->Scale();
        const b2Vec2 p = xf.p;
        const b2Vec2 x = p + 0.4f * xf.q.GetXAxis();
        const b2Vec2 y = p + 0.4f * xf.q.GetYAxis();
        {
            ColourScope red(255);
            Draw_Line(p.x * k, p.y * k, x.x * k, x.y * k);
        }
        ColourScope blue(0xFF0000);
        Draw_Line(p.x * k, p.y * k, y.x * k, y.y * k);
    }
    void DrawPoint(const b2Vec2& p, float size, const b2Color& colour) override
    {
        ColourScope scope(LibraryColour(colour));
        const float k = 1.0f / m_world->Scale();
        const float h = size * 0.5f;
        Draw_Ellipse(p.x * k - h, p.y * k - h, p.x * k + h, p.y * k + h, false);
    }

  private:
    const CPhysicsWorld* m_world;
};

void CPhysicsWorld::DrawDebug(uint32_t flags)
{
    if (!m_debugRender)
    {
        m_debugRender = new DebugRender(this);
        m_world->SetDebugDraw(m_debugRender);
    }
    uint32 libraryFlags = 0;
    if (flags & 1) libraryFlags |= b2Draw::e_shapeBit;
    if (flags & 2) libraryFlags |= b2Draw::e_jointBit;
    if (flags & 4) libraryFlags |= b2Draw::e_centerOfMassBit;
    if (flags & 8) libraryFlags |= b2Draw::e_aabbBit;
    if (flags & 64) libraryFlags |= b2Draw::e_pairBit;
    m_debugRender->SetFlags(libraryFlags);
    m_world->DebugDraw();
    DrawParticlesDebug(flags);
    m_debugRender->SetFlags(0);
}

void CPhysicsWorld::DeleteDebugRender()
{
    if (m_world) m_world->SetDebugDraw(nullptr);
    delete m_debugRender;
    m_debugRender = nullptr;
}

void CPhysicsObject::DrawDebug() const
{
    const float k = 1.0f / m_world->Scale();
    const b2Transform xf = m_body->GetTransform();
    const b2Vec2 origin = xf.p;
    for (const auto& [id, f] : m_fixtures)
    {
        const b2Shape* shape = f->GetShape();
        if (shape->GetType() == b2Shape::e_circle)
        {
            // Drawn on the body origin, as the shape's own centre is not taken into account.
            const float r = shape->m_radius;
            Draw_Ellipse((origin.x - r) * k, (origin.y - r) * k, (origin.x + r) * k, (origin.y + r) * k, true);
        }
        else if (shape->GetType() == b2Shape::e_polygon)
        {
            const auto* p = static_cast<const b2PolygonShape*>(shape);
            for (int32 i = 0; i < p->m_count; ++i)
            {
                const b2Vec2 a = b2Mul(xf, p->m_vertices[i]);
                const b2Vec2 b = b2Mul(xf, p->m_vertices[(i + 1) % p->m_count]);
                Draw_Line(a.x * k, a.y * k, b.x * k, b.y * k);
            }
        }
    }
    for (const b2JointEdge* e = m_body->GetJointList(); e; e = e->next)
    {
        b2Joint* j = e->joint;
        const CPhysicsJoint* wrapper = CPhysicsJoint::FindByLibraryJoint(j);
        const int32_t kind = wrapper ? wrapper->Kind() : int32_t(j->GetType());
        const b2Vec2 a = j->GetAnchorA(), b = j->GetAnchorB();
        switch (kind)
        {
        case PHYSICS_JOINT_REVOLUTE:
        {
            const float x = a.x * k, y = a.y * k;
            Draw_Line(x - 2, y - 2, x + 2, y + 2);
            Draw_Line(x - 2, y + 2, x + 2, y - 2);
            break;
        }
        case PHYSICS_JOINT_PRISMATIC:
            Draw_Line(a.x * k, a.y * k, origin.x * k, origin.y * k);
            break;
        case PHYSICS_JOINT_DISTANCE:
            Draw_Line(a.x * k, a.y * k, b.x * k, b.y * k);
            break;
        case PHYSICS_JOINT_PULLEY:
        {
            const auto* p = static_cast<const b2PulleyJoint*>(j);
            const bool onA = j->GetBodyA() == m_body;
            const b2Vec2 anchor = onA ? a : b;
            const b2Vec2 ground = onA ? p->GetGroundAnchorA() : p->GetGroundAnchorB();
            Draw_Line(anchor.x * k, anchor.y * k, ground.x * k, ground.y * k);
            const b2Vec2 ga = p->GetGroundAnchorA(), gb = p->GetGroundAnchorB();
            Draw_Line(ga.x * k, ga.y * k, gb.x * k, gb.y * k);
            break;
        }
        default:
            break;
        }
    }
}
