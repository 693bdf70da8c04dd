// Desync tools: the summary of a state buffer and the field-by-field difference of two states of one frame, both read
// with the state parser into detached records (nothing enters the room).
#include "Multiplayer/Rollback_Game.h"
#include "Multiplayer/Rollback_Input.h"
#include "Multiplayer/Rollback_Serialize.h"

#include "Object/Object_Main.h"
#include "Platform/Console.h"
#include "Value/Value_Error.h"
#include "Collector/MemberNames.h"

#include <cinttypes>
#include <cstring>
#include <set>
#include <sstream>
#include <string>

namespace
{

using Rollback::ParsedObject;
using Rollback::ParsedState;
using Rollback::ParsedValue;
using Rollback::ParsedVars;

// The id list a state was written with is not at hand here: the records' instance references read by position.
bool ParseDetached(const uint8_t* data, int32_t length, ParsedState* out, std::string* why)
{
    // The fixed header is the 8-byte frame number and the 4-byte instance count, 12 bytes in all.
    // A refusal here or at the count leaves why as it was.
    if (!data || length < 12) return false;
    int32_t n = 0;
    std::memcpy(&n, data + 8, 4);
    // The count sizes the list below, so it is bounded first.
    if (n < 0 || n > Rollback::kStateMaxCount) return false;
    std::vector<int32_t> positions;
    // Record i gets the id i: three instances give the list 0, 1, 2, whatever ids the game used
    // for them.
    positions.resize(size_t(n));
    for (int32_t i = 0; i < n; ++i)
        positions[size_t(i)] = i;
    // The input bytes are saved without a count of their own, so their size is taken from the
    // running game's input buffer.
    return Rollback::State_Parse(data, size_t(length), RollbackInput_AllPrevious().size(), positions, out, why);
}

const char* ObjectName(int32_t index)
{
    // The result is printed with %s and must not be null, so an unnamed object gets a fixed text.
    const char* name = Object_GetName(index);
    return name ? name : "<undefined>";
}

const char* VarName(int32_t id)
{
    const char* name = Variable_GetName(0, id);
    return name ? name : "<unknown variable>";
}

// Walks two parsed states side by side and prints the differences, base value first. Instance
// compares the plain fields and goes through VarMap into Value, which branches into Array and
// Object and is called again for nested values. m_pos and m_name label the lines with the instance
// being walked. One StateDiff serves a whole comparison, because the seen sets must carry over
// from one instance to the next.
class StateDiff
{
  public:
    StateDiff(const ParsedState& base, const ParsedState& rollback) : m_base(base), m_rollback(rollback) {}

