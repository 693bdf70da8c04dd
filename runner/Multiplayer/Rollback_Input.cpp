// Rollback input definitions, packing and the input structs.
#include "Multiplayer/Rollback_Input.h"

#include "Collector/MemberMap.h"
#include "Collector/Object_Kinds.h"
#include "Collector/QoObjectBase.h"
#include "Drawing/Draw_Views.h"
#include "Input/Gamepad.h"
#include "Input/IO_Input.h"
#include "Platform/Console.h"
#include "Value/Value_Array.h"
#include "Value/Value_Error.h"
#include "Value/RValue.h"
#include "Collector/MemberNames.h"

#include <map>
#include <set>
#include <unordered_map>

namespace
{

// Holds everything this code keeps between calls. A definition sets the bit layout, PackLocal
// samples devices into local, callers fill allCurrent through its accessor, CommitFrame splits
// that into one record per player, and BuildStruct decodes the records into script structs. Mocks
// skip the packing and are read from the devices when a struct is built.
struct RollbackInputState
{
    // The order of entries is the bit layout: a record carries no labels or codes, so it can be
    // read only with the same entries in the same order.
    std::vector<RollbackInputEntry> definition;
    // Bytes per player record, not bits. It changes together with the definition, while the
    // buffers below keep their old lengths until RollbackInput_Resize runs.
    int32_t size = 0;
    int32_t players = 0;
    std::vector<uint8_t> local;
    std::vector<std::vector<uint8_t>> current, previous;
    // All records back to back, player p starting at byte p * size. CommitFrame indexes both
    // buffers by the same offsets, so they need equal lengths.
    std::vector<uint8_t> allCurrent, allPrevious;
    std::map<int32_t, std::vector<RollbackInputEntry>> mocks;
};

// One state for the whole program, built on the first call. References handed out by the accessors
// stay bound to it, even across RollbackInput_Clear.
RollbackInputState& S()
{
    static RollbackInputState state;
    return state;
}

// Counts the bits needed for values 0 to maximum by halving until 1 is left: 250 takes seven
// halvings, giving 8 bits, 500 gives 9 and 16000 gives 14. Zero or less still gives 1.
int32_t BitsFor(int32_t maximum)
{
    int32_t n = 1;
    for (int32_t v = maximum; v > 1; v /= 2)
        ++n;
    return n;
}

const int32_t kTriggerWidth = BitsFor(250);
const int32_t kAxisWidth = BitsFor(500);
const int32_t kWindowWidth = BitsFor(16000);

// The gap at 32775 and 32776 is deliberate in the ranges: those two codes carry an analog value
// and belong to IsTrigger.
bool IsGamepadButton(int32_t code)
{
    return (code >= 32769 && code <= 32774) || (code >= 32777 && code <= 32784);
}
bool IsTrigger(int32_t code)
{
    return code == 32775 || code == 32776;
}
bool IsAxis(int32_t code)
{
    return code >= 32785 && code <= 32788;
}
bool IsMouseRoom(int32_t code)
{
    return code == 40960 || code == 40961;
}
bool IsWindow(int32_t code)
{
    return code == 40962 || code == 40963;
}

// Codes outside 0 to 255 read as not pressed and never reach the key lookup.
bool KeyDown(int32_t code)
{
    return code >= 0 && code <= 255 && IO_KeyDown(code);
}

// Reads one code from the devices as the unsigned number that is packed. The scaling here and the
// decoding in RollbackInput_BuildStruct are inverses and must change together.
uint32_t Sample(int32_t code)
{
    // Codes 1 to 5 are taken as mouse buttons before the keyboard fallback at the end can see
    // them.
    if (code >= 1 && code <= 5) return IO_MouseButtonDown(code, 0) ? 1 : 0;
    if (IsGamepadButton(code))
        return Gamepad_Count() > 0 && Gamepad_IsButtonDown(0, Gamepad_MapButtonCode(0, code)) ? 1 : 0;
    // A trigger at 0.5 becomes 125 of 250; the cast cuts off the fraction.
    if (IsTrigger(code))
        return Gamepad_Count() > 0 ? uint32_t(int32_t(Gamepad_GetButtonValue(0, Gamepad_MapButtonCode(0, code)) * 250))
                                   : 0;
    // Shifts the axis range -1 to 1 onto 0 to 500, so that no sign has to be packed: -1 gives 0,
    // centre gives 250 and 1 gives 500.
    if (IsAxis(code))
        return Gamepad_Count() > 0
                   ? uint32_t(int32_t((Gamepad_GetAxisValue(0, Gamepad_MapAxisCode(0, code)) + 1) * 500 * 0.5))
                   : 0;
    if (IsMouseRoom(code))
    {
        int32_t x = 0, y = 0;
        if (code == 40960)
            View_WindowToRoom(Device_GetRawX(0), 0, x, y);
        else
            View_WindowToRoom(0, Device_GetRawY(0), x, y);
        // Room coordinates can be negative. The cast keeps all 32 bits, so -5 travels as
        // 4294967291 and turns back into -5 when decoded as int32_t.
        return uint32_t(code == 40960 ? x : y);
    }
    if (IsWindow(code)) return uint32_t(code == 40962 ? Device_GetRawX(0) : Device_GetRawY(0));
    if (code == 40964) return IO_WheelUp(0) ? 1 : 0;
    if (code == 40965) return IO_WheelDown(0) ? 1 : 0;
    return KeyDown(code) ? 1 : 0;
}

// Sets a member of a struct by name (the name is added to the name table when new).
void SetReal(QoObjectBase* object, const std::string& name, double value)
{
    object->SetMemberReal(name.c_str(), value, VALUE_FLAGS_NEW_VARIABLE);
}

void SetBool(QoObjectBase* object, const std::string& name, bool value)
{
    object->SetMemberBool(name.c_str(), value ? 1 : 0, VALUE_FLAGS_NEW_VARIABLE);
}

} // namespace

