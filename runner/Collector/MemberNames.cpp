// Variable name tables: names to ids (name map, global-name list, name tables) and ids back to names.
#include "Collector/MemberNames.h"

#include "Collector/MemberMap.h"
#include "Platform/MemoryManager.h"

#include <cstring>
#include <vector>

namespace
{

constexpr const char* kFile = "Files/Code/Code_Variable";
constexpr int32_t kGrowthStep = 8;
// Must be a power of two, since probing masks the hash with capacity - 1.
constexpr int32_t kNameMapCapacity = 128;

using NameMap = CHashMap<const char*, int>;

// An array of owned name copies; entries may be null (empty).
struct NameList
{
    char** entries = nullptr;
    int32_t capacity = 0;
    int32_t length = 0;
    int32_t firstHole = 0; // every entry below this position holds a name
};

// A position in this list is itself the id. In the two lists below, position n stands for id
// VARIABLE_ID_BASE + n.
NameList g_globalNames;
NameList g_instanceNames;
NameList g_oldNames;
// Its keys are copies of its own, apart from those in the lists, so replacing a list entry leaves
// no key dangling.
NameMap* g_nameMap = nullptr;
bool g_format15 = true;
CodeLocals* g_codeLocals = nullptr;
// Counts the records started so far, so that FreeCodeLocals can also clean up after a load that
// stopped halfway.
int32_t g_codeLocalsCount = 0;

// The built-in variable names by index (the built-in table owns the texts) and their map to the index.
constexpr int32_t kBuiltinNameMapCapacity = 128;
std::vector<const char*> g_builtinNames;
NameMap* g_builtinMap = nullptr;

char* CopyName(const char* name)
{
    size_t n = std::strlen(name);
    char* copy = static_cast<char*>(MemoryManager_Alloc(n + 1, kFile, 76, false));
    std::memcpy(copy, name, n + 1);
    return copy;
}

void Release(NameList& list)
{
    // Runs to the capacity, not the length, and the reset afterwards also returns the length and
    // the hole hint to 0.
    for (int32_t i = 0; i < list.capacity; ++i)
        MemoryManager_Free(list.entries[i]);
    MemoryManager_Free(list.entries);
    list = NameList();
}

// Capacity for at least `needed` entries; new entries are empty.
void Reserve(NameList& list, int32_t needed, int32_t step)
{
    if (needed <= list.capacity) return;
    // With capacity 8 and step 8, a need of 9 gives 16 and a need of 40 gives exactly 40. A step
    // of 0 gives just what is needed.
    int32_t capacity = list.capacity + step;
    if (capacity < needed) capacity = needed;
    list.entries = static_cast<char**>(
        MemoryManager_ReAlloc(list.entries, sizeof(char*) * static_cast<size_t>(capacity), kFile, 76));
    // ReAlloc leaves the added part unset, while Place and the lookups take a null entry as empty.
    std::memset(list.entries + list.capacity, 0, sizeof(char*) * static_cast<size_t>(capacity - list.capacity));
    list.capacity = capacity;
}

// Drops the old names and makes room only: the length stays 0 until names are placed.
void Sized(NameList& list, int32_t count)
{
    Release(list);
    if (count > 0) Reserve(list, count, 0);
}

// Stores a copy at position n (replacing what was there) and keeps the length and the hole hint right.
void Place(NameList& list, int32_t n, const char* name, int32_t step)
{
    Reserve(list, n + 1, step);
    // The old text goes before the new one is copied, so name must not point to the entry being
    // replaced.
    MemoryManager_Free(list.entries[n]);
    list.entries[n] = CopyName(name);
    if (n + 1 > list.length) list.length = n + 1;
    // With names at 0, 1 and 3 the hint stands at 2; filling 2 moves it past 3 to 4, which is then
    // also the length.
    while (list.firstHole < list.length && list.entries[list.firstHole])
        ++list.firstHole;
}

void FreeNameMap()
{
    if (!g_nameMap) return;
    // The keys must go first: FreeElements releases the slots but not the texts they point to.
    for (int32_t i = 0; i < g_nameMap->m_curSize; ++i)
        if (g_nameMap->m_elements[i].hash) MemoryManager_Free(g_nameMap->m_elements[i].key);
    g_nameMap->FreeElements();
    delete g_nameMap;
    g_nameMap = nullptr;
}

NameMap* EnsureNameMap()
{
    if (!g_nameMap)
    {
        g_nameMap = new NameMap;
        g_nameMap->Init(kNameMapCapacity);
    }
    return g_nameMap;
}

int32_t MapFind(const char* name)
{
    if (!g_nameMap) return -1;
    NameMap::Element* e = g_nameMap->Find(name);
    return e ? e->value : -1;
}

void MapSet(const char* name, int32_t id)
{
    NameMap* map = EnsureNameMap();
    // A known name only gets the new id. Inserting it again would keep the old key in the slot and
    // leave the fresh copy without an owner.
    if (NameMap::Element* e = map->Find(name))
        e->value = id;
    else
        map->Insert(CopyName(name), id);
}

int32_t AddInstanceName(int32_t n, const char* name)
{
    Place(g_instanceNames, n, name, kGrowthStep);
    int32_t id = VARIABLE_ID_BASE + n;
    MapSet(name, id);
    return id;
}

void FreeCodeLocals()
{
    for (int32_t i = 0; i < g_codeLocalsCount; ++i)
    {
        CodeLocals& r = g_codeLocals[i];
        MemoryManager_Free(r.codeName);
        for (int32_t k = 0; k < r.count; ++k)
            MemoryManager_Free(r.names[k]);
        MemoryManager_Free(r.names);
    }
    MemoryManager_Free(g_codeLocals);
    g_codeLocals = nullptr;
    g_codeLocalsCount = 0;
}

} // namespace

