// The built-in function table: registration in a fixed order, resolution of function names to ids, swaps by name.
#include "VM/VM_FunctionTable.h"

#include "Script/Script_Main.h"
#include "Support/DS_Common.h"
#include "VM/VM_ExtensionCalls.h"
#include "Platform/MemoryManager.h"

#include <cstring>
#include <string_view>
#include <unordered_map>

BuiltinFunction* g_BuiltinTable = nullptr;

namespace
{

BuiltinFunction*& g_table = g_BuiltinTable;
int32_t g_count = 0;
int32_t g_capacity = 0;

struct ReleaseVariants
{
    BuiltinFunctionPtr validating;
    BuiltinFunctionPtr fast;
};

extern const char* const kReleaseSwitchable[];
extern const int kReleaseSwitchableCount;
ReleaseVariants g_variants[16];

// Each name of the table to the first entry that has it, kept as entries are registered: a game's start resolves every
// function name its code refers to, and a scan of the whole table for each took a large part of the start.
// Made on first use and never destroyed, so that registration and clearing may run at any time of the program.
std::unordered_map<std::string_view, int32_t>& ByName()
{
    static auto* byName = new std::unordered_map<std::string_view, int32_t>();
    return *byName;
}

int32_t FindByName(const char* name)
{
    if (!name) return -1;
    const auto& byName = ByName();
    const auto found = byName.find(std::string_view(name));
    return found == byName.end() ? -1 : found->second;
}

} // namespace

void Builtin_Register(const char* name, BuiltinFunctionPtr function, int32_t argumentCount, int32_t)
{
    if (g_count >= g_capacity)
    {
        int32_t capacity = g_capacity + BUILTIN_TABLE_GROWTH;
        void* grown = MemoryManager_ReAlloc(g_table, static_cast<size_t>(capacity) * sizeof(BuiltinFunction),
                                            "Code_Function", 72);
        // Without room the entry is dropped rather than written past the table; the memory manager has already
        // reported the failure.
        if (!grown) return;
        g_table = static_cast<BuiltinFunction*>(grown);
        g_capacity = capacity;
    }
    g_table[g_count] = BuiltinFunction{name, function, argumentCount};
    if (name) ByName().emplace(name, g_count); // a later entry of the same name is never found by it
    ++g_count;
}

bool Builtin_Resolve(const char* name, int32_t* id)
{
    *id = -1;
    if (!name || !*name) return false;
    int32_t n = Script_Find(name);
    if (n >= 0)
    {
        *id = FUNCTION_ID_SCRIPT_BASE + n;
        return true;
    }
    n = g_VMExtensions.findFunctionId(name);
    if (n >= 0)
    {
        *id = FUNCTION_ID_EXTENSION_BASE + n;
        return true;
    }
    n = FindByName(name);
    if (n >= 0)
    {
        *id = n;
        return true;
    }
    return false;
}

void Builtin_GetEntry(int32_t index, const char** name, BuiltinFunctionPtr* function, int32_t* argumentCount)
{
    if (index < 0 || index >= g_count) return;
    const BuiltinFunction& entry = g_table[index];
    if (name) *name = entry.name;
    if (function) *function = entry.function;
    if (argumentCount) *argumentCount = entry.argumentCount;
}

int32_t Builtin_Replace(const char* name, BuiltinFunctionPtr function)
{
    int32_t i = FindByName(name);
    if (i >= 0) g_table[i].function = function;
    return i;
}

void Builtin_Clear()
{
    MemoryManager_Free(g_table);
    g_table = nullptr;
    ByName().clear();
    g_count = 0;
    g_capacity = 0;
    // A running built-in's entry pointer would dangle once the table is gone.
    g_pCurrentBuiltin = nullptr;
}

int32_t Builtin_Count()
{
    return g_count;
}

int32_t Builtin_Capacity()
{
    return g_capacity;
}

int32_t Builtin_FindByFunction(BuiltinFunctionPtr function, bool fromEnd)
{
    if (fromEnd)
    {
        for (int32_t i = g_count - 1; i >= 0; --i)
            if (g_table[i].function == function) return i;
        return -1;
    }
    for (int32_t i = 0; i < g_count; ++i)
        if (g_table[i].function == function) return i;
    return -1;
}

void Builtin_SetReleaseMode(bool checks)
{
    g_BuiltinChecks = checks;
    for (int i = 0; i < kReleaseSwitchableCount; ++i)
    {
        BuiltinFunctionPtr chosen = checks ? g_variants[i].validating : g_variants[i].fast;
        if (chosen) Builtin_Replace(kReleaseSwitchable[i], chosen);
    }
}

bool Builtin_SetReleaseVariants(const char* name, BuiltinFunctionPtr validating, BuiltinFunctionPtr fast)
{
    if (!name) return false;
    for (int i = 0; i < kReleaseSwitchableCount; ++i)
    {
        if (std::strcmp(kReleaseSwitchable[i], name) != 0) continue;
        g_variants[i] = ReleaseVariants{validating, fast};
        return true;
    }
    return false;
}

namespace
{

// Built-ins with a validating and a fast implementation, chosen by the release-mode switch. vertex_colour and
// vertex_color are one implementation under two names.
const char* const kReleaseSwitchable[] = {
    "ds_grid_set",   "ds_grid_get",     "vertex_position", "vertex_position_3d", "vertex_colour", "vertex_color",
    "vertex_argb",   "vertex_texcoord", "vertex_normal",   "vertex_float1",      "vertex_float2", "vertex_float3",
    "vertex_float4", "vertex_ubyte4",   "vertex_submit",   "vertex_freeze",
};
const int kReleaseSwitchableCount = static_cast<int>(sizeof kReleaseSwitchable / sizeof kReleaseSwitchable[0]);
static_assert(sizeof kReleaseSwitchable / sizeof kReleaseSwitchable[0] == 16, "one variant slot per name");

} // namespace
