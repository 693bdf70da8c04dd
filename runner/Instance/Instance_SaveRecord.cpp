// The instance record of a game save: written field by field in its fixed order, parsed and checked into a detached
// SavedInstance, and applied to an instance the room has just constructed.
#include "Buffer/IBuffer.h"
#include "Instance/Instance.h"
#include "Instance/Instance_Alarms.h"
#include "Instance/Instance_Main.h"
#include "Room/Room_SaveRecords.h"
#include "Collector/MemberNames.h"

#include <cstring>

// Turns an instance into a flat run of fields, reads such a run into a SavedInstance, and copies
// that onto an instance. Serialize hands over to Instance_WriteSaved; Deserialize runs
// Instance_ParseSaved and calls Instance_ApplySaved only when the parse succeeded. The fields
// carry no tags, so the writer and the parser must list the same fields, with the same widths, in
// the same order. A SavedInstance owns its variable values from the parse until its destructor
// frees them, and its two vectors run in parallel, id and value at the same index.
SavedInstance::SavedInstance(SavedInstance&& other) noexcept
{
    // Every field is plain data but the two vectors, which are moved.
    id = other.id;
    flags = other.flags;
    objectIndex = other.objectIndex;
    spriteIndex = other.spriteIndex;
    imageIndex = other.imageIndex;
    imageSpeed = other.imageSpeed;
    xscale = other.xscale;
    yscale = other.yscale;
    angle = other.angle;
    alpha = other.alpha;
    blend = other.blend;
    maskIndex = other.maskIndex;
    depth = other.depth;
    x = other.x;
    y = other.y;
    xstart = other.xstart;
    ystart = other.ystart;
    xprevious = other.xprevious;
    yprevious = other.yprevious;
    direction = other.direction;
    speed = other.speed;
    friction = other.friction;
    gravityDirection = other.gravityDirection;
    gravity = other.gravity;
    hspeed = other.hspeed;
    vspeed = other.vspeed;
    bboxLeft = other.bboxLeft;
    bboxRight = other.bboxRight;
    bboxTop = other.bboxTop;
    bboxBottom = other.bboxBottom;
    persistent = other.persistent;
    std::memcpy(alarms, other.alarms, sizeof alarms);
    hasPathState = other.hasPathState;
    pathIndex = other.pathIndex;
    pathPosition = other.pathPosition;
    pathPositionPrevious = other.pathPositionPrevious;
    pathSpeed = other.pathSpeed;
    pathScale = other.pathScale;
    pathOrientation = other.pathOrientation;
    pathEndAction = other.pathEndAction;
    pathOriginX = other.pathOriginX;
    pathOriginY = other.pathOriginY;
    timelineIndex = other.timelineIndex;
    timelinePrevious = other.timelinePrevious;
    timelinePosition = other.timelinePosition;
    timelineSpeed = other.timelineSpeed;
    layerId = other.layerId;
    // Moving hands over the element storage, so the values are freed once, by this object's
    // destructor and not also by the source's.
    variableIds = std::move(other.variableIds);
    variableValues = std::move(other.variableValues);
}

// Also covers a parse that stopped halfway: the values read up to then are already in the vector
// and are freed here.
SavedInstance::~SavedInstance()
{
    for (RValue& v : variableValues)
        v.Free();
}

bool Instance_SavedVariableIdValid(int32_t id)
{
    // Instance variables are the entries of the instance-variable name table.
    if (id < VARIABLE_ID_BASE) return false;
    // The offset from the base is the table index. With 50 names, VARIABLE_ID_BASE + 49 is the
    // last id accepted and VARIABLE_ID_BASE + 50 is refused.
    if (id - VARIABLE_ID_BASE >= Variable_InstanceNameCount()) return false;
    // An index within the table is not enough: an id whose name look-up gives null is refused too.
    return Variable_GetName(0, id) != nullptr;
}