// Starts the global and instance names and the name map afresh; old-format names, code locals and
// built-in names stay as they are.
void Variable_Init(int32_t globalCount, int32_t instanceCapacity, int32_t)
{
    Sized(g_globalNames, globalCount);
    Sized(g_instanceNames, instanceCapacity);
    FreeNameMap();
    EnsureNameMap();
}

// Global names win over the name map, and the map over the built-ins. A new name is appended at
// the length, past any holes, unlike in Variable_FindOrAddMember.
int32_t Variable_FindOrAdd(const char* name)
{
    if (!name) return -1;
    for (int32_t i = 0; i < g_globalNames.length && i < g_globalNames.capacity; ++i)
        if (g_globalNames.entries[i] && std::strcmp(g_globalNames.entries[i], name) == 0) return i;
    int32_t id = MapFind(name);
    if (id >= 0) return id;
    id = Variable_FindBuiltin(name);
    if (id >= 0) return id;
    // The loaders size the table beforehand; it still grows rather than write past its end.
    return AddInstanceName(g_instanceNames.length, name);
}

// Built-ins win here, then the old list is searched in order. These names do not enter the name
// map, so Variable_Find does not see them.
int32_t Variable_FindOrAddOld(const char* name)
{
    if (!name) return -1;
    int32_t id = Variable_FindBuiltin(name);
    if (id >= 0) return id;
    for (int32_t i = 0; i < g_oldNames.length; ++i)
        if (g_oldNames.entries[i] && std::strcmp(g_oldNames.entries[i], name) == 0) return VARIABLE_ID_BASE + i;
    int32_t n = g_oldNames.length;
    // The capacity doubles each time the list is full: 8, 16, 32.
    Place(g_oldNames, n, name, g_oldNames.capacity > 0 ? g_oldNames.capacity : kGrowthStep);
    return VARIABLE_ID_BASE + n;
}

int32_t Variable_FindOrAddMember(QoObjectBase*, const char* name)
{
    if (!name) return -1;
    int32_t id = MapFind(name);
    if (id >= 0) return id;
    id = Variable_FindBuiltin(name);
    if (id >= 0) return id;
    // Takes the first empty position: with names at 0 and 2, the new one becomes VARIABLE_ID_BASE
    // + 1.
    return AddInstanceName(g_instanceNames.firstHole, name);
}

