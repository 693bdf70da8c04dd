// The object-base part of CInstance: construction, marking and release hooks, and the event pass counter.
#include "Instance/Instance.h"

#include "Collector/GC_Generations.h"
#include "Collector/Object_Kinds.h"

InstanceHooks g_InstanceHooks;
uint64_t g_InstanceEventPass = 0;

CInstance::CInstance(float x, float y, int32_t id, int32_t objectIndex, bool registerWithObject)
    : QoObjectBase(g_GameInstanceVariableCount < 2 ? 2 : g_GameInstanceVariableCount, MEMBER_KIND_UNSET)
{
    Object_Register(this);
    m_kind = ObjectKind::Instance;
    m_prototype = Object_GetInstancePrototype();
    GC_WriteBarrier(this, m_prototype);
    m_creationPass = g_InstanceEventPass;
    m_objectIndex = objectIndex;
    if (g_InstanceHooks.setObject) g_InstanceHooks.setObject(this, objectIndex, registerWithObject);
    // Written after the object binding so that the object's sprite, mask and depth stay.
    m_x = m_xprevious = m_xstart = x;
    m_y = m_yprevious = m_ystart = y;
    m_id = id;
    m_imageIndex = 0.0f;
}

CInstance::~CInstance()
{
    if (!m_preFreed && !GC_IsTearingDown() && g_InstanceHooks.teardown) g_InstanceHooks.teardown(this);
    if (g_InstanceHooks.destroy) g_InstanceHooks.destroy(this);
    Object_ReleaseSlot(this);
}

bool CInstance::Mark(uint32_t* bitmap, uint32_t bits)
{
    if (!QoObjectBase::Mark(bitmap, bits)) return false;
    GC_PushGray(m_pSequenceInstance, false);
    return true;
}

void CInstance::PreFree()
{
    if (!m_preFreed)
    {
        m_preFreed = true;
        if (g_InstanceHooks.teardown) g_InstanceHooks.teardown(this);
    }
    QoObjectBase::PreFree();
}

void Instance_DestroyPhysicsBody(CInstance* instance)
{
    if (instance && instance->m_pPhysicsObject && g_InstanceHooks.destroyPhysics)
        g_InstanceHooks.destroyPhysics(instance);
}
