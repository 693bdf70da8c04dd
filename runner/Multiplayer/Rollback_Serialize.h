// The state of a rollback game as bytes: the writer of the state buffer (frame, managed instances with their fields
// and variables and everything those reach, the previous inputs, the random generator) and of preference blobs, and
// the reader that parses such bytes whole into detached records before anything in the game is touched.
//
// Layout (little-endian, no padding): u64 frame, i32 N, N instance records, the previous inputs of every player,
// the random generator (16 u32 words, u32 index, u32 seed). Values start with their whole kind word; structs, arrays,
// methods and animation curves are numbered in the order they are first written, so shared structures and cycles come
// back shared. References to instances are kept by their position in the record order.
#pragma once

#include "Value/RValue.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

class CInstance;
class QoObjectBase;

namespace Rollback
{

// Little-endian output into a growing byte vector.
class ByteWriter
{
  public:
    ByteWriter() = default;
    // Writes into storage kept from an earlier buffer (its contents are overwritten), so repeated saves neither
    // allocate nor clear memory again.
    explicit ByteWriter(std::vector<uint8_t>&& storage) : m_bytes(std::move(storage)) {}
    void U8(uint8_t v) { Raw(&v, 1); }
    void I16(int16_t v) { Raw(&v, 2); }
    void I32(int32_t v) { Raw(&v, 4); }
    void U32(uint32_t v) { Raw(&v, 4); }
    void U64(uint64_t v) { Raw(&v, 8); }
    void F32(float v) { Raw(&v, 4); }
    void F64(double v) { Raw(&v, 8); }
    void Text(const char* text);
    void Raw(const void* data, size_t size)
    {
        if (m_size + size > m_bytes.size()) Grow(m_size + size);
        std::memcpy(m_bytes.data() + m_size, data, size);
        m_size += size;
    }
    // Room for at most `size` more bytes: write them through the pointer, then Commit where the writing ended.
    uint8_t* Claim(size_t size)
    {
        if (m_size + size > m_bytes.size()) Grow(m_size + size);
        return m_bytes.data() + m_size;
    }
    void Commit(const uint8_t* end) { m_size = size_t(end - m_bytes.data()); }
    void PatchI32(size_t at, int32_t v) { std::memcpy(m_bytes.data() + at, &v, 4); }
    size_t Size() const { return m_size; }
    // The bytes written (the vector is cut to them).
    std::vector<uint8_t>& Bytes()
    {
        m_bytes.resize(m_size);
        return m_bytes;
    }
    void Reserve(size_t n)
    {
        if (m_bytes.size() < n) m_bytes.resize(n);
    }

  private:
    void Grow(size_t needed);
    std::vector<uint8_t> m_bytes;
    size_t m_size = 0;
};

class StateSerializer
{
  public:
    // `mapping`: the saved instance ids in record order (state buffers); null for preference blobs, whose instance
    // references keep their ids.
    StateSerializer(ByteWriter& out, const std::vector<int32_t>* mapping);
    void WriteInstance(CInstance* instance);
    void WriteVariables(QoObjectBase* object, QoObjectBase* root);
    void WriteValue(const RValue& value, QoObjectBase* root);
    void WriteObject(QoObjectBase* object, QoObjectBase* root);
    // Writes the reference header; true when the object's contents must follow.
    bool WriteObjectRef(const void* object, bool isRoot);

  private:
    void WriteCurve(QoObjectBase* curve);
    ByteWriter& m_out;
    std::vector<std::pair<int32_t, int32_t>> m_positions;                  // (instance id, position), sorted
    std::vector<std::vector<std::pair<int32_t, const RValue*>>> m_members; // one list per nesting level
    struct MemberOrder
    {
        std::vector<int32_t> keys;  // the ids of the last object written at this level, in slot order
        std::vector<int32_t> order; // their positions in id order
    };
    std::vector<MemberOrder> m_orders; // one per nesting level
    size_t m_depth = 0;
    bool m_haveMapping;
    struct RefTable;
    std::shared_ptr<RefTable> m_refs;
};

// ---- Parsed (detached) form ----

struct ParsedValue;
using ParsedVars = std::vector<std::pair<int32_t, ParsedValue>>;

// One value as read. Objects point into the parse's object table; the value that first wrote an object defines it.
struct ParsedValue
{
    uint32_t kind = 5;
    double real = 0;
    uint64_t raw = 0; // pointer and int64 payloads; reference payload (the instance id)
    int32_t i32 = 0;
    const char* text = ""; // zero-terminated, inside the parsed bytes (which must outlive the parse)
    // Arrays, structs and methods.
    enum class Obj : uint8_t
    {
        None,     // a null struct or array
        Table,    // object `object` of the table
        Root,     // the instance whose record holds the value
        Instance, // an instance by id (instanceId, instanceObject)
        Dropped,  // a kind the reader cannot make: reads as a null object
    } obj = Obj::None;
    int32_t object = -1;
    bool defines = false;
    int32_t instanceId = -1, instanceObject = -1;

