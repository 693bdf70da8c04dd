// The instance's physics body: one fixture built from its object's physics settings and shape points at the
// instance's scale, bound in the room's world; made again on an object change or a room restart.
#include "Instance/Instance.h"

#include "Object/Object_Class.h"
#include "Physics/Physics_Fixture.h"
#include "Physics/Physics_Object.h"
#include "Physics/Physics_World.h"
#include "Platform/Console.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"
#include "Resource/Sprite_Table.h"
#include "Value/Value_Error.h"

#include <cmath>

// Turns the object's shape points into a temporary fixture, sized by the image scale and the
// world's scale, and binds it to the instance. An object without physics, a missing sprite or a
// room without a physics world ends the call quietly, before a fixture exists. A body the instance
// already has is not removed here, which is why RecreatePhysicsBody destroys it first.
void CInstance::CreatePhysicsBody(CInstance* instance, CRoom* room)
{
    const CObject* o = instance->m_pObject;
    if (!o || !o->usesPhysics || !Sprite_Exists(instance->m_spriteIndex) || !room || !room->physicsWorld) return;
    CPhysicsWorld* world = room->physicsWorld;
    const float s = world->Scale();
    if (o->vertices.empty())
    {
        g_MainConsole->Output("Physics data with no vertices found, ignoring\n");
        return;
    }
    CPhysicsFixture* fixture = CPhysicsFixture::Create();
    const float xs = instance->m_imageXScale, ys = instance->m_imageYScale;
    float ox = 0.0f, oy = 0.0f;
    switch (o->shape)
    {
    case 0:
        // The definition is dropped before either error, so a failed body leaves nothing in the fixture table.
        if (o->vertices.size() < 2)
        {
            CPhysicsFixture::Delete(fixture->Id());
            Error_Report("Corrupt shape data for %s\n", o->name.c_str());
            return;
        }
        // The negated test also refuses a NaN scale. Signs count: scales of 1 and -1 differ by 2
        // and are refused.
        if (!(std::fabs(xs - ys) < 0.0001f))
        {
            CPhysicsFixture::Delete(fixture->Id());
            Error_Report("Image scale for physics object using circle collision should not vary across axes: %s\n",
                         o->name.c_str());
            return;
        }
        // Point 0 is the centre and the x of point 1 the radius: 16 at image scale 2 and world
        // scale 0.1 gives 3.2.
        fixture->SetCircleShape(s * o->vertices[1].first * xs);
        // The centre is passed on as a negated offset, without the world scale.
        ox = -o->vertices[0].first * xs;
        oy = -o->vertices[0].second * xs;
        break;
    case 1:
    case 2:
    {
        fixture->SetPolygonShape();
        const size_t n = o->vertices.size();
        // Mirroring on one axis flips the winding, so the points are then taken last to first to
        // keep it; mirroring on both is a half turn and keeps the order.
        const bool reversed = xs * ys < 0.0f;
        for (size_t k = 0; k < n; ++k)
        {
            const auto& p = o->vertices[reversed ? n - 1 - k : k];
            fixture->AddPoint(s * p.first * xs, s * p.second * ys);
        }
        break;
    }
    default:
        break;
    }
    fixture->linearDamping = o->linearDamping;
    fixture->angularDamping = o->angularDamping;
    fixture->sensor = o->sensor;
    fixture->group = int16_t(o->group);
    fixture->density = o->density;
    fixture->restitution = o->restitution;
    fixture->friction = o->friction;
    fixture->awake = o->awake;
    fixture->kinematic = o->kinematic;
    world->BindFixture(*fixture, instance, ox, oy, true);
    CPhysicsFixture::Delete(fixture->Id());
}

void CInstance::RecreatePhysicsBody(CInstance* instance, CRoom* room)
{
    // Done even when the new object has no physics, so the old body does not outlive an object
    // change.
    Instance_DestroyPhysicsBody(instance);
    if (instance->m_pObject && instance->m_pObject->usesPhysics) CreatePhysicsBody(instance, room);
}
