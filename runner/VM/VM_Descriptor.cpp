// The compiled-game descriptor: registration chains, the sorted code table and reference lists, and their binding.
#include "VM/VM_Descriptor.h"

#include "VM/VM_FunctionTable.h"
#include "VM/VM_CodeObject.h"
#include "Collector/MemberNames.h"
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{

constexpr const char* kFile = "Files/Code/Code_Descriptor";

// The heads are constant-initialised, so they are already null when static initialisers of other
// source files register records, whatever order those run in.
VariableReference* g_variables = nullptr;
FunctionReference* g_functions = nullptr;
CompiledCodeRegistration* g_codes = nullptr;
ScriptFrame** g_callStackHead = nullptr;

template <class T> int32_t ChainLength(T* head)
{
    int32_t n = 0;
    for (T* r = head; r; r = r->next)
        ++n;
    return n;
}

// A null-terminated array of the chain's records.
template <class T> T** ChainArray(T* head, int32_t count)
{
    // The extra entry is for the closing null, which the loop does not write itself. BindRuns and
    // CompiledGame_BindNames stop at it, and an empty chain still gives a list with that one
    // entry.
    auto** list = static_cast<T**>(MemoryManager_Alloc(sizeof(T*) * static_cast<size_t>(count + 1), kFile, 40, true));
    int32_t i = 0;
    for (T* r = head; r; r = r->next)
        list[i++] = r;
    return list;
}

// Plain byte order, case-sensitive. CompiledGame_FindCode searches with the same order, so a
// change here must be made there too.
bool NameLess(const char* a, const char* b)
{
    return std::strcmp(a, b) < 0;
}

// The format must take exactly one string. A missing or zero-sized buffer drops the message, and
// the caller still reports the failure through its result.
void SetError(char* error, size_t errorSize, const char* format, const char* name)
{
    if (error && errorSize) std::snprintf(error, errorSize, format, name);
}

} // namespace

// Puts the record at the front without copying it, so it must outlive its use. Registering the
// front record again would make it its own successor, and ChainLength would never end.
void CompiledGame_RegisterVariable(VariableReference* reference)
{
    reference->next = g_variables;
    g_variables = reference;
}

void CompiledGame_RegisterFunction(FunctionReference* reference)
{
    reference->next = g_functions;
    g_functions = reference;
}

void CompiledGame_RegisterCode(CompiledCodeRegistration* code)
{
    code->next = g_codes;
    g_codes = code;
}

void CompiledGame_SetCallStackHead(ScriptFrame** head)
{
    g_callStackHead = head;
}

// Resets only the heads. The records keep their old links, which are overwritten when they are
// registered again.
void CompiledGame_ClearRegistrations()
{
    g_variables = nullptr;
    g_functions = nullptr;
    g_codes = nullptr;
    g_callStackHead = nullptr;
}

// Checks the names, then builds the sorted variable list with its two counts, the function list,
// and last the code table. The descriptor passed in must be an initialised one, since whatever it
// holds is released first.
bool CompiledGameDescriptor_Init(CompiledGameDescriptor* d, char* error, size_t errorSize)
{
    CompiledGameDescriptor_Free(d);
    // Names are checked before anything is allocated, so these failures leave the descriptor empty
    // and the sorts below never compare a null name.
    for (VariableReference* r = g_variables; r; r = r->next)
        if (!r->name || !*r->name)
        {
            SetError(error, errorSize, "%s", "A variable reference of the compiled code has no name");
            return false;
        }
    for (FunctionReference* r = g_functions; r; r = r->next)
        if (!r->name || !*r->name)
        {
            SetError(error, errorSize, "%s", "A function reference of the compiled code has no name");
            return false;
        }

    int32_t variableCount = ChainLength(g_variables);
    d->variableReferences = ChainArray(g_variables, variableCount);
    std::sort(d->variableReferences, d->variableReferences + variableCount,
              [](const VariableReference* a, const VariableReference* b)
              {
                  // Globals first, then by name. Equal names of the same sort end up side by side,
                  // which the counting below and BindRuns rely on.
                  if (a->global != b->global) return a->global;
                  return NameLess(a->name, b->name);
              });
    // Distinct names: globals among themselves, then every name of every reference.
    for (int32_t i = 0; i < variableCount; ++i)
    {
        const VariableReference* r = d->variableReferences[i];
        if (!r->global) break;
        // In a sorted list a name is new when it differs from the one before: a, a, b counts 2.
        if (i == 0 || std::strcmp(d->variableReferences[i - 1]->name, r->name) != 0) ++d->globalCount;
    }
    {
        // Needs a second sort by name alone, because a global and another reference with the same
        // name are far apart in the first list. Globals hp and score with others score and x give
        // globalCount 2 and instanceCount 3.
        const char** names =
            static_cast<const char**>(MemoryManager_Alloc(sizeof(char*) * (variableCount + 1u), kFile, 90, false));
        for (int32_t i = 0; i < variableCount; ++i)
            names[i] = d->variableReferences[i]->name;
        std::sort(names, names + variableCount, NameLess);
        for (int32_t i = 0; i < variableCount; ++i)
            if (i == 0 || std::strcmp(names[i - 1], names[i]) != 0) ++d->instanceCount;
        MemoryManager_Free(names);
    }

    int32_t functionCount = ChainLength(g_functions);
    d->functionReferences = ChainArray(g_functions, functionCount);
    std::sort(d->functionReferences, d->functionReferences + functionCount,
              [](const FunctionReference* a, const FunctionReference* b) { return NameLess(a->name, b->name); });

    int32_t codeCount = ChainLength(g_codes);
    CompiledCodeRegistration** codes = ChainArray(g_codes, codeCount);
    // A missing name sorts as the empty text, so the comparison never sees null. Such entries come
    // first and the loop below rejects them.
    std::sort(codes, codes + codeCount,
              [](const CompiledCodeRegistration* a, const CompiledCodeRegistration* b)
              { return NameLess(a->name ? a->name : "", b->name ? b->name : ""); });
    for (int32_t i = 0; i < codeCount; ++i)
    {
        const char* name = codes[i]->name;
        if (!name || !*name || !codes[i]->function)
        {
            SetError(error, errorSize, "Compiled code %s has no name or no function", name ? name : "(null)");
            MemoryManager_Free(codes);
            CompiledGameDescriptor_Free(d);
            return false;
        }
        // Sorting puts equal names next to each other, so one comparison with the entry before
        // finds every duplicate. That entry's name cannot be null, as its own pass would have
        // returned.
        if (i > 0 && std::strcmp(codes[i - 1]->name, name) == 0)
        {
            SetError(error, errorSize, "Compiled code %s is registered twice", name);
            MemoryManager_Free(codes);
            CompiledGameDescriptor_Free(d);
            return false;
        }
    }
    // Allocates room for at least one entry, so a program without compiled code still has a table,
    // with a codeCount of 0.
    d->codeTable = static_cast<CodeTableEntry*>(
        MemoryManager_Alloc(sizeof(CodeTableEntry) * static_cast<size_t>(codeCount ? codeCount : 1), kFile, 120, true));
    for (int32_t i = 0; i < codeCount; ++i)
    {
        codes[i]->record.name = codes[i]->name;
        // The entry points at the record inside the registration, not at a copy.
        // CompiledGame_BindNames later writes the function id through this pointer.
        d->codeTable[i] = CodeTableEntry{codes[i]->name, codes[i]->function, &codes[i]->record};
    }
    d->codeCount = codeCount;
    MemoryManager_Free(codes);
    d->callStackHead = g_callStackHead;
    return true;
}

