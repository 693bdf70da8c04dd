// Shared fixture for value tests: captured error reports, reset globals, scoped values and small makers.
#pragma once

#include "Code/Code_Array.h"
#include "Code/Code_Conversions.h"
#include "Code/Code_Error.h"
#include "Code/Code_Method.h"
#include "Code/Code_Operators.h"
#include "Code/GC_Hooks.h"
#include "Code/RValue.h"
#include "Code/RefString.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

// A value that frees what it holds when it goes out of scope.
struct ScopedValue : RValue
{
    ScopedValue() = default;
    ScopedValue(const ScopedValue& other) : RValue(other) {}
    ScopedValue(const RValue& other) : RValue(other) {}
    explicit ScopedValue(double d) : RValue(d) {}
    ~ScopedValue() { Free(); }
    ScopedValue& operator=(const RValue& other)
    {
        RValue::operator=(other);
        return *this;
    }
    ScopedValue& operator=(const ScopedValue& other)
    {
        RValue::operator=(other);
        return *this;
    }
};

inline ScopedValue Num(double d)
{
    return ScopedValue(d);
}
inline ScopedValue Str(const char* text)
{
    ScopedValue v;
    v.SetString(text);
    return v;
}
inline ScopedValue NullStr()
{
    ScopedValue v;
    v.kind = KindWord(ValueKind::String);
    v.pRefString = nullptr;
    return v;
}
inline ScopedValue I32(int32_t i)
{
    ScopedValue v;
    v.SetInt32(i);
    return v;
}
inline ScopedValue I64(int64_t i)
{
    ScopedValue v;
    v.SetInt64(i);
    return v;
}
inline ScopedValue Bool(bool b)
{
    ScopedValue v;
    v.SetBool(b);
    return v;
}
inline ScopedValue RealBool(double d)
{
    ScopedValue v;
    v.val = d;
    v.kind = KindWord(ValueKind::Bool);
    return v;
}
inline ScopedValue Ref(int32_t handle)
{
    ScopedValue v;
    v.v64 = 0;
    v.v32 = handle;
    v.kind = KindWord(ValueKind::Ref);
    return v;
}
inline ScopedValue Undef()
{
    return ScopedValue();
}
inline ScopedValue Unset()
{
    ScopedValue v;
    v.kind = KindWord(ValueKind::Unset);
    return v;
}
inline ScopedValue Ptr(void* p)
{
    ScopedValue v;
    v.SetPtr(p);
    return v;
}
inline ScopedValue ObjectValue(QoObjectBase* object)
{
    ScopedValue v;
    v.pObj = object;
    v.kind = KindWord(ValueKind::Object);
    return v;
}
// An array value (count 1, no owner) holding copies of the given values.
inline ScopedValue MakeArray(std::initializer_list<ScopedValue> elements)
{
    ScopedValue v;
    RefDynamicArrayOfRValue* array = Array_Create();
    array->Resize(static_cast<int32_t>(elements.size()));
    int32_t i = 0;
    for (const RValue& e : elements)
        array->m_Array[i++] = e;
    v.pArray = array;
    v.kind = KindWord(ValueKind::Array);
    return v;
}

// A script object with a plain member table, standing in for the object layer's member map.
class TestObject : public QoObjectBase
{
  public:
    explicit TestObject(ObjectKind kind = ObjectKind::Struct) { m_kind = kind; }
    ~TestObject() override
    {
        for (auto& [id, value] : m_members)
            value.Free();
    }
    RValue* FindMember(int32_t id) override
    {
        auto it = m_members.find(id);
        return it == m_members.end() ? nullptr : &it->second;
    }
    RValue& Member(int32_t id) { return m_members[id]; }

  private:
    std::map<int32_t, RValue> m_members;
};

class ValueTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Errors().clear();
        m_previousHandler = Error_SetHandler(&Capture);
        g_CurrentArrayOwner = nullptr;
        g_ArrayCopyOnWrite = true;
        g_VariableSlotOwner = nullptr;
        g_pGlobalObject = nullptr;
        g_MathEpsilon = 0.00001;
        g_ErrorFlag = false;
        g_ErrorSuppressed = false;
        Array_ClearOutOfRange();
    }
    void TearDown() override
    {
        Error_SetHandler(m_previousHandler);
        g_CurrentArrayOwner = nullptr;
        GC_SetWriteBarrierObserver(nullptr);
        GC_PopCurrentOwners(GC_CurrentOwnerDepth());
        GC_ReleaseAllObjects();
        ScratchMemory_Reset();
    }

    static std::vector<std::string>& Errors()
    {
        static std::vector<std::string> errors;
        return errors;
    }
    static void Capture(const char* text) { Errors().push_back(text); }
    // The single report since the last call (empty when none), then forgets them.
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

// Text form of a value through String_AppendValue.
inline std::string TextOf(const RValue& value)
{
    TextBuilder text;
    String_AppendValue(&text, value);
    return text.Text();
}
