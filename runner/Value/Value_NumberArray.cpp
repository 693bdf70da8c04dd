/*
 * Puts a fresh array into a result value; the number form gets its sized array from the general
 * form, then stores each integer as a real.
 */
#include "Value/Value_NumberArray.h"

#include "Value/RValue.h"
#include "Value/Value_Array.h"

RefDynamicArrayOfRValue* Value_SetNewArray(RValue& result, int32_t count)
{
    RefDynamicArrayOfRValue* array = Array_Create();
    array->m_Owner = g_CurrentArrayOwner;
    result.Free();
    result.v64 = 0;
    result.pArray = array;
    result.flags = 0;
    result.kind = KindWord(ValueKind::Array);
    // A count of 0 or less skips sizing and still returns the array.
    if (count > 0 && !array->Resize(count)) return nullptr;
    return array;
}

void Value_SetNumberArray(RValue& result, const int32_t* values, int32_t count)
{
    RefDynamicArrayOfRValue* array = Value_SetNewArray(result, count);
    if (!array) return;
    for (int32_t i = 0; i < count; ++i)
        array->m_Array[i].SetReal(values[i]);
}
