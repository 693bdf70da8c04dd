// Text forms of the data structures: values in a little-endian stream written as upper-case hexadecimal, the three
// older versions of every form, the legacy value form and the older character form of maps.
#include "Base/CStream.h"
#include "Value/Value_Array.h"
#include "Value/Value_Error.h"
#include "Collector/GC_OwnersAndBarrier.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Support/DS_Grid.h"
#include "Support/DS_List.h"
#include "Support/DS_Map.h"
#include "Support/DS_Sequence.h"
#include "Support/DS_Text.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{

// Versions: the hundreds name the structure, the last digit the form (1 and 2 older, 3 current).
constexpr int32_t kStackVersion = 100, kQueueVersion = 200, kListVersion = 300, kMapVersion = 400,
                  kPriorityVersion = 500, kGridVersion = 600;

// Every value takes at least its 4-byte kind: no count can exceed what is left of the stream divided by this.
int32_t CapCount(const CStream& s, int64_t count, int64_t bytesPerItem)
{
    if (count <= 0) return 0;
    const int64_t left = std::max<int64_t>(0, s.GetSize() - s.GetPosition());
    return static_cast<int32_t>(std::min(count, left / bytesPerItem));
}

// The read mode of a version within its structure's three (0 when the version is not one of them).
DsReadMode ModeOf(int32_t version, int32_t base, bool legacy)
{
    if (version < base + 1 || version > base + 3) return DsReadMode::None;
    if (legacy) return DsReadMode::Legacy;
    return version == base + 1 ? DsReadMode::V1 : version == base + 2 ? DsReadMode::V2 : DsReadMode::Current;
}

void ReadString(CStream& s, RValue* out)
{
    char* text = nullptr;
    s.ReadString(&text);
    out->SetString(text ? text : "");
    MemoryManager_Free(text);
}

// An array of `count` values read one by one.
void ReadArray(CStream& s, DsReadMode mode, int32_t count, RValue* out, int depth)
{
    RefDynamicArrayOfRValue* array = Array_Create();
    count = CapCount(s, count, 4);
    array->Resize(count);
    for (int32_t i = 0; i < count; ++i)
    {
        RValue element;
        DS_ReadValue(s, mode, &element, depth + 1);
        array->m_Array[i] = element;
        element.Free();
    }
    out->Free();
    out->v64 = 0;
    out->pArray = array;
    out->flags = 0;
    out->kind = KindWord(ValueKind::Array);
}

// The row form of older arrays: a row count, then each row as a length and its values.
void ReadRows(CStream& s, DsReadMode mode, int32_t rows, RValue* out, int depth)
{
    RefDynamicArrayOfRValue* outer = Array_Create();
    rows = CapCount(s, rows, 4);
    outer->Resize(rows);
    for (int32_t i = 0; i < rows; ++i)
    {
        RValue row;
        ReadArray(s, mode, s.ReadInt32(), &row, depth + 1);
        outer->m_Array[i] = row;
        row.Free();
    }
    out->Free();
    out->v64 = 0;
    out->pArray = outer;
    out->flags = 0;
    out->kind = KindWord(ValueKind::Array);
}

char* ToText(const CStream& s)
{
    char* text = nullptr;
    s.ToHexText(&text);
    return text;
}

// Reads `count` values into released slots, making the proxy for the first collector-kind value.
void ReadSlots(CStream& s, DsReadMode mode, RValue* slots, int32_t count, DS_GCProxy** proxy, DsKind kind,
               void* structure)
{
    for (int32_t i = 0; i < count; ++i)
    {
        RValue v;
        DS_ReadValue(s, mode, &v, 0);
        DS_ProxyFor(proxy, kind, structure, v);
        DS_ReleaseSlot(&slots[i]);
        DS_CopyIntoSlot(&slots[i], v, *proxy);
        v.Free();
    }
}