// Packing, decoding and the size check all take their widths from here, which keeps their bit
// offsets in step. Anything not listed, such as keys, buttons and the wheel, is a single on/off
// bit.
int32_t RollbackInput_Width(int32_t code)
{
    if (IsTrigger(code)) return kTriggerWidth;
    if (IsAxis(code)) return kAxisWidth;
    if (IsMouseRoom(code)) return 32;
    if (IsWindow(code)) return kWindowWidth;
    return 1;
}

// Writes the highest bit of the value first, while positions inside a byte count from its lowest
// bit. Value 6 (binary 110) with width 3 at position 6 sets bits 6 and 7 of byte 0 and clears bit
// 0 of byte 1. Bits of the value above width are dropped.
void RollbackInput_PutBits(uint8_t* record, int32_t at, int32_t width, uint32_t value)
{
    for (int32_t i = 0; i < width; ++i)
    {
        const int32_t bit = at + i;
        const bool on = (value >> (width - 1 - i)) & 1u;
        // Zero bits are cleared explicitly, so a field can be overwritten without wiping the
        // record first.
        if (on)
            record[bit / 8] = uint8_t(record[bit / 8] | (1u << (bit % 8)));
        else
            record[bit / 8] = uint8_t(record[bit / 8] & ~(1u << (bit % 8)));
    }
}

// Mirror of RollbackInput_PutBits: each step shifts the result up and appends the next bit, so
// bits 1, 1, 0 give 1, 3, 6.
uint32_t RollbackInput_GetBits(const uint8_t* record, int32_t at, int32_t width)
{
    uint32_t value = 0;
    for (int32_t i = 0; i < width; ++i)
    {
        const int32_t bit = at + i;
        value = (value << 1) | ((record[bit / 8] >> (bit % 8)) & 1u);
    }
    return value;
}

// Gathers the entries into a local list and checks their size before touching the state, so a
// definition that is too large leaves the previous one in force. Call RollbackInput_Resize
// afterwards to match the buffers to the new size.
void RollbackInput_DefineFromStruct(QoObjectBase* definition)
{
    RollbackInputState& s = S();
    if (!definition || !definition->Members())
    {
        Error_Report("Empty input definition.");
        return;
    }
    std::vector<RollbackInputEntry> entries;
    auto push = [&](const char* label, const RValue& v)
    {
        if (!v.Is(ValueKind::Real))
        {
            Error_Report("Input definition with label %s is not a real value or array of reals.", label);
            return;
        }
        entries.push_back({label, int32_t(v.val)});
    };
    // An array adds one entry per element under the same label, which is how several keys drive
    // one input name. Each entry has its own bits in the record.
    Rollback_ForEachMember(definition,
                           [&](const char* name, const RValue& v)
                           {
                               if (v.Is(ValueKind::Array) && v.pArray)
                               {
                                   for (int32_t i = 0; i < Array_GetLength(v.pArray); ++i)
                                       push(name, *Array_GetElement(v.pArray, i));
                               }
                               else
                               {
                                   push(name, v);
                               }
                           });
    // The limit works out at 56 bits per player: that is 7 bytes, or 28 for four records, while 57
    // bits round up to 8 bytes and 32.
    int32_t bits = 0;
    for (const RollbackInputEntry& e : entries)
        bits += RollbackInput_Width(e.code);
    // Spectators receive every player's record in one input: four records must fit in its 30 bytes.
    if ((bits + 7) / 8 * 4 > 30)
    {
        Error_Report("Input definition of %d bits is more than a rollback game can carry.", bits);
        return;
    }
    s.definition.clear();
    int32_t total = 0;
    std::set<int32_t> used;
    for (const RollbackInputEntry& e : entries)
    {
        if (!used.insert(e.code).second)
            Error_Report("Input definition contains constant %d twice which is not allowed.", e.code);
        total += RollbackInput_Width(e.code);
        g_MainConsole->Output("Pushing '%s' with keycode '%d' to input definition, size %d bits.\n", e.label.c_str(),
                              e.code, total);
        s.definition.push_back(e);
    }
    s.size = (total + 7) / 8;
}

