// A built-in called by name as the compiled game calls it, with the façade's values: shared by the game benchmarks.
#pragma once

#include "VM/VM_FunctionTable.h"
#include "pwl/pwl.h"

#include <initializer_list>
#include <vector>

namespace game_builtins
{

// The built-in of table entry `id` on self; undefined for an id the table lacks (below 0).
inline pwl::Value CallBuiltinId(int32_t id, CInstance* self, std::initializer_list<pwl::Value> args = {})
{
    if (id < 0) return {};
    std::vector<RValue> values;
    for (const pwl::Value& a : args)
        values.push_back(a.raw());
    pwl::Value result;
    Builtin_Entry(id)->function(result.raw(), self, self, int(values.size()), values.data());
    for (RValue& v : values)
        v.Free();
    return result;
}

// Built-in `name` on self (none by default); undefined when the game has no such built-in.
inline pwl::Value CallBuiltin(const char* name, std::initializer_list<pwl::Value> args = {}, CInstance* self = nullptr)
{
    int32_t id = -1;
    if (!Builtin_Resolve(name, &id)) return {};
    return CallBuiltinId(id, self, args);
}

} // namespace game_builtins
