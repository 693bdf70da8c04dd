// The instance record CInstance: its fields and defaults, status flags, path and timeline state, and the operations
// that keep its derived state (velocity forms, bounding box, untransformed flag, skeleton state) consistent.
#pragma once

#include "Collector/QoObjectBase.h"
#include "Collision/RTree.h"
#include "TimeLine/TimeLine.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

class CObject;
class CCode;
class CRoom;
class CPhysicsObject;
class CSkeletonInstance;
class IBuffer;
struct OrientedBox;
class CInstance;
struct RoomInstanceList;

// Instance flags (the instance flags word).
inline constexpr uint32_t INSTANCE_FLAG_DESTROYED = 0x1;
inline constexpr uint32_t INSTANCE_FLAG_DEACTIVATED = 0x2;
inline constexpr uint32_t INSTANCE_FLAG_CREATED = 0x4; // the Create event has run
inline constexpr uint32_t INSTANCE_FLAG_BBOX_STALE = 0x8;
inline constexpr uint32_t INSTANCE_FLAG_VISIBLE = 0x10;
inline constexpr uint32_t INSTANCE_FLAG_SOLID = 0x20;
inline constexpr uint32_t INSTANCE_FLAG_PERSISTENT = 0x40;
inline constexpr uint32_t INSTANCE_FLAG_DESTROYING = 0x80; // Destroy and Clean Up are running or have run
inline constexpr uint32_t INSTANCE_FLAG_CARRIED_OVER = 0x100;
inline constexpr uint32_t INSTANCE_FLAG_PRECISE = 0x200;
inline constexpr uint32_t INSTANCE_FLAG_ON_LAYER = 0x400;
inline constexpr uint32_t INSTANCE_FLAG_TIMELINE_RUNNING = 0x800;
inline constexpr uint32_t INSTANCE_FLAG_TIMELINE_LOOPS = 0x1000;
inline constexpr uint32_t INSTANCE_FLAG_OUTSIDE_ROOM = 0x2000;
inline constexpr uint32_t INSTANCE_FLAG_UNTRANSFORMED = 0x4000;
inline constexpr uint32_t INSTANCE_FLAG_IN_TREE = 0x8000;
inline constexpr uint32_t INSTANCE_FLAG_SEQUENCE_MADE = 0x10000;
inline constexpr uint32_t INSTANCE_FLAG_IN_SEQUENCE = 0x20000;
inline constexpr uint32_t INSTANCE_FLAG_OBJECT_CHANGE_PENDING = 0x40000;
inline constexpr uint32_t INSTANCE_FLAG_IN_DEACTIVATED_LIST = 0x80000;
inline constexpr uint32_t INSTANCE_FLAG_DESTROY_PENDING_ROLLBACK = 0x100000;
inline constexpr uint32_t INSTANCE_FLAG_MANAGED = 0x200000;
inline constexpr uint32_t INSTANCE_FLAG_ROLLBACK_DESTROY_EVENT = 0x400000;
inline constexpr uint32_t INSTANCE_FLAG_SEQUENCE_MADE_2 = 0x800000;
inline constexpr uint32_t INSTANCE_FLAG_DRAWN_BY_SEQUENCE = 0x1000000;
// An instance is live when none of these is set.
inline constexpr uint32_t INSTANCE_FLAGS_NOT_LIVE =
    INSTANCE_FLAG_DESTROYED | INSTANCE_FLAG_DEACTIVATED | INSTANCE_FLAG_DESTROY_PENDING_ROLLBACK;

inline constexpr int32_t INSTANCE_ALARM_COUNT = 12;
// Instance ids start here; smaller target numbers name objects.
inline constexpr int32_t INSTANCE_ID_FIRST = 100000;

// Path end actions.
enum class PathEndAction : int32_t
{
    Stop = 0,
    Restart = 1,
    Continue = 2,
    Reverse = 3,
};

