// The instance's physics body: one fixture built from its object's physics settings and shape points at the
// instance's scale, bound in the room's world; made again on an object change or a room restart.
#include "Instance/Instance.h"

#include "Value/Code_Error.h"
#include "Sprite/Sprite_Table.h"
#include "Object/Object_Class.h"
#include "Physics/Physics_Bodies.h"
#include "Platform/Console.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"

#include <cmath>

void CInstance::CreatePhysicsBody(CInstance* instance, CRoom* room)
{
    const CObject* o = instance->m_pObject;
    if (!o || !o->usesPhysics || !Sprite_Exists(instance->m_spriteIndex) || !room || !room->physicsWorld) return;
    CPhysicsWorld* world = room->physicsWorld;
    PhysicsBodies& bodies = PhysicsBodies_Current();
    const float s = bodies.WorldScale(world);
    if (o->vertices.empty())
    {
        g_MainConsole->Output("Physics data with no vertices found, ignoring\n");
        return;
    }
    const int32_t fixture = bodies.CreateFixture();
    const float xs = instance->m_imageXScale, ys = instance->m_imageYScale;
    float ox = 0.0f, oy = 0.0f;
    switch (o->shape)
    {
    case 0:
        // The definition is dropped before either error, so a failed body leaves nothing in the fixture table.
        if (o->vertices.size() < 2)
        {
            bodies.DeleteFixture(fixture);
            Error_Report("Corrupt shape data for %s\n", o->name.c_str());
            return;
        }
        if (!(std::fabs(xs - ys) < 0.0001f))
        {
            bodies.DeleteFixture(fixture);
            Error_Report("Image scale for physics object using circle collision should not vary across axes: %s\n",
                         o->name.c_str());
            return;
        }
        bodies.SetCircle(fixture, s * o->vertices[1].first * xs);
        ox = -o->vertices[0].first * xs;
        oy = -o->vertices[0].second * xs;
        break;
    case 1:
    case 2:
    {
        bodies.SetPolygon(fixture);
        const size_t n = o->vertices.size();
        const bool reversed = xs * ys < 0.0f;
        for (size_t k = 0; k < n; ++k)
        {
            const auto& p = o->vertices[reversed ? n - 1 - k : k];
            bodies.AddPoint(fixture, s * p.first * xs, s * p.second * ys);
        }
        break;
    }
    default:
        break;
    }
    PhysicsFixtureSettings settings;
    settings.linearDamping = o->linearDamping;
    settings.angularDamping = o->angularDamping;
    settings.sensor = o->sensor;
    settings.group = o->group;
    settings.density = o->density;
    settings.restitution = o->restitution;
    settings.friction = o->friction;
    settings.awake = o->awake;
    settings.kinematic = o->kinematic;
    bodies.SetSettings(fixture, settings);
    bodies.BindFixture(world, fixture, instance, ox, oy);
    bodies.DeleteFixture(fixture);
}

void CInstance::RecreatePhysicsBody(CInstance* instance, CRoom* room)
{
    if (instance->m_pPhysicsObject)
    {
        PhysicsBodies_Current().DestroyBody(room ? room->physicsWorld : nullptr, instance);
        instance->m_pPhysicsObject = nullptr;
    }
    if (instance->m_pObject && instance->m_pObject->usesPhysics) CreatePhysicsBody(instance, room);
}
