// Built-in variables in tests: reading and writing them by name as the access path does, and checking that a block
// of names sits at consecutive indices of the table.
#pragma once

#include "Value/RValue.h"
#include "Variable/Variable_Builtin.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>

// Checks that names[0..count) are registered at first, first + 1, ... with their own names and a getter each.
inline void ExpectBuiltinBlock(const char* const* names, int32_t count, int32_t first)
{
    for (int32_t i = 0; i < count; ++i)
    {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(Variable_FindBuiltin(names[i]), first + i);
        const BuiltinVariable* entry = Variable_GetBuiltinEntry(first + i);
        if (entry == nullptr)
        {
            ADD_FAILURE() << "no entry at " << first + i;
            continue;
        }
        EXPECT_STREQ(entry->name, names[i]);
        EXPECT_NE(entry->getter, nullptr);
    }
}

// Reads and writes built-ins by name on `m_self` (null for the globals). Values read are kept until FreeKept, which
// the owner calls while the value machinery is still up.
class BuiltinVarAccess
{
  protected:
    static int32_t Index(const char* name)
    {
        int32_t index = Variable_FindBuiltin(name);
        EXPECT_GE(index, 0) << name;
        return index;
    }
    RValue& Get(const char* name, int32_t arrayIndex = ARRAY_INDEX_NONE, bool* ok = nullptr)
    {
        m_kept.emplace_back();
        RValue& out = m_kept.back();
        bool done = Variable_GetBuiltin(m_self, Index(name), arrayIndex, &out);
        if (ok) *ok = done;
        return out;
    }
    double Real(const char* name, int32_t arrayIndex = ARRAY_INDEX_NONE)
    {
        RValue& v = Get(name, arrayIndex);
        EXPECT_TRUE(v.Is(ValueKind::Real)) << name << " reads kind " << v.KindName();
        return v.val;
    }
    std::string Text(const char* name)
    {
        RValue& v = Get(name);
        EXPECT_TRUE(v.Is(ValueKind::String)) << name << " reads kind " << v.KindName();
        const char* text = v.GetString();
        return text ? text : "<no text>";
    }
    bool Set(const char* name, const RValue& value, int32_t arrayIndex = ARRAY_INDEX_NONE)
    {
        return Variable_SetBuiltin(m_self, Index(name), arrayIndex, &value);
    }
    bool Set(const char* name, double value) { return Set(name, RValue(value)); }
    void FreeKept()
    {
        for (RValue& v : m_kept)
            v.Free();
        m_kept.clear();
    }

    QoObjectBase* m_self = nullptr;
    std::deque<RValue> m_kept;
};