// The path and timeline fields, made on the first write of any of them. The timeline part has the layout the
// timeline runner steps.
struct InstancePathTimelineState
{
    int32_t pathIndex = -1;
    float pathPosition = 0.0f; // 0 to 1
    float pathPositionPrevious = 0.0f;
    float pathSpeed = 0.0f;
    float pathScale = 0.0f;
    float pathOrientation = 0.0f; // degrees
    int32_t pathEndAction = 0;
    float pathOriginX = 0.0f, pathOriginY = 0.0f; // the room position of the path's first point
    TimeLineInstanceState timeline;               // index -1, previous 0, position 0, speed 1
    // The place the follower last looked up on its path, by position (its bits) on the path at that address with
    // that stamp: the next step's advance starts by asking for the point speed at the same position again.
    const void* lookedUpPath = nullptr;
    uint64_t lookedUpStamp = 0;
    uint32_t lookedUpAt = 0;
    int32_t lookedUpSegment = -1; // the segment of the path it lay in, tried first by the next look-up
    float lookedUpX = 0.0f, lookedUpY = 0.0f, lookedUpSpeed = 0.0f;
};

// Membership of one of the collision structures' lists (the collision code owns what they mean): the list, and the
// instance's place in it.
struct InstanceLink
{
    void* list = nullptr;
    int32_t at = -1;
};

// The event pass counter: every event pass over the instances (and the motion phase) takes its value as its number
// and advances it; an instance stamped with a later number was made during the pass and is left out of it.
extern uint64_t g_InstanceEventPass;
inline uint64_t Instance_TakeEventPass()
{
    return g_InstanceEventPass++;
}

// Asks `new` for an instance with room for its first member block in its own storage, sized by the layout of the
// object it is made of: `new (InstanceMemberRoom{objectIndex}) CInstance(...)`. A plain `new` makes an instance whose
// members live in blocks of their own.
struct InstanceMemberRoom
{
    int32_t objectIndex;
};

