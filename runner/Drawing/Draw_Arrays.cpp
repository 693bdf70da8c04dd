// Array results of built-ins.
#include "Drawing/Draw_Arrays.h"

#include "Graphics/Graphics_Builtins.h"
#include "Value/Value_Array.h"
#include "Value/RValue.h"

// Builds script arrays for results, adds to them and measures them; both ways of adding go through
// Array_SetElement at index m_length, one past the last element.
void Array_CreateReals(RValue& result, int32_t n, const double* values)
{
    SetRealArray(result, values, n);
}

void Array_CreateMixed(RValue& result, int32_t n, const std::pair<double, const char*>* values)
{
    RefDynamicArrayOfRValue* array = Array_Create();
    array->Resize(n);
    for (int32_t i = 0; i < n; ++i)
    {
        if (values[i].second)
            array->m_Array[i].SetString(values[i].second);
        else
            array->m_Array[i] = RValue(values[i].first);
    }
    // The old result is released only after every copy is made, so a text it still holds can serve
    // as input.
    result.Free();
    result.v64 = 0;
    result.pArray = array;
    result.flags = 0;
    result.kind = KindWord(ValueKind::Array);
}

void Array_PushValue(RValue& arrayValue, const RValue& value)
{
    if (!arrayValue.Is(ValueKind::Array) || !arrayValue.pArray) return;
    Array_SetElement(&arrayValue, &value, nullptr, arrayValue.pArray->m_length);
}

void Array_Append(RefDynamicArrayOfRValue* array, const RValue& value)
{
    if (!array) return;
    RValue holder;
    // Clearing all 64 bits first leaves no stray ones beside a pointer that is narrower than the
    // field.
    holder.v64 = 0;
    holder.pArray = array;
    holder.flags = 0;
    holder.kind = KindWord(ValueKind::Array);
    Array_SetElement(&holder, &value, nullptr, array->m_length);
}

int32_t Array_LengthOf(const RValue& value)
{
    return value.Is(ValueKind::Array) && value.pArray ? value.pArray->m_length : -1;
}