    // Pairs record n of one state with record n of the other. n must be below both counts, which
    // StateDiff_Compare ensures by comparing the counts first.
    void Instance(int32_t n)
    {
        const auto& a = m_base.instances[size_t(n)];
        const auto& b = m_rollback.instances[size_t(n)];
        m_pos = n;
        m_name = ObjectName(a.objectIndex);
        U("m_Instflags", a.flags, b.flags);
        I("i_objectindex", a.objectIndex, b.objectIndex);
        I("i_spriteindex", a.spriteIndex, b.spriteIndex);
        F("i_sequencePos", a.sequencePos, b.sequencePos);
        F("i_lastSequencePos", a.lastSequencePos, b.lastSequencePos);
        F("i_sequenceDir", a.sequenceDir, b.sequenceDir);
        F("i_imageindex", a.imageIndex, b.imageIndex);
        F("i_imagespeed", a.imageSpeed, b.imageSpeed);
        F("i_imagescalex", a.xscale, b.xscale);
        F("i_imagescaley", a.yscale, b.yscale);
        F("i_imageangle", a.angle, b.angle);
        F("i_imagealpha", a.alpha, b.alpha);
        U("i_imageblend", a.blend, b.blend);
        I("i_maskindex", a.maskIndex, b.maskIndex);
        F("i_depth", a.depth, b.depth);
        F("i_currentdepth", a.currentDepth, b.currentDepth);
        static const char* const kFields[] = {"i_x",         "i_y",         "i_xstart", "i_ystart",   "i_xprevious",
                                              "i_yprevious", "i_direction", "i_speed",  "i_friction", "i_gravitydir",
                                              "i_gravity",   "i_hspeed",    "i_vspeed"};
        // The names follow the order of the f array, which starts with x and y. A change to the
        // array needs the same change in kFields and in the bound.
        for (int i = 0; i < 13; ++i)
            F(kFields[i], a.f[i], b.f[i]);
        static const char* const kBox[] = {"i_bbox.left", "i_bbox.right", "i_bbox.top", "i_bbox.bottom"};
        for (int i = 0; i < 4; ++i)
            F(kBox[i], a.bbox[i], b.bbox[i]);
        I("persistent", a.persistent ? 1 : 0, b.persistent ? 1 : 0);
        for (int i = 0; i < 12; ++i)
            I("timer[]", a.alarms[i], b.alarms[i]);
        // Path fields are compared only when both records have a path. A path on one side alone is
        // reported as a difference in presence.
        if (a.hasPath && b.hasPath)
        {
            I("pPath->i_pathindex", a.pathIndex, b.pathIndex);
            F("pPath->i_pathposition", a.pathPosition, b.pathPosition);
            F("pPath->i_pathpositionprevious", a.pathPositionPrevious, b.pathPositionPrevious);
            F("pPath->i_pathspeed", a.pathSpeed, b.pathSpeed);
            F("pPath->i_pathscale", a.pathScale, b.pathScale);
            F("pPath->i_pathorientation", a.pathOrientation, b.pathOrientation);
            I("pPath->i_pathend", a.pathEnd, b.pathEnd);
            F("pPath->i_pathxstart", a.pathXStart, b.pathXStart);
            F("pPath->i_pathystart", a.pathYStart, b.pathYStart);
            I("pPath->i_timelineindex", a.timelineIndex, b.timelineIndex);
            F("pPath->i_timelineprevposition", a.timelinePrevPosition, b.timelinePrevPosition);
            F("pPath->i_timelineposition", a.timelinePosition, b.timelinePosition);
            F("pPath->i_timelinespeed", a.timelineSpeed, b.timelineSpeed);
        }
        else if (a.hasPath != b.hasPath)
        {
            Out("Diff in paths %d: orig path exists: %d rollback path exists: %d\n", n, a.hasPath ? 1 : 0,
                b.hasPath ? 1 : 0);
        }
        I("m_nLayerID", a.layerId, b.layerId);
        I("m_nMouseOver", a.mouseOver, b.mouseOver);
        F("i_lastImageNumber", a.lastImageNumber, b.lastImageNumber);
        // Two empty maps count as equal, and one empty map gives a single line about presence
        // instead of a walk.
        if (!a.vars.empty() && !b.vars.empty())
            VarMap("varMap", a.vars, b.vars);
        else if (a.vars.empty() != b.vars.empty())
            Out("Diff in varMaps [%d]: orig varMap exists: %u rollback varMap exists: %u\n", n,
                a.vars.empty() ? 0u : 1u, b.vars.empty() ? 0u : 1u);
    }

  private:
    // The format attribute lets the compiler check the arguments of each call against its text.
    // Positions count from 1, as a static member has no hidden this argument.
    static void Out(const char* format, ...) __attribute__((format(printf, 1, 2)))
    {
        va_list args;
        va_start(args, format);
        g_MainConsole->VOutput(format, args);
        va_end(args);
    }
    void U(const char* field, uint32_t a, uint32_t b)
    {
        if (a != b) Out("Instance %d (%s) diff in %s: %u %u\n", m_pos, m_name, field, a, b);
    }
    void I(const char* field, int32_t a, int32_t b)
    {
        if (a != b) Out("Instance %d (%s) diff in %s: %d %d\n", m_pos, m_name, field, a, b);
    }
    void F(const char* field, float a, float b)
    {
        // NaN is unequal even to itself, so a plain comparison would report two NaN values as a
        // difference. The a != a test finds NaN, and a pair of them passes as equal.
        if (a != b && !(a != a && b != b)) Out("Instance %d (%s) diff in %s: %f %f\n", m_pos, m_name, field, a, b);
    }