// An instance of a game object (object kind 1). Its members are the instance variables; its prototype is the shared
// "[[Instance]]" object, which every instance keeps alive.
class CInstance : public QoObjectBase
{
  public:
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t size, InstanceMemberRoom room);
    static void operator delete(void* p);
    static void operator delete(void* p, InstanceMemberRoom room);

    // Base construction with the game's instance-variable count (at least 2), registration, kind 1, the shared
    // prototype; then SetObject (through the instance hooks), then position, start and previous position and id.
    // The object's sprite, mask and depth stay; the instance is placed in no list.
    CInstance(float x, float y, int32_t id, int32_t objectIndex, bool registerWithObject);
    // Instance teardown (instance hooks), then the slot if it still has one, then the base destructor.
    ~CInstance() override;
    // Members are placed by the layout of the object the instance has when it makes its first one.
    MemberLayout* NewBlockLayout() override;
    // The base marking, then the owning sequence instance.
    bool Mark(uint32_t* bitmap, uint32_t bits) override;
    // Leaves the runner's lists, destroys the physics body and skeleton state (instance hooks), then the base PreFree
    // (weak references).
    void PreFree() override;

    bool IsLive() const { return !(m_instanceFlags & INSTANCE_FLAGS_NOT_LIVE); }
    bool HasFlag(uint32_t flag) const { return (m_instanceFlags & flag) != 0; }

    // ---- Object binding ----
    // Leaves the current object's lists, stores the index (-1 becomes 0) and looks the object up; a found object
    // gives mask, depth, solidity, visibility, persistence, sprite and the managed bit, and the lists are joined when
    // asked. An unknown index leaves the object pointer null and nothing else changes.
    void SetObject(int32_t objectIndex, bool registerWithObject);
    // The `solid` rule: set marks the box stale and the collision entry dirty; clear takes the instance out of the
    // collision structures unless they keep every instance or the object takes part in collisions.
    void SetSolid(bool solid);

    // ---- Position and velocity (single precision; derived values snap to whole numbers within 0.0001) ----
    // Nothing when neither coordinate changes and there is no skeleton state; else box stale and collision dirty.
    void SetPosition(float x, float y);
    void SetHSpeed(float value); // on change: direction and speed follow
    void SetVSpeed(float value);
    void SetHVSpeed(float hspeed, float vspeed); // SetHSpeed then SetVSpeed, the speed worked out once
    void SetSpeed(float value);                  // on change: hspeed and vspeed follow
    void SetDirection(float value);              // always: stored modulo 360, then hspeed and vspeed follow
    // Speed from the components now; the direction they give is worked out on its first read (Direction).
    void UpdateDirectionSpeed();
    void UpdateHVSpeed();
    // The direction: as stored, or, after a component was written, the one the components of that write give,
    // worked out now by the formula the write would have used (the same value, read or not).
    float Direction() const
    {
        if (m_directionPending) WorkOutDirection();
        return m_direction;
    }
    // Stores the direction as it is, nothing following (saved records, copies, rollback).
    void StoreDirection(float value)
    {
        m_direction = value;
        m_directionPending = false;
    }
    // Where the reads of built-ins in place find the direction and the mark of one still to work out (a byte, not 0
    // while it is).
    static constexpr uint16_t DirectionFieldOffset();
    static constexpr uint16_t DirectionPendingOffset();

    // ---- Drawing state ----
    void SetImageXScale(float value);
    void SetImageYScale(float value);
    void SetImageAngle(float value);
    void UpdateUntransformedFlag();
    void SetMaskIndex(int32_t index);
    void SetSpriteIndex(int32_t index);
    // The image index (rescaled when a skeleton sprite's animation length changed); 0 for a non-instance.
    static float GetImageIndex(QoObjectBase* object);
    float GetImageIndex() { return GetImageIndex(this); }
    // Frames of the sprite (skeleton sprites: the length of the animation on track 0); 0 without a sprite.
    int32_t GetImageNumber();
    // The skeleton state, made on demand for skeleton sprites; null otherwise.
    CSkeletonInstance* GetSkeletonInstance();

    // ---- Alarms ----
    void SetAlarm(int32_t n, int32_t value); // n outside 0..11 is ignored
    int32_t GetAlarm(int32_t n) const;       // -1 for n outside 0..11

    // ---- Bounding box ----
    // Recomputes the box from the mask (or sprite), scales and angle; clears the stale flag and, when asked, updates
    // the collision index entry with the old box.
    void ComputeBoundingBox(bool updateIndex);
    // Refreshes the box (with index update) when it is stale.
    void RefreshBoundingBox()
    {
        if (m_instanceFlags & INSTANCE_FLAG_BBOX_STALE) ComputeBoundingBox(true);
    }
    // Hands the instance to the collision code's list of entries to refresh.
    void MarkCollisionDirty();

    // ---- Path and timeline state ----
    InstancePathTimelineState* PathState() const { return m_pPathState.get(); }
    InstancePathTimelineState& EnsurePathState();
    void SetPathIndex(int32_t index) { EnsurePathState().pathIndex = index; }
    void SetPathPosition(float value); // clamped to [0, 1]
    void SetPathPositionPrevious(float value);
    void SetPathSpeed(float value) { EnsurePathState().pathSpeed = value; }
    void SetPathScale(float value) { EnsurePathState().pathScale = value; }
    void SetPathOrientation(float value) { EnsurePathState().pathOrientation = value; }
    void SetPathEndAction(int32_t value) { EnsurePathState().pathEndAction = value; }
    void SetPathOriginX(float value) { EnsurePathState().pathOriginX = value; }
    void SetPathOriginY(float value) { EnsurePathState().pathOriginY = value; }
    void SetTimelineIndex(int32_t value) { EnsurePathState().timeline.index = value; }
    void SetTimelinePosition(float value) { EnsurePathState().timeline.position = value; }
    void SetTimelinePositionPrevious(float value) { EnsurePathState().timeline.previous = value; }
    void SetTimelineSpeed(float value) { EnsurePathState().timeline.speed = value; }

    // ---- Life cycle (Instance_Life.cpp) ----
    // Destroy and Clean Up events, once; "not an instance" for other objects.
    static void Destroy(QoObjectBase* object);
    // Object change with (optionally) Destroy/Clean Up before and Pre-Create/Create after.
    static void ChangeObject(QoObjectBase* object, int32_t objectIndex, bool performEvents);
    // Takes the new object's settings now; the lists are changed by the pending pass (ApplyObjectChange).
    void SetObjectDeferred(int32_t objectIndex);
    void ApplyObjectChange();
    // Copies the built-in state and the variables of another instance.
    void CopyFrom(const CInstance* source, bool registerWithObject);
    void Activate();
    void Deactivate();
    void SetDeactivated(bool deactivated);
    // Leaves the pending lists, the collision structures and the object's lists (before the instance is freed).
    void UnlinkFromRunner();
    void AddToIdMap();
    void RemoveFromIdMap();
    // The object whose instance lists hold the instance (CObject::AddInstance and RemoveInstance); joining another
    // object leaves the lists of the one before.
    void JoinObjectLists(CObject* object);
    void LeaveObjectLists();

    // ---- Motion (Motion/) ----
    void ApplyFrictionGravity();
    void AddMotion(float direction, float length);
    // The built-in movements; "current self is not an instance" for other objects.
    static void MoveBounce(QoObjectBase* self, bool advanced, bool all);
    static void MoveContact(QoObjectBase* self, float direction, float maxDistance, bool all);
    static void MoveOutside(QoObjectBase* self, float direction, float maxDistance, bool all);
    static void MoveSnap(QoObjectBase* self, float hsnap, float vsnap);
    void MoveTowardsPoint(float x, float y, float speed);
    void MoveWrap(bool horizontal, bool vertical, float margin);
    void MoveRandom(float hsnap, float vsnap);

    // ---- Path following (Motion/Motion_Path.cpp) ----
    void StartPath(int32_t pathIndex, float speed, float scale, float orientation, bool relative, int32_t endAction);
    // One step along the path; true when an end was reached while the path speed is not 0.
    bool AdvancePath();
    void EndPath();

    // ---- Collision tests (Collision/Collision_Tests.cpp) ----
    // Instance against instance; with refreshBoxes, stale boxes are recomputed first.
    static bool Collision(CInstance* a, CInstance* b, bool refreshBoxes);
    // a has a skeleton state; b may have one.
    static bool CollisionSkeleton(CInstance* a, CInstance* b, bool precise);
    bool CollisionPoint(float x, float y, bool precise);
    bool CollisionRectangle(float x1, float y1, float x2, float y2, bool precise); // corners in any order
    // Whether the box meets the rectangle (corners in any order), as CollisionRectangle first asks: where it does
    // not, no collision rectangle test holds, precise or not. A stale box is worked out first.
    bool BoxMeetsRectangle(float x1, float y1, float x2, float y2);
    bool CollisionLine(float x1, float y1, float x2, float y2, bool precise);
    bool CollisionEllipse(float x1, float y1, float x2, float y2, bool precise); // inscribed in the rectangle
    // The box of a rotated-rectangle sprite at the instance's position, scales and angle.
    OrientedBox GetOrientedBox();

    // ---- Place queries (Collision/Collision_Queries.cpp): the instance stands at (x, y) only for the query ----
    // Instances of the target that would collide (every one appended to the list when given; else the first).
    static CInstance* InstancePlace(QoObjectBase* self, float x, float y, int32_t target,
                                    std::vector<CInstance*>* list);
    static bool PlaceMeeting(QoObjectBase* self, int32_t target, float x, float y);
    static bool PlaceEmpty(QoObjectBase* self, float x, float y, int32_t target);
    static bool PlaceFree(QoObjectBase* self, float x, float y);

    // ---- Physics body (Instance_PhysicsBody.cpp) ----
    // A body in the room's world for an instance of a physics object; nothing without a sprite or a world.
    static void CreatePhysicsBody(CInstance* instance, CRoom* room);
    // The old body dropped, then a new one when the object uses physics.
    static void RecreatePhysicsBody(CInstance* instance, CRoom* room);

    // ---- Game-save record (Instance_SaveRecord.cpp) ----
    // Writes the record (false: the buffer had no room); reads one into an instance just constructed, refusing a
    // record that is cut short or names a variable the game lacks (nothing is changed then).
    bool Serialize(IBuffer* buffer);
    bool Deserialize(IBuffer* buffer, bool registerWithObject);

    // ---- Fields, after the base, in record order ----
    uint64_t m_creationPass = 0; // the event pass counter at construction
    CObject* m_pObject = nullptr;
    CPhysicsObject* m_pPhysicsObject = nullptr;  // body in the room's physics world, null without one
    CSkeletonInstance* m_pSkeleton = nullptr;    // skeletal-animation state, made on first use for skeleton sprites
    QoObjectBase* m_pSequenceInstance = nullptr; // owning sequence instance, kept alive by the instance
    uint32_t m_instanceFlags = INSTANCE_FLAG_DRAWN_BY_SEQUENCE;
    int32_t m_id = 0;
    int32_t m_objectIndex = -1;
    int32_t m_spriteIndex = -1;
    float m_sequencePosition = 0.0f;
    float m_sequencePositionPrevious = 0.0f;
    float m_sequenceDirection = 1.0f;
    float m_imageIndex = 0.0f;
    float m_imageSpeed = 1.0f;
    float m_imageXScale = 1.0f, m_imageYScale = 1.0f;
    float m_imageAngle = 0.0f;
    float m_imageAlpha = 1.0f;
    uint32_t m_imageBlend = 0xFFFFFF; // 0xBBGGRR
    float m_x = 0.0f, m_y = 0.0f;
    float m_xstart = 0.0f, m_ystart = 0.0f;
    float m_xprevious = 0.0f, m_yprevious = 0.0f;

  private:
    mutable float m_direction = 0.0f; // read through Direction(), which may work it out

  public:
    float m_speed = 0.0f;
    float m_friction = 0.0f;
    float m_gravityDirection = 270.0f;
    float m_gravity = 0.0f;
    float m_hspeed = 0.0f, m_vspeed = 0.0f;
    // The direction hspeed and vspeed were last worked out from (NaN before the first time) with its cosine and sine:
    // a speed written under the same direction multiplies by them instead of working them out again.
    float m_trigDirection = std::numeric_limits<float>::quiet_NaN();
    float m_directionCos = 1.0f, m_directionSin = 0.0f;

  private:
    // The components the direction is still to be worked out from, while m_directionPending is set.
    float m_directionFromH = 0.0f, m_directionFromV = 0.0f;
    mutable bool m_directionPending = false;
    void WorkOutDirection() const;

  public:
    float m_bboxLeft = 0.0f, m_bboxTop = 0.0f, m_bboxRight = 0.0f, m_bboxBottom = 0.0f;
    int32_t m_alarms[INSTANCE_ALARM_COUNT] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    int32_t m_armedSlot = -1;    // place in the armed-alarm list (Instance_Alarms.h), -1 when not on it
    uint64_t m_listSequence = 0; // stamped when the instance joins its object's lists: their order
    int64_t m_rollbackDestroyFrame = -1;
    std::unique_ptr<InstancePathTimelineState> m_pPathState;
    CObject* m_pPreviousObject = nullptr; // the object still to leave while an object change is pending
    int32_t m_layerId = -1;
    int32_t m_maskIndex = -1;
    uint16_t m_mouseOverState = 2;
    CInstance* m_pNext = nullptr; // links of the room's active or deactivated list
    CInstance* m_pPrev = nullptr;
    RoomInstanceList* m_pRoomList = nullptr; // the room list the instance is linked into, null when none
    InstanceLink m_collisionEventLink;
    InstanceLink m_collisionDirtyLink;
    RTreeLeafRef m_treeLeaf; // the collision tree's leaf holding the instance's entry (RTree::TrackLeaves)
    float m_depth = 0.0f;
    float m_sortDepth = 0.0f;
    float m_rememberedFrameCount = -1.0f;
    int32_t m_collisionStamp = -1;
    CObject* m_pListedObject = nullptr; // the object whose lists hold the instance, null when none
    CCode* m_pCreationCode = nullptr;   // room-instance codes (the room-instance code table owns them)
    CCode* m_pPreCreateCode = nullptr;
    bool m_preFreed = false;
    // Membership marks of the pending lists (InstancePtrList): equal to a list's generation while the instance is on
    // it.
    uint32_t m_pendingMarks[3] = {0, 0, 0};
};