bool Instance_WriteSaved(CInstance* instance, IBuffer* buffer)
{
    // The box fields are written raw further down, so a stale box is computed first. This also
    // comes before the flags are written, so the record holds the flags as they stand after the
    // computation.
    if (instance->m_instanceFlags & INSTANCE_FLAG_BBOX_STALE) instance->ComputeBoundingBox(true);
    SaveRecordWriter w(buffer);
    w.S32(instance->m_id);
    w.U32(instance->m_instanceFlags);
    w.S32(instance->m_objectIndex);
    w.S32(instance->m_spriteIndex);
    w.F32(instance->m_imageIndex);
    w.F32(instance->m_imageSpeed);
    w.F32(instance->m_imageXScale);
    w.F32(instance->m_imageYScale);
    w.F32(instance->m_imageAngle);
    w.F32(instance->m_imageAlpha);
    w.U32(instance->m_imageBlend);
    w.S32(instance->m_maskIndex);
    w.F32(instance->m_depth);
    w.F32(instance->m_x);
    w.F32(instance->m_y);
    w.F32(instance->m_xstart);
    w.F32(instance->m_ystart);
    w.F32(instance->m_xprevious);
    w.F32(instance->m_yprevious);
    w.F32(instance->Direction());
    w.F32(instance->m_speed);
    w.F32(instance->m_friction);
    w.F32(instance->m_gravityDirection);
    w.F32(instance->m_gravity);
    w.F32(instance->m_hspeed);
    w.F32(instance->m_vspeed);
    // Left, right, top, bottom: not the field order.
    w.F32(instance->m_bboxLeft);
    w.F32(instance->m_bboxRight);
    w.F32(instance->m_bboxTop);
    w.F32(instance->m_bboxBottom);
    // Written on its own although the flags word above carries the same bit; Instance_ApplySaved
    // lets this value decide.
    w.Bool(instance->HasFlag(INSTANCE_FLAG_PERSISTENT));
    for (int32_t alarm : instance->m_alarms)
        w.S32(alarm);
    const InstancePathTimelineState* p = instance->PathState();
    // A presence word: 1 is followed by the thirteen path and timeline fields, 0 by the layer id
    // directly.
    w.S32(p ? 1 : 0);
    if (p)
    {
        w.S32(p->pathIndex);
        w.F32(p->pathPosition);
        w.F32(p->pathPositionPrevious);
        w.F32(p->pathSpeed);
        w.F32(p->pathScale);
        w.F32(p->pathOrientation);
        w.S32(p->pathEndAction);
        w.F32(p->pathOriginX);
        w.F32(p->pathOriginY);
        w.S32(p->timeline.index);
        w.F32(p->timeline.previous);
        w.F32(p->timeline.position);
        w.F32(p->timeline.speed);
    }
    w.S32(instance->m_layerId);
    const MemberMap* map = instance->Members();
    // The parser reads exactly this many id and value pairs, so m_numUsed must equal the number of
    // slots the loop below does not skip. Three used slots in a table of eight give the count 3
    // and three pairs.
    w.S32(map ? map->m_numUsed : 0);
    if (map)
        for (int32_t i = 0; i < map->m_curSize; ++i)
        {
            const MemberMap::Element& e = map->m_elements[i];
            // A zero hash marks an empty slot. Variables therefore go out in table order, not by
            // id, which the reader does not mind because it stores each by its id.
            if (e.hash == 0) continue;
            w.S32(e.key);
            // Fixed variables have their value in m_yyvars, so it is taken from there and not
            // through the map element. With m_fixedCount at 4, key 2 is read from m_yyvars[2] and
            // key 7 from the element.
            const bool fixed = instance->m_yyvars && e.key >= 0 && e.key < instance->m_fixedCount;
            w.Value(fixed ? instance->m_yyvars[e.key] : *e.value);
        }
    return w.Ok();
}