int32_t Variable_Find(const char* name)
{
    return name ? MapFind(name) : -1;
}

int32_t Variable_FindMember(QoObjectBase*, const char* name)
{
    return Variable_Find(name);
}

// Changes the map alone, so Variable_GetName does not learn the name from its id.
void Variable_AddName(const char* name, int32_t id)
{
    if (name) MapSet(name, id);
}

const char* Variable_GetName(int32_t, int32_t id)
{
    if (id < VARIABLE_ID_BASE) return Variable_GetBuiltinName(id);
    int32_t n = id - VARIABLE_ID_BASE;
    const NameList& list = g_format15 ? g_instanceNames : g_oldNames;
    // An empty position below the length gives null, while one past the end gives the placeholder
    // text; callers have to expect both.
    if (n < list.length) return list.entries[n];
    return "<unknown variable>";
}

// Never adds a name. Built-ins are found whatever the kind; other names only for kinds 0, 1, 2 and
// 4.
int32_t Variable_FindByKind(const char* name, int32_t kind)
{
    if (!name) return -1;
    int32_t id = Variable_FindBuiltin(name);
    if (id >= 0) return id;
    if (kind == 0 || kind == 1 || kind == 2 || kind == 4) return MapFind(name);
    return -1;
}

void Variable_SetFormat15(bool format15)
{
    g_format15 = format15;
}

// Does not look for the name first, so adding it twice takes two positions. The name must not be
// null.
int32_t Variable_AddGlobalName(const char* name)
{
    int32_t n = g_globalNames.firstHole;
    Place(g_globalNames, n, name, kGrowthStep);
    return n;
}

int32_t Variable_GlobalNameCount()
{
    return g_globalNames.length;
}

const char* Variable_GetGlobalName(int32_t n)
{
    // Null also for an empty position inside the list.
    return n >= 0 && n < g_globalNames.length ? g_globalNames.entries[n] : nullptr;
}

void Variable_PlaceName(int32_t n, const char* name)
{
    if (n < 0 || !name) return;
    // Both lists take the name at the same position, so its id reads back the same whichever
    // format is set.
    Place(g_oldNames, n, name, kGrowthStep);
    AddInstanceName(n, name);
}

int32_t Variable_InstanceNameCount()
{
    return g_instanceNames.length;
}

int32_t Variable_InstanceNameCapacity()
{
    return g_instanceNames.capacity;
}

namespace
{

bool ReadInt32(const uint8_t* image, uint32_t size, uint64_t offset, int32_t* out)
{
    // The offset has 64 bits, so adding 4 to a position near the 32-bit limit does not wrap and
    // pass the test.
    if (offset + 4 > size) return false;
    std::memcpy(out, image + offset, 4);
    return true;
}

// A copy of the zero-terminated text at offset (null for offset 0); false when it does not end inside the image.
bool CopyText(const uint8_t* image, uint32_t size, int32_t offset, char** out)
{
    *out = nullptr;
    if (offset == 0) return true;
    if (offset < 0 || static_cast<uint32_t>(offset) >= size) return false;
    // The search stops at the end of the image, so an unterminated text is refused instead of read
    // beyond it.
    const void* end = std::memchr(image + offset, 0, size - static_cast<uint32_t>(offset));
    if (!end) return false;
    *out = CopyName(reinterpret_cast<const char*>(image + offset));
    return true;
}

} // namespace