// Replaces any earlier mock of this player. Mock entries are never packed, so they have no size
// limit and do not alter the record layout.
void RollbackInput_DefineMock(int32_t player, QoObjectBase* definition)
{
    if (!definition || !definition->Members())
    {
        Error_Report("Empty mock input definition for player_id %d.", player);
        return;
    }
    std::vector<RollbackInputEntry> entries;
    Rollback_ForEachMember(definition,
                           [&](const char* name, const RValue& v)
                           {
                               if (!v.Is(ValueKind::Real)) Error_Report("Mock definition contains non-real value.");
                               const int32_t code = int32_t(v.ToReal());
                               g_MainConsole->Output(
                                   "Pushing '%s' with keycode '%d' to mock input definition for player_id %d.\n", name,
                                   code, player);
                               entries.push_back({name, code});
                           });
    S().mocks[player] = std::move(entries);
}

// Applies only when no definition is set. The twelve keys take one bit each, and 12 bits round up
// to the 2 bytes written below, so a longer list may need a larger size.
void RollbackInput_SetDefaults()
{
    RollbackInputState& s = S();
    if (!s.definition.empty()) return;
    s.definition = {{"w", 87}, {"a", 65},     {"s", 83},  {"d", 68},    {"z", 90},    {"x", 88},
                    {"c", 67}, {"space", 32}, {"up", 38}, {"left", 37}, {"down", 40}, {"right", 39}};
    s.size = 2;
}

// Must run after the definition is settled, since each buffer length derives from size. A negative
// player count is treated as zero.
void RollbackInput_Resize(int32_t players)
{
    RollbackInputState& s = S();
    s.players = players < 0 ? 0 : players;
    s.local.assign(size_t(s.size), 0);
    s.current.assign(size_t(s.players), std::vector<uint8_t>(size_t(s.size), 0));
    s.previous.assign(size_t(s.players), std::vector<uint8_t>(size_t(s.size), 0));
    const size_t all = size_t(s.players) * size_t(s.size);
    // The joined buffers are reset only when their total length changes; a repeated call with the
    // same sizes keeps their contents, although the per-player records above are zeroed.
    if (s.allCurrent.size() != all) s.allCurrent.assign(all, 0);
    if (s.allPrevious.size() != all) s.allPrevious.assign(all, 0);
}

// Samples the devices afresh on each call and returns a reference to the shared buffer, which the
// next call overwrites. The current and previous records are not touched.
const std::vector<uint8_t>& RollbackInput_PackLocal()
{
    RollbackInputState& s = S();
    s.local.assign(size_t(s.size), 0);
    int32_t at = 0;
    for (const RollbackInputEntry& e : s.definition)
    {
        const int32_t width = RollbackInput_Width(e.code);
        if (at + width > s.size * 8) break;
        RollbackInput_PutBits(s.local.data(), at, width, Sample(e.code));
        at += width;
    }
    return s.local;
}

// Call once per simulated frame, after allCurrent holds that frame's inputs. A second call without
// new input makes previous equal to current, and the pressed and released edges disappear.
void RollbackInput_CommitFrame()
{
    RollbackInputState& s = S();
    const size_t n = size_t(s.size);
    for (size_t i = 0; i < s.current.size(); ++i)
    {
        if ((i + 1) * n > s.allCurrent.size()) break;
        std::copy(s.allPrevious.begin() + long(i * n), s.allPrevious.begin() + long((i + 1) * n),
                  s.previous[i].begin());
        std::copy(s.allCurrent.begin() + long(i * n), s.allCurrent.begin() + long((i + 1) * n), s.current[i].begin());
    }
    // Has to come after the loop: done earlier, the previous records would receive this frame's
    // input and no edge would ever be seen.
    s.allPrevious = s.allCurrent;
}