// The results of the plain field reads are not looked at one by one; the reader's state is tested
// at the end. After false, s may be partly filled and must not be applied.
bool Instance_ParseSaved(SaveRecordReader& r, SavedInstance& s)
{
    r.S32(s.id);
    r.U32(s.flags);
    r.S32(s.objectIndex);
    r.S32(s.spriteIndex);
    r.F32(s.imageIndex);
    r.F32(s.imageSpeed);
    r.F32(s.xscale);
    r.F32(s.yscale);
    r.F32(s.angle);
    r.F32(s.alpha);
    r.U32(s.blend);
    r.S32(s.maskIndex);
    r.F32(s.depth);
    r.F32(s.x);
    r.F32(s.y);
    r.F32(s.xstart);
    r.F32(s.ystart);
    r.F32(s.xprevious);
    r.F32(s.yprevious);
    r.F32(s.direction);
    r.F32(s.speed);
    r.F32(s.friction);
    r.F32(s.gravityDirection);
    r.F32(s.gravity);
    r.F32(s.hspeed);
    r.F32(s.vspeed);
    r.F32(s.bboxLeft);
    r.F32(s.bboxRight);
    r.F32(s.bboxTop);
    r.F32(s.bboxBottom);
    r.Bool(s.persistent);
    for (int32_t& alarm : s.alarms)
        r.S32(alarm);
    int32_t hasState = 0;
    r.S32(hasState);
    // Any nonzero word counts as present. Otherwise the path and timeline fields of s are left
    // alone, and Instance_ApplySaved does not look at them.
    s.hasPathState = hasState != 0;
    if (s.hasPathState)
    {
        r.S32(s.pathIndex);
        r.F32(s.pathPosition);
        r.F32(s.pathPositionPrevious);
        r.F32(s.pathSpeed);
        r.F32(s.pathScale);
        r.F32(s.pathOrientation);
        r.S32(s.pathEndAction);
        r.F32(s.pathOriginX);
        r.F32(s.pathOriginY);
        r.S32(s.timelineIndex);
        r.F32(s.timelinePrevious);
        r.F32(s.timelinePosition);
        r.F32(s.timelineSpeed);
    }
    r.S32(s.layerId);
    int32_t n = 0;
    // A variable is an id and a value of at least its kind word.
    if (!r.Count(n, 8, SAVE_MAX_COUNT, "instance variables")) return false;
    // Reserved only after the count was accepted, so a refused count never sizes an allocation.
    s.variableIds.reserve(size_t(n));
    s.variableValues.reserve(size_t(n));
    for (int32_t i = 0; i < n; ++i)
    {
        int32_t id = 0;
        // Tested at once, unlike the fields above, because the id is used in the very next step.
        if (!r.S32(id)) return false;
        if (!Instance_SavedVariableIdValid(id))
            return r.Fail("instance " + std::to_string(s.id) + " names variable " + std::to_string(id) +
                          ", which the game does not have");
        s.variableIds.push_back(id);
        // The value is appended first and read in place, so s already owns it if the read fails
        // partway.
        s.variableValues.emplace_back();
        if (!r.Value(s.variableValues.back())) return false;
    }
    return r.Ok();
}

