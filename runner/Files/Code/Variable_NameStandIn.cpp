// Stand-in for the variable-name tables: member names get ids from 100000 in the order they are first met.
#include "Code/Code_MemberMap.h"
#include "Code/Variable_Names.h"

#include <cstring>

namespace
{

// Name to id, while g_names below gives id to name. Both are filled together in
// Variable_FindOrAddMember, and each holds its own copy of the text.
CHashMap<const char*, int>* g_nameMap = nullptr;
char** g_names = nullptr;
int32_t g_nameCount = 0;
int32_t g_nameCapacity = 0;

char* CopyName(const char* name)
{
    // The extra byte carries the terminating zero.
    size_t n = std::strlen(name);
    char* copy = static_cast<char*>(MemoryManager_Alloc(n + 1, "Files/Code/Code_Variable", 76, false));
    std::memcpy(copy, name, n + 1);
    return copy;
}

} // namespace

int32_t Variable_FindMember(QoObjectBase*, const char* name)
{
    // The map is made on the first add, so before that every lookup answers -1.
    if (!name || !g_nameMap) return -1;
    auto* e = g_nameMap->Find(name);
    return e ? e->value : -1;
}

int32_t Variable_FindOrAddMember(QoObjectBase* object, const char* name)
{
    if (!name) return -1;
    int32_t id = Variable_FindMember(object, name);
    if (id >= 0) return id;
    if (!g_nameMap)
    {
        g_nameMap = new CHashMap<const char*, int>;
        g_nameMap->Init(128);
    }
    // The table grows eight entries at a time, before the new id is stored, so the write to
    // g_names stays in range.
    if (g_nameCount == g_nameCapacity)
    {
        g_nameCapacity += 8;
        g_names = static_cast<char**>(
            MemoryManager_ReAlloc(g_names, sizeof(char*) * size_t(g_nameCapacity), "Files/Code/Code_Variable", 76));
    }
    // The id is the base plus the table position: the third new name gets 100002, and
    // Variable_GetName subtracts the base to find entry 2 again.
    id = VARIABLE_ID_BASE + g_nameCount;
    g_names[g_nameCount++] = CopyName(name);
    g_nameMap->Insert(CopyName(name), id);
    return id;
}

const char* Variable_GetName(int32_t, int32_t id)
{
    if (id < VARIABLE_ID_BASE) return "<unknown built-in variable>";
    int32_t n = id - VARIABLE_ID_BASE;
    if (n < g_nameCount) return g_names[n];
    return "<unknown variable>";
}

void Variable_ResetNames()
{
    if (g_nameMap)
    {
        // Keys are freed before FreeElements, while the elements can still be read; a zero hash
        // marks an unused element.
        for (int32_t i = 0; i < g_nameMap->m_curSize; ++i)
            if (g_nameMap->m_elements[i].hash) MemoryManager_Free(g_nameMap->m_elements[i].key);
        g_nameMap->FreeElements();
        delete g_nameMap;
        g_nameMap = nullptr;
    }
    for (int32_t i = 0; i < g_nameCount; ++i)
        MemoryManager_Free(g_names[i]);
    MemoryManager_Free(g_names);
    g_names = nullptr;
    // With the count back at 0, the next new name gets id 100000 again, so ids kept from before
    // the reset no longer match their names.
    g_nameCount = g_nameCapacity = 0;
}
