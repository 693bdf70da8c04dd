// Shared fixture for value tests: captured error reports, reset globals, scoped values and small makers.
#pragma once

#include "Value/Value_Array.h"
#include "Value/Value_Conversions.h"
#include "Value/Value_Error.h"
#include "Collector/Object_Method.h"
#include "Value/Value_Operators.h"
#include "Collector/GC_OwnersAndBarrier.h"
#include "Value/RValue.h"
#include "Value/RefString.h"
#include "support/Values.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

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
// A String kind with no text object behind it, unlike an empty text, for code that has to check
// the pointer before following it.
inline ScopedValue NullStr()
{
    ScopedValue v;
    v.kind = KindWord(ValueKind::String);
    v.pRefString = nullptr;
    return v;
}
// The payload is written directly as a double, so a Bool can hold a number such as 0.5 and not
// just 0 or 1.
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
    // The handle fills only 32 of the payload's 64 bits, so the whole payload is zeroed first.
    v.v64 = 0;
    v.v32 = handle;
    v.kind = KindWord(ValueKind::Ref);
    return v;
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
    // Looks without inserting: null means missing. A pointer handed out stays valid when members
    // are added later, since std::map does not move its elements.
    RValue* FindMember(int32_t id) override
    {
        auto it = m_members.find(id);
        return it == m_members.end() ? nullptr : &it->second;
    }
    // Creates a default member when the id is new, so absence has to be tested with FindMember.
    RValue& Member(int32_t id) { return m_members[id]; }

  private:
    std::map<int32_t, RValue> m_members;
};

class ValueTest : public ::testing::Test, public ReportCapture
{
  protected:
    void SetUp() override
    {
        // Every global below is set outright, not saved and restored, so a test may change them
        // freely.
        StartCapture();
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
        StopCapture();
        g_CurrentArrayOwner = nullptr;
        // The observer goes before the owners and objects do, so the clean-up cannot call into the
        // finished test.
        GC_SetWriteBarrierObserver(nullptr);
        // Popping as many owners as the current depth empties the stack, whatever number a test
        // left on it.
        GC_PopCurrentOwners(GC_CurrentOwnerDepth());
        GC_ReleaseAllObjects();
        ScratchMemory_Reset();
    }
};

// Text form of a value through String_AppendValue.
inline std::string TextOf(const RValue& value)
{
    // The builder is local; the text is returned as a std::string of its own.
    TextBuilder text;
    String_AppendValue(&text, value);
    return text.Text();
}
