// Built-in variable table: registration, lookups by name and index, calls of getters and setters, family provision.
#include "Variable/Variable_Builtin.h"

#include "Variable/Variable_BuiltinLists.h"
#include "Value/RValue.h"
#include "Host/Dialogs/Dialogs.h"
#include "Platform/MemoryManager.h"

#include <cmath>
#include <cstring>

// Builds the table that turns a built-in's number into its getter and setter. Provisions are first
// gathered by position in two fixed name lists; Variable_InitBuiltins then copies those with a
// getter into the table, instance names before global ones. A number is therefore an order of
// registration, and those below InstanceBuiltinCount belong to instances. Provisions outlive the
// table, so it can be released and built again, but a new provision shows only after the next
// Variable_InitBuiltins. The helpers at the end convert values and indices for getters and
// setters.
int32_t InstanceBuiltinCount = 0;
BuiltinVariable g_BuiltinVariables[BUILTIN_VARIABLE_CAPACITY];

namespace
{

constexpr const char* kFile = "Files/Code/Variable_Builtin";

int32_t g_count = 0;

void DefaultMessageBox(const char* text)
{
    Host::ShowMessage("", text);
}
BuiltinVariableMessageFn g_messageBox = DefaultMessageBox;

// Provisions, one per name of the fixed lists: instance names first, then the global names.
BuiltinVariableDef g_provided[BUILTIN_VARIABLE_CAPACITY];

// Position of a name in the fixed lists (instance names first), or -1.
int32_t FixedPosition(const char* name, bool* instance)
{
    // A global name's position follows all instance names: with 3 instance names, the second
    // global name gives 3 + 1 = 4. A name in both lists counts as an instance name.
    BuiltinNameList lists[2] = {Variable_InstanceBuiltinNames(), Variable_GlobalBuiltinNames()};
    int32_t base = 0;
    for (int l = 0; l < 2; ++l)
    {
        for (int32_t i = 0; i < lists[l].count; ++i)
            if (std::strcmp(lists[l].names[i], name) == 0)
            {
                if (instance) *instance = l == 0;
                return base + i;
            }
        base += lists[l].count;
    }
    return -1;
}

void ProvideValueLayerDefaults()
{
    BuiltinDefList list = Variable_ValueBuiltinDefs();
    for (int32_t i = 0; i < list.count; ++i)
    {
        int32_t at = FixedPosition(list.defs[i].name, nullptr);
        // Only gaps are filled, so a provision made earlier through Variable_ProvideBuiltins wins
        // over the default.
        if (at >= 0 && !g_provided[at].getter) g_provided[at] = list.defs[i];
    }
}

// Registers the provided names of the list (with the fields of instance built-ins); returns the first name without a
// provider, or null.
const char* RegisterProvided(BuiltinNameList list, int32_t base, bool instance)
{
    const char* missing = nullptr;
    for (int32_t i = 0; i < list.count; ++i)
    {
        const BuiltinVariableDef& def = g_provided[base + i];
        if (def.getter)
        {
            // Names without a provider take no number: if the second of three is missing, the
            // third registers as 1, not 2. Positions in g_provided and table numbers may thus
            // differ.
            const int32_t at = g_count;
            Variable_RegisterBuiltin(list.names[i], def.getter, def.setter, 0);
            // The count stays put when registration was refused; with a full table, `at` would lie
            // past its end.
            if (instance && at < g_count)
            {
                BuiltinVariable& e = g_BuiltinVariables[at];
                e.fieldKind = def.field.kind;
                e.fieldOffset = def.field.offset;
                e.fieldMask = def.field.mask;
            }
        }
        else if (!missing)
            missing = list.names[i];
    }
    return missing;
}

void ReleaseEntries()
{
    for (BuiltinVariable& e : g_BuiltinVariables)
        MemoryManager_Free(e.name);
    std::memset(static_cast<void*>(g_BuiltinVariables), 0, sizeof g_BuiltinVariables);
    g_count = 0;
    InstanceBuiltinCount = 0;
    Variable_ClearBuiltinNames();
}

} // namespace

const char* Variable_InitBuiltins()
{
    ReleaseEntries();
    ProvideValueLayerDefaults();
    BuiltinNameList instanceNames = Variable_InstanceBuiltinNames();
    const char* missing = RegisterProvided(instanceNames, 0, true);
    // Must be taken between the two registrations, since readers treat every number below it as an
    // instance built-in.
    InstanceBuiltinCount = g_count;
    const char* missingGlobal = RegisterProvided(Variable_GlobalBuiltinNames(), instanceNames.count, false);
    return missing ? missing : missingGlobal;
}