// The instance's own member block follows the record in the same allocation.
static_assert(sizeof(CInstance) <= kInstanceMemberBlockOffset, "raise kInstanceMemberBlockOffset to fit CInstance");

// The record is not of standard layout, which offsetof accepts with a warning; every field still lies at a fixed
// offset.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
constexpr uint16_t CInstance::DirectionFieldOffset()
{
    return uint16_t(offsetof(CInstance, m_direction));
}
constexpr uint16_t CInstance::DirectionPendingOffset()
{
    return uint16_t(offsetof(CInstance, m_directionPending));
}
#pragma GCC diagnostic pop

// QoObjectBase::GetInstanceDepth: an instance's depth truncated to an integer; for any other script object the
// current drawing depth (given by the caller) truncated.
int32_t Instance_GetInstanceDepth(const QoObjectBase* object, float currentDrawDepth);

// Single-precision helpers of the velocity forms: degrees to radians with pi as 3.1415927, and the snap of derived
// values to whole numbers within 0.0001.
inline constexpr float INSTANCE_PI = 3.1415927f;
float Instance_Snap(float value);

// Destroys the instance's physics body when it has one.
void Instance_DestroyPhysicsBody(CInstance* instance);
// The instance leaving the collector's current container: its physics body destroyed (filled in as the container's
// instance release, Collector/Object_Kinds.h, when the runner starts).
void Instance_ReleaseFromContainer(QoObjectBase* instance);
// The object as an instance, or null when it is some other object (the getters of instance built-ins reached with
// some other object decide by it).
CInstance* Builtin_AsInstance(QoObjectBase* self);