RValue* NewSlots(int32_t count)
{
    return count > 0 ? static_cast<RValue*>(
                           MemoryManager_Alloc(sizeof(RValue) * static_cast<size_t>(count), __FILE__, __LINE__, true))
                     : nullptr;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The bytes of a run of upper-case hexadecimal pairs from `p` up to ':', ',' or the end.
std::string HexRun(const char*& p)
{
    std::string bytes;
    while (*p && *p != ':' && *p != ',')
    {
        const int hi = HexDigit(p[0]);
        const int lo = hi < 0 || !p[1] ? -1 : HexDigit(p[1]);
        if (hi < 0 || lo < 0)
        {
            ++p; // not a pair: skipped up to the separator
            continue;
        }
        bytes += static_cast<char>(hi * 16 + lo);
        p += 2;
    }
    return bytes;
}

void CharacterFormValue(const std::string& bytes, bool isString, RValue* out)
{
    if (isString)
    {
        out->SetString(bytes.c_str());
        return;
    }
    // The 8 bytes of the double, most significant first; missing low bytes are 0.
    uint64_t bits = 0;
    for (size_t i = 0; i < 8; ++i)
        bits = (bits << 8) | (i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0u);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    out->SetReal(d);
}

} // namespace

// ---- Values ----

void DS_WriteValue(CStream& s, const RValue& value, int depth)
{
    const uint32_t kind = value.kind & KIND_MASK;
    s.WriteInt32(static_cast<int32_t>(kind));
    switch (static_cast<ValueKind>(kind))
    {
    case ValueKind::Real:
    case ValueKind::Bool:
        s.WriteReal(value.val);
        break;
    case ValueKind::String:
        s.WriteString(value.GetString());
        break;
    case ValueKind::Array:
    {
        // An array that holds itself is written as empty below the nesting the readers accept.
        RefDynamicArrayOfRValue* array = depth < DS_MAX_VALUE_DEPTH ? value.pArray : nullptr;
        const int32_t n = array ? array->m_length : 0;
        s.WriteInt32(n);
        for (int32_t i = 0; i < n; ++i)
            DS_WriteValue(s, array->m_Array[i], depth + 1);
        break;
    }
    case ValueKind::Ptr:
    case ValueKind::Int64:
    case ValueKind::Ref:
        s.WriteInt64(value.v64);
        break;
    case ValueKind::Undefined:
        break;
    case ValueKind::Int32:
        s.WriteInt32(value.v32);
        break;
    default:
        g_MainConsole->Output("Attempting to WriteValue for unsupported type %d\n", static_cast<int32_t>(value.kind));
        break;
    }
}

void DS_ReadValue(CStream& s, DsReadMode mode, RValue* out, int depth)
{
    out->Free();
    *out = RValue();
    if (depth > DS_MAX_VALUE_DEPTH)
    {
        s.Seek(0, 2); // deeper than any written form: the rest of the text reads as nothing
        return;
    }
    const int32_t kind = s.ReadInt32();
    if (mode == DsReadMode::Legacy)
    {
        // Kind, real and text are all present; a text value keeps the text, every other the number.
        const double real = s.ReadReal();
        RValue text;
        ReadString(s, &text);
        if (kind == 1)
            *out = text;
        else
            out->SetReal(real);
        text.Free();
        return;
    }
    switch (kind)
    {
    case 0:
        out->SetReal(s.ReadReal());
        return;
    case 13:
        out->SetReal(s.ReadReal());
        out->kind = KindWord(ValueKind::Bool);
        return;
    case 1:
        ReadString(s, out);
        return;
    case 2:
    {
        const int32_t count = s.ReadInt32();
        if (mode == DsReadMode::Current)
            ReadArray(s, mode, count, out, depth);
        else if (mode == DsReadMode::V2 && count == 1)
            ReadArray(s, mode, s.ReadInt32(), out, depth);
        else
            ReadRows(s, mode, count, out, depth);
        return;
    }
    default:
        break;
    }
    if (mode == DsReadMode::V1) return; // other kinds carry nothing in the first form: undefined
    switch (kind)
    {
    case 3:
        s.ReadInt64(); // an address from another run means nothing here: never restored
        return;
    case 10:
        out->SetInt64(s.ReadInt64());
        return;
    case 15:
        out->v64 = s.ReadInt64();
        out->kind = KindWord(ValueKind::Ref);
        return;
    case 5:
        return;
    case 7:
        out->SetInt32(s.ReadInt32());
        return;
    default:
        g_MainConsole->Output("Attempting to ReadValue for unsupported type %d\n", kind);
        return;
    }
}

