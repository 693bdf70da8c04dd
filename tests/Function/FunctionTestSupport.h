// Fixture for built-in tests: the core family registered, built-ins called by name, reports captured.
#pragma once

#include "Code/Code_Array.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_Operators.h"
#include "Code/GC_Hooks.h"
#include "Code/Object_Kinds.h"
#include "Code/RValue.h"
#include "Code/RefString.h"
#include "Function/Function_Method.h"
#include "Function/Function_Type.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

// A value that frees what it holds when it goes out of scope.
struct Value : RValue
{
    Value() = default;
    Value(const Value& other) : RValue(other) {}
    Value(const RValue& other) : RValue(other) {}
    Value(double d) : RValue(d) {}
    Value(int i) : RValue(static_cast<double>(i)) {}
    Value(const char* text) { SetString(text); }
    ~Value() { Free(); }
    Value& operator=(const Value& other)
    {
        RValue::operator=(other);
        return *this;
    }
    std::string Text() const { return GetString() ? GetString() : ""; }
};

inline Value Undefined()
{
    return Value();
}
inline Value Int64(int64_t i)
{
    Value v;
    v.SetInt64(i);
    return v;
}
inline Value Int32(int32_t i)
{
    Value v;
    v.SetInt32(i);
    return v;
}
inline Value BoolValue(bool b)
{
    Value v;
    v.SetBool(b);
    return v;
}
inline Value ObjectValue(QoObjectBase* object)
{
    Value v;
    v.pObj = object;
    v.kind = KindWord(ValueKind::Object);
    return v;
}
// A new array value (no owner) holding copies of the values.
inline Value ArrayOf(std::initializer_list<Value> elements)
{
    Value v;
    RefDynamicArrayOfRValue* array = Array_Create();
    array->Resize(static_cast<int32_t>(elements.size()));
    int32_t i = 0;
    for (const Value& e : elements)
        array->m_Array[i++] = e;
    v.pArray = array;
    v.kind = KindWord(ValueKind::Array);
    return v;
}
inline int32_t LengthOf(const RValue& array)
{
    return array.pArray ? array.pArray->m_length : -1;
}
inline const RValue& At(const RValue& array, int32_t i)
{
    return array.pArray->m_Array[i];
}
inline std::string TextAt(const RValue& array, int32_t i)
{
    const char* t = At(array, i).GetString();
    return t ? t : "<not a string>";
}

class BuiltinTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Errors().clear();
        m_previousHandler = Error_SetHandler(&Capture);
        g_CurrentArrayOwner = nullptr;
        g_MathEpsilon = 0.00001;
        g_ErrorFlag = false;
        g_ErrorSuppressed = false;
        Array_ClearOutOfRange();
        Builtin_Clear();
        InitMathFunctions();
    }
    void TearDown() override
    {
        Error_SetHandler(m_previousHandler);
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
        g_pCurrentBuiltin = entry;
        entry->function(result, self, other, static_cast<int>(args.size()), args.data());
        g_pCurrentBuiltin = saved;
        return result;
    }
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

    static std::vector<std::string>& Errors()
    {
        static std::vector<std::string> errors;
        return errors;
    }
    static void Capture(const char* text) { Errors().push_back(text); }
    // The one report since the last call (empty when none), then forgets them.
    static std::string TakeError()
    {
        std::string e = Errors().empty() ? std::string() : Errors().back();
        EXPECT_LE(Errors().size(), 1u) << "more than one report; first: " << Errors().front();
        Errors().clear();
        return e;
    }

  private:
    ErrorHandler m_previousHandler = nullptr;
};