void Variable_RegisterBuiltin(const char* name, BuiltinVariableGetter getter, BuiltinVariableSetter setter, int32_t)
{
    if (g_count == BUILTIN_VARIABLE_CAPACITY)
    {
        g_messageBox("INTERNAL ERROR: Adding too many variables");
        return;
    }
    if (!name) return;
    BuiltinVariable& e = g_BuiltinVariables[g_count];
    MemoryManager_Free(e.name);
    size_t n = std::strlen(name);
    e.name = static_cast<char*>(MemoryManager_Alloc(n + 1, kFile, 60, false));
    std::memcpy(e.name, name, n + 1);
    e.getter = getter;
    e.setter = setter;
    e.settable = setter != nullptr;
    // Without a field kind, reads go through the getter; RegisterProvided fills in the field
    // afterwards for instance built-ins.
    e.fieldKind = BuiltinFieldKind::None;
    e.fieldOffset = 0;
    e.fieldMask = 0;
    Variable_EnterBuiltinName(e.name, g_count);
    ++g_count;
}

bool Variable_GetBuiltin(QoObjectBase* self, int32_t index, int32_t arrayIndex, RValue* out)
{
    // The output is released first, so it must already hold a valid value; on a refused number it
    // stays unset.
    out->Free();
    out->v64 = 0;
    out->flags = 0;
    out->kind = KindWord(ValueKind::Unset);
    if (index < 0 || index > VARIABLE_BUILTIN_ID_LIMIT || index >= g_count || !g_BuiltinVariables[index].getter)
        return false;
    return g_BuiltinVariables[index].getter(self, arrayIndex, out);
}

bool Variable_SetBuiltin(QoObjectBase* self, int32_t index, int32_t arrayIndex, const RValue* value)
{
    if (index < 0 || index > VARIABLE_BUILTIN_ID_LIMIT || index >= g_count || !g_BuiltinVariables[index].setter)
        return false;
    return g_BuiltinVariables[index].setter(self, arrayIndex, value);
}

void BuiltinVariable_Free()
{
    // Provisions are kept, so Variable_InitBuiltins can follow directly.
    ReleaseEntries();
}

int32_t Variable_BuiltinCount()
{
    return g_count;
}

const BuiltinVariable* Variable_GetBuiltinEntry(int32_t index)
{
    return index >= 0 && index < g_count ? &g_BuiltinVariables[index] : nullptr;
}

BuiltinVariableMessageFn Variable_SetBuiltinMessageBox(BuiltinVariableMessageFn show)
{
    BuiltinVariableMessageFn previous = g_messageBox;
    // Null brings back the default box, and the returned function can be passed in later to
    // restore the earlier one.
    g_messageBox = show ? show : DefaultMessageBox;
    return previous;
}

bool Variable_ProvideBuiltins(const BuiltinVariableDef* defs, int32_t count)
{
    bool all = true;
    for (int32_t i = 0; i < count; ++i)
    {
        int32_t at = defs[i].name && defs[i].getter ? FixedPosition(defs[i].name, nullptr) : -1;
        if (at < 0)
        {
            // A bad entry does not stop the loop: the rest are still stored, and false tells that
            // at least one was skipped.
            all = false;
            continue;
        }
        g_provided[at] = defs[i];
    }
    return all;
}

void Variable_ClearProvidedBuiltins()
{
    for (BuiltinVariableDef& def : g_provided)
        def = BuiltinVariableDef{};
}

bool Variable_IsBuiltinName(const char* name, bool* instance)
{
    // Asks the fixed lists, not the table, so a name without a provider also counts. `instance` is
    // written only on a match.
    return name && FixedPosition(name, instance) >= 0;
}

// ---- Conversion helpers ----

namespace
{

int32_t RoundToInt32(double value)
{
    // Under the default rounding mode halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4.
    double r = std::nearbyint(value);
    // The processor's conversion gives the lowest integer for NaN and for values outside the range.
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) return INT32_MIN;
    return static_cast<int32_t>(r);
}

} // namespace

double BuiltinValue_Real(const RValue* value)
{
    return value->Is(ValueKind::Real) ? value->val : value->ToReal();
}

int32_t BuiltinValue_Rounded(const RValue* value)
{
    return RoundToInt32(BuiltinValue_Real(value));
}

int32_t BuiltinValue_RoundedFloat(const RValue* value)
{
    // Narrowing to float before rounding can change the result: 0.50000001 becomes 0.5 and gives
    // 0, where BuiltinValue_Rounded gives 1.
    return RoundToInt32(static_cast<float>(BuiltinValue_Real(value)));
}

bool BuiltinValue_FlagNonzero(const RValue* value)
{
    // Negative numbers count as set: -1 is true here but false in BuiltinValue_FlagAtLeastOne. 0.5
    // rounds to 0 and is false in both.
    return BuiltinValue_RoundedFloat(value) != 0;
}

bool BuiltinValue_FlagAtLeastOne(const RValue* value)
{
    return BuiltinValue_Rounded(value) >= 1;
}

int32_t BuiltinIndex_Element(int32_t arrayIndex, int32_t count)
{
    // An index outside the range falls back to the first element: with count 8, 7 stays 7, while 8
    // and -1 give 0. A count of 0 also gives 0.
    return arrayIndex >= 0 && arrayIndex < count ? arrayIndex : 0;
}

void BuiltinOut_Real(RValue* out, double value)
{
    out->SetReal(value);
}