// ---- Stack ----

char* CDS_Stack::WriteToString() const
{
    CStream s(0);
    s.WriteInt32(kStackVersion + 3);
    s.WriteInt32(m_count);
    for (int32_t i = 0; i < m_count; ++i)
        DS_WriteValue(s, m_items[i], 0);
    return ToText(s);
}

bool CDS_Stack::ReadFromString(const char* text, bool legacy)
{
    CStream s(0);
    s.ReadHexText(text);
    const DsReadMode mode = ModeOf(s.ReadInt32(), kStackVersion, legacy);
    if (mode == DsReadMode::None) return false;
    Clear();
    const int32_t count = CapCount(s, s.ReadInt32(), 4);
    m_items = NewSlots(count);
    m_count = m_capacity = count;
    ReadSlots(s, mode, m_items, count, &m_proxy, DsKind::Stack, this);
    return true;
}

// ---- Queue ----

char* CDS_Queue::WriteToString() const
{
    CStream s(0);
    s.WriteInt32(kQueueVersion + 3);
    s.WriteInt32(m_end);
    s.WriteInt32(m_head);
    s.WriteInt32(m_capacity);
    for (int32_t i = 0; i < m_capacity; ++i)
        DS_WriteValue(s, m_items[i], 0);
    return ToText(s);
}

bool CDS_Queue::ReadFromString(const char* text, bool legacy)
{
    CStream s(0);
    s.ReadHexText(text);
    const DsReadMode mode = ModeOf(s.ReadInt32(), kQueueVersion, legacy);
    if (mode == DsReadMode::None) return false;
    Clear();
    const int32_t end = s.ReadInt32(), head = s.ReadInt32();
    const int32_t capacity = CapCount(s, s.ReadInt32(), 4);
    MemoryManager_Free(m_items);
    m_items = NewSlots(capacity);
    m_capacity = capacity;
    // Head and end must lie inside the slots read, head first.
    m_end = std::clamp(end, 0, capacity);
    m_head = std::clamp(head, 0, m_end);
    ReadSlots(s, mode, m_items, capacity, &m_proxy, DsKind::Queue, this);
    return true;
}

// ---- List ----

char* CDS_List::WriteToString() const
{
    CStream s(0);
    s.WriteInt32(kListVersion + 3);
    s.WriteInt32(m_count);
    for (int32_t i = 0; i < m_count; ++i)
        DS_WriteValue(s, m_items[i], 0);
    return ToText(s);
}

bool CDS_List::ReadFromString(const char* text, bool legacy)
{
    CStream s(0);
    s.ReadHexText(text);
    const DsReadMode mode = ModeOf(s.ReadInt32(), kListVersion, legacy);
    if (mode == DsReadMode::None) return false;
    Clear();
    const int32_t count = CapCount(s, s.ReadInt32(), 4);
    for (int32_t i = 0; i < m_capacity; ++i)
        DS_ReleaseSlot(&m_items[i]);
    MemoryManager_Free(m_items);
    m_items = NewSlots(count);
    m_count = m_capacity = count;
    ReadSlots(s, mode, m_items, count, &m_proxy, DsKind::List, this);
    return true;
}

// ---- Map ----

char* CDS_Map::WriteToString() const
{
    CStream s(0);
    s.WriteInt32(kMapVersion + 3);
    s.WriteInt32(Size());
    for (DsMapEntry* e = FindFirst(); e; e = Next(e))
    {
        DS_WriteValue(s, e->key, 0);
        DS_WriteValue(s, e->value, 0);
    }
    return ToText(s);
}

