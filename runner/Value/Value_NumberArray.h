// A built-in's array result: a new array in the result, and one made of numbers.
#pragma once

#include <cstdint>

struct RValue;
class RefDynamicArrayOfRValue;

// A new array value in the result, owned by the current copy-on-write owner, sized to `count` when that is above 0.
// Its storage, or nullptr when it could not be sized (the result then holds it empty).
RefDynamicArrayOfRValue* Value_SetNewArray(RValue& result, int32_t count);
// A new array value in the result holding the numbers in order.
void Value_SetNumberArray(RValue& result, const int32_t* values, int32_t count);