bool Variable_LoadCodeLocals(const uint8_t* image, uint32_t imageSize, uint32_t sectionOffset)
{
    // The previous table goes first, so a failed load leaves no records at all rather than the old
    // ones.
    FreeCodeLocals();
    if (!image) return false;
    int32_t count = 0;
    uint64_t at = sectionOffset;
    // Every record takes at least 8 bytes, which bounds the count by what the image can hold.
    if (!ReadInt32(image, imageSize, at, &count) || count < 0 || uint64_t(count) * 8 > imageSize - at - 4) return false;
    at += 4;
    g_codeLocals = static_cast<CodeLocals*>(
        MemoryManager_Alloc(sizeof(CodeLocals) * static_cast<size_t>(count ? count : 1), kFile, 120, true));
    for (int32_t i = 0; i < count; ++i)
    {
        int32_t localCount = 0, nameOffset = 0;
        // Checks the whole record before its names are read: 2 locals need 8 + 2 * 8 = 24 bytes
        // from its start.
        if (!ReadInt32(image, imageSize, at, &localCount) || !ReadInt32(image, imageSize, at + 4, &nameOffset) ||
            localCount < 0 || at + 8 + uint64_t(localCount) * 8 > imageSize)
        {
            FreeCodeLocals();
            return false;
        }
        at += 8;
        CodeLocals& r = g_codeLocals[i];
        // Counted before its texts are allocated, so that a failure below frees this record too.
        ++g_codeLocalsCount;
        r.names = static_cast<char**>(
            MemoryManager_Alloc(sizeof(char*) * static_cast<size_t>(localCount ? localCount : 1), kFile, 130, true));
        bool ok = CopyText(image, imageSize, nameOffset, &r.codeName);
        for (int32_t k = 0; ok && k < localCount; ++k, at += 8)
        {
            int32_t localName = 0;
            // The name offset is in the second half of each 8-byte entry. The result needs no
            // test, as the record's full length was checked above.
            ReadInt32(image, imageSize, at + 4, &localName);
            ok = CopyText(image, imageSize, localName, &r.names[k]);
            // Advanced even when the copy failed; that entry is then null, and the names before it
            // are still freed.
            r.count = k + 1;
        }
        if (!ok)
        {
            FreeCodeLocals();
            return false;
        }
    }
    return true;
}

int32_t Variable_CodeLocalsCount()
{
    return g_codeLocalsCount;
}

// The pointer is good only until the next load or reset, which frees the records.
const CodeLocals* Variable_GetCodeLocals(int32_t i)
{
    return i >= 0 && i < g_codeLocalsCount ? &g_codeLocals[i] : nullptr;
}

// Built-in names are kept; they have their own clearing function. The name map is made again when
// a name is next set.
void Variable_ResetNames()
{
    FreeNameMap();
    Release(g_globalNames);
    Release(g_instanceNames);
    Release(g_oldNames);
    FreeCodeLocals();
    g_format15 = true;
}

void Variable_Shutdown() {}

void Variable_EnterBuiltinName(const char* name, int32_t index)
{
    if (!name || index < 0) return;
    if (!g_builtinMap)
    {
        g_builtinMap = new NameMap;
        g_builtinMap->Init(kBuiltinNameMapCapacity);
    }
    if (size_t(index) >= g_builtinNames.size()) g_builtinNames.resize(size_t(index) + 1, nullptr);
    // The text is kept by pointer, here and as the map's key, so it must outlive both tables.
    g_builtinNames[size_t(index)] = name;
    if (NameMap::Element* old = g_builtinMap->Find(name))
        old->value = index;
    else
        g_builtinMap->Insert(name, index);
}

void Variable_ClearBuiltinNames()
{
    g_builtinNames.clear();
    g_builtinNames.shrink_to_fit();
    if (!g_builtinMap) return;
    // Unlike in FreeNameMap the keys are not freed, since they belong to the built-in table.
    g_builtinMap->FreeElements();
    delete g_builtinMap;
    g_builtinMap = nullptr;
}

int32_t Variable_FindBuiltin(const char* name)
{
    if (!name || !g_builtinMap) return -1;
    NameMap::Element* e = g_builtinMap->Find(name);
    return e ? e->value : -1;
}

const char* Variable_GetBuiltinName(int32_t index)
{
    // Indexes can be entered with gaps, and a gap reads as unknown, so the result is never null.
    if (index < 0 || size_t(index) >= g_builtinNames.size() || !g_builtinNames[size_t(index)])
        return "<unknown built-in variable>";
    return g_builtinNames[size_t(index)];
}
