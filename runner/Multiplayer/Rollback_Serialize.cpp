// The state writer, the whole-buffer parser and the builder of parsed values.
#include "Multiplayer/Rollback_Serialize.h"

#include "Collector/GC_OwnersAndBarrier.h"
#include "Collector/Object_Kinds.h"
#include "Collector/QoObjectBase.h"
#include "VM/VM_MethodObjects.h"
#include "Instance/Instance.h"
#include "Instance/Instance_Alarms.h"
#include "Instance/Instance_Main.h"
#include "Object/Object_Main.h"
#include "Sequence/Sequence_Base.h"
#include "Sequence/Sequence_Curves.h"
#include "Sequence/Sequence_Keys.h"
#include "VM/VM_FunctionTable.h"
#include "Script/Script_Main.h"
#include "Collector/Object_Method.h"
#include "Value/Value_Array.h"
#include "Value/Value_Error.h"
#include "Collector/MemberNames.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace Rollback
{

// ---- writer ----

// Kept out of line so that every small write stays inlined.
void ByteWriter::Grow(size_t needed)
{
    // Doubling keeps a long run of small writes cheap: a need of 100 bytes gives 256, a need of
    // 300 gives 600. The resize may move the storage, so a raw cursor into the buffer does not
    // survive a write that grows it.
    m_bytes.resize(std::max<size_t>(256, 2 * needed));
}

// A null text goes out like an empty one, as a single zero byte. The terminator is the only length
// information, and the parser searches for it.
void ByteWriter::Text(const char* text)
{
    if (text) Raw(text, std::strlen(text));
    U8(0);
}

namespace
{

// Stores one value at a cursor that the caller holds in a register (see ByteWriter::Claim).
template <class T> inline uint8_t* Put(uint8_t* at, T value)
{
    // Copied bytewise because the cursor is often unaligned: texts and one-byte reference headers
    // leave odd offsets in the stream.
    std::memcpy(at, &value, sizeof value);
    return at + sizeof value;
}

} // namespace

// Numbers objects by address in the order they are first written. The address is the identity, so
// the objects have to stay alive and in place for as long as the table is used.
struct StateSerializer::RefTable
{
    std::unordered_map<const void*, int32_t> ids;
    int32_t next = 0;
};

// With a mapping, instance references are written as positions in that list instead of ids. The
// pairs (id, position) are sorted for binary search: the list {30, 10, 20} becomes (10,1), (20,2),
// (30,0), and a reference to 20 is written as 2.
StateSerializer::StateSerializer(ByteWriter& out, const std::vector<int32_t>* mapping)
    : m_out(out), m_haveMapping(mapping != nullptr), m_refs(std::make_shared<RefTable>())
{
    if (!mapping) return;
    m_positions.reserve(mapping->size());
    for (size_t i = 0; i < mapping->size(); ++i)
        m_positions.emplace_back((*mapping)[i], int32_t(i));
    // Records usually go out in id order already.
    if (!std::is_sorted(m_positions.begin(), m_positions.end())) std::sort(m_positions.begin(), m_positions.end());
}

// Writes the reference header and returns true only when the caller must write the contents next.
// The header byte is 0 for a new object followed by its number, 1 for an object already written
// followed by its number, and 2 for the root, which has no number.
bool StateSerializer::WriteObjectRef(const void* object, bool isRoot)
{
    if (isRoot)
    {
        m_out.U8(2);
        return false;
    }
    // One emplace does both lookup and registration. The object is in the table before its
    // contents are written, so an object that contains itself meets its own number on the way down
    // and the recursion ends.
    auto [it, added] = m_refs->ids.emplace(object, m_refs->next);
    if (!added)
    {
        m_out.U8(1);
        m_out.I32(it->second);
        return false;
    }
    m_out.U8(0);
    // Numbers run 0, 1, 2 without gaps. Parser::Ref insists on exactly this sequence.
    m_out.I32(m_refs->next++);
    return true;
}

// Writes a count, then id and value for each member that is set. The ids must come out strictly
// ascending: the parser refuses any other order and the builder searches the parsed list by
// bisection.
void StateSerializer::WriteVariables(QoObjectBase* object, QoObjectBase* root)
{
    const size_t countAt = m_out.Size();
    // The count is a placeholder until the members have been filtered, and is patched at the end.
    // An object without a member map leaves here with the zero standing, which is a complete empty
    // list.
    m_out.I32(0);
    const MemberMap* map = object->Members();
    if (!map || !map->m_elements) return;
    // The lists are kept per nesting level: values written below reach this routine again.
    if (m_members.size() <= m_depth) m_members.resize(m_depth + 1);
    std::vector<std::pair<int32_t, const RValue*>>& members = m_members[m_depth];
    members.clear();
    for (int32_t i = 0; i < map->m_curSize; ++i)
    {
        const MemberMap::Element& e = map->m_elements[i];
        if (e.hash == 0) continue;
        // Members with a fixed slot are read from m_yyvars, not through the map element.
        // Builder::Vars makes the same choice when it writes them back.
        const bool fixed = object->m_yyvars && e.key >= 0 && e.key < object->m_fixedCount;
        const RValue* v = fixed ? &object->m_yyvars[e.key] : e.value;
        if (!v || (v->kind & KIND_MASK) == MEMBER_KIND_UNSET) continue;
        members.emplace_back(e.key, v);
    }
    // Variables go out in id order. Objects of one kind usually hold the same ids in the same slots: the order found
    // for the last object at this level serves again when its slot-order ids are these.
    if (m_orders.size() <= m_depth) m_orders.resize(m_depth + 1);
    MemberOrder& seen = m_orders[m_depth];
    // Compares the slot-order ids one by one, so a cached order is reused only on an exact match
    // and the sort is skipped.
    bool same = seen.keys.size() == members.size();
    for (size_t i = 0; same && i < members.size(); ++i)
        same = seen.keys[i] == members[i].first;
    if (!same)
    {
        seen.keys.resize(members.size());
        seen.order.resize(members.size());
        // The order holds indices into the member list, sorted by id: slot ids {7, 3, 5} give the
        // order {1, 2, 0}. The keys stay in slot order, because that is what the next object is
        // compared with.
        for (size_t i = 0; i < members.size(); ++i)
        {
            seen.keys[i] = members[i].first;
            seen.order[i] = int32_t(i);
        }
        std::sort(seen.order.begin(), seen.order.end(),
                  [&keys = seen.keys](int32_t a, int32_t b) { return keys[size_t(a)] < keys[size_t(b)]; });
    }
    // Taken now, since the references to the two lists may dangle once a nested write grows their
    // holders. The loop below uses only this count and the two raw pointers.
    const int32_t count = int32_t(members.size());
    // Writing a value below reaches deeper levels, which may move these lists' holders but never their storage.
    const int32_t* order = seen.order.data();
    const std::pair<int32_t, const RValue*>* list = members.data();
    // Raised only after this level's lists are ready, so that nested objects fill the lists of the
    // next level and leave these alone.
    ++m_depth;
    // Numbers, the common case, go out through one cursor: id, kind word, number (as WriteValue writes them).
    uint8_t* o = m_out.Claim(size_t(count) * 16);
    for (int32_t i = 0; i < count; ++i)
    {
        const auto [id, v] = list[order[i]];
        const uint32_t k = v->kind & KIND_MASK;
        if (k == KindWord(ValueKind::Real) || k == KindWord(ValueKind::Bool))
        {
            o = Put(o, id);
            o = Put(o, v->kind);
            o = Put(o, v->val);
            continue;
        }
        // Anything else may append any number of bytes and move the buffer, so the cursor is
        // handed back first and claimed anew afterwards for the members that remain. With a
        // number, a text and a number, 48 bytes are claimed, 16 committed, the text is written,
        // and 16 more are claimed.
        m_out.Commit(o);
        m_out.I32(id);
        WriteValue(*v, root);
        o = m_out.Claim(size_t(count - i - 1) * 16);
    }
    m_out.Commit(o);
    --m_depth;
    // Patched by offset rather than pointer, because the buffer may have moved since the
    // placeholder was written.
    m_out.PatchI32(countAt, count);
}

// Writes the kind word, then a payload whose shape depends on the masked kind. Arrays and objects
// recurse, with the same root passed down so that references to it are recognised at every depth.
void StateSerializer::WriteValue(const RValue& value, QoObjectBase* root)
{
    const uint32_t k = value.kind & KIND_MASK;
    if (k == KindWord(ValueKind::Ref))
    {
        const int32_t id = value.v32;
        if (!m_haveMapping)
        {
            m_out.U32(value.kind);
            m_out.I32(id);
            return;
        }
        // INT32_MIN sorts before every real position, so the search lands on the first pair with
        // this id, if there is one. An id listed twice resolves to its lowest position.
        auto it = std::lower_bound(m_positions.begin(), m_positions.end(), std::make_pair(id, INT32_MIN));
        if (it == m_positions.end() || it->first != id)
        {
            m_out.I32(5); // an instance outside the state reads back as undefined
            return;
        }
        m_out.U32(value.kind);
        m_out.I32(it->second);
        return;
    }
    // The whole kind word is kept, including bits outside KIND_MASK. The parser masks it only to
    // choose how to read on, and the builder stores it back complete for most kinds.
    m_out.U32(value.kind);
    switch (ValueKind(k))
    {
    case ValueKind::Real:
    case ValueKind::Bool:
        m_out.F64(value.val);
        break;
    case ValueKind::String:
        m_out.Text(value.GetString() ? value.GetString() : "");
        break;
    case ValueKind::Array:
        // Header 3 marks an array without a number, and the zero is its length. The parser gives
        // it a table entry of its own, so a null array comes back as an empty one.
        if (!value.pArray)
        {
            m_out.U8(3);
            m_out.I32(0);
        }
        else if (WriteObjectRef(value.pArray, false))
        {
            const int32_t n = Array_GetLength(value.pArray);
            m_out.I32(n);
            for (int32_t i = 0; i < n; ++i)
                WriteValue(*Array_GetElement(value.pArray, i), root);
        }
        break;
    case ValueKind::Ptr:
    case ValueKind::Int64:
        m_out.U64(uint64_t(value.v64));
        break;
    case ValueKind::Undefined:
    case ValueKind::Null:
        break;
    case ValueKind::Object:
        WriteObject(value.pObj, root);
        break;
    case ValueKind::Int32:
        m_out.I32(value.v32);
        break;
    // The kind word is already out at this point and nothing follows it. The parser accepts
    // several such kinds as a bare word, so the stream stays in step, and the builder turns them
    // into undefined.
    default:
        Error_Report("Can't serialize RValue with kind=%d (%s).", int(value.kind), value.KindName());
        break;
    }
}

// Six floats, 24 bytes. The order is fixed by the parser, which reads them into an indexed array,
// and by Builder::MakePoint, which takes them out by index.
static void WritePoint(ByteWriter& out, const CCurvePoint* p)
{
    out.F32(p->posx);
    out.F32(p->value);
    out.F32(p->inHandleX);
    out.F32(p->inHandleY);
    out.F32(p->outHandleX);
    out.F32(p->outHandleY);
}

// The smallest channel takes 13 bytes: the zero byte of an empty name plus three words. The
// parser's limit on channel counts relies on that figure, so a change of layout here has to be
// made there too.
static void WriteChannel(ByteWriter& out, const CAnimCurveChannel* c)
{
    out.Text(c->name ? c->name : "");
    out.I32(c->type);
    out.I32(c->iterations);
    out.I32(int32_t(c->points.size()));
    for (const CCurvePoint* p : c->points)
        WritePoint(out, p);
}

// The first word tells null (1) from present (0), and the kind follows. The order of the contents
// of each kind has to match Parser::Object field by field.
void StateSerializer::WriteObject(QoObjectBase* object, QoObjectBase* root)
{
    if (!object)
    {
        m_out.I32(1);
        return;
    }
    m_out.I32(0);
    const int32_t kind = object->KindIndex();
    m_out.I32(kind);
    // An instance is only named, never written out here: its id and its object index, with -1 in
    // place of the id for the root. The builder looks it up again, and uses the object index only
    // for the error message when it is gone.
    if (kind == int32_t(ObjectKind::Instance))
    {
        auto* instance = static_cast<CInstance*>(object);
        m_out.I32(object == root ? -1 : instance->m_id);
        m_out.I32(instance->m_objectIndex);
        return;
    }
    // An object met before, or the root itself, is complete with its reference header. Only a new
    // object goes on to its contents.
    if (!WriteObjectRef(object, object == root)) return;
    if (kind == int32_t(ObjectKind::Method))
    {
        auto* method = static_cast<CScriptRef*>(object);
        m_out.I32(Method_GetFunctionIndex(method));
        // The flag is needed because an unset self has no written form, while an undefined self is
        // a real value that must come back as such.
        const bool hasSelf = (method->m_boundSelf.kind & KIND_MASK) != MEMBER_KIND_UNSET;
        m_out.I32(hasSelf ? 1 : 0);
        if (hasSelf) WriteValue(method->m_boundSelf, root);
    }
    else if (kind == SequenceKind::AnimCurve)
    {
        auto* curve = static_cast<CAnimCurve*>(object);
        m_out.Text(curve->name ? curve->name : "");
        m_out.I32(int32_t(curve->channels.size()));
        m_out.I32(curve->fromGameData ? 1 : 0);
        for (const CAnimCurveChannel* c : curve->channels)
            WriteChannel(m_out, c);
    }
    else if (kind == SequenceKind::CurveChannel)
    {
        WriteChannel(m_out, static_cast<CAnimCurveChannel*>(object));
    }
    else if (kind == SequenceKind::CurvePoint)
    {
        WritePoint(m_out, static_cast<CCurvePoint*>(object));
    }
    // Variables come last for every kind that gets this far, after the kind's own fields.
    WriteVariables(object, root);
}

// Writes the fixed fields in the order Parser::Instance reads them, then the variables. There are
// no tags or lengths between fields, so a field added, removed or resized must change in both
// places and in the claimed size.
void StateSerializer::WriteInstance(CInstance* in)
{
    // The box is written below, so a stale one is worked out first. Otherwise the state would hold
    // a box that does not fit the saved position and image.
    if (in->m_instanceFlags & INSTANCE_FLAG_BBOX_STALE) in->ComputeBoundingBox(true);
    // The fixed fields in one claim: 12 words, 9 + 4 + 17 numbers, the alarms, the path and timeline (13 words),
    // the layer, a 16-bit state and the frame count.
    constexpr size_t kFixed = 4 * (3 + 9 + 4 + 17 + 1 + INSTANCE_ALARM_COUNT + 1 + 13 + 1) + 2 + 4;
    // The claim covers the longest form. An instance without path state writes 13 words fewer, 52
    // bytes, and the commit at the end counts only what the cursor passed.
    uint8_t* o = m_out.Claim(kFixed);
    // Layer and tree membership belong to the running room's structures, not to the saved values,
    // so their bits are cleared. On restore the layer bit is taken from the live instance.
    o = Put(o, uint32_t(in->m_instanceFlags & ~(INSTANCE_FLAG_ON_LAYER | INSTANCE_FLAG_IN_TREE)));
    o = Put(o, int32_t(in->m_objectIndex));
    o = Put(o, int32_t(in->m_spriteIndex));
    for (float v : {in->m_sequencePosition, in->m_sequencePositionPrevious, in->m_sequenceDirection, in->m_imageIndex,
                    in->m_imageSpeed, in->m_imageXScale, in->m_imageYScale, in->m_imageAngle, in->m_imageAlpha})
        o = Put(o, v);
    o = Put(o, uint32_t(in->m_imageBlend));
    o = Put(o, int32_t(in->m_maskIndex));
    o = Put(o, float(in->m_depth));
    o = Put(o, float(in->m_sortDepth));
    // Thirteen motion values, then the four box edges. The parser splits the run the same way,
    // with the direction as the seventh value, index 6.
    for (float v : {in->m_x, in->m_y, in->m_xstart, in->m_ystart, in->m_xprevious, in->m_yprevious, in->Direction(),
                    in->m_speed, in->m_friction, in->m_gravityDirection, in->m_gravity, in->m_hspeed, in->m_vspeed,
                    in->m_bboxLeft, in->m_bboxRight, in->m_bboxTop, in->m_bboxBottom})
        o = Put(o, v);
    o = Put(o, int32_t(in->HasFlag(INSTANCE_FLAG_PERSISTENT) ? 1 : 0));
    for (int32_t alarm : in->m_alarms)
        o = Put(o, alarm);
    // The path and timeline record may be absent. The flag written next tells the parser whether
    // the 13 words follow.
    const InstancePathTimelineState* p = in->PathState();
    o = Put(o, int32_t(p ? 1 : 0));
    if (p)
    {
        o = Put(o, int32_t(p->pathIndex));
        o = Put(o, float(p->pathPosition));
        o = Put(o, float(p->pathPositionPrevious));
        o = Put(o, float(p->pathSpeed));
        o = Put(o, float(p->pathScale));
        o = Put(o, float(p->pathOrientation));
        o = Put(o, int32_t(p->pathEndAction));
        o = Put(o, float(p->pathOriginX));
        o = Put(o, float(p->pathOriginY));
        o = Put(o, int32_t(p->timeline.index));
        o = Put(o, float(p->timeline.previous));
        o = Put(o, float(p->timeline.position));
        o = Put(o, float(p->timeline.speed));
    }
    o = Put(o, int32_t(in->m_layerId));
    o = Put(o, int16_t(in->m_mouseOverState));
    o = Put(o, float(in->m_rememberedFrameCount));
    m_out.Commit(o);
    // The instance is its own root, so a variable that refers back to it is written as the root
    // marker rather than by id.
    WriteVariables(in, in);
}

// ---- parser ----

namespace
{

// Reads forward through a borrowed buffer with a failure that sticks: after the first one, the
// basic reads return false and leave their output alone. Callers can therefore do a run of reads
// and test once at the end. Objects go into a flat table, and values refer to them by index.
class Parser
{
  public:
    Parser(const uint8_t* data, size_t length, const std::vector<int32_t>* mapping, std::vector<ParsedObject>* objects)
        : m_p(data), m_end(data + length), m_mapping(mapping), m_objects(objects)
    {
    }

    // Keeps the first reason, since later failures only follow from it. It returns false so that a
    // caller can report and leave in one statement.
    bool Fail(const std::string& why)
    {
        if (m_ok) m_why = why;
        m_ok = false;
        return false;
    }
    bool Ok() const { return m_ok; }
    const std::string& Why() const { return m_why; }
    size_t Left() const { return size_t(m_end - m_p); }

    template <class T> bool Get(T* out)
    {
        if (!m_ok) return false;
        if (Left() < sizeof(T)) return Fail("the state ends early");
        std::memcpy(out, m_p, sizeof(T));
        m_p += sizeof(T);
        return true;
    }
    bool Bytes(uint8_t* out, size_t n)
    {
        if (!m_ok) return false;
        if (Left() < n) return Fail("the state ends early");
        // An empty vector may hand in a null pointer, and memcpy must not be given one even for
        // zero bytes.
        if (n) std::memcpy(out, m_p, n);
        m_p += n;
        return true;
    }
    bool Text(std::string* out)
    {
        if (!m_ok) return false;
        // The search stops at the end of the data, so a text without its terminator fails instead
        // of running on.
        const void* zero = std::memchr(m_p, 0, Left());
        if (!zero) return Fail("a text has no end");
        const auto* z = static_cast<const uint8_t*>(zero);
        out->assign(reinterpret_cast<const char*>(m_p), size_t(z - m_p));
        m_p = z + 1;
        return true;
    }
    // Gives out a pointer into the parsed buffer instead of a copy. The buffer must stay alive and
    // unchanged until the values that hold such texts have been built.
    bool TextInPlace(const char** out)
    {
        if (!m_ok) return false;
        const void* zero = std::memchr(m_p, 0, Left());
        if (!zero) return Fail("a text has no end");
        *out = reinterpret_cast<const char*>(m_p);
        m_p = static_cast<const uint8_t*>(zero) + 1;
        return true;
    }
    // A count whose items take at least `minBytes` each.
    bool Count(int32_t* n, size_t minBytes, const char* what)
    {
        if (!Get(n)) return false;
        // Tested before anything is allocated for the items: 1000 array elements of at least 4
        // bytes need 4000 bytes left, or the count is refused. A damaged count thus cannot ask for
        // far more memory than the data could fill.
        if (*n < 0 || *n > kStateMaxCount || size_t(*n) * minBytes > Left())
            return Fail(std::string("a count of ") + what + " past the bytes left");
        return true;
    }

    bool Vars(ParsedVars* vars, int depth);
    bool Value(ParsedValue* v, int depth);
    bool Object(ParsedValue* v, int depth);
    // The reference header of an object of kind `kind`; `fresh` tells that contents follow.
    bool Ref(int32_t kind, ParsedValue* v, bool* fresh);
    bool Channel(ParsedChannel* c);
    bool Point(ParsedPoint* p);
    bool Instance(ParsedInstance* r);

  private:
    const uint8_t* m_p;
    const uint8_t* m_end;
    const std::vector<int32_t>* m_mapping;
    std::vector<ParsedObject>* m_objects;
    // Differs from the table index as soon as an unnumbered array appears: after a null array at
    // index 0, the first struct has number 0 but index 1.
    std::vector<int32_t> m_refIds; // RefID -> object table index
    bool m_ok = true;
    std::string m_why;
};

// Tested while parsing, so that the builder does not create members under ids the game has no name
// for.
bool VariableIdKnown(int32_t id)
{
    if (id < VARIABLE_ID_BASE) return false;
    // Unknown ids read as the text "<unknown variable>"; no name of the game starts with '<'.
    const char* name = Variable_GetName(0, id);
    return name && name[0] != '<';
}

// Built-in functions take the indices from 0 up and scripts start at FUNCTION_ID_SCRIPT_BASE. A
// script index within the range is still refused when its slot is empty.
bool FunctionKnown(int32_t index)
{
    return (index >= 0 && index < Builtin_Count()) ||
           (index >= FUNCTION_ID_SCRIPT_BASE && index - FUNCTION_ID_SCRIPT_BASE < Script_Count() &&
            Script_Get(index - FUNCTION_ID_SCRIPT_BASE));
}

// Reads a count and then id and value pairs. Each pair takes at least 8 bytes, an id and a bare
// kind word.
bool Parser::Vars(ParsedVars* vars, int depth)
{
    int32_t n = 0;
    if (!Count(&n, 8, "variables")) return false;
    vars->resize(size_t(n));
    int32_t last = INT32_MIN;
    for (auto& [id, value] : *vars)
    {
        // The entries may be left from an earlier parse into the same record, so each is reset
        // before it is filled.
        value.Clear();
        if (!Get(&id)) return false;
        if (!VariableIdKnown(id)) return Fail("variable " + std::to_string(id) + " is not one of the game's");
        // Strictly ascending also rules out duplicates. Builder::Vars depends on it for its binary
        // search.
        if (id <= last) return Fail("variables out of order");
        last = id;
        // A number, the common case, read in place (as Value reads it).
        if (depth < kStateMaxDepth && Left() >= 12)
        {
            uint32_t kind = 0;
            std::memcpy(&kind, m_p, 4);
            if ((kind & KIND_MASK) == 0 || (kind & KIND_MASK) == 13)
            {
                value.kind = kind;
                std::memcpy(&value.real, m_p + 4, 8);
                m_p += 12;
                continue;
            }
        }
        if (!Value(&value, depth + 1)) return false;
    }
    return true;
}

// Reads the header that WriteObjectRef writes. A definition adds a table entry and marks the value
// as the one that defines it; a back reference only points to an existing entry.
bool Parser::Ref(int32_t kind, ParsedValue* v, bool* fresh)
{
    *fresh = false;
    uint8_t refKind = 0;
    if (!Get(&refKind)) return false;
    switch (refKind)
    {
    case 0:
    case 3:
    {
        if (refKind == 0)
        {
            int32_t refId = 0;
            if (!Get(&refId)) return false;
            if (refId != int32_t(m_refIds.size())) return Fail("object numbers out of order");
            // Registered before the contents are read, so a value inside the object can already
            // refer to it.
            m_refIds.push_back(int32_t(m_objects->size()));
        }
        v->obj = ParsedValue::Obj::Table;
        v->object = int32_t(m_objects->size());
        v->defines = true;
        m_objects->emplace_back();
        m_objects->back().kind = kind;
        m_objects->back().numbered = refKind == 0;
        *fresh = true;
        return true;
    }
    case 1:
    {
        int32_t refId = 0;
        if (!Get(&refId)) return false;
        if (refId < 0 || refId >= int32_t(m_refIds.size()))
            return Fail("RefID " + std::to_string(refId) + " has no object");
        const int32_t index = m_refIds[size_t(refId)];
        // The builder casts the made object according to the kind of the value that refers to it,
        // so a number given to a struct must not be accepted for an array.
        if ((*m_objects)[size_t(index)].kind != kind)
            return Fail("RefID " + std::to_string(refId) + " of another kind");
        v->obj = ParsedValue::Obj::Table;
        v->object = index;
        return true;
    }
    case 2:
        if (kind == int32_t(ObjectKind::Array)) return Fail("an array as the root");
        v->obj = ParsedValue::Obj::Root;
        return true;
    default:
        return Fail("invalid reference kind " + std::to_string(refKind));
    }
}

bool Parser::Point(ParsedPoint* p)
{
    for (float& f : p->v)
        if (!Get(&f)) return false;
    return true;
}

bool Parser::Channel(ParsedChannel* c)
{
    if (!Text(&c->name) || !Get(&c->type) || !Get(&c->iterations)) return false;
    int32_t n = 0;
    // A point is six floats, hence 24 bytes.
    if (!Count(&n, 24, "curve points")) return false;
    c->points.resize(size_t(n));
    for (ParsedPoint& p : c->points)
        if (!Point(&p)) return false;
    return true;
}

// Mirrors WriteObject. Null and instance references end early, and a back reference ends after its
// header; only a fresh object has contents and variables to read.
bool Parser::Object(ParsedValue* v, int depth)
{
    int32_t isNull = 0, kind = 0;
    if (!Get(&isNull)) return false;
    if (isNull)
    {
        v->obj = ParsedValue::Obj::None;
        return true;
    }
    if (!Get(&kind)) return false;
    if (kind == int32_t(ObjectKind::Instance))
    {
        if (!Get(&v->instanceId) || !Get(&v->instanceObject)) return false;
        // The id -1 stands for the object being restored, so it becomes the root and is never
        // looked up.
        v->obj = v->instanceId == -1 ? ParsedValue::Obj::Root : ParsedValue::Obj::Instance;
        return true;
    }
    // The kinds the builder can create again. The others are still read to their end, because
    // their variables lie in the stream.
    const bool makeable = kind == int32_t(ObjectKind::Struct) || kind == int32_t(ObjectKind::Method) ||
                          kind == SequenceKind::AnimCurve || kind == SequenceKind::CurveChannel ||
                          kind == SequenceKind::CurvePoint;
    // Arrays have their own value kind and never come through here.
    if (kind < 0 || kind >= OBJECT_KIND_COUNT || kind == int32_t(ObjectKind::Array))
        return Fail("object kind " + std::to_string(kind));
    bool fresh = false;
    if (!Ref(kind, v, &fresh)) return false;
    if (!fresh) return true;
    const size_t index = size_t(v->object);
    // Contents: the object table may grow while they are read, so entries are reached by index.
    if (kind == int32_t(ObjectKind::Method))
    {
        int32_t function = 0, hasSelf = 0;
        if (!Get(&function) || !Get(&hasSelf)) return false;
        if (!FunctionKnown(function)) return Fail("method of function " + std::to_string(function));
        (*m_objects)[index].function = function;
        (*m_objects)[index].hasSelf = hasSelf != 0;
        if (hasSelf)
        {
            ParsedValue self;
            // Read into a local first: a nested value may add to the object table and move it,
            // which would leave a reference to this entry dangling.
            if (!Value(&self, depth + 1)) return false;
            (*m_objects)[index].self = std::move(self);
        }
    }
    else if (kind == SequenceKind::AnimCurve)
    {
        std::string name;
        int32_t channels = 0, fromGameData = 0;
        if (!Text(&name) || !Get(&channels) || !Get(&fromGameData)) return false;
        // Thirteen bytes is the smallest channel: an empty name's zero byte, its type, its
        // iterations and its point count.
        if (channels < 0 || size_t(channels) * 13 > Left())
            return Fail("a count of curve channels past the bytes left");
        std::vector<ParsedChannel> list(static_cast<size_t>(channels));
        for (ParsedChannel& c : list)
            if (!Channel(&c)) return false;
        ParsedObject& o = (*m_objects)[index];
        o.name = std::move(name);
        o.fromGameData = fromGameData != 0;
        o.channels = std::move(list);
    }
    else if (kind == SequenceKind::CurveChannel)
    {
        ParsedChannel c;
        if (!Channel(&c)) return false;
        (*m_objects)[index].channel = std::move(c);
    }
    else if (kind == SequenceKind::CurvePoint)
    {
        ParsedPoint p;
        if (!Point(&p)) return false;
        (*m_objects)[index].point = p;
    }
    ParsedVars vars;
    if (!Vars(&vars, depth)) return false;
    (*m_objects)[index].vars = std::move(vars);
    if (!makeable)
    {
        // Written by the game itself (an engine object in a variable): it reads back as nothing.
        Error_Report("No idea how to create OBJECT_KIND=%d.", kind);
        // Set only now, with the contents consumed, so that the next value starts at the right
        // byte. The table entry remains, and later references to it find nothing made.
        v->obj = ParsedValue::Obj::Dropped;
    }
    return true;
}

// Reads one value of any kind. Only the payload is stored here; strings stay in the buffer, and
// arrays and objects go into the table.
bool Parser::Value(ParsedValue* v, int depth)
{
    // The recursion follows the data, so the limit bounds the use of the stack.
    if (depth > kStateMaxDepth) return Fail("values nest too deep");
    if (!Get(&v->kind)) return false;
    switch (v->kind & KIND_MASK)
    {
    case 0:
    case 13:
        return Get(&v->real);
    case 1:
        return TextInPlace(&v->text);
    case 2:
    {
        bool fresh = false;
        if (!Ref(int32_t(ObjectKind::Array), v, &fresh)) return false;
        if (!fresh) return true;
        int32_t n = 0;
        if (!Count(&n, 4, "array elements")) return false;
        // Collected outside the table, since reading an element may append entries and move the
        // table.
        std::vector<ParsedValue> elements(static_cast<size_t>(n));
        for (ParsedValue& e : elements)
            if (!Value(&e, depth + 1)) return false;
        (*m_objects)[size_t(v->object)].elements = std::move(elements);
        return true;
    }
    case 3:
    case 10:
        return Get(&v->raw);
    case 5:
    case 12:
        return true;
    case 6:
        return Object(v, depth + 1);
    case 7:
        return Get(&v->i32);
    case 4:
    case 8:
    case 9:
    case 11:
    case 14:
        return true; // written as their kind alone
    case 15:
    {
        int32_t n = 0;
        if (!Get(&n)) return false;
        // Turns a position back into an instance id: with the list {30, 10, 20}, position 2 gives
        // 20. Without a mapping, or with an empty one, the number is kept as it is.
        if (m_mapping && !m_mapping->empty())
        {
            if (n < 0 || size_t(n) >= m_mapping->size())
                return Fail("instance position " + std::to_string(n) + " is not in [0, " +
                            std::to_string(m_mapping->size()) + "]");
            n = (*m_mapping)[size_t(n)];
        }
        // Widened through uint32_t so that a negative id does not spread its sign into the upper
        // half, which the builder fills with its own bits.
        v->raw = uint64_t(uint32_t(n));
        return true;
    }
    default:
        return Fail("invalid value kind " + std::to_string(v->kind));
    }
}

// Reads the fields in the order WriteInstance puts them. The single reads are not tested, because
// a failure sticks and the later ones then do nothing; the one test before the variables covers
// them all.
bool Parser::Instance(ParsedInstance* r)
{
    r->hasPath = false;
    Get(&r->flags);
    Get(&r->objectIndex);
    Get(&r->spriteIndex);
    for (float* f : {&r->sequencePos, &r->lastSequencePos, &r->sequenceDir, &r->imageIndex, &r->imageSpeed, &r->xscale,
                     &r->yscale, &r->angle, &r->alpha})
        Get(f);
    Get(&r->blend);
    Get(&r->maskIndex);
    Get(&r->depth);
    Get(&r->currentDepth);
    for (float& f : r->f)
        Get(&f);
    for (float& f : r->bbox)
        Get(&f);
    Get(&r->persistent);
    for (int32_t& a : r->alarms)
        Get(&a);
    int32_t hasPath = 0;
    Get(&hasPath);
    r->hasPath = hasPath != 0;
    if (r->hasPath)
    {
        Get(&r->pathIndex);
        for (float* f : {&r->pathPosition, &r->pathPositionPrevious, &r->pathSpeed, &r->pathScale, &r->pathOrientation})
            Get(f);
        Get(&r->pathEnd);
        Get(&r->pathXStart);
        Get(&r->pathYStart);
        Get(&r->timelineIndex);
        Get(&r->timelinePrevPosition);
        Get(&r->timelinePosition);
        Get(&r->timelineSpeed);
    }
    Get(&r->layerId);
    Get(&r->mouseOver);
    Get(&r->lastImageNumber);
    if (!m_ok) return false;
    return Vars(&r->vars, 0);
}

} // namespace

// Accepts only an exact fit of a count and that many ids: three ids take 16 bytes. The count is
// compared with (length - 4) / 4 before it is multiplied, so the product cannot overflow.
bool State_ParseIdList(const uint8_t* data, size_t length, std::vector<int32_t>* ids)
{
    ids->clear();
    int32_t n = 0;
    if (!data || length < 4) return false;
    std::memcpy(&n, data, 4);
    if (n < 0 || size_t(n) > (length - 4) / 4 || length != 4 + size_t(n) * 4) return false;
    ids->resize(size_t(n));
    if (n) std::memcpy(ids->data(), data + 4, size_t(n) * 4);
    return true;
}

// Reads the instance records, the inputs and the random state, in that order. On failure the
// output may be half filled or hold records of an earlier parse, so it is usable only when this
// returns true.
bool State_Parse(const uint8_t* data, size_t length, size_t inputBytes, const std::vector<int32_t>& mapping,
                 ParsedState* out, std::string* why)
{
    // The records' storage is kept from an earlier parse into the same state (a rollback reads one every time).
    out->frame = 0;
    out->objects.clear();
    out->inputs.clear();
    Parser p(data, length, &mapping, &out->objects);
    int32_t n = 0;
    p.Get(&out->frame);
    // Records carry no id of their own; each belongs to the entry of the id list at the same
    // position, so the two counts must agree.
    if (p.Count(&n, 180, "instances") && size_t(n) != mapping.size()) p.Fail("the record count is not the id list's");
    if (p.Ok())
    {
        out->instances.resize(size_t(n));
        for (ParsedInstance& r : out->instances)
            if (!p.Instance(&r)) break;
    }
    if (p.Ok())
    {
        out->inputs.resize(inputBytes);
        p.Bytes(out->inputs.data(), inputBytes);
        for (uint32_t& w : out->random)
            p.Get(&w);
    }
    // Leftover bytes mean that the writer and this parser disagree about the layout or the input
    // size, even if every single read succeeded.
    if (p.Ok() && p.Left() != 0) p.Fail("bytes after the state");
    if (!p.Ok() && why) *why = p.Why();
    return p.Ok();
}

// Reads a single value outside a state. There is no mapping, so instance references hold plain
// ids, as a StateSerializer without a mapping writes them.
bool State_ParseValue(const uint8_t* data, size_t length, ParsedValue* value, std::vector<ParsedObject>* objects,
                      std::string* why)
{
    objects->clear();
    *value = ParsedValue();
    Parser p(data, length, nullptr, objects);
    p.Value(value, 0);
    if (p.Ok() && p.Left() != 0) p.Fail("bytes after the value");
    if (!p.Ok() && why) *why = p.Why();
    return p.Ok();
}

// ---- builder ----

namespace
{

// Turns parsed values into live ones. The made table runs parallel to the object table and is
// filled when a defining value is built; this works because values are built in the order they
// were written, with a definition before its back references.
struct Builder
{
    const std::vector<ParsedObject>& objects;
    QoObjectBase* root;
    std::vector<QoObjectBase*>* made; // object table index -> made object
    bool registerCurves;

    // The indices follow the order of WritePoint.
    CCurvePoint* MakePoint(const ParsedPoint& p)
    {
        auto* point = new CCurvePoint();
        point->posx = p.v[0];
        point->value = p.v[1];
        point->inHandleX = p.v[2];
        point->inHandleY = p.v[3];
        point->outHandleX = p.v[4];
        point->outHandleY = p.v[5];
        return point;
    }
    CAnimCurveChannel* MakeChannel(const ParsedChannel& c)
    {
        auto* channel = new CAnimCurveChannel();
        // The channel gets its own copy, because the parsed text goes away with the parsed state.
        channel->name = Sequence_CopyText(c.name.c_str());
        channel->type = c.type;
        channel->iterations = AnimCurve_ClampIterations(c.iterations);
        std::vector<CCurvePoint*> points;
        points.reserve(c.points.size());
        for (const ParsedPoint& p : c.points)
            points.push_back(MakePoint(p));
        channel->SetPoints(std::move(points));
        return channel;
    }

    // Creates the bare object with its kind's own fields, while the caller adds the variables.
    // Methods are not made here, since they need the function and the owner.
    QoObjectBase* Make(const ParsedObject& o, QoObjectBase* owner)
    {
        QoObjectBase* object = nullptr;
        switch (o.kind)
        {
        case int32_t(ObjectKind::Struct):
            object = Struct_New();
            object->m_className = "___struct___";
            break;
        case SequenceKind::AnimCurve:
        {
            CAnimCurve* curve = registerCurves ? AnimCurve_Create() : new CAnimCurve();
            if (!curve) return nullptr;
            curve->name = Sequence_CopyText(o.name.c_str());
            curve->fromGameData = o.fromGameData;
            std::vector<CAnimCurveChannel*> channels;
            for (const ParsedChannel& c : o.channels)
                channels.push_back(MakeChannel(c));
            curve->SetChannels(std::move(channels));
            object = curve;
            break;
        }
        case SequenceKind::CurveChannel:
            object = MakeChannel(o.channel);
            break;
        case SequenceKind::CurvePoint:
            object = MakePoint(o.point);
            break;
        default:
            return nullptr;
        }
        GC_WriteBarrier(owner, object);
        return object;
    }

    // Overwrites a live value, so the old content is released first. The payload is then zeroed,
    // because some kinds fill only part of it, such as the 32-bit integer.
    void Value(const ParsedValue& p, RValue* out, QoObjectBase* owner)
    {
        out->Free();
        out->v64 = 0;
        out->flags = 0;
        out->kind = p.kind;
        switch (p.kind & KIND_MASK)
        {
        case 0:
        case 13:
            out->val = p.real;
            break;
        case 1:
            // SetString must not find the string kind with no string behind it, so the value is
            // undefined for the call. The saved kind word goes in afterwards to bring back its
            // other bits.
            out->kind = KindWord(ValueKind::Undefined);
            out->SetString(p.text);
            out->kind = p.kind;
            break;
        case 2:
        {
            RefDynamicArrayOfRValue* array = nullptr;
            // This value defines the array, so it is created here. It enters the made table before
            // its elements are built, which lets an element refer back to the array that holds it.
            if (p.obj == ParsedValue::Obj::Table && p.defines)
            {
                const ParsedObject& o = objects[size_t(p.object)];
                array = Array_Create();
                array->m_Owner = owner;
                (*made)[size_t(p.object)] = array;
                GC_WriteBarrier(owner, array);
                if (!o.elements.empty() && array->Resize(int32_t(o.elements.size())))
                    for (size_t i = 0; i < o.elements.size(); ++i)
                        Value(o.elements[i], &array->m_Array[i], array);
            }
            else if (p.obj == ParsedValue::Obj::Table)
            {
                // A further holder of an array already made takes its own reference, so both
                // places share one array as they did when saved.
                array = static_cast<RefDynamicArrayOfRValue*>((*made)[size_t(p.object)]);
                if (array) Array_AddRef(array);
            }
            out->pArray = array;
            GC_WriteBarrier(owner, array);
            break;
        }
        case 3:
        case 10:
            out->v64 = int64_t(p.raw);
            break;
        case 15:
            // The id goes into the lower half; the upper half makes the 64 bits a quiet NaN when
            // read as a double. Id 100001 (0x186A1) becomes 0x7FF80000000186A1.
            out->v64 = int64_t(uint64_t(uint32_t(p.raw)) | 0x7FF8000000000000ull);
            break;
        case 5:
        case 12:
            break;
        case 7:
            out->v32 = p.i32;
            break;
        case 6:
            out->pObj = Object(p, owner);
            GC_WriteBarrier(owner, out->pObj);
            break;
        default:
            // A kind the writer could only name (a vector, an accessor, an iterator).
            Error_Report("Invalid RValue in deserialisation.");
            out->kind = KindWord(ValueKind::Undefined);
            break;
        }
    }

    // Finds or makes the object for a parsed reference. The result may be null: for a saved null,
    // a dropped kind, an instance no longer found, or a function that gives no method.
    QoObjectBase* Object(const ParsedValue& p, QoObjectBase* owner)
    {
        switch (p.obj)
        {
        case ParsedValue::Obj::None:
        case ParsedValue::Obj::Dropped:
            return nullptr;
        case ParsedValue::Obj::Root:
            return root;
        case ParsedValue::Obj::Instance:
        {
            CInstance* instance = Instance_Find(p.instanceId);
            if (!instance)
            {
                const char* name = Object_GetName(p.instanceObject);
                Error_Report("Couldn't find instance %d of object %d (%s) referenced in rollback data.", p.instanceId,
                             p.instanceObject, name ? name : "<undefined>");
            }
            return instance;
        }
        case ParsedValue::Obj::Table:
            break;
        }
        // A back reference takes what its definition made, which may be nothing.
        if (!p.defines) return (*made)[size_t(p.object)];
        const ParsedObject& o = objects[size_t(p.object)];
        QoObjectBase* object = nullptr;
        if (o.kind == int32_t(ObjectKind::Method) && !owner)
        {
            // The whole value is a method (a preference blob): the function's unbound method.
            RValue method;
            if (Method_FromFunctionIndex(&method, o.function)) object = method.pObj;
            (*made)[size_t(p.object)] = object;
            return object;
        }
        if (o.kind == int32_t(ObjectKind::Method))
        {
            RValue method;
            // Asks first whether the function still gives a method. That method is then released,
            // and only the one bound to the owner is kept.
            if (Method_FromFunctionIndex(&method, o.function) && method.pObj)
            {
                // A method of the function bound to the object holding it, then its own self as saved.
                RValue function;
                function.SetReal(double(o.function));
                RValue bound;
                Method_Make(bound, owner, function);
                method.Free();
                if (bound.Is(ValueKind::Object) && bound.pObj) object = bound.pObj;
            }
            (*made)[size_t(p.object)] = object;
            if (object)
            {
                GC_WriteBarrier(owner, object);
                auto* ref = static_cast<CScriptRef*>(object);
                // The saved self replaces the owner that binding put in. It is built after the
                // method entered the made table, so a self that leads back to this method finds
                // it.
                if (o.hasSelf)
                {
                    Value(o.self, &ref->m_boundSelf, object);
                }
                else
                {
                    // The method had no self when saved, so the one from binding is removed.
                    // Unset, not undefined, is what the writer tests for.
                    ref->m_boundSelf.Free();
                    ref->m_boundSelf.v64 = 0;
                    ref->m_boundSelf.kind = MEMBER_KIND_UNSET;
                }
            }
        }
        else
        {
            object = Make(o, owner);
            (*made)[size_t(p.object)] = object;
        }
        // Filled in after the object is in the made table, so cycles through its variables resolve
        // to it. Without an object its variables are skipped too, and what they would have defined
        // stays null.
        if (object) Vars(o.vars, object);
        return object;
    }

    // Makes the object's members those of the saved list: the saved ones are overwritten or
    // created, the rest unset. The list must be in ascending id order.
    void Vars(const ParsedVars& vars, QoObjectBase* object)
    {
        for (const auto& [id, value] : vars)
        {
            // The same choice of storage as in WriteVariables, so a value returns to the place it
            // was read from. A member is created only when neither the fixed slots nor the map has
            // one.
            const bool fixed = object->m_yyvars && id < object->m_fixedCount;
            RValue* slot = nullptr;
            if (fixed)
                slot = &object->m_yyvars[id];
            else if (const MemberMap* map = object->Members(); map && map->m_elements)
                if (MemberMap::Element* e = map->Find(id)) slot = e->value;
            if (!slot) slot = object->FindOrCreateMember(id);
            slot->Free();
            slot->v64 = 0;
            slot->flags = 0;
            const uint32_t k = value.kind & KIND_MASK;
            if (k == 0 || k == 13)
            {
                // A number makes nothing the collector must see: no owner to name.
                slot->kind = value.kind;
                slot->val = value.real;
                continue;
            }
            // The slot holds a valid value while the new one is being built, as building may
            // create objects and nest deeply.
            slot->kind = KindWord(ValueKind::Undefined);
            // Names the object as the owner of whatever is created for this slot. Each push needs
            // its pop, once per member.
            GC_PushCurrentOwner(object);
            Value(value, slot, object);
            GC_PopCurrentOwners(1);
        }
        // Members the saved object did not have did not exist at that frame: they become unset again (only a map
        // holding more members than were saved has any).
        if (MemberMap* map = object->Members(); map && map->m_elements && size_t(map->m_numUsed) > vars.size())
            for (int32_t i = 0; i < map->m_curSize; ++i)
            {
                MemberMap::Element& e = map->m_elements[i];
                if (e.hash == 0 || !e.value || (e.value->kind & KIND_MASK) == MEMBER_KIND_UNSET) continue;
                auto at = std::lower_bound(vars.begin(), vars.end(), e.key,
                                           [](const auto& entry, int32_t key) { return entry.first < key; });
                if (at != vars.end() && at->first == e.key) continue;
                // The element stays in the map with the unset kind, which the writer skips, so the
                // next state again leaves the member out.
                e.value->Free();
                e.value->v64 = 0;
                e.value->flags = 0;
                e.value->kind = MEMBER_KIND_UNSET;
            }
    }
};

} // namespace

// Builds one value with a fresh made table. A caller that passes its own vector gets the created
// objects back in it, by table index, with null for those not made.
void State_MakeValue(const ParsedValue& parsed, const std::vector<ParsedObject>& objects, RValue* out,
                     QoObjectBase* owner, QoObjectBase* root, std::vector<QoObjectBase*>* made, bool registerCurves)
{
    std::vector<QoObjectBase*> local;
    if (!made) made = &local;
    made->assign(objects.size(), nullptr);
    Builder b{objects, root, made, registerCurves};
    b.Value(parsed, out, owner);
}

void State_ApplyVariables(const ParsedVars& vars, const std::vector<ParsedObject>& objects, QoObjectBase* object,
                          QoObjectBase* root, std::vector<QoObjectBase*>* made, bool registerCurves)
{
    // A table of the right size is kept as it is. Records of one state that share the vector
    // therefore share objects: one defined in an earlier record is found by a reference in a later
    // one.
    if (made->size() != objects.size()) made->resize(objects.size(), nullptr);
    Builder b{objects, root, made, registerCurves};
    b.Vars(vars, object);
}

// Puts the fixed fields back but not the variables, which State_ApplyVariables handles. Rebinding
// the object comes first, so that the saved fields overwrite whatever it sets.
void State_ApplyInstanceFields(CInstance* in, const ParsedInstance& r, bool bindObject)
{
    // The layer bit describes where the live instance is now, and the writer cleared it from the
    // state, so it is carried over the restored flags.
    const uint32_t onLayer = in->m_instanceFlags & INSTANCE_FLAG_ON_LAYER;
    if (bindObject) in->SetObject(r.objectIndex, !(r.flags & INSTANCE_FLAG_DEACTIVATED));
    Instance_RestoreFlags(in, (r.flags & ~INSTANCE_FLAG_ON_LAYER) | onLayer);
    in->m_spriteIndex = r.spriteIndex;
    in->m_sequencePosition = r.sequencePos;
    in->m_sequencePositionPrevious = r.lastSequencePos;
    in->m_sequenceDirection = r.sequenceDir;
    in->m_imageIndex = r.imageIndex;
    in->m_imageSpeed = r.imageSpeed;
    in->m_imageXScale = r.xscale;
    in->m_imageYScale = r.yscale;
    in->m_imageAngle = r.angle;
    in->m_imageAlpha = r.alpha;
    in->m_imageBlend = r.blend;
    in->m_maskIndex = r.maskIndex;
    in->m_depth = r.depth;
    in->m_sortDepth = r.currentDepth;
    // The direction (the seventh) is stored through the record, which may still have one to work out.
    float* fields[] = {&in->m_x,         &in->m_y,      &in->m_xstart, &in->m_ystart,   &in->m_xprevious,
                       &in->m_yprevious, nullptr,       &in->m_speed,  &in->m_friction, &in->m_gravityDirection,
                       &in->m_gravity,   &in->m_hspeed, &in->m_vspeed};
    // Index 6, the direction, has a null pointer and is skipped here.
    for (size_t i = 0; i < 13; ++i)
        if (fields[i]) *fields[i] = r.f[i];
    // Stored after the speed and its components, so those already hold the saved values when the
    // direction goes in.
    in->StoreDirection(r.f[6]);
    in->m_bboxLeft = r.bbox[0];
    in->m_bboxRight = r.bbox[1];
    in->m_bboxTop = r.bbox[2];
    in->m_bboxBottom = r.bbox[3];
    if (r.persistent)
        in->m_instanceFlags |= INSTANCE_FLAG_PERSISTENT;
    else
        in->m_instanceFlags &= ~INSTANCE_FLAG_PERSISTENT;
    std::memcpy(in->m_alarms, r.alarms, sizeof r.alarms);
    // Called after the copy, since the alarms were written straight into the array and the note
    // has to be based on the restored values.
    ArmedAlarms_Note(in);
    if (r.hasPath)
    {
        // Path and timeline values go through setters because their record is separate from the
        // instance and may not exist yet, as the null check in WriteInstance shows.
        in->SetPathIndex(r.pathIndex);
        in->SetPathPosition(r.pathPosition);
        in->SetPathPositionPrevious(r.pathPositionPrevious);
        in->SetPathSpeed(r.pathSpeed);
        in->SetPathScale(r.pathScale);
        in->SetPathOrientation(r.pathOrientation);
        in->SetPathEndAction(r.pathEnd);
        in->SetPathOriginX(r.pathXStart);
        in->SetPathOriginY(r.pathYStart);
        in->SetTimelineIndex(r.timelineIndex);
        in->SetTimelinePositionPrevious(r.timelinePrevPosition);
        in->SetTimelinePosition(r.timelinePosition);
        in->SetTimelineSpeed(r.timelineSpeed);
    }
    in->m_layerId = r.layerId;
    in->m_mouseOverState = uint16_t(r.mouseOver);
    in->m_rememberedFrameCount = r.lastImageNumber;
}

} // namespace Rollback