bool CDS_Map::ReadFromString(const char* text)
{
    Clear();
    if (text == nullptr || text[0] == '\0' || text[1] == '\0') return false;
    if (text[1] == ':') return ReadCharacterForm(text);
    CStream s(0);
    s.ReadHexText(text);
    const DsReadMode mode = ModeOf(s.ReadInt32(), kMapVersion, false);
    if (mode == DsReadMode::None) return false;
    const int32_t count = CapCount(s, s.ReadInt32(), 8);
    for (int32_t i = 0; i < count; ++i)
    {
        RValue key, value;
        DS_ReadValue(s, mode, &key, 0);
        DS_ReadValue(s, mode, &value, 0);
        Add(key, value);
        key.Free();
        value.Free();
    }
    return true;
}

bool CDS_Map::ReadCharacterForm(const char* text)
{
    const char* p = text;
    while (*p)
    {
        const int flag = static_cast<unsigned char>(*p++);
        if (*p == ':') ++p;
        const std::string keyBytes = HexRun(p);
        if (*p == ':') ++p;
        const std::string valueBytes = HexRun(p);
        RValue key, value;
        CharacterFormValue(keyBytes, flag & 1, &key);
        CharacterFormValue(valueBytes, flag & 2, &value);
        // Linked without a test: a key written twice gives two entries.
        Insert(DS_KeyHash(key), key, value);
        key.Free();
        value.Free();
        while (*p && *p != ',')
            ++p;
        if (*p == ',') ++p;
    }
    return true;
}

// ---- Priority queue ----

char* CDS_Priority::WriteToString() const
{
    CStream s(0);
    s.WriteInt32(kPriorityVersion + 3);
    s.WriteInt32(m_count);
    for (int32_t i = 0; i < m_count; ++i)
        DS_WriteValue(s, m_priorities[i], 0);
    for (int32_t i = 0; i < m_count; ++i)
        DS_WriteValue(s, m_values[i], 0);
    return ToText(s);
}

bool CDS_Priority::ReadFromString(const char* text, bool legacy)
{
    CStream s(0);
    s.ReadHexText(text);
    const DsReadMode mode = ModeOf(s.ReadInt32(), kPriorityVersion, legacy);
    if (mode == DsReadMode::None) return false;
    Clear();
    const int32_t count = CapCount(s, s.ReadInt32(), 8);
    m_values = NewSlots(count);
    m_priorities = NewSlots(count);
    m_count = m_valueCapacity = m_priorityCapacity = count;
    ReadSlots(s, mode, m_priorities, count, &m_proxy, DsKind::Priority, this);
    ReadSlots(s, mode, m_values, count, &m_proxy, DsKind::Priority, this);
    return true;
}

// ---- Grid ----

char* CDS_Grid::WriteToString() const
{
    CStream s(0);
    s.WriteInt32(kGridVersion + 3);
    s.WriteInt32(m_width);
    s.WriteInt32(m_height);
    if (m_cells != nullptr)
        for (int32_t x = 0; x < m_width; ++x)
            for (int32_t y = 0; y < m_height; ++y)
                DS_WriteValue(s, m_cells[x + y * m_width], 0);
    return ToText(s);
}

bool CDS_Grid::ReadFromString(const char* text, bool legacy)
{
    CStream s(0);
    s.ReadHexText(text);
    const DsReadMode mode = ModeOf(s.ReadInt32(), kGridVersion, legacy);
    if (mode == DsReadMode::None) return false;
    int32_t width = s.ReadInt32(), height = s.ReadInt32();
    if (width > 0 && height > 0)
    {
        // No more cells than the text holds values.
        width = std::max(1, CapCount(s, width, 4));
        height = std::min(height, static_cast<int32_t>(CapCount(s, int64_t(width) * height, 4) / width));
    }
    SetSize(width, height);
    if (m_cells == nullptr) return true;
    for (int32_t x = 0; x < m_width; ++x)
        for (int32_t y = 0; y < m_height; ++y)
        {
            RValue v;
            DS_ReadValue(s, mode, &v, 0);
            ProxyFor(v);
            RValue* cell = &m_cells[x + y * m_width];
            DS_ReleaseSlot(cell);
            DS_CopyIntoSlot(cell, v, m_proxy);
            v.Free();
        }
    return true;
}