// Releases only the lists and the table; the records they point to belong to whoever registered
// them.
void CompiledGameDescriptor_Free(CompiledGameDescriptor* d)
{
    MemoryManager_Free(d->variableReferences);
    MemoryManager_Free(d->functionReferences);
    MemoryManager_Free(d->codeTable);
    *d = CompiledGameDescriptor{};
}

int32_t CompiledGame_FindCode(const CompiledGameDescriptor& d, const char* name)
{
    if (!name || !d.codeTable) return -1;
    const CodeTableEntry* begin = d.codeTable;
    const CodeTableEntry* end = d.codeTable + d.codeCount;
    // Finds the first entry not less than the name. That may be a later name or the end, hence the
    // check for equality before the index is given.
    const CodeTableEntry* at = std::lower_bound(
        begin, end, name, [](const CodeTableEntry& e, const char* key) { return std::strcmp(e.name, key) < 0; });
    return at != end && std::strcmp(at->name, name) == 0 ? static_cast<int32_t>(at - begin) : -1;
}

namespace
{

// Calls bind once per run of equal names (the list is sorted) and gives its id to every handle of the run.
template <class Bind> void BindRuns(VariableReference** list, bool globals, Bind bind)
{
    for (int32_t i = 0; list && list[i];)
    {
        VariableReference* first = list[i];
        int32_t j = i + 1;
        // A run also ends where the global flag changes, so a global and another variable with the
        // same name are bound separately, each in its own pass.
        while (list[j] && list[j]->global == first->global && std::strcmp(list[j]->name, first->name) == 0)
            ++j;
        if (first->global == globals)
        {
            // Called once per name, so a bind that adds a new id does it once however many handles
            // share the name.
            int32_t id = bind(first->name);
            for (int32_t k = i; k < j; ++k)
                list[k]->slot = id;
        }
        i = j;
    }
}

} // namespace

void CompiledGame_BindGlobals(const CompiledGameDescriptor& d)
{
    // Globals take entries of the instance-variable name table too: every name gets an id from 100000.
    Variable_Init(d.globalCount, d.instanceCount, 0);
    // Runs after the tables are sized from the counts, since every bind here adds to them.
    BindRuns(d.variableReferences, true,
             [](const char* name)
             {
                 int32_t id = Variable_FindOrAdd(name);
                 Variable_AddGlobalName(name);
                 return id;
             });
}

// Binds the remaining variables, then the functions, then the code records. Only an unresolved
// function makes it fail.
bool CompiledGame_BindNames(const CompiledGameDescriptor& d, char* error, size_t errorSize)
{
    BindRuns(d.variableReferences, false, [](const char* name) { return Variable_FindOrAddMember(nullptr, name); });

    bool resolved = true;
    for (int32_t i = 0; d.functionReferences && d.functionReferences[i]; ++i)
    {
        FunctionReference* r = d.functionReferences[i];
        int32_t id = -1;
        if (!Builtin_Resolve(r->name, &id)) id = -1;
        r->id = id;
        // Only the first missing name is reported, and the loop goes on so that every other
        // function still gets its id. Extension functions keep -1 without an error.
        if (id < 0 && resolved && !r->extension)
        {
            SetError(error, errorSize, "Error on load\nUnable to find function %s\n", r->name);
            resolved = false;
        }
    }

    for (int32_t i = 0; i < d.codeCount; ++i)
    {
        const CodeTableEntry& entry = d.codeTable[i];
        if (!entry.record) continue;
        int32_t id = -1;
        // A name that does not resolve, or resolves to 0, leaves the record's functionId as it
        // was, which is -1 from its initial value.
        if (Builtin_Resolve(entry.name, &id) && id > 0)
            static_cast<CompiledCodeRecord*>(const_cast<void*>(entry.record))->functionId = id;
    }
    return resolved;
}