    void VarMap(const std::string& path, const ParsedVars& a, const ParsedVars& b)
    {
        size_t i = 0;
        for (; i < a.size() && i < b.size(); ++i)
        {
            if (a[i].first != b[i].first)
            {
                Out("Instance %d (%s) diff in variable ids %s: %d %d\n", m_pos, m_name,
                    (path + "." + VarName(a[i].first)).c_str(), a[i].first, b[i].first);
                // Values under different ids belong to different variables, so they are not
                // compared.
                continue;
            }
            Value(path + "." + VarName(a[i].first), a[i].second, b[i].second);
        }
        if (i < a.size() || i < b.size())
            Out("Diff in number of hashmap elements [%d]: orig iter state: %u rollback iter state: %u\n", m_pos,
                unsigned(a.size() > b.size() ? b.size() : i), unsigned(b.size() > a.size() ? a.size() : i));
    }

    // Checks the kind, then the shape of the graph, then the content. Each level extends path, so
    // a printed line names the whole way to the value, in the form varMap.name[2].
    void Value(const std::string& path, const ParsedValue& a, const ParsedValue& b)
    {
        const uint32_t ka = a.kind & 0xFFFFFF, kb = b.kind & 0xFFFFFF;
        // The whole kind word is compared, including the bits the mask drops. Past this point ka
        // therefore holds for both values.
        if (a.kind != b.kind)
        {
            Out("Instance %d (%s) diff in kind of rvalues of %s: %d %d\n", m_pos, m_name, path.c_str(), int(a.kind),
                int(b.kind));
            return;
        }
        // Shared and cyclic structures are walked once; a graph whose shape differs says so.
        if (a.obj == ParsedValue::Obj::Table || b.obj == ParsedValue::Obj::Table)
        {
            // insert answers false in second for an index that is already there, so seen means met
            // earlier in this comparison. Each state has its own set because the indexes belong to
            // that state's own object table.
            const bool seenA = a.obj == ParsedValue::Obj::Table && !m_seenBase.insert(a.object).second;
            const bool seenB = b.obj == ParsedValue::Obj::Table && !m_seenRollback.insert(b.object).second;
            if (seenA != seenB)
            {
                Out("Instance %d (%s) diff in graph structure: orig instance seen: %u rollback instance seens: %u\n",
                    m_pos, m_name, seenA ? 1u : 0u, seenB ? 1u : 0u);
                return;
            }
            // The entry was walked before or is being walked further up the stack. Stopping here
            // ends the recursion on a cycle, such as a struct that holds itself.
            if (seenA) return;
        }
        switch (ka)
        {
        case 0:
            // Compared at float precision: 1.0 and 1.0 + 1e-12 round to the same float and count
            // as equal.
            if (float(a.real) != float(b.real))
                Out("Instance %d (%s) diff in %s: %f %f\n", m_pos, m_name, path.c_str(), float(a.real), float(b.real));
            break;
        case 1:
            if (std::strcmp(a.text, b.text) != 0)
                Out("Instance %d (%s) diff in %s: %s %s\n", m_pos, m_name, path.c_str(), a.text, b.text);
            break;
        case 2:
            Array(path, a, b);
            break;
        case 3:
        case 10:
        case 15:
            if (a.raw != b.raw)
                Out("Instance %d (%s) diff in %s: %" PRIu64 " %" PRIu64 "\n", m_pos, m_name, path.c_str(), a.raw,
                    b.raw);
            break;
        case 5:
        case 12:
            break;
        case 6:
            Object(path, a, b);
            break;
        case 7:
            I(path.c_str(), a.i32, b.i32);
            break;
        case 13:
            I(path.c_str(), int32_t(a.real), int32_t(b.real));
            break;
        // A kind without a branch ends up here, so a kind added to the state format needs a case
        // of its own.
        default:
            Error_Report("Type unknown\n");
            break;
        }
        (void)kb;
    }

    // Null means the value does not point into the object table. v must come from s, since its
    // index has no meaning in the other state.
    const ParsedObject* Obj(const ParsedState& s, const ParsedValue& v)
    {
        return v.obj == ParsedValue::Obj::Table ? &s.objects[size_t(v.object)] : nullptr;
    }

