// Test values: a value that frees what it holds, makers for the common kinds, and the capture of error reports.
#pragma once

#include "Value/Value_Array.h"
#include "Value/Value_Error.h"
#include "Value/RValue.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

// Applies `l op= r` for op '+', '-', '*', '/' or '%' through the operators of l's own kind.
template <typename L, typename R> void ApplyCompound(L& l, char op, const R& r)
{
    switch (op)
    {
    case '+':
        l += r;
        break;
    case '-':
        l -= r;
        break;
    case '*':
        l *= r;
        break;
    case '/':
        l /= r;
        break;
    case '%':
        l %= r;
        break;
    default:
        ADD_FAILURE() << "no compound operator " << op;
    }
}

// A value that frees what it holds when it goes out of scope; numbers and texts convert to it.
struct ScopedValue : RValue
{
    ScopedValue() = default;
    ScopedValue(const ScopedValue& other) : RValue(other) {}
    ScopedValue(const RValue& other) : RValue(other) {}
    ScopedValue(double d) : RValue(d) {}
    ScopedValue(int i) : RValue(static_cast<double>(i)) {}
    ScopedValue(const char* text) { SetString(text); }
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
    // The text of a string value; empty for anything else.
    std::string Text() const { return GetString() ? GetString() : ""; }
};

inline ScopedValue Undef()
{
    return ScopedValue();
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
inline ScopedValue ObjectValue(QoObjectBase* object)
{
    ScopedValue v;
    v.pObj = object;
    v.kind = KindWord(ValueKind::Object);
    return v;
}
// A new array value (count 1, no owner) holding copies of the given values.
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

// Error reports of a test, captured from StartCapture to StopCapture instead of going to the console.
class ReportCapture
{
  public:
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

  protected:
    void StartCapture()
    {
        Errors().clear();
        m_previousHandler = Error_SetHandler(&Capture);
    }
    void StopCapture() { Error_SetHandler(m_previousHandler); }

  private:
    ErrorHandler m_previousHandler = nullptr;
};
