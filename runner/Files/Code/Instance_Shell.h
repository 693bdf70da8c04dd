// The object-base part of the instance record CInstance; the instance subsystem extends it with the rest.
#pragma once

#include "Code/QoObjectBase.h"

#include <cstdint>

// Instance flags (the instance flags word).
inline constexpr uint32_t INSTANCE_FLAG_DESTROYED = 0x1;
inline constexpr uint32_t INSTANCE_FLAG_DEACTIVATED = 0x2;
inline constexpr uint32_t INSTANCE_FLAG_DESTROY_PENDING_ROLLBACK = 0x100000;

// An instance of a game object (object kind 1). Its members are the instance variables; its prototype is the shared
// "[[Instance]]" object, which every instance keeps alive.
class CInstance : public QoObjectBase
{
  public:
    // Base construction with the game's instance-variable count (at least 2), registration, kind 1, the shared
    // prototype; then position, id, scales, alpha, blend and the object binding (through the instance hooks).
    CInstance(float x, float y, int32_t id, int32_t objectIndex, bool create);
    // Instance teardown (instance hooks), then the slot if it still has one, then the base destructor.
    ~CInstance() override;
    // The base marking, then the owning sequence instance.
    bool Mark(uint32_t* bitmap, uint32_t bits) override;
    // Leaves the runner's lists and destroys the physics body (instance hooks), then the base PreFree.
    void PreFree() override;

    bool IsLive() const
    {
        return !(m_instanceFlags &
                 (INSTANCE_FLAG_DESTROYED | INSTANCE_FLAG_DEACTIVATED | INSTANCE_FLAG_DESTROY_PENDING_ROLLBACK));
    }

    uint32_t m_instanceFlags = 0;
    int32_t m_id = 0;
    int32_t m_objectIndex = -1;
    void* m_pObject = nullptr; // object record
    uint64_t m_creationPass = 0;
    float m_x = 0, m_y = 0, m_xprevious = 0, m_yprevious = 0, m_xstart = 0, m_ystart = 0;
    float m_imageXScale = 1, m_imageYScale = 1, m_imageAlpha = 1, m_gravityDirection = 270;
    uint32_t m_imageBlend = 0xffffff;
    QoObjectBase* m_pSequenceInstance = nullptr; // owning sequence instance, kept alive by the instance
    void* m_pPhysicsObject = nullptr;            // physics body wrapper, null without one
    bool m_preFreed = false;
};

// What the instance subsystem does for the object layer; all null until it installs them.
struct InstanceHooks
{
    void (*setObject)(CInstance* instance, int32_t objectIndex, bool create) = nullptr;
    // Leaves the pending lists, destroys the physics body, unlinks from the runner and the object's instance lists,
    // destroys the skeleton state.
    void (*teardown)(CInstance* instance) = nullptr;
    // Frees the instance's own small records (deleting destructor).
    void (*destroy)(CInstance* instance) = nullptr;
    void (*destroyPhysics)(CInstance* instance) = nullptr;
};
extern InstanceHooks g_InstanceHooks;

// Destroys the instance's physics body when it has one.
void Instance_DestroyPhysicsBody(CInstance* instance);