    void Array(const std::string& path, const ParsedValue& a, const ParsedValue& b)
    {
        const ParsedObject* x = Obj(m_base, a);
        const ParsedObject* y = Obj(m_rollback, b);
        if (!x && !y) return;
        if (!x || !y)
        {
            Out("Instance %d (%s) diff in %s arrays: %d %d\n", m_pos, m_name, path.c_str(), x ? 1 : 0, y ? 1 : 0);
            return;
        }
        if (x->elements.size() != y->elements.size())
        {
            Out("Instance %d (%s) diff in %s array lengths: %d %d\n", m_pos, m_name, path.c_str(),
                int(x->elements.size()), int(y->elements.size()));
            // Unequal lengths stop the comparison, which also keeps the loop below inside both
            // arrays.
            return;
        }
        for (size_t i = 0; i < x->elements.size(); ++i)
            Value(path + "[" + std::to_string(i) + "]", x->elements[i], y->elements[i]);
    }

    void Object(const std::string& path, const ParsedValue& a, const ParsedValue& b)
    {
        // At least one side is outside the object table, so there are no contents to walk on both
        // sides. Such values are compared by obj and instanceId alone.
        if (a.obj != ParsedValue::Obj::Table || b.obj != ParsedValue::Obj::Table)
        {
            const bool nullA = a.obj == ParsedValue::Obj::None || a.obj == ParsedValue::Obj::Dropped;
            const bool nullB = b.obj == ParsedValue::Obj::None || b.obj == ParsedValue::Obj::Dropped;
            if (nullA != nullB || a.obj != b.obj || a.instanceId != b.instanceId)
                Out("Instance %d (%s) diff in %s ojbs: %d %d\n", m_pos, m_name, path.c_str(), a.instanceId,
                    b.instanceId);
            return;
        }
        const ParsedObject& x = m_base.objects[size_t(a.object)];
        const ParsedObject& y = m_rollback.objects[size_t(b.object)];
        if (x.kind != y.kind)
        {
            Out("Instance %d (%s) diff in %s kind: %u %u\n", m_pos, m_name, path.c_str(), unsigned(x.kind),
                unsigned(y.kind));
            return;
        }
        if (x.kind == 3)
        {
            I((path + ".function").c_str(), x.function, y.function);
            // self can lead back to a struct that holds this function; the seen sets in Value end
            // that loop.
            if (x.hasSelf && y.hasSelf) Value(path + ".self", x.self, y.self);
        }
        else if (x.kind == 11)
        {
            if (x.name != y.name)
                Out("Instance %d (%s) diff in %s: %s %s\n", m_pos, m_name, (path + ".name").c_str(), x.name.c_str(),
                    y.name.c_str());
            I((path + ".channelCount").c_str(), int32_t(x.channels.size()), int32_t(y.channels.size()));
            I((path + ".fromGameData").c_str(), x.fromGameData, y.fromGameData);
            if (x.channels.size() == y.channels.size())
                for (size_t i = 0; i < x.channels.size(); ++i)
                    Channel(path + ".channels[" + std::to_string(i) + "]", x.channels[i], y.channels[i]);
        }
        else if (x.kind == 12)
        {
            Channel(path, x.channel, y.channel);
        }
        else if (x.kind == 13)
        {
            Point(path, x.point, y.point);
        }
        // Member variables are compared for every object kind, in addition to the fields chosen by
        // kind above.
        if (!x.vars.empty() && !y.vars.empty())
            VarMap(path + ".varMap", x.vars, y.vars);
        else if (x.vars.empty() != y.vars.empty())
            Out("Instance %d (%s) diff in %s obj varmaps: 0x%x 0x%x\n", m_pos, m_name, path.c_str(),
                unsigned(x.vars.size()), unsigned(y.vars.size()));
    }

    void Channel(const std::string& path, const Rollback::ParsedChannel& a, const Rollback::ParsedChannel& b)
    {
        if (a.name != b.name)
            Out("Instance %d (%s) diff in %s: %s %s\n", m_pos, m_name, (path + ".name").c_str(), a.name.c_str(),
                b.name.c_str());
        I((path + ".type").c_str(), a.type, b.type);
        I((path + ".iterations").c_str(), a.iterations, b.iterations);
        I((path + ".pointCount").c_str(), int32_t(a.points.size()), int32_t(b.points.size()));
        if (a.points.size() != b.points.size()) return;
        for (size_t i = 0; i < a.points.size(); ++i)
            Point(path + ".points[" + std::to_string(i) + "]", a.points[i], b.points[i]);
    }

