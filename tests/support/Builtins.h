// Calling built-in functions by name as compiled code does: the name resolved through the table, the entry marked
// as the running built-in while it runs (getter messages and errors read its name).
#pragma once

#include "support/Values.h"

#include "VM/VM_FunctionTable.h"
#include "Value/Value_Conversions.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

// Runs built-in `name` with `argc` arguments into `result` on (self, other). A name the table lacks is a test
// failure and leaves `result` untouched; returns whether the built-in ran.
inline bool CallBuiltinByName(RValue& result, const char* name, int argc, RValue* args, QoObjectBase* self = nullptr,
                              QoObjectBase* other = nullptr)
{
    int32_t id = -1;
    const bool found = Builtin_Resolve(name, &id);
    EXPECT_TRUE(found) << name;
    if (!found || id < 0) return false;
    BuiltinFunction* entry = Builtin_Entry(id);
    BuiltinFunction* previous = g_pCurrentBuiltin;
    g_pCurrentBuiltin = entry;
    entry->function(result, self, other, argc, args);
    g_pCurrentBuiltin = previous;
    return true;
}

// Runs a built-in and hands back its result.
inline ScopedValue CallBuiltin(const char* name, std::vector<ScopedValue> args = {}, QoObjectBase* self = nullptr)
{
    ScopedValue result;
    CallBuiltinByName(result, name, static_cast<int>(args.size()), args.data(), self);
    return result;
}

// For fixtures that hand out references to results: each result is kept until Clear (the fixture's TearDown).
class KeptBuiltinCalls
{
  public:
    ScopedValue& Call(const char* name, std::vector<ScopedValue> args = {})
    {
        m_kept.emplace_back();
        CallBuiltinByName(m_kept.back(), name, static_cast<int>(args.size()), args.data());
        return m_kept.back();
    }
    double Num(const char* name, std::vector<ScopedValue> args = {}) { return Call(name, std::move(args)).ToReal(); }
    void ClearKept() { m_kept.clear(); }

  private:
    std::deque<ScopedValue> m_kept;
};
