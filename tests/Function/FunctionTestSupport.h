// Fixture for built-in tests: the core family registered, built-ins called by name, reports captured.
#pragma once

#include "Value/Value_Array.h"
#include "Value/Value_Error.h"
#include "VM/VM_FunctionTable.h"
#include "VM/VM_MethodObjects.h"
#include "Value/Value_Conversions.h"
#include "Value/Value_Operators.h"
#include "Collector/GC_OwnersAndBarrier.h"
#include "Collector/Object_Kinds.h"
#include "Value/RValue.h"
#include "Value/RefString.h"
#include "Function/Function_Method.h"
#include "Function/Function_Type.h"
#include "support/Values.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

using Value = ScopedValue;

// A value with no array record gives -1, which sets it apart from an empty array's 0. The kind is
// not checked here.
inline int32_t LengthOf(const RValue& array)
{
    return array.pArray ? array.pArray->m_length : -1;
}
// No null or bounds check: i must lie between 0 and LengthOf(array) - 1.
inline const RValue& At(const RValue& array, int32_t i)
{
    return array.pArray->m_Array[i];
}
// An element without text becomes a marker, so a failed comparison stays readable and no
// std::string is built from null.
inline std::string TextAt(const RValue& array, int32_t i)
{
    const char* t = At(array, i).GetString();
    return t ? t : "<not a string>";
}

class BuiltinTest : public ::testing::Test, public ReportCapture
{
  protected:
    // These are globals shared by all tests, so each test starts by resetting them. The table is
    // emptied before InitMathFunctions fills it.
    void SetUp() override
    {
        StartCapture();
        g_CurrentArrayOwner = nullptr;
        g_MathEpsilon = 0.00001;
        g_ErrorFlag = false;
        g_ErrorSuppressed = false;
        Array_ClearOutOfRange();
        Builtin_Clear();
        InitMathFunctions();
        Method_SetFunctionIndexMaker(&Method_FromFunctionIndex); // as the runner's start-up fills it
    }
    // Pops as many owners as the test left on the stack, and only then releases the objects.
    void TearDown() override
    {
        StopCapture();
        g_CurrentArrayOwner = nullptr;
        g_MathEpsilon = 0.00001;
        GC_PopCurrentOwners(GC_CurrentOwnerDepth());
        GC_ReleaseAllObjects();
        Object_ForgetSharedObjects();
        Method_ForgetShared();
        ScratchMemory_Reset();
    }

    // Calls the built-in registered under the name, the way compiled code does: the result starts undefined,
    // the arguments are borrowed copies of the records.
    Value Call(const char* name, std::initializer_list<Value> arguments, QoObjectBase* self = nullptr,
               QoObjectBase* other = nullptr)
    {
        // Stays -1 for an unknown name, so the test fails and the caller gets an undefined value
        // before the table is read.
        int32_t id = -1;
        EXPECT_TRUE(Builtin_Resolve(name, &id)) << name;
        Value result;
        if (id < 0) return result;
        std::vector<RValue> args(arguments.size());
        size_t i = 0;
        for (const Value& a : arguments)
            std::memcpy(static_cast<void*>(&args[i++]), &a, sizeof(RValue));
        BuiltinFunction* entry = Builtin_Entry(id);
        BuiltinFunction* saved = g_pCurrentBuiltin;
        // Current only during the call; putting the earlier entry back lets a callback use Call
        // itself.
        g_pCurrentBuiltin = entry;
        entry->function(result, self, other, static_cast<int>(args.size()), args.data());
        g_pCurrentBuiltin = saved;
        return result;
    }
    // Bool passes too, because predicates such as string_starts_with give one with 1 or 0 in val.
    double Number(const char* name, std::initializer_list<Value> arguments)
    {
        Value r = Call(name, arguments);
        EXPECT_TRUE(r.Is(ValueKind::Real) || r.Is(ValueKind::Bool)) << name << " gave " << r.KindName();
        return r.val;
    }
    std::string Text(const char* name, std::initializer_list<Value> arguments)
    {
        Value r = Call(name, arguments);
        EXPECT_TRUE(r.Is(ValueKind::String)) << name << " gave " << r.KindName();
        return r.Text();
    }
};
