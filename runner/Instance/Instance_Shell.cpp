// The object-base part of CInstance: construction, marking, the teardown when it is freed, and the event pass
// counter.
#include "Instance/Instance.h"
#include "Instance/Instance_Alarms.h"

#include "Collector/GC_Generations.h"
#include "Collector/MemberLayout.h"
#include "Collector/Object_Kinds.h"
#include "Instance/Instance_Main.h"
#include "Object/Object_Main.h"
#include "Physics/Physics_Object.h"
#include "Physics/Physics_World.h"
#include "Resource/Skeleton.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"

uint64_t g_InstanceEventPass = 0;

namespace
{

// What an instance leaves when it is freed. Whatever the room has not taken away yet is taken here, so that no list,
// map or layer element keeps a pointer to a freed instance.
void Teardown(CInstance* instance)
{
    Run_RemoveFromPending(instance);
    Instance_DestroyPhysicsBody(instance);
    instance->UnlinkFromRunner();
    RoomList_Unlink(instance);
    if (Instance_Find(instance->m_id) == instance) instance->RemoveFromIdMap();
    if (Room_Current && (instance->m_instanceFlags & INSTANCE_FLAG_ON_LAYER))
        Room_Current->RemoveInstanceFromLayer(instance);
    delete instance->m_pSkeleton;
    instance->m_pSkeleton = nullptr;
}

// The allocation `new` made last with room for a member block, and that block's capacity: the constructor that runs in
// it adopts the block (instances are made on the main thread).
struct PendingRoom
{
    void* at = nullptr;
    int32_t capacity = 0;
};
thread_local PendingRoom t_pendingRoom;

// The object's layout, made in its family (the topmost ancestor's).
MemberLayout* ObjectLayout(int32_t objectIndex)
{
    const CObject* top = Object_Get(objectIndex);
    for (int guard = 0; top && top->parent && guard < 256; ++guard)
        top = top->parent;
    return MemberLayout_ForObject(objectIndex, top ? top->index : objectIndex);
}

} // namespace

void* CInstance::operator new(std::size_t size)
{
    return ::operator new(size);
}

void* CInstance::operator new(std::size_t size, InstanceMemberRoom room)
{
    (void)size;
    const MemberLayout* layout = Object_Exists(room.objectIndex) ? ObjectLayout(room.objectIndex) : nullptr;
    const int32_t capacity = FirstBlockCapacity(layout);
    void* at = ::operator new(kInstanceMemberBlockOffset + OwnBlockBytes(capacity));
    t_pendingRoom = {at, capacity};
    return at;
}

void CInstance::operator delete(void* p)
{
    ::operator delete(p);
}

void CInstance::operator delete(void* p, InstanceMemberRoom)
{
    t_pendingRoom = {};
    ::operator delete(p);
}

CInstance::CInstance(float x, float y, int32_t id, int32_t objectIndex, bool registerWithObject)
    : QoObjectBase(g_GameInstanceVariableCount < 2 ? 2 : g_GameInstanceVariableCount, MEMBER_KIND_UNSET)
{
    if (t_pendingRoom.at == this)
    {
        AdoptOwnMemberBlock(t_pendingRoom.capacity);
        t_pendingRoom = {};
    }
    Object_Register(this);
    m_kind = ObjectKind::Instance;
    m_prototype = Object_GetInstancePrototype();
    GC_WriteBarrier(this, m_prototype);
    m_creationPass = g_InstanceEventPass;
    m_objectIndex = objectIndex;
    SetObject(objectIndex, registerWithObject);
    // Written after the object binding so that the object's sprite, mask and depth stay.
    m_x = m_xprevious = m_xstart = x;
    m_y = m_yprevious = m_ystart = y;
    m_id = id;
    m_imageIndex = 0.0f;
}

CInstance::~CInstance()
{
    if (!m_preFreed && !GC_IsTearingDown()) Teardown(this);
    ArmedAlarms_Remove(this);
    Object_ReleaseSlot(this);
}

MemberLayout* CInstance::NewBlockLayout()
{
    // A layout belongs to a game object; an instance naming none (a save record's stray index) keeps its members in
    // unlaid blocks.
    if (!Object_Exists(m_objectIndex)) return nullptr;
    return ObjectLayout(m_objectIndex);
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
        Teardown(this);
    }
    QoObjectBase::PreFree();
}

void Instance_DestroyPhysicsBody(CInstance* instance)
{
    if (!instance || !instance->m_pPhysicsObject) return;
    // The body goes in its own world, whichever room is current.
    instance->m_pPhysicsObject->World()->DestroyBody(instance);
}

void Instance_ReleaseFromContainer(QoObjectBase* instance)
{
    Instance_DestroyPhysicsBody(static_cast<CInstance*>(instance));
}