    void Point(const std::string& path, const Rollback::ParsedPoint& a, const Rollback::ParsedPoint& b)
    {
        for (int i = 0; i < 6; ++i)
            F(path.c_str(), a.v[i], b.v[i]);
    }

    // Only references are kept, so both parsed states must outlive the diff.
    const ParsedState& m_base;
    const ParsedState& m_rollback;
    int32_t m_pos = 0;
    const char* m_name = "";
    // Table indexes already walked. An object shared by two instances is compared under the first
    // of them only.
    std::set<int32_t> m_seenBase, m_seenRollback;
};

} // namespace

// The frame and the size are printed even for a buffer that does not parse; the rest needs a full
// parse.
void Rollback_LogStateSummary(const uint8_t* buffer, int32_t length)
{
    tagIConsole* out = g_MainConsole;
    uint64_t frame = 0;
    // The copy avoids a misaligned 64-bit read. A null buffer or one under 8 bytes shows frame 0.
    if (buffer && length >= 8) std::memcpy(&frame, buffer, 8);
    out->Output("** state summary **\n");
    out->Output("current frame: %llu\n", (unsigned long long)frame);
    out->Output("size: %d bytes\n\n", length);
    ParsedState s;
    std::string why;
    if (!ParseDetached(buffer, length, &s, &why)) return;
    out->Output("number of instances: %d\n", int(s.instances.size()));
    for (const auto& r : s.instances)
        out->Output("- %s, x: %4f, y: %4f\n", ObjectName(r.objectIndex), double(r.f[0]), double(r.f[1]));
    out->Output("\n");
    out->Output("\ninput data:\n");
    for (uint8_t b : s.inputs)
        out->Output("%02x ", b);
    out->Output("\n");
    out->Output("random state:\n");
    // The generator takes 18 words: 0 to 15 are its state, 16 the index and 17 the seed, in the
    // order Rollback_SaveState writes them.
    out->Output("seed: %d\n", int32_t(s.random[17]));
    out->Output("index: %d\n", int32_t(s.random[16]));
    out->Output("state: ");
    for (int i = 0; i < 16; ++i)
        out->Output("%04x ", s.random[i]);
    out->Output("\n");
}

// Goes from coarse to fine: first differing byte, frame number, length, then the fields. The early
// stages need no parsing, so they still give a result when a state does not read.
void StateDiff_Compare(const uint8_t* base, int32_t baseLength, const uint8_t* rollback, int32_t rollbackLength)
{
    tagIConsole* out = g_MainConsole;
    out->Output("============= Diff =============\n");
    const int32_t shorter = baseLength < rollbackLength ? baseLength : rollbackLength;
    int32_t at = 0;
    // If the shorter buffer is a prefix of the longer one, at ends as the shorter length: 100 and
    // 120 bytes with the same first 100 give 100. Identical buffers give their full length.
    while (at < shorter && base[at] == rollback[at])
        ++at;
    out->Output("Diff at byte position %d\n", at);
    uint64_t fa = 0, fb = 0;
    if (baseLength >= 8) std::memcpy(&fa, base, 8);
    if (rollbackLength >= 8) std::memcpy(&fb, rollback, 8);
    if (fa != fb)
        out->Output("Diff in current frame: base: %llu rollback: %llu\n", (unsigned long long)fa,
                    (unsigned long long)fb);
    if (baseLength != rollbackLength)
        out->Output("Diff in state len: base: %d rollback: %d\n", baseLength, rollbackLength);
    ParsedState a, b;
    std::string why;
    const bool okA = ParseDetached(base, baseLength, &a, &why);
    if (!okA) out->Output("Couldn't deserialize orig instances\n");
    const bool okB = ParseDetached(rollback, rollbackLength, &b, &why);
    if (!okB) out->Output("Couldn't deserialize rollback instances\n");
    if (okA && okB)
    {
        // Records are paired by position, so one extra instance would shift the pairs behind it.
        // With different counts only the counts are printed.
        if (a.instances.size() != b.instances.size())
        {
            out->Output("Diff in number of instances: %d != %d\n", int(a.instances.size()), int(b.instances.size()));
        }
        else
        {
            StateDiff diff(a, b);
            for (size_t n = 0; n < a.instances.size(); ++n)
                diff.Instance(int32_t(n));
        }
    }
    out->Output("=========== End Diff ===========\n");
}
