// Result makers and array readers shared by the graphics built-in families.
#include "Graphics/Graphics_Builtins.h"

#include "Value/Value_Array.h"

// Builds script values for results and unpacks array arguments by working on the fields of RValue
// directly. Each maker releases what the result slot held before it stores the new value.
// SetFloatArray widens to double in a buffer of 64, so at most 64 values reach the script.
void SetBool(RValue& result, bool value)
{
    result.Free();
    result.val = value ? 1.0 : 0.0;
    result.flags = 0;
    result.kind = KindWord(ValueKind::Bool);
}

void SetRealArray(RValue& result, const double* values, int32_t count)
{
    RefDynamicArrayOfRValue* array = Array_Create();
    array->Resize(count);
    for (int32_t i = 0; i < count; ++i)
        array->m_Array[i] = RValue(values[i]);
    result.Free();
    result.v64 = 0;
    result.pArray = array;
    result.flags = 0;
    result.kind = KindWord(ValueKind::Array);
}

void SetFloatArray(RValue& result, const float* values, int32_t count)
{
    double reals[64];
    for (int32_t i = 0; i < count && i < 64; ++i)
        reals[i] = values[i];
    SetRealArray(result, reals, count < 64 ? count : 64);
}

// The count gets the array's full length, even past max: 20 elements read with max 16 fill 16
// slots and give a count of 20.
bool ReadRealArray(const RValue& value, double* out, int32_t max, int32_t& count)
{
    count = 0;
    if (!value.Is(ValueKind::Array)) return false;
    RefDynamicArrayOfRValue* array = value.pArray;
    count = array ? array->m_length : 0;
    for (int32_t i = 0; i < count && i < max; ++i)
        out[i] = QoGetReal(&array->m_Array[i], 0);
    return true;
}