    // Back to the state of a new value, field by field (storage kept from an earlier parse is filled again without
    // building a whole temporary first).
    void Clear()
    {
        kind = 5;
        real = 0;
        raw = 0;
        i32 = 0;
        text = "";
        obj = Obj::None;
        object = -1;
        defines = false;
        instanceId = -1;
        instanceObject = -1;
    }
};

struct ParsedPoint
{
    float v[6] = {};
};
struct ParsedChannel
{
    std::string name;
    int32_t type = 0, iterations = 0;
    std::vector<ParsedPoint> points;
};

struct ParsedObject
{
    int32_t kind = 0; // 0 struct, 3 method, 5 array, 11 curve, 12 channel, 13 point
    bool numbered = true;
    // method
    int32_t function = -1;
    bool hasSelf = false;
    ParsedValue self;
    // curve, channel, point
    std::string name;
    bool fromGameData = false;
    std::vector<ParsedChannel> channels;
    ParsedChannel channel;
    ParsedPoint point;
    // array elements
    std::vector<ParsedValue> elements;
    ParsedVars vars;
};

struct ParsedInstance
{
    uint32_t flags = 0;
    int32_t objectIndex = -1, spriteIndex = -1;
    float sequencePos = 0, lastSequencePos = 0, sequenceDir = 0, imageIndex = 0, imageSpeed = 0;
    float xscale = 0, yscale = 0, angle = 0, alpha = 0;
    uint32_t blend = 0;
    int32_t maskIndex = -1;
    float depth = 0, currentDepth = 0;
    float f[13] = {};   // x, y, xstart, ystart, xprevious, yprevious, direction, speed, friction, gravity direction,
                        // gravity, hspeed, vspeed
    float bbox[4] = {}; // left, right, top, bottom
    int32_t persistent = 0;
    int32_t alarms[12] = {};
    bool hasPath = false;
    int32_t pathIndex = -1;
    float pathPosition = 0, pathPositionPrevious = 0, pathSpeed = 0, pathScale = 0, pathOrientation = 0;
    int32_t pathEnd = 0;
    float pathXStart = 0, pathYStart = 0;
    int32_t timelineIndex = -1;
    float timelinePrevPosition = 0, timelinePosition = 0, timelineSpeed = 0;
    int32_t layerId = -1;
    int16_t mouseOver = 0;
    float lastImageNumber = 0;
    ParsedVars vars;
};

// A whole state buffer, parsed.
struct ParsedState
{
    uint64_t frame = 0;
    std::vector<ParsedInstance> instances;
    std::vector<ParsedObject> objects;
    std::vector<uint8_t> inputs;
    uint32_t random[18] = {};
};

// Limits of what the reader accepts.
inline constexpr int32_t kStateMaxCount = 1 << 24;
inline constexpr int32_t kStateMaxDepth = 512;

// Parses a state buffer whose previous inputs take `inputBytes` bytes, against the id list handed out with it (the
// instance mapping; empty for none). False with the reason when the bytes are not a whole, valid state: counts and
// lengths past the bytes left or the caps, unknown value kinds or reference kinds, back references to numbers never
// given or of another kind, method functions the game does not have, variables the game does not name, nesting past
// the cap, or bytes left over.
bool State_Parse(const uint8_t* data, size_t length, size_t inputBytes, const std::vector<int32_t>& mapping,
                 ParsedState* out, std::string* why);
// Parses the id list handed out with a state (i32 count, then the ids).
bool State_ParseIdList(const uint8_t* data, size_t length, std::vector<int32_t>* ids);
// Parses one value (a preference blob).
bool State_ParseValue(const uint8_t* data, size_t length, ParsedValue* value, std::vector<ParsedObject>* objects,
                      std::string* why);

// Builds the value of a parsed value: structs, arrays, methods and curves are made anew (registered against `owner`);
// `root` stands for the root object; instances are looked up by id. With `registerCurves` off, curves stay out of the
// game's curve table.
void State_MakeValue(const ParsedValue& parsed, const std::vector<ParsedObject>& objects, RValue* out,
                     QoObjectBase* owner, QoObjectBase* root, std::vector<QoObjectBase*>* made, bool registerCurves);
// Writes parsed variables into an object (each member released first).
void State_ApplyVariables(const ParsedVars& vars, const std::vector<ParsedObject>& objects, QoObjectBase* object,
                          QoObjectBase* root, std::vector<QoObjectBase*>* made, bool registerCurves);

// The field part of a parsed record into an instance (flags but the on-layer bit, fields, path state).
void State_ApplyInstanceFields(CInstance* instance, const ParsedInstance& record, bool bindObject);

} // namespace Rollback