// Decodes one player's committed records into a new struct, then lets mocks overwrite members of
// the same name when useMocks is set.
void RollbackInput_BuildStruct(RValue* out, int32_t player, bool useMocks)
{
    RollbackInputState& s = S();
    QoObjectBase* object = Struct_New();
    // The old value is released before its fields are overwritten. The struct is attached before
    // the range check, so a bad player id still yields an empty struct.
    out->Free();
    out->v64 = 0;
    out->pObj = object;
    out->flags = 0;
    out->kind = KindWord(ValueKind::Object);
    if (player < 0 || player >= s.players || size_t(player) >= s.current.size())
    {
        Error_Report("Input player_id %d is out of range.", player);
        return;
    }
    const uint8_t* cur = s.current[size_t(player)].data();
    const uint8_t* prev = s.previous[size_t(player)].data();
    std::unordered_map<std::string, double> written;
    // Merges entries that share a label: the first nonzero value stays, and a zero can be
    // replaced. With "left" on codes 37 and 65, holding either one gives left = 1, whatever their
    // order.
    auto set = [&](const std::string& name, double value)
    {
        auto it = written.find(name);
        if (it != written.end() && it->second != 0) return;
        written[name] = value;
        SetReal(object, name, value);
    };
    int32_t at = 0;
    for (const RollbackInputEntry& e : s.definition)
    {
        const int32_t width = RollbackInput_Width(e.code);
        if (at + width > s.size * 8) break;
        const uint32_t packed = RollbackInput_GetBits(cur, at, width);
        if (IsMouseRoom(e.code))
            set(e.label, double(int32_t(packed)));
        else if (IsWindow(e.code))
            set(e.label, double(packed));
        else if (IsTrigger(e.code))
            set(e.label, packed / 250.0);
        else if (IsAxis(e.code))
            set(e.label, packed / 500.0 * 2 - 1);
        else
        {
            // Edges come from comparing the same bits in two committed records rather than from
            // the device, so replaying a frame with the same records gives the same result.
            const bool c = packed != 0;
            const bool p = RollbackInput_GetBits(prev, at, width) != 0;
            set(e.label, c ? 1 : 0);
            set(e.label + "_pressed", c && !p ? 1 : 0);
            set(e.label + "_released", !c && p ? 1 : 0);
        }
        at += width;
    }
    if (!useMocks) return;
    auto mock = s.mocks.find(player);
    if (mock == s.mocks.end()) return;
    // Mocks read the local devices directly, without the rounding of packed values. Entries
    // sharing a label are not merged here; the last one written wins.
    for (const RollbackInputEntry& e : mock->second)
    {
        const int32_t code = e.code;
        if (code >= 1 && code <= 5)
        {
            SetBool(object, e.label, IO_MouseButtonDown(code, 0));
            SetBool(object, e.label + "_pressed", IO_MouseButtonPressed(code, 0));
            SetBool(object, e.label + "_released", IO_MouseButtonReleased(code, 0));
        }
        else if (IsGamepadButton(code))
        {
            // Without a gamepad the button keeps whatever the packed record gave it, whereas
            // triggers and axes below are set to 0.
            if (Gamepad_Count() <= 0) continue;
            const int32_t mapped = Gamepad_MapButtonCode(0, code);
            SetBool(object, e.label, Gamepad_IsButtonDown(0, mapped));
            SetBool(object, e.label + "_pressed", Gamepad_IsButtonPressed(0, mapped));
            SetBool(object, e.label + "_released", Gamepad_IsButtonReleased(0, mapped));
        }
        else if (IsTrigger(code))
            SetReal(object, e.label,
                    Gamepad_Count() > 0 ? Gamepad_GetButtonValue(0, Gamepad_MapButtonCode(0, code)) : 0);
        else if (IsAxis(code))
            SetReal(object, e.label, Gamepad_Count() > 0 ? Gamepad_GetAxisValue(0, Gamepad_MapAxisCode(0, code)) : 0);
        else if (IsMouseRoom(code))
        {
            int32_t x = 0, y = 0;
            View_WindowToRoom(Device_GetRawX(0), Device_GetRawY(0), x, y);
            SetReal(object, e.label, code == 40960 ? x : y);
        }
        else if (IsWindow(code))
            SetReal(object, e.label, code == 40962 ? Device_GetRawX(0) : Device_GetRawY(0));
        else
        {
            SetBool(object, e.label, KeyDown(code));
            SetBool(object, e.label + "_pressed", code >= 0 && code <= 255 && IO_KeyPressed(code));
            SetBool(object, e.label + "_released", code >= 0 && code <= 255 && IO_KeyReleased(code));
        }
    }
}

// Drops the definition, mocks and buffers together. A definition and a RollbackInput_Resize are
// needed again before records can be packed or read.
void RollbackInput_Clear()
{
    S() = RollbackInputState();
}

int32_t RollbackInput_Size()
{
    return S().size;
}
int32_t RollbackInput_Players()
{
    return S().players;
}
// Writable on purpose of use: nothing here puts input into this buffer, so the frame's records
// must be stored through this reference before RollbackInput_CommitFrame.
std::vector<uint8_t>& RollbackInput_AllCurrent()
{
    return S().allCurrent;
}
std::vector<uint8_t>& RollbackInput_AllPrevious()
{
    return S().allPrevious;
}
const std::vector<RollbackInputEntry>& RollbackInput_Definition()
{
    return S().definition;
}
