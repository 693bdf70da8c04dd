// The per-step motion of instances: friction and gravity, added motion, the step start and the motion phase.
#include "Motion/Motion_Main.h"

#include "Instance/Instance.h"
#include "Instance/Instance_Events.h"
#include "Instance/Instance_Dispatch.h"
#include "Room/Room_Class.h"

#include <cmath>

// Motion is kept both as speed with direction and as horizontal with vertical speed, so code that
// changes one form calls the update for the other. Motion_StepStart records the previous places,
// and Motion_Phase then applies friction, gravity, path and speed to each active instance in that
// order. Friction works on the speed and gravity on the components, so gravity adds to the already
// slowed motion.
void CInstance::ApplyFrictionGravity()
{
    if (m_friction != 0.0f)
    {
        const float s = m_speed;
        const float n = s > 0.0f ? s - m_friction : s + m_friction;
        // Friction brings the speed to 0 and never through it; a negative friction accelerates.
        if ((s > 0.0f && n < 0.0f) || (s < 0.0f && n > 0.0f))
        {
            m_speed = 0.0f;
            UpdateHVSpeed();
        }
        else if (s != 0.0f && n != s)
        {
            m_speed = n;
            UpdateHVSpeed();
        }
    }
    if (m_gravity != 0.0f)
    {
        // The y axis points down, hence the minus: direction 270 has sine -1 and increases
        // m_vspeed.
        const float a = m_gravityDirection * INSTANCE_PI / 180.0f;
        m_hspeed += std::cos(a) * m_gravity;
        m_vspeed -= std::sin(a) * m_gravity;
        UpdateDirectionSpeed();
    }
}

void CInstance::AddMotion(float direction, float length)
{
    const float a = direction * INSTANCE_PI / 180.0f;
    m_hspeed += std::cos(a) * length;
    m_vspeed -= std::sin(a) * length;
    UpdateDirectionSpeed();
}

void Motion_Set(CInstance* instance, float direction, float speed)
{
    if (!instance) return;
    instance->SetDirection(direction);
    instance->SetSpeed(speed);
}

void Motion_StepStart(CRoom* room)
{
    if (!room) return;
    for (CInstance* i = room->activeInstances.first; i; i = i->m_pNext)
    {
        i->m_xprevious = i->m_x;
        i->m_yprevious = i->m_y;
        if (InstancePathTimelineState* p = i->PathState()) p->pathPositionPrevious = p->pathPosition;
    }
}

void Motion_Phase(CRoom* room)
{
    // A room with a physics world skips this whole phase, friction and paths included.
    if (!room || room->physicsWorld) return;
    const uint64_t pass = Instance_TakeEventPass();
    for (CInstance* i = room->activeInstances.first; i;)
    {
        // Taken before the event runs, since event code may change the list.
        CInstance* next = i->m_pNext;
        i->ApplyFrictionGravity();
        // AdvancePath comes first in the condition, so an instance created after this pass still
        // follows its path but gets no path end event.
        if (i->AdvancePath() && i->m_creationPass <= pass)
            PerformEventForInstance(i, i, EVENT_OTHER, EVENT_OTHER_PATH_END);
        i->SetPosition(i->m_x + i->m_hspeed, i->m_y + i->m_vspeed);
        i = next;
    }
}