void Instance_ApplySaved(CInstance* instance, const SavedInstance& s, bool registerWithObject)
{
    instance->m_id = s.id;
    // An instance saved as deactivated is bound to its object but not registered with it, even
    // when the caller asks for registration.
    instance->SetObject(s.objectIndex, registerWithObject && !(s.flags & INSTANCE_FLAG_DEACTIVATED));
    // The flags as saved, after the object binding so that the saved visibility, solidity and stale box stand; the
    // filing flags stay as the room set them.
    Instance_RestoreFlags(instance, (s.flags & ~SAVE_FILING_FLAGS) | (instance->m_instanceFlags & SAVE_FILING_FLAGS));
    instance->m_rememberedFrameCount = -1.0f;
    // SetObject brings in the object's own sprite, mask and depth, so the saved ones have to be
    // assigned after it.
    instance->m_spriteIndex = s.spriteIndex;
    instance->m_imageIndex = s.imageIndex;
    instance->m_imageSpeed = s.imageSpeed;
    instance->m_imageXScale = s.xscale;
    instance->m_imageYScale = s.yscale;
    instance->m_imageAngle = s.angle;
    instance->m_imageAlpha = s.alpha;
    instance->m_imageBlend = s.blend;
    instance->m_maskIndex = s.maskIndex;
    instance->m_depth = s.depth;
    instance->m_x = s.x;
    instance->m_y = s.y;
    instance->m_xstart = s.xstart;
    instance->m_ystart = s.ystart;
    instance->m_xprevious = s.xprevious;
    instance->m_yprevious = s.yprevious;
    // Direction, speed, hspeed and vspeed each come back from their own saved value; none is
    // worked out from the others.
    instance->StoreDirection(s.direction);
    instance->m_speed = s.speed;
    instance->m_friction = s.friction;
    instance->m_gravityDirection = s.gravityDirection;
    instance->m_gravity = s.gravity;
    instance->m_hspeed = s.hspeed;
    instance->m_vspeed = s.vspeed;
    instance->m_bboxLeft = s.bboxLeft;
    instance->m_bboxRight = s.bboxRight;
    instance->m_bboxTop = s.bboxTop;
    instance->m_bboxBottom = s.bboxBottom;
    // Overrides the bit restored with the flags: if the two disagree, this field wins in both
    // directions.
    if (s.persistent)
        instance->m_instanceFlags |= INSTANCE_FLAG_PERSISTENT;
    else
        instance->m_instanceFlags &= ~INSTANCE_FLAG_PERSISTENT;
    std::memcpy(instance->m_alarms, s.alarms, sizeof s.alarms);
    // The copy above writes the alarm array directly, so the instance is reported once the
    // restored values are in place.
    ArmedAlarms_Note(instance);
    if (s.hasPathState)
    {
        instance->SetPathIndex(s.pathIndex);
        instance->SetPathPosition(s.pathPosition);
        instance->SetPathPositionPrevious(s.pathPositionPrevious);
        instance->SetPathSpeed(s.pathSpeed);
        instance->SetPathScale(s.pathScale);
        instance->SetPathOrientation(s.pathOrientation);
        instance->SetPathEndAction(s.pathEndAction);
        instance->SetPathOriginX(s.pathOriginX);
        instance->SetPathOriginY(s.pathOriginY);
        instance->SetTimelineIndex(s.timelineIndex);
        instance->SetTimelinePositionPrevious(s.timelinePrevious);
        instance->SetTimelinePosition(s.timelinePosition);
        instance->SetTimelineSpeed(s.timelineSpeed);
    }
    instance->m_layerId = s.layerId;
    for (size_t i = 0; i < s.variableIds.size(); ++i)
    {
        const int32_t id = s.variableIds[i];
        // Makes the same split as Instance_WriteSaved, but without a test for negative ids: it
        // relies on the parser having passed each id through Instance_SavedVariableIdValid.
        const bool fixed = instance->m_yyvars && id < instance->m_fixedCount;
        // Variables the record does not name keep their present values. The record is const, so
        // its values are assigned and not moved out, and SavedInstance still frees its own.
        RValue* slot = fixed ? &instance->m_yyvars[id] : instance->FindOrCreateMember(id);
        *slot = s.variableValues[i];
    }
}

bool CInstance::Serialize(IBuffer* buffer)
{
    return Instance_WriteSaved(this, buffer);
}

// The whole record is parsed before the first field of this instance changes, so a record that
// fails leaves the instance as it was.
bool CInstance::Deserialize(IBuffer* buffer, bool registerWithObject)
{
    SaveRecordReader reader(buffer);
    SavedInstance saved;
    if (!Instance_ParseSaved(reader, saved)) return false;
    Instance_ApplySaved(this, saved, registerWithObject);
    return true;
}
