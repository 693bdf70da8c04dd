// The instance built-in variables: each name reaches a field of the instance or an operation that keeps its derived
// state consistent.
#include "Function/Function_InstanceVars.h"

#include "Value/Value_Conversions.h"
#include "Value/RValue.h"
#include "Variable/Variable_Builtin.h"
#include "Instance/Instance_Main.h"
#include "Resource/Sprite_Table.h"
#include "Room/Room_Layers.h"
#include "Room/Room_Main.h"

#include <cmath>
#include <cstddef>
#include <type_traits>

namespace
{

using Getter = BuiltinVariableGetter;
using Setter = BuiltinVariableSetter;

// Connects the names scripts use for an instance's built-in variables to getters and setters over
// CInstance, and hands them over as one table. A getter or setter usually goes through Read or
// Write, which resolve the object to an instance and run a small lambda on it; path and timeline
// reads go through ReadPath instead. Plain values are stored straight into the record, while those
// with dependent state go through a method or function that updates it. Table rows may also give a
// field's offset, so that a read can take the value without calling the getter; such a row must
// agree with its getter.
float Float(const RValue* value)
{
    return static_cast<float>(BuiltinValue_Real(value));
}

// Truncation toward zero, saturating outside int32 (NaN gives 0).
int32_t Truncated(const RValue* value)
{
    const double v = BuiltinValue_Real(value);
    // NaN fails both comparisons below, and casting it or an out-of-range double to int32_t is
    // undefined, so all three cases are settled before the cast. For example, -3.7 gives -3 and
    // 3e9 gives 2147483647.
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// A getter or setter of one instance: other objects read 0 and ignore writes.
template <class F> bool Read(QoObjectBase* self, RValue* out, F read)
{
    // The result is true even when the object is no instance: the variable counts as handled and
    // reads 0. Whatever type the lambda returns is widened to double here, which holds float and
    // int32 values exactly.
    CInstance* i = Builtin_AsInstance(self);
    BuiltinOut_Real(out, i ? double(read(i)) : 0.0);
    return true;
}
template <class F> bool Write(QoObjectBase* self, F write)
{
    // The lambda runs before this returns, so setters may capture the value pointer without
    // copying what it points to.
    if (CInstance* i = Builtin_AsInstance(self)) write(i);
    return true;
}

// Fields read and written as they are.
#define PW_FIELD(name, field)                                                                                          \
    bool Get_##name(QoObjectBase* s, int32_t, RValue* out)                                                             \
    {                                                                                                                  \
        return Read(s, out, [](CInstance* i) { return i->field; });                                                    \
    }                                                                                                                  \
    bool Set_##name(QoObjectBase* s, int32_t, const RValue* v)                                                         \
    {                                                                                                                  \
        return Write(s, [v](CInstance* i) { i->field = Float(v); });                                                   \
    }
// Each line makes a Get_ and Set_ pair for the table. The fields take the value as a float, so a
// script that writes 0.1 reads back about 0.10000000149. Use this macro only for a field whose
// change needs no other work; the next one is for fields that need a call.
PW_FIELD(xprevious, m_xprevious)
PW_FIELD(yprevious, m_yprevious)
PW_FIELD(xstart, m_xstart)
PW_FIELD(ystart, m_ystart)
PW_FIELD(friction, m_friction)
PW_FIELD(gravity, m_gravity)
PW_FIELD(gravity_direction, m_gravityDirection)
PW_FIELD(image_speed, m_imageSpeed)
#undef PW_FIELD

// Fields read as they are and written through a setter of the record.
#define PW_SETTER(name, field, call)                                                                                   \
    bool Get_##name(QoObjectBase* s, int32_t, RValue* out)                                                             \
    {                                                                                                                  \
        return Read(s, out, [](CInstance* i) { return i->field; });                                                    \
    }                                                                                                                  \
    bool Set_##name(QoObjectBase* s, int32_t, const RValue* v)                                                         \
    {                                                                                                                  \
        return Write(s, [v](CInstance* i) { i->call(Float(v)); });                                                     \
    }
PW_SETTER(hspeed, m_hspeed, SetHSpeed)
PW_SETTER(vspeed, m_vspeed, SetVSpeed)
PW_SETTER(direction, Direction(), SetDirection)
PW_SETTER(speed, m_speed, SetSpeed)
PW_SETTER(image_xscale, m_imageXScale, SetImageXScale)
PW_SETTER(image_yscale, m_imageYScale, SetImageYScale)
PW_SETTER(image_angle, m_imageAngle, SetImageAngle)
#undef PW_SETTER

// Flags read as 0 or 1; the writable ones take one of the two truth tests.
template <uint32_t Flag> bool GetFlag(QoObjectBase* s, int32_t, RValue* out)
{
    // The masked bit is reduced to 1 or 0, since a script would otherwise see the value of the
    // mask itself.
    return Read(s, out, [](CInstance* i) { return (i->m_instanceFlags & Flag) ? 1 : 0; });
}
void SetFlagTo(CInstance* i, uint32_t flag, bool on)
{
    // All flags share one word, so only the given bit may change and the others are carried over.
    i->m_instanceFlags = on ? i->m_instanceFlags | flag : i->m_instanceFlags & ~flag;
}
template <uint32_t Flag> bool SetFlagNonzero(QoObjectBase* s, int32_t, const RValue* v)
{
    // The flag is a template argument, so each flag gets a plain function whose address fits in
    // the table. The table also decides which truth test a flag uses: visible and persistent take
    // this one.
    return Write(s, [v](CInstance* i) { SetFlagTo(i, Flag, BuiltinValue_FlagNonzero(v)); });
}
template <uint32_t Flag> bool SetFlagAtLeastOne(QoObjectBase* s, int32_t, const RValue* v)
{
    // timeline_running and timeline_loop take this test. Keep the pairing as it is, because
    // scripts can notice where the two tests disagree.
    return Write(s, [v](CInstance* i) { SetFlagTo(i, Flag, BuiltinValue_FlagAtLeastOne(v)); });
}

bool Get_x(QoObjectBase* s, int32_t, RValue* out)
{
    return Read(s, out, [](CInstance* i) { return i->m_x; });
}
bool Set_x(QoObjectBase* s, int32_t, const RValue* v)
{
    // A position is set as a pair, so the other coordinate is passed back unchanged. Storing m_x
    // directly would bypass whatever SetPosition keeps in step with it.
    return Write(s, [v](CInstance* i) { i->SetPosition(Float(v), i->m_y); });
}
bool Get_y(QoObjectBase* s, int32_t, RValue* out)
{
    return Read(s, out, [](CInstance* i) { return i->m_y; });
}
bool Set_y(QoObjectBase* s, int32_t, const RValue* v)
{
    return Write(s, [v](CInstance* i) { i->SetPosition(i->m_x, Float(v)); });
}

bool Get_object_index(QoObjectBase* s, int32_t, RValue* out)
{
    // The table gives this getter no setter, so scripts cannot change an instance's object through
    // it.
    return Read(s, out, [](CInstance* i) { return i->m_objectIndex; });
}

bool Get_id(QoObjectBase* s, int32_t, RValue* out)
{
    CInstance* i = Builtin_AsInstance(s);
    if (!i)
    {
        // A plain struct (class "Object") has no id.
        BuiltinOut_Real(out, -1.0);
        return true;
    }
    // An id is a reference, not a number: the id fills the low half and the high half holds the
    // bits of a quiet NaN. Id 100001 (0x186A1) is stored as 0x7FF80000000186A1. The kind word set
    // below is what marks the value as a reference, so payload, flags and kind belong together.
    out->v64 = int64_t(i->m_id) | int64_t(0x7FF8000000000000ull);
    out->flags = 0;
    out->kind = KindWord(ValueKind::Ref);
    return true;
}

bool Get_alarm(QoObjectBase* s, int32_t index, RValue* out)
{
    // Getter and setter convert the script's index in the same way, with the alarm count as the
    // limit, so one index reaches the same alarm in both.
    const int32_t n = BuiltinIndex_Element(index, INSTANCE_ALARM_COUNT);
    return Read(s, out, [n](CInstance* i) { return i->GetAlarm(n); });
}
bool Set_alarm(QoObjectBase* s, int32_t index, const RValue* v)
{
    const int32_t n = BuiltinIndex_Element(index, INSTANCE_ALARM_COUNT);
    // Alarms count in whole steps: 2.9 is stored as 2, and NaN as 0.
    return Write(s, [n, v](CInstance* i) { i->SetAlarm(n, Truncated(v)); });
}

bool Set_solid(QoObjectBase* s, int32_t, const RValue* v)
{
    // Reading solid is a plain flag test, but writing goes through the record's own method and not
    // SetFlagTo, unlike visible and persistent.
    return Write(s, [v](CInstance* i) { i->SetSolid(BuiltinValue_FlagNonzero(v)); });
}

bool Get_depth(QoObjectBase* s, int32_t, RValue* out)
{
    return Read(s, out, [](CInstance* i) { return i->m_depth; });
}
bool Set_depth(QoObjectBase* s, int32_t, const RValue* v)
{
    // Depth is read from the field but changed through Instance_SetDepth; do not replace the call
    // with a store to m_depth.
    return Write(s, [v](CInstance* i) { Instance_SetDepth(i, Float(v)); });
}

// The box is brought up to date (with its index entry) before it is read.
template <int Side> bool GetBox(QoObjectBase* s, int32_t, RValue* out)
{
    return Read(s, out,
                [](CInstance* i)
                {
                    // This getter has a side effect, which is why the bbox rows in the table give
                    // no field: a read in place would skip the refresh and could return an old
                    // box.
                    i->RefreshBoundingBox();
                    // The order must match the Side numbers in the table: 0 left, 1 right, 2 top,
                    // 3 bottom.
                    const float box[4] = {i->m_bboxLeft, i->m_bboxRight, i->m_bboxTop, i->m_bboxBottom};
                    return box[Side];
                });
}

bool Get_sprite_index(QoObjectBase* s, int32_t, RValue* out)
{
    return Read(s, out, [](CInstance* i) { return i->m_spriteIndex; });
}
bool Set_sprite_index(QoObjectBase* s, int32_t, const RValue* v)
{
    // The index is converted with ToInt32, while mask_index goes through
    // BuiltinValue_RoundedFloat, so the two need not treat a fraction alike.
    return Write(s, [v](CInstance* i) { i->SetSpriteIndex(v->ToInt32()); });
}

bool Get_image_index(QoObjectBase* s, int32_t, RValue* out)
{
    // The object is passed on unresolved, so GetImageIndex, and not Read, decides what something
    // other than an instance gives. The table has no field for this variable, so reads come
    // through here.
    BuiltinOut_Real(out, CInstance::GetImageIndex(s));
    return true;
}
bool Set_image_index(QoObjectBase* s, int32_t, const RValue* v)
{
    // The value is stored as given, fraction included, with no limit to the number of frames at
    // this point.
    return Write(s, [v](CInstance* i) { i->m_imageIndex = Float(v); });
}

bool Get_image_single(QoObjectBase* s, int32_t, RValue* out)
{
    // A NaN speed is "not 0" too.
    return Read(s, out, [](CInstance* i) { return i->m_imageSpeed == 0.0f ? i->m_imageIndex : -1.0f; });
}
bool Set_image_single(QoObjectBase* s, int32_t, const RValue* v)
{
    return Write(s,
                 [v](CInstance* i)
                 {
                     const float value = Float(v);
                     // Writing 3 shows frame 3 and stops the animation, so the variable reads back
                     // 3. Writing -1 sets the speed to 1 and leaves the frame where it was, so it
                     // reads back -1.
                     if (value < 0.0f)
                         i->m_imageSpeed = 1.0f;
                     else
                     {
                         i->m_imageIndex = value;
                         i->m_imageSpeed = 0.0f;
                     }
                 });
}

bool Get_image_number(QoObjectBase* s, int32_t, RValue* out)
{
    return Read(s, out, [](CInstance* i) { return i->GetImageNumber(); });
}

// Sprite sizes and origins times the scales; 0 without a sprite.
template <int What> bool GetSpriteSize(QoObjectBase* s, int32_t, RValue* out)
{
    return Read(s, out,
                [](CInstance* i)
                {
                    SpriteInfo sprite;
                    // The sprite is looked up on each read, so the size follows a change of sprite
                    // or scale at once. All returns here must be float, because the lambda's
                    // return type is deduced from them.
                    if (!Sprite_GetInfo(i->m_spriteIndex, sprite)) return 0.0f;
                    switch (What)
                    {
                    case 0:
                        // The sign of the scale is kept: a sprite 32 wide with a horizontal scale
                        // of -2 reads -64.
                        return float(sprite.width) * i->m_imageXScale;
                    case 1:
                        return float(sprite.height) * i->m_imageYScale;
                    case 2:
                        return float(sprite.xorigin) * i->m_imageXScale;
                    // Stands for What == 3, the vertical origin; the table uses only 0 to 3.
                    default:
                        return float(sprite.yorigin) * i->m_imageYScale;
                    }
                });
}

bool Get_image_alpha(QoObjectBase* s, int32_t, RValue* out)
{
    return Read(s, out, [](CInstance* i) { return i->m_imageAlpha; });
}
bool Set_image_alpha(QoObjectBase* s, int32_t, const RValue* v)
{
    return Write(s,
                 [v](CInstance* i)
                 {
                     i->m_imageAlpha = Float(v);
                     // The call takes no argument and can only go by the record, so it must follow
                     // the store. Left out, the flag would still describe the old alpha.
                     i->UpdateUntransformedFlag();
                 });
}

bool Get_image_blend(QoObjectBase* s, int32_t, RValue* out)
{
    return Read(s, out, [](CInstance* i) { return double(i->m_imageBlend); });
}
bool Set_image_blend(QoObjectBase* s, int32_t, const RValue* v)
{
    return Write(s,
                 [v](CInstance* i)
                 {
                     // QoGetUint32 reads from an argument list that it may modify, while v is
                     // const, so a copy serves as a list of one. The copy must be released with
                     // Free once the value has been taken.
                     RValue argument = *v;
                     i->m_imageBlend = QoGetUint32(&argument, 0);
                     argument.Free();
                     // As with alpha, the flag is worked out again once the new colour is in
                     // place.
                     i->UpdateUntransformedFlag();
                 });
}

bool Get_mask_index(QoObjectBase* s, int32_t, RValue* out)
{
    return Read(s, out, [](CInstance* i) { return i->m_maskIndex; });
}
bool Set_mask_index(QoObjectBase* s, int32_t, const RValue* v)
{
    // SetMaskIndex is used in place of a store because the setter keeps the record consistent; the
    // read side takes m_maskIndex directly.
    return Write(s, [v](CInstance* i) { i->SetMaskIndex(BuiltinValue_RoundedFloat(v)); });
}

bool Set_drawn_by_sequence(QoObjectBase* s, int32_t, const RValue* v)
{
    return Write(s,
                 [v](CInstance* i)
                 {
                     RValue argument = *v;
                     // This flag uses the general argument conversion QoGetBool, not either of the
                     // two flag tests above, and so needs the same copy and Free as image_blend.
                     SetFlagTo(i, INSTANCE_FLAG_DRAWN_BY_SEQUENCE, QoGetBool(&argument, 0));
                     argument.Free();
                 });
}

bool Get_sequence_instance(QoObjectBase* s, int32_t, RValue* out)
{
    CInstance* i = Builtin_AsInstance(s);
    // An object that is no instance and an instance without a sequence both give undefined, not
    // the 0 that Read would give.
    if (!i || !i->m_pSequenceInstance)
    {
        out->SetUndefined();
        return true;
    }
    // The script gets the sequence instance object itself, not a copy, so changes made through it
    // are seen by the instance.
    out->pObj = i->m_pSequenceInstance;
    out->flags = 0;
    out->kind = KindWord(ValueKind::Object);
    return true;
}

// The layer of a placed instance; a layer the runner made for a depth reads -1.
bool Get_layer(QoObjectBase* s, int32_t, RValue* out)
{
    return Read(s, out,
                [](CInstance* i)
                {
                    // Three cases read -1: the instance is on no layer, its id finds no layer in
                    // the current room, or the layer is dynamic. An object that is no instance
                    // still reads 0, through Read.
                    if (!(i->m_instanceFlags & INSTANCE_FLAG_ON_LAYER)) return -1;
                    const CLayer* layer = Layer_FindById(Room_Current, i->m_layerId);
                    return layer && !layer->dynamic ? layer->id : -1;
                });
}
bool Set_layer(QoObjectBase* s, int32_t, const RValue* v)
{
    return Write(s,
                 [v](CInstance* i)
                 {
                     // The instance leaves its old layer while m_layerId still names it; only then
                     // is the id replaced.
                     if (Room_Current) Room_Current->RemoveInstanceFromLayer(i);
                     i->m_layerId = Truncated(v);
                     // An id that matches no layer is kept in m_layerId, but the instance is added
                     // nowhere.
                     if (CLayer* layer = Layer_FindById(Room_Current, i->m_layerId))
                         Layer_AddInstance(Room_Current, layer, i);
                 });
}

// ---- Path and timeline state: read without making it, made by a write ----

template <class F> bool ReadPath(QoObjectBase* s, RValue* out, double none, F read)
{
    CInstance* i = Builtin_AsInstance(s);
    // PathState may give null, and a read must leave it so: asking for a path variable does not
    // create the state.
    const InstancePathTimelineState* p = i ? i->PathState() : nullptr;
    // Three outcomes: the field when the state exists, `none` for an instance without it, and 0
    // for any other object. So timeline_index reads -1 on an instance that never had a timeline,
    // but 0 on a plain struct.
    BuiltinOut_Real(out, p ? double(read(*p)) : (i ? none : 0.0));
    return true;
}

bool Get_path_index(QoObjectBase* s, int32_t, RValue* out)
{
    // The table lists path_index without a setter, so it is only read here; the -1 means no path.
    return ReadPath(s, out, -1, [](const InstancePathTimelineState& p) { return p.pathIndex; });
}

// Read from the state as it is; written through the record's setter, which makes the state.
#define PW_PATH_FIELD(name, none, field, call, convert)                                                                \
    bool Get_##name(QoObjectBase* s, int32_t, RValue* out)                                                             \
    {                                                                                                                  \
        return ReadPath(s, out, none, [](const InstancePathTimelineState& p) { return p.field; });                     \
    }                                                                                                                  \
    bool Set_##name(QoObjectBase* s, int32_t, const RValue* v)                                                         \
    {                                                                                                                  \
        return Write(s, [v](CInstance* i) { i->call(convert(v)); });                                                   \
    }
// The arguments are the script name, the value read when there is no state, the field in the
// state, the setter, and the conversion applied before it. `none` must match what scripts expect
// of an unused path or timeline: 0 for the path fields, -1 for the timeline ones.
PW_PATH_FIELD(path_position, 0, pathPosition, SetPathPosition, Float)
PW_PATH_FIELD(path_positionprevious, 0, pathPositionPrevious, SetPathPositionPrevious, Float)
PW_PATH_FIELD(path_speed, 0, pathSpeed, SetPathSpeed, Float)
PW_PATH_FIELD(path_scale, 0, pathScale, SetPathScale, Float)
PW_PATH_FIELD(path_orientation, 0, pathOrientation, SetPathOrientation, Float)
PW_PATH_FIELD(path_endaction, 0, pathEndAction, SetPathEndAction, BuiltinValue_RoundedFloat)
PW_PATH_FIELD(timeline_index, -1, timeline.index, SetTimelineIndex, BuiltinValue_RoundedFloat)
PW_PATH_FIELD(timeline_position, -1, timeline.position, SetTimelinePosition, Float)
PW_PATH_FIELD(timeline_speed, -1, timeline.speed, SetTimelineSpeed, Float)
#undef PW_PATH_FIELD

// The field of the instance a getter reads as it is, for the reads that take it in place (BuiltinField): its offset
// from the object, as the getters reach it (the record's one base comes first). The record is not of standard layout,
// which offsetof accepts with a warning; every field still lies at a fixed offset.
template <class T> constexpr BuiltinField FieldAt(size_t offset)
{
    // Only two kinds are told apart below, so without this check a bool or double field would be
    // labelled Int32 and its bytes misread.
    static_assert(std::is_same_v<T, float> || std::is_same_v<T, int32_t>, "a float or an int32 field");
    // The offset is stored in 16 bits, so a field described this way must lie within the first
    // 65536 bytes of the record. The last member is 0 here; flag rows put their mask there, and
    // direction the offset of its pending mark.
    return {std::is_same_v<T, float> ? BuiltinFieldKind::Float : BuiltinFieldKind::Int32, uint16_t(offset), 0};
}
// The type is taken from the member itself, so changing a field from float to int32 in the record
// also changes how it is read in place.
#define PW_AT(field) FieldAt<decltype(CInstance::field)>(offsetof(CInstance, field))
#define PW_FLAG(flag)                                                                                                  \
    BuiltinField                                                                                                       \
    {                                                                                                                  \
        BuiltinFieldKind::Flag, uint16_t(offsetof(CInstance, m_instanceFlags)), flag                                   \
    }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// A row holds the name, getter, setter (null when read-only) and, where possible, the field for
// reads in place. Give a field only if the getter does nothing but return it. The rows without one
// need more: id builds a reference, alarm needs an index, the boxes are refreshed, sprite sizes
// are computed, and path state may not exist. If such work is added to a getter, remove the field
// from its row, or reads in place will miss it.
const BuiltinVariableDef kInstanceVars[] = {
    {"x", Get_x, Set_x, PW_AT(m_x)},
    {"y", Get_y, Set_y, PW_AT(m_y)},
    {"xprevious", Get_xprevious, Set_xprevious, PW_AT(m_xprevious)},
    {"yprevious", Get_yprevious, Set_yprevious, PW_AT(m_yprevious)},
    {"xstart", Get_xstart, Set_xstart, PW_AT(m_xstart)},
    {"ystart", Get_ystart, Set_ystart, PW_AT(m_ystart)},
    {"hspeed", Get_hspeed, Set_hspeed, PW_AT(m_hspeed)},
    {"vspeed", Get_vspeed, Set_vspeed, PW_AT(m_vspeed)},
    {"direction", Get_direction, Set_direction,
     BuiltinField{BuiltinFieldKind::FloatUnlessPending, CInstance::DirectionFieldOffset(),
                  CInstance::DirectionPendingOffset()}},
    {"speed", Get_speed, Set_speed, PW_AT(m_speed)},
    {"friction", Get_friction, Set_friction, PW_AT(m_friction)},
    {"gravity", Get_gravity, Set_gravity, PW_AT(m_gravity)},
    {"gravity_direction", Get_gravity_direction, Set_gravity_direction, PW_AT(m_gravityDirection)},
    {"in_collision_tree", GetFlag<INSTANCE_FLAG_IN_TREE>, nullptr, PW_FLAG(INSTANCE_FLAG_IN_TREE)},
    {"object_index", Get_object_index, nullptr, PW_AT(m_objectIndex)},
    {"id", Get_id, nullptr},
    {"alarm", Get_alarm, Set_alarm},
    {"solid", GetFlag<INSTANCE_FLAG_SOLID>, Set_solid, PW_FLAG(INSTANCE_FLAG_SOLID)},
    {"visible", GetFlag<INSTANCE_FLAG_VISIBLE>, SetFlagNonzero<INSTANCE_FLAG_VISIBLE>, PW_FLAG(INSTANCE_FLAG_VISIBLE)},
    {"managed", GetFlag<INSTANCE_FLAG_MANAGED>, nullptr, PW_FLAG(INSTANCE_FLAG_MANAGED)},
    {"persistent", GetFlag<INSTANCE_FLAG_PERSISTENT>, SetFlagNonzero<INSTANCE_FLAG_PERSISTENT>,
     PW_FLAG(INSTANCE_FLAG_PERSISTENT)},
    {"depth", Get_depth, Set_depth, PW_AT(m_depth)},
    {"bbox_left", GetBox<0>, nullptr},
    {"bbox_right", GetBox<1>, nullptr},
    {"bbox_top", GetBox<2>, nullptr},
    {"bbox_bottom", GetBox<3>, nullptr},
    {"sprite_index", Get_sprite_index, Set_sprite_index, PW_AT(m_spriteIndex)},
    {"image_index", Get_image_index, Set_image_index},
    {"image_single", Get_image_single, Set_image_single},
    {"image_number", Get_image_number, nullptr},
    {"sprite_width", GetSpriteSize<0>, nullptr},
    {"sprite_height", GetSpriteSize<1>, nullptr},
    {"sprite_xoffset", GetSpriteSize<2>, nullptr},
    {"sprite_yoffset", GetSpriteSize<3>, nullptr},
    {"image_xscale", Get_image_xscale, Set_image_xscale, PW_AT(m_imageXScale)},
    {"image_yscale", Get_image_yscale, Set_image_yscale, PW_AT(m_imageYScale)},
    {"image_angle", Get_image_angle, Set_image_angle, PW_AT(m_imageAngle)},
    {"image_alpha", Get_image_alpha, Set_image_alpha, PW_AT(m_imageAlpha)},
    {"image_blend", Get_image_blend, Set_image_blend},
    {"image_speed", Get_image_speed, Set_image_speed, PW_AT(m_imageSpeed)},
    {"mask_index", Get_mask_index, Set_mask_index, PW_AT(m_maskIndex)},
    {"path_index", Get_path_index, nullptr},
    {"path_position", Get_path_position, Set_path_position},
    {"path_positionprevious", Get_path_positionprevious, Set_path_positionprevious},
    {"path_speed", Get_path_speed, Set_path_speed},
    {"path_scale", Get_path_scale, Set_path_scale},
    {"path_orientation", Get_path_orientation, Set_path_orientation},
    {"path_endaction", Get_path_endaction, Set_path_endaction},
    {"timeline_index", Get_timeline_index, Set_timeline_index},
    {"timeline_position", Get_timeline_position, Set_timeline_position},
    {"timeline_speed", Get_timeline_speed, Set_timeline_speed},
    {"timeline_running", GetFlag<INSTANCE_FLAG_TIMELINE_RUNNING>, SetFlagAtLeastOne<INSTANCE_FLAG_TIMELINE_RUNNING>,
     PW_FLAG(INSTANCE_FLAG_TIMELINE_RUNNING)},
    {"timeline_loop", GetFlag<INSTANCE_FLAG_TIMELINE_LOOPS>, SetFlagAtLeastOne<INSTANCE_FLAG_TIMELINE_LOOPS>,
     PW_FLAG(INSTANCE_FLAG_TIMELINE_LOOPS)},
    {"layer", Get_layer, Set_layer},
    {"in_sequence", GetFlag<INSTANCE_FLAG_IN_SEQUENCE>, nullptr, PW_FLAG(INSTANCE_FLAG_IN_SEQUENCE)},
    {"sequence_instance", Get_sequence_instance, nullptr},
    {"drawn_by_sequence", GetFlag<INSTANCE_FLAG_DRAWN_BY_SEQUENCE>, Set_drawn_by_sequence,
     PW_FLAG(INSTANCE_FLAG_DRAWN_BY_SEQUENCE)},
};
#pragma GCC diagnostic pop
#undef PW_AT
#undef PW_FLAG
// Adding or removing a row stops the build until this number is changed as well. It checks the
// count only, not the names or a row listed twice.
static_assert(sizeof kInstanceVars / sizeof kInstanceVars[0] == 57, "every instance built-in of this family is listed");

} // namespace

void InstanceVars_Provide()
{
    // The count is derived from the array, so it follows the table. The table is static and lasts
    // as long as the program, so its rows may be referred to after this call.
    Variable_ProvideBuiltins(kInstanceVars, static_cast<int32_t>(sizeof kInstanceVars / sizeof kInstanceVars[0]));
}
